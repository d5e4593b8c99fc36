// The windows as the bootstrap sequence drives them through its seam.

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "bootstrap/paced_extraction.hpp"
#include "file/handle_owners_win32.hpp"
#include "file/text_conversion.hpp"
#include "setup/seams_win32.hpp"
#include "test_support.hpp"
#include "ui/bootstrap_windows.hpp"
#include "window/errors.hpp"

namespace {

using vx::ui::Win32BootstrapWindows;

// A tick counter that moves one millisecond per reading.
class SteppingClock : public vx::Clock {
public:
    // Each reading moves the counter on by one, so a loop that polls TickCount until a deadline
    // always ends, and the time a call spent waiting can be read as the difference of two ticks
    // values.
    std::uint32_t TickCount() override { return ticks++; }
    // Sleep jumps the counter ahead instead of blocking, so a wait done through Sleep is counted
    // in ticks without real time passing.
    void Sleep(std::uint32_t milliseconds) override { ticks += milliseconds; }
    std::uint32_t ticks = 1000;
};

// The main window is placed and shown first, so MainForm() has a form whose gauge the host drives.
// The host sets the gauge's range and progress and paces each chunk on the stepping clock.
TEST(BootstrapWindows, ExtractionHostDrivesTheGaugeAndPaces) {
    SteppingClock clock;
    vx::Win32FileSystem files;
    Win32BootstrapWindows windows(vx::testing::TestApplication(), files);
    windows.PlaceAndShowMain(false);
    vx::PacedGaugeHost host(windows, clock);
    vx::ui::TLuGauge& gauge = windows.MainForm()->ProgressBar();
    EXPECT_EQ(gauge.Progress(), 0);

    host.SetProgressMaximum(1000);
    EXPECT_EQ(gauge.MaxValue(), 1000);
    EXPECT_EQ(gauge.MinValue(), 0);

    // Taken just before AfterRead, so clock.ticks - start is everything the host waited and read
    // for that chunk.
    const std::uint32_t start = clock.ticks;
    host.AfterRead(300);
    EXPECT_EQ(gauge.Progress(), 300);
    EXPECT_GE(clock.ticks - start, 51u) << "50 ms of busy waiting per chunk";
    // A read of zero bytes leaves progress at 300, and a read of 2000 beyond the maximum of 1000
    // stops at 1000.
    host.AfterRead(0);
    EXPECT_EQ(gauge.Progress(), 300);
    host.AfterRead(2000);
    EXPECT_EQ(gauge.Progress(), 1000) << "clamped to MaxValue";

    // The refused maximum throws, and the gauge keeps its earlier range of 0 to 1000.
    EXPECT_THROW(host.SetProgressMaximum(-1), vx::window::EInvalidOperation);
    EXPECT_EQ(gauge.MaxValue(), 1000);

    // Whatever waits in the thread's queue is taken out.
    ASSERT_TRUE(PostThreadMessageW(GetCurrentThreadId(), WM_APP + 7, 0, 0));
    // The message was posted to the thread with no window, so only a dispatch of the thread's
    // whole queue removes it; PM_NOREMOVE checks without taking it out.
    host.DispatchMessages();
    MSG left;
    EXPECT_FALSE(PeekMessageW(&left, nullptr, WM_APP + 7, WM_APP + 7, PM_NOREMOVE)) << "the message is still queued";
}

// No message loop runs here, so the text must be painted by ShowStartingMessage itself: ink in the
// label's rectangle is counted before and after, and the message must add more than 50 pixels.
TEST(BootstrapWindows, MessageIsOnScreenWithoutAMessageLoop) {
    vx::Win32FileSystem files;
    Win32BootstrapWindows windows(vx::testing::TestApplication(), files);
    windows.PlaceAndShowMain(false);
    vx::ui::TMainForm& form = *windows.MainForm();
    form.Update();
    // Only pixels exactly RGB(0, 0, 0) count as ink; every other shade is ignored.
    const auto inkInLabel = [&] {
        HDC dc = GetDC(form.Handle());
        const vx::testing::PixelGrid grid = vx::testing::CapturePixels(dc, form.MessageLabel().BoundsRect());
        ReleaseDC(form.Handle(), dc);
        int ink = 0;
        for (std::uint32_t pixel : grid.Pixels) ink += pixel == RGB(0, 0, 0) ? 1 : 0;
        return ink;
    };
    const int placeholderInk = inkInLabel();
    // ShowStartingMessage takes narrow text, so the wide text is first converted to the package's
    // encoding.
    windows.ShowStartingMessage(vx::NarrowFrom(L"\u6D4B\u8BD5\u5305", vx::TextEncoding::Package).value());
    EXPECT_GT(inkInLabel(), placeholderInk + 50);
}

// A splash picture is written first so ShowSplash finds one and the splash window really exists.
// Both handles are kept before DestroyWindows, because the form pointers are null afterwards.
TEST(BootstrapWindows, DestroyWindowsTakesSplashAndMainWindow) {
    vx::Win32FileSystem files;
    vx::testing::ScratchDirectory directory;
    vx::testing::WriteBitmapFile(directory.Path() + "Setup.bmp", vx::testing::PatternPicture(100, 50));
    Win32BootstrapWindows windows(vx::testing::TestApplication(), files);
    ASSERT_TRUE(windows.ShowSplash(vx::testing::SplashPicturesIn(directory.Path())));
    windows.PlaceAndShowMain(true);
    ASSERT_NE(windows.SplashForm(), nullptr);
    HWND splash = windows.SplashForm()->Handle();
    HWND main = windows.MainForm()->Handle();
    windows.DestroyWindows();
    EXPECT_FALSE(IsWindow(splash));
    EXPECT_FALSE(IsWindow(main));
    EXPECT_EQ(windows.MainForm(), nullptr);
    EXPECT_EQ(windows.SplashForm(), nullptr);
}

// What a thread sees of the error box while the program waits in it.
struct BoxWatch {
    // Window that owns the box, read while it is shown.
    HWND owner = nullptr;
    std::wstring caption;
    std::wstring text;
    bool mainWindowEnabled = true;
    // Set by the test before the thread starts; the thread only reads it.
    HWND mainWindow = nullptr;
    // Set once a box was found; it ends the polling loop.
    bool seen = false;
};

// Polls every 10 ms for up to 500 rounds for a visible window of class #32770, records its
// caption, the item text, its owner and whether the main window is enabled at that moment, then
// closes it with IDOK so the blocked ErrorBox call returns.
DWORD WINAPI WatchAndDismissBox(void* parameter) {
    auto* watch = static_cast<BoxWatch*>(parameter);
    for (int i = 0; i < 500 && !watch->seen; ++i) {
        Sleep(10);
        HWND box = FindWindowW(L"#32770", nullptr);
        if (box == nullptr || !IsWindowVisible(box)) continue;
        wchar_t buffer[256] = {};
        GetWindowTextW(box, buffer, 256);
        watch->caption = buffer;
        GetDlgItemTextW(box, 0xFFFF, buffer, 256);
        watch->text = buffer;
        watch->owner = GetWindow(box, GW_OWNER);
        watch->mainWindowEnabled = IsWindowEnabled(watch->mainWindow);
        watch->seen = true;
        // Posted, not sent: the box handles it in its own modal loop on the test's thread, and
        // this thread never blocks on it.
        PostMessageW(box, WM_COMMAND, IDOK, 0);
    }
    return 0;
}

// ErrorBox blocks this thread inside the modal box, so a second thread inspects and dismisses it;
// waiting for that thread makes its writes to watch visible before they are checked.
TEST(BootstrapWindows, ErrorBoxIsTheApplicationsModalBox) {
    vx::Win32FileSystem files;
    Win32BootstrapWindows windows(vx::testing::TestApplication(), files);
    windows.PlaceAndShowMain(false);
    BoxWatch watch;
    watch.mainWindow = windows.MainForm()->Handle();
    const vx::OwnedHandle thread(CreateThread(nullptr, 0, WatchAndDismissBox, &watch, 0, nullptr));
    ASSERT_TRUE(thread);
    windows.ErrorBox(vx::NarrowFrom(L"Vardenix \u53D1\u751F\u610F\u5916\u9519\u8BEF", vx::TextEncoding::Package).value());
    WaitForSingleObject(thread.get(), INFINITE);
    ASSERT_TRUE(watch.seen);
    EXPECT_EQ(watch.caption, L"\u9519\u8BEF");  // 错误
    EXPECT_EQ(watch.text, L"Vardenix \u53D1\u751F\u610F\u5916\u9519\u8BEF");
    // The box belongs to the application's window, not to the main form.
    EXPECT_EQ(watch.owner, vx::testing::TestApplication().Handle());
    EXPECT_FALSE(watch.mainWindowEnabled) << "the other windows take no input meanwhile";
    EXPECT_TRUE(IsWindowEnabled(windows.MainForm()->Handle())) << "and get it back afterwards";
}

}  // namespace
