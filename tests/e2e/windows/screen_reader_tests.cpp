// Setup.exe's windows as a screen reader reads them, from another process:
// the accessible object of the progress window (roles, names, the gauge's
// value) and the events that announce its changes, the splash named by the
// package's title, and a reader that follows the gauge through the run's
// waits, answered at once at every moment. That case runs again at 144 DPI
// (tests/win/run-at-dpi).
#include <gtest/gtest.h>

#include <windows.h>
#include <ole2.h>
#include <oleacc.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "harness/texts.hpp"
#include "setup_fixture.hpp"
#include "window/handles.hpp"

namespace vx::e2e {
namespace {

// The import library's IID_IAccessible is not the GUID under mingw.
constexpr IID kIAccessible{0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

constexpr char kTitle[] = "示例应用 1.0 ";
constexpr char kStarting[] = "安装程序正在启动Vardenix(TM)安装程序向导,以帮助完成接下来的工作,请稍候...";

// Forty empty entries and a small file: four seconds of gauge steps.
PackageSpec SlowPackage() {
    PackageSpec spec;
    spec.Title = kTitle;
    for (int i = 0; i < 40; ++i) spec.Entries.emplace_back("empty" + std::to_string(i) + ".txt", "");
    spec.Entries.emplace_back("readme.txt", "read me");
    return spec;
}

// COM on this thread for the case.
class ComApartment {
public:
    ComApartment() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
    ~ComApartment() { CoUninitialize(); }
};

// One reference to a window's client object, read as a screen reader does.
class Accessible {
public:
    explicit Accessible(HWND window) {
        AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), kIAccessible,
                                   reinterpret_cast<void**>(&object_));
    }
    Accessible(const Accessible&) = delete;
    Accessible& operator=(const Accessible&) = delete;
    ~Accessible() {
        if (object_ != nullptr) object_->Release();
    }
    explicit operator bool() const { return object_ != nullptr; }

    long Role(long child) const {
        VARIANT role;
        VariantInit(&role);
        if (FAILED(object_->get_accRole(Child(child), &role)) || role.vt != VT_I4) return -1;
        return role.lVal;
    }
    IAccessible* get() const { return object_; }
    std::optional<std::wstring> Name(long child) const { return Text(&IAccessible::get_accName, child); }
    std::optional<std::wstring> Value(long child) const { return Text(&IAccessible::get_accValue, child); }
    long ChildCount() const {
        LONG count = -1;
        object_->get_accChildCount(&count);
        return count;
    }

private:
    static VARIANT Child(long id) {
        VARIANT child;
        VariantInit(&child);
        child.vt = VT_I4;
        child.lVal = id;
        return child;
    }
    std::optional<std::wstring> Text(HRESULT (STDMETHODCALLTYPE IAccessible::*read)(VARIANT, BSTR*),
                                     long child) const {
        BSTR text = nullptr;
        if ((object_->*read)(Child(child), &text) != S_OK || text == nullptr) return std::nullopt;
        std::wstring copy(text, SysStringLen(text));
        SysFreeString(text);
        return copy;
    }
    IAccessible* object_ = nullptr;
};

struct SeenEvent {
    DWORD Event;
    HWND Window;
    LONG Object;
    LONG Child;
};
// What the hook saw; the hook's callback takes no context of its own.
std::vector<SeenEvent>* g_seen = nullptr;

void CALLBACK RecordEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD, DWORD) {
    if (g_seen != nullptr) g_seen->push_back({event, window, object, child});
}

// The events of a window's client object, from any process, delivered
// while this thread dispatches its messages.
class EventHook {
public:
    explicit EventHook(std::vector<SeenEvent>& seen)
        : hook_(SetWinEventHook(EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_VALUECHANGE, nullptr, RecordEvent, 0, 0,
                                WINEVENT_OUTOFCONTEXT)) {
        g_seen = &seen;
    }
    EventHook(const EventHook&) = delete;
    EventHook& operator=(const EventHook&) = delete;
    ~EventHook() { g_seen = nullptr; }
    explicit operator bool() const { return static_cast<bool>(hook_); }

private:
    window::OwnedWinEventHook hook_;
};

void DispatchFor(Milliseconds time) {
    const auto start = GetTickCount64();
    MSG message;
    while (GetTickCount64() - start < time) {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

std::optional<WindowInfo> FindShown(ProcessRun& run, const std::wstring& caption) {
    for (const WindowInfo& window : run.TopLevelWindows()) {
        if (window.Visible && window.Caption == caption) return window;
    }
    return std::nullopt;
}

// The percentage of a value such as "52 %"; -1 for anything else.
int Percent(const std::wstring& value) {
    if (value.size() < 3 || value.compare(value.size() - 2, 2, L" %") != 0) return -1;
    int n = 0;
    for (std::size_t i = 0; i + 2 < value.size(); ++i) {
        if (value[i] < L'0' || value[i] > L'9') return -1;
        n = n * 10 + (value[i] - L'0');
    }
    return n;
}

class ScreenReader : public SetupCase {};

// A millisecond clock finer than the tick count's 10 to 16 ms steps.
double NowMilliseconds() {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(now.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

// One call of the reader: when it was made (from the window's first
// sight), how long it took, what it returned.
struct TimedRead {
    double At;
    double Took;
    HRESULT Result;
    std::wstring Value;
};

TimedRead ReadGaugeValue(IAccessible& object, double start) {
    VARIANT child;
    VariantInit(&child);
    child.vt = VT_I4;
    child.lVal = 2;
    BSTR text = nullptr;
    TimedRead read{NowMilliseconds() - start, 0, E_FAIL, {}};
    read.Result = object.get_accValue(child, &text);
    read.Took = NowMilliseconds() - start - read.At;
    if (text != nullptr) {
        read.Value.assign(text, SysStringLen(text));
        SysFreeString(text);
    }
    return read;
}

std::string Describe(const std::vector<TimedRead>& reads) {
    std::string text;
    char line[160];
    for (const TimedRead& read : reads) {
        std::snprintf(line, sizeof line, "%8.1f ms: 0x%08lX after %6.1f ms, %s\n", read.At,
                      static_cast<unsigned long>(read.Result), read.Took, ToUtf8(read.Value).c_str());
        text += line;
    }
    return text;
}

// A package of a few chunks, as most are: a second stage that stays 3 s,
// so the run outlives its windows, beside a file that does not compress.
PackageSpec FewChunksPackage() {
    std::ifstream in(ToWindowsPath(VX_STAGE2_PROBE_EXE), std::ios::binary);
    PackageSpec spec;
    spec.Title = kTitle;
    spec.Entries.emplace_back("setup.exe", std::string(std::istreambuf_iterator<char>(in), {}));
    spec.Entries.emplace_back("stage2.cfg", "sleep=3000\n");
    std::string noise(64 * 1024, '\0');
    std::uint32_t state = 12345;
    for (char& c : noise) {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 24);
    }
    spec.Entries.emplace_back("data.bin", noise);
    return spec;
}

// The generous bound on one answer: a reader's call must never wait for
// the window's thread, which spends each chunk's 50 ms and the closing
// 2 s without handling messages.
constexpr double kPromptAnswer = 100.0;

// A reader holds the progress window's object from the moment the window
// shows and asks for the gauge's value every 50 ms, as a screen reader
// following the progress does: it hears the value rise to 100 %, every
// answer comes at once (also in the 2 s the full gauge stays), and once
// the windows are gone it is told so at once, while the run goes on.
TEST_F(ScreenReader, FollowsTheGaugeThroughTheWaitsAndHearsAtOnceWhenItIsGone) {
    if (const char* dpi = std::getenv("VX_EXPECTED_DPI")) {
        const window::WindowDC screen(nullptr);
        ASSERT_EQ(GetDeviceCaps(screen.get(), LOGPIXELSY), std::atoi(dpi)) << "the display's scale was not set";
    }
    const ComApartment apartment;
    WritePackage(*folder, L"src", FewChunksPackage());
    ProcessRun run(SetupRun(L""));

    std::optional<WindowInfo> main;
    const double start = NowMilliseconds();
    while (!main && NowMilliseconds() - start < kRunTimeout) {
        main = FindShown(run, FromCp936("安装"));
        if (!main) Sleep(5);
    }
    ASSERT_TRUE(main) << run.DescribeEvents();
    const Accessible window(main->Handle);
    ASSERT_TRUE(window) << "no accessible object for the progress window";
    // What a reader asks first; the first call also connects to the run.
    ASSERT_EQ(window.Role(2), ROLE_SYSTEM_PROGRESSBAR);

    std::vector<TimedRead> reads;
    while (IsWindow(main->Handle) && NowMilliseconds() - start < kRunTimeout) {
        reads.push_back(ReadGaugeValue(*window.get(), start));
        const double next = start + reads.back().At + 50.0;
        while (NowMilliseconds() < next) Sleep(1);
    }
    ASSERT_FALSE(IsWindow(main->Handle)) << "the window is still up\n" << Describe(reads);

    std::size_t answered = 0;  // up to the window's end, and one that raced with it
    while (answered < reads.size() && reads[answered].Result == S_OK) ++answered;
    ASSERT_GE(answered + 1, reads.size()) << "only the last call may meet the window's end\n" << Describe(reads);
    if (answered < reads.size()) {
        EXPECT_EQ(reads.back().Result, RPC_E_DISCONNECTED) << Describe(reads);
    }
    ASSERT_GT(answered, 0u) << Describe(reads);

    std::vector<int> heard;
    std::size_t full = 0;
    for (std::size_t i = 0; i < answered; ++i) {
        heard.push_back(Percent(reads[i].Value));
        ASSERT_NE(heard.back(), -1) << "not a percentage\n" << Describe(reads);
        if (i > 0) {
            EXPECT_LE(heard[i - 1], heard[i]) << "the value never falls\n" << Describe(reads);
        }
        full += heard.back() == 100;
    }
    EXPECT_LT(heard.front(), 100) << "the gauge heard before it is full\n" << Describe(reads);
    EXPECT_EQ(heard.back(), 100) << "100 % heard before the window closed\n" << Describe(reads);
    // The full gauge stays 2 s: a reader asking every 50 ms hears it there
    // many times (some calls lost to a loaded machine allowed for).
    EXPECT_GE(full, 10u) << "the 2 s with the full gauge\n" << Describe(reads);
    for (const TimedRead& read : reads)
        EXPECT_LT(read.Took, kPromptAnswer) << "a call waited, at " << read.At << " ms\n" << Describe(reads);

    // The windows are gone and the second stage runs: the object the
    // reader holds says so at once.
    const TimedRead gone = ReadGaugeValue(*window.get(), start);
    EXPECT_EQ(gone.Result, RPC_E_DISCONNECTED) << Describe({gone});
    EXPECT_LT(gone.Took, kPromptAnswer) << Describe({gone});
    EXPECT_TRUE(gone.Value.empty());

    const ExitResult result = run.WaitForExit(kRunTimeout);
    ASSERT_TRUE(result.Exited) << run.DescribeEvents();
    EXPECT_EQ(result.Code, 0u);
    EXPECT_LT(gone.At, NowMilliseconds() - start - 1000) << "the run went on a while after the windows";
}

TEST_F(ScreenReader, ReadsTheProgressWindowAndHearsTheGaugeRise) {
    const ComApartment apartment;
    std::vector<SeenEvent> seen;
    const EventHook hook(seen);
    ASSERT_TRUE(hook);
    WritePackage(*folder, L"src", SlowPackage());
    folder->WriteFile(L"src\\Setup.bmp", BitmapFile(64, 48, 0x60, 0x60, 0x60));
    ProcessRun run(SetupRun(L""));

    std::optional<WindowInfo> main;
    const auto start = GetTickCount64();
    while (!main && GetTickCount64() - start < kRunTimeout) {
        main = FindShown(run, FromCp936("安装"));
        DispatchFor(20);
    }
    ASSERT_TRUE(main) << run.DescribeEvents();
    const Accessible window(main->Handle);
    ASSERT_TRUE(window) << "no accessible object for the progress window";

    // While the window is up: the window named by its caption, the message
    // and the gauge. The message is written just after the window shows.
    EXPECT_EQ(window.Role(CHILDID_SELF), ROLE_SYSTEM_CLIENT);
    EXPECT_EQ(window.Name(CHILDID_SELF), FromCp936("安装"));
    EXPECT_EQ(window.ChildCount(), 2);
    EXPECT_EQ(window.Role(1), ROLE_SYSTEM_STATICTEXT);
    EXPECT_EQ(window.Role(2), ROLE_SYSTEM_PROGRESSBAR);
    std::optional<std::wstring> message;
    for (int tries = 0; tries < 100 && message != FromCp936(std::string(kTitle) + kStarting); ++tries) {
        message = window.Name(1);
        DispatchFor(20);
    }
    EXPECT_EQ(message, FromCp936(std::string(kTitle) + kStarting));
    EXPECT_EQ(window.Value(1), std::nullopt) << "static text has no value";

    // The splash, shown before the title was read, is named by it since.
    // (Read now: the run answers readers only while the gauge moves.)
    int splashes = 0;
    for (const WindowInfo& shown : run.TopLevelWindows()) {
        if (shown.Handle == main->Handle || !shown.Visible || !shown.Caption.empty()) continue;
        ++splashes;
        const Accessible splash(shown.Handle);
        ASSERT_TRUE(splash);
        EXPECT_EQ(splash.Role(CHILDID_SELF), ROLE_SYSTEM_GRAPHIC);
        EXPECT_EQ(splash.Name(CHILDID_SELF), FromCp936(kTitle));
        EXPECT_EQ(splash.ChildCount(), 0);
    }
    EXPECT_EQ(splashes, 1) << "the splash is up";

    // The gauge's value as each change is announced, until it is full.
    std::vector<int> announced;
    std::size_t handled = 0;
    while (GetTickCount64() - start < kRunTimeout && (announced.empty() || announced.back() != 100)) {
        DispatchFor(10);
        for (; handled < seen.size(); ++handled) {
            const SeenEvent event = seen[handled];  // a copy: the reads below may add to seen
            if (event.Window != main->Handle || event.Event != EVENT_OBJECT_VALUECHANGE) continue;
            EXPECT_EQ(event.Object, OBJID_CLIENT);
            EXPECT_EQ(event.Child, 2) << "the gauge's child id";
            const std::optional<std::wstring> value = window.Value(2);
            ASSERT_TRUE(value) << "the gauge has a value";
            announced.push_back(Percent(*value));
            ASSERT_NE(announced.back(), -1) << ToUtf8(*value);
        }
    }
    ASSERT_FALSE(announced.empty()) << "no value change was announced";
    EXPECT_EQ(announced.back(), 100) << "the full gauge is announced";
    for (std::size_t i = 1; i < announced.size(); ++i)
        EXPECT_LE(announced[i - 1], announced[i]) << "announced in increasing order, at " << i;
    EXPECT_GE(announced.size(), 3u) << "the gauge's steps are announced as it moves";
    EXPECT_LT(announced.size(), 120u) << "only changes of the text shown, not every chunk";

    bool messageAnnounced = false;
    for (const SeenEvent& event : seen)
        messageAnnounced |= event.Window == main->Handle && event.Event == EVENT_OBJECT_NAMECHANGE && event.Child == 1;
    EXPECT_TRUE(messageAnnounced) << "the message's change";

    const ExitResult result = run.WaitForExit(kRunTimeout);
    ASSERT_TRUE(result.Exited) << run.DescribeEvents();
    EXPECT_EQ(result.Code, 0u);
}

}  // namespace
}  // namespace vx::e2e
