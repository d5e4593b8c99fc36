/*
 * Starts a program suspended and records what its top-level windows do until it ends. A global
 * WinEvent hook, entered in a process-wide table so the static callback can find its ProcessRun,
 * reports windows created, destroyed, shown and hidden; the callback keeps events of the run's
 * process and calls Poll, which compares EnumWindows' list with known_ and appends timestamped
 * events. Those callbacks arrive only while this thread pumps messages, so every wait loops
 * through Pump, which also polls by itself. Poll is also where the exit is noticed and stored once
 * in exit_.
 */
#include "harness/process_run.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <stdexcept>
#include <utility>

#include "harness/texts.hpp"

namespace vx::e2e {
namespace {

// The process a thread belongs to, 0 when it cannot be told (the thread
// has ended since it raised the event).
DWORD ProcessOfThread(DWORD threadId) {
    // OpenThread fails once the thread is gone, and then 0 comes back.
    OwnedHandle thread(OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, threadId));
    return thread ? GetProcessIdOfThread(thread.get()) : 0;
}

// Win events reach a plain callback; it finds its run by the hook.
std::vector<std::pair<HWINEVENTHOOK, ProcessRun*>>& HookOwners() {
    // Function-local static table: one entry per ProcessRun whose hook was set, added by the
    // constructor and removed by the destructor.
    static std::vector<std::pair<HWINEVENTHOOK, ProcessRun*>> owners;
    return owners;
}

std::wstring WindowText(HWND window) {
    const int length = GetWindowTextLengthW(window);
    if (length <= 0) return {};
    // One extra character for the terminator GetWindowTextW writes; the result is cut to what was
    // copied, since the text can change between the two calls.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(window, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(std::max(copied, 0)));
    return text;
}

std::wstring ClassName(HWND window) {
    wchar_t name[256] = {};
    // 256 characters covers the longest class name; the length is 0 on failure, giving an empty
    // name.
    const int length = GetClassNameW(window, name, 256);
    return std::wstring(name, static_cast<std::size_t>(std::max(length, 0)));
}

// Environment variable names ignore case on Windows, so an inherited "Temp=..." is replaced by a
// new TEMP too.
bool StartsWithIgnoringCase(const std::wstring& entry, const std::wstring& prefix) {
    if (entry.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::towupper(entry[i]) != std::towupper(prefix[i])) return false;
    return true;
}

// The parent's environment with the given variables replaced, as a
// UTF-16 block.
std::wstring EnvironmentWith(const std::vector<std::pair<std::wstring, std::wstring>>& variables) {
    std::vector<std::wstring> entries;
    if (wchar_t* block = GetEnvironmentStringsW()) {
        for (const wchar_t* entry = block; *entry != L'\0'; entry += wcslen(entry) + 1) {
            std::wstring text(entry);
            const bool replaced = std::any_of(variables.begin(), variables.end(), [&](const auto& variable) {
                // The '=' in the prefix keeps "TEMPX=1" from being taken for the variable TEMP.
                return StartsWithIgnoringCase(text, variable.first + L"=");
            });
            if (!replaced) entries.push_back(text);
        }
        FreeEnvironmentStringsW(block);
    }
    for (const auto& [name, value] : variables) entries.push_back(name + L"=" + value);
    // The new values were appended last; sorting by name ignoring case moves them into place, the
    // order Windows keeps an environment in.
    std::sort(entries.begin(), entries.end(), [](const std::wstring& a, const std::wstring& b) {
        return _wcsicmp(a.c_str(), b.c_str()) < 0;
    });
    std::wstring joined;
    for (const auto& entry : entries) {
        joined += entry;
        joined.push_back(L'\0');
    }
    // Each entry ends in a NUL and the block in one more: {"A=1", "TEMP=x"} becomes
    // "A=1\0TEMP=x\0\0".
    joined.push_back(L'\0');
    return joined;
}

struct EnumContext {
    DWORD ProcessId;
    std::vector<HWND> Windows;
};

BOOL CALLBACK CollectWindow(HWND window, LPARAM context) {
    auto& collect = *reinterpret_cast<EnumContext*>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    // EnumWindows lists top-level windows only; returning TRUE keeps it going over all of them.
    if (owner == collect.ProcessId) collect.Windows.push_back(window);
    return TRUE;
}

std::vector<HWND> WindowsOf(DWORD processId) {
    EnumContext context{processId, {}};
    EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&context));
    return context.Windows;
}

BOOL CALLBACK CollectChild(HWND window, LPARAM context) {
    // EnumChildWindows reaches children of children as well, so a button nested below another
    // control is found too.
    reinterpret_cast<std::vector<HWND>*>(context)->push_back(window);
    return TRUE;
}

}  // namespace

const char* EventName(EventKind kind) {
    switch (kind) {
    case EventKind::WindowCreated: return "window created";
    case EventKind::WindowShown: return "window shown";
    case EventKind::WindowHidden: return "window hidden";
    case EventKind::WindowGone: return "window gone";
    case EventKind::MessageBoxShown: return "message box shown";
    case EventKind::Exited: return "exited";
    case EventKind::Killed: return "killed after its timeout";
    }
    // Reached only for a value outside the enumeration.
    return "?";
}

WindowInfo DescribeWindow(HWND window) {
    WindowInfo info;
    info.Handle = window;
    info.ClassName = ClassName(window);
    info.Caption = WindowText(window);
    info.Visible = IsWindowVisible(window) != FALSE;
    GetWindowRect(window, &info.Rect);
    // For a message box this is the window it was raised over; null when unowned.
    info.Owner = GetWindow(window, GW_OWNER);
    return info;
}

std::optional<MessageBoxInfo> ReadMessageBox(HWND window) {
    // Any dialog of the standard dialog class is read as a box, not only ones made by MessageBox.
    if (ClassName(window) != L"#32770") return std::nullopt;
    MessageBoxInfo box;
    box.Window = DescribeWindow(window);
    if (HWND text = GetDlgItem(window, 0xFFFF)) box.Text = WindowText(text);
    std::vector<HWND> children;
    EnumChildWindows(window, CollectChild, reinterpret_cast<LPARAM>(&children));
    for (HWND child : children) {
        // Captions keep the enumeration's order; hidden buttons are skipped.
        if (ClassName(child) == L"Button" && IsWindowVisible(child)) box.Buttons.push_back(WindowText(child));
    }
    HWND ok = GetDlgItem(window, IDOK);
    box.HasOkButton = ok != nullptr && IsWindowVisible(ok);
    if (box.Window.Owner != nullptr) box.OwnerWindow = DescribeWindow(box.Window.Owner);
    return box;
}

ProcessRun::ProcessRun(const RunOptions& options) {
    // Program C:\s\Setup.exe with Arguments "/x" gives "\"C:\s\Setup.exe\" /x"; a given
    // CommandLine is used as it stands.
    commandLine_ = options.CommandLine.value_or(
        L"\"" + options.Program.wstring() + L"\"" + (options.Arguments.empty() ? L"" : L" " + options.Arguments));
    std::vector<std::pair<std::wstring, std::wstring>> variables;
    if (options.TempDir) {
        variables.emplace_back(L"TEMP", options.TempDir->wstring());
        variables.emplace_back(L"TMP", options.TempDir->wstring());
    }
    variables.insert(variables.end(), options.Environment.begin(), options.Environment.end());
    std::wstring environment;
    // With nothing to change the block stays empty and the child inherits the harness's
    // environment as it is.
    if (!variables.empty()) environment = EnvironmentWith(variables);
    std::wstring currentDir = options.CurrentDir ? options.CurrentDir->wstring() : std::wstring();

    // Hooked before the process exists, and for every process: a hook
    // filtered by the id of a process made suspended was seen, under Wine,
    // to miss every event of that process. The callback keeps this run's.
    hook_.reset(SetWinEventHook(EVENT_OBJECT_CREATE, EVENT_OBJECT_HIDE, nullptr, OnWinEvent, 0, 0,
                                WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS));
    // The entry exists before the process does, so the callback can find this run from the child's
    // first event. Without a hook, Pump's own polls still find windows, only later.
    if (hook_) HookOwners().emplace_back(hook_.get(), this);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION created{};
    std::wstring line = commandLine_;  // CreateProcessW may write into it
    // Starting suspended gives the process and main thread ids before the program can make any
    // window.
    if (!CreateProcessW(options.Program.c_str(), line.data(), nullptr, nullptr, FALSE,
                        CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT,
                        environment.empty() ? nullptr : environment.data(),
                        currentDir.empty() ? nullptr : currentDir.c_str(), &startup, &created)) {
        throw std::runtime_error(LastErrorText("CreateProcessW " + ToUtf8(options.Program.wstring())));
    }
    process_.reset(created.hProcess);
    // The thread handle is needed only for the resume below and is closed when this scope ends.
    OwnedHandle thread(created.hThread);
    processId_ = created.dwProcessId;
    mainThreadId_ = created.dwThreadId;

    // Taken just before the resume, so event times count from when the program can first run.
    started_ = GetTickCount64();
    ResumeThread(thread.get());
}

ProcessRun::~ProcessRun() {
    // VX_E2E_VERBOSE=1 in the environment prints every run's events.
    if (const char* verbose = std::getenv("VX_E2E_VERBOSE"); verbose != nullptr && *verbose == '1')
        std::printf("%s", DescribeEvents().c_str());
    // The table entry goes first, so no later callback can reach this object; the hook itself is
    // released with hook_ after this body.
    auto& owners = HookOwners();
    owners.erase(std::remove_if(owners.begin(), owners.end(), [this](const auto& entry) { return entry.second == this; }),
                 owners.end());
    // A run already seen to exit or already killed is left alone; otherwise the process is ended
    // and given up to five seconds to go.
    if (!exit_ && WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT) {
        TerminateProcess(process_.get(), 0xDEAD);
        WaitForSingleObject(process_.get(), 5000);
    }
}

void CALLBACK ProcessRun::OnWinEvent(HWINEVENTHOOK hook, DWORD event, HWND window, LONG object, LONG child,
                                     DWORD eventThread, DWORD) {
    // Only events about a window object itself count, not about its parts; a null window leaves
    // nothing to read.
    if (object != OBJID_WINDOW || child != CHILDID_SELF || window == nullptr) return;
    for (auto& [owner, run] : HookOwners()) {
        // The hook is global, so events of every process arrive here; the matching entry names the
        // run.
        if (owner != hook) continue;
        // The main thread is known by its id even after it has ended.
        if (run->processId_ == 0) return;
        if (eventThread != run->mainThreadId_ && ProcessOfThread(eventThread) != run->processId_) return;
        if (event == EVENT_OBJECT_SHOW && IsWindow(window) == FALSE) {
            // Shown and gone again before this event was handled: still a
            // window the user could have seen. A poll may have met it
            // between its creation and its showing, so it can be known
            // and yet never seen visible.
            auto known = std::find_if(run->known_.begin(), run->known_.end(),
                                      [&](const Known& k) { return k.Handle == window; });
            if (known == run->known_.end() || !known->Visible) {
                WindowInfo gone;
                gone.Handle = window;
                gone.ClassName = L"(gone before it could be read)";
                gone.Visible = true;
                run->Record(EventKind::WindowShown, gone);
                if (known != run->known_.end()) known->Visible = true;
            }
        }
        // Each accepted event leads to a full poll rather than to handling that one window, so
        // windows whose events were missed are caught too.
        run->Poll();
        return;
    }
}

void ProcessRun::Record(EventKind kind, const WindowInfo& window) {
    // At counts milliseconds since started_, taken at the resume.
    events_.push_back({kind, GetTickCount64() - started_, window});
}

void ProcessRun::Poll() {
    // Windows that have left the list are reported first, with just their handle, since they can
    // no longer be read.
    const std::vector<HWND> now = WindowsOf(processId_);
    for (auto it = known_.begin(); it != known_.end();) {
        if (std::find(now.begin(), now.end(), it->Handle) == now.end()) {
            WindowInfo gone;
            gone.Handle = it->Handle;
            Record(EventKind::WindowGone, gone);
            it = known_.erase(it);
        } else {
            ++it;
        }
    }
    // The enumeration lists the newest windows first. When one poll finds
    // a window and the message box raised over it both shown (a loaded
    // machine can deliver the first hook event that late), the box is
    // recorded after every window of that poll: a box comes up over its
    // program's windows, never before them.
    std::vector<WindowInfo> boxesShown;
    for (HWND window : now) {
        auto it = std::find_if(known_.begin(), known_.end(), [&](const Known& k) { return k.Handle == window; });
        const WindowInfo info = DescribeWindow(window);
        if (it == known_.end()) {
            Record(EventKind::WindowCreated, info);
            // A new entry starts hidden and unreported, so a window already visible when first
            // seen gets WindowCreated and WindowShown in the same poll.
            known_.push_back({window, false, false});
            it = std::prev(known_.end());
        }
        if (info.Visible && !it->Visible) Record(EventKind::WindowShown, info);
        if (!info.Visible && it->Visible) Record(EventKind::WindowHidden, info);
        it->Visible = info.Visible;
        // BoxReported keeps a box that is hidden and shown again from being reported twice.
        if (info.Visible && !it->BoxReported && info.ClassName == L"#32770") {
            boxesShown.push_back(info);
            it->BoxReported = true;
        }
    }
    for (const WindowInfo& box : boxesShown) Record(EventKind::MessageBoxShown, box);
    // The exit is checked after the windows, so its event follows that poll's window events and is
    // recorded once.
    if (!exit_ && WaitForSingleObject(process_.get(), 0) == WAIT_OBJECT_0) {
        ExitResult result;
        result.Exited = true;
        GetExitCodeProcess(process_.get(), &result.Code);
        result.At = GetTickCount64() - started_;
        exit_ = result;
        Record(EventKind::Exited, {});
    }
}

void ProcessRun::Pump(Milliseconds slice) {
    HANDLE process = process_.get();
    // Returns as soon as input arrives or the process ends, or after slice; with a slice of 0 it
    // only looks.
    MsgWaitForMultipleObjects(1, &process, FALSE, static_cast<DWORD>(slice), QS_ALLINPUT);
    MSG message;
    // Dispatching is what runs OnWinEvent for queued hook events, each of which polls.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // A last poll catches windows and an exit that raised no hook event.
    Poll();
}

// Read fresh on each call; nothing goes into events_.
std::vector<WindowInfo> ProcessRun::TopLevelWindows() const {
    std::vector<WindowInfo> windows;
    for (HWND window : WindowsOf(processId_)) windows.push_back(DescribeWindow(window));
    return windows;
}

std::optional<MessageBoxInfo> ProcessRun::WaitForMessageBox(Milliseconds timeout) {
    // A timeout of 3000 at tick 10000 gives a deadline of 13000; each round then waits at most 10
    // ms in Pump.
    const std::uint64_t deadline = GetTickCount64() + timeout;
    for (;;) {
        // Only a box the poll has recorded as shown is handed out: one
        // that came up between the poll and this look would otherwise be
        // answered with no event of its showing.
        Poll();
        for (const Known& window : known_) {
            // known_ keeps the order in which windows were first seen, so of several reported
            // boxes the earliest still visible is returned.
            if (!window.BoxReported || !IsWindowVisible(window.Handle)) continue;
            if (auto box = ReadMessageBox(window.Handle)) return box;
        }
        // An exited program raises no more boxes, so the wait ends without spending the rest of
        // its time.
        if (exit_ || GetTickCount64() >= deadline) return std::nullopt;
        Pump(10);
    }
}

void ProcessRun::PressOk(const MessageBoxInfo& box) {
    HWND ok = GetDlgItem(box.Window.Handle, IDOK);
    if (ok == nullptr) throw std::runtime_error("the message box has no OK button");
    // The message is posted, so this returns before the box has acted on it; the control's handle
    // goes in lParam as a real click would send it. The box's closing shows up in later polls.
    if (!PostMessageW(box.Window.Handle, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(ok)))
        throw std::runtime_error(LastErrorText("pressing OK"));
}

ExitResult ProcessRun::WaitForExit(Milliseconds timeout) {
    const std::uint64_t deadline = GetTickCount64() + timeout;
    while (!exit_ && GetTickCount64() < deadline) Pump(10);
    if (exit_) {
        // The program's last window events were raised before it ended
        // but may still wait in this thread's queue: hand them over too.
        Pump(0);
        return *exit_;
    }
    // After the timeout the process is ended; Exited stays false, Code stays 0, and a Killed event
    // takes the place of Exited.
    TerminateProcess(process_.get(), 0xDEAD);
    WaitForSingleObject(process_.get(), 5000);
    ExitResult killed;
    killed.Exited = false;
    killed.At = GetTickCount64() - started_;
    // Storing the result makes later calls return it at once and keeps the destructor from
    // terminating again.
    exit_ = killed;
    Record(EventKind::Killed, {});
    return killed;
}

bool ProcessRun::SawVisibleWindow() const {
    // Also counts the shown events made for windows that were gone before they could be read.
    return std::any_of(events_.begin(), events_.end(), [](const RunEvent& e) { return e.Kind == EventKind::WindowShown; });
}

bool ProcessRun::SawMessageBox() const {
    return std::any_of(events_.begin(), events_.end(), [](const RunEvent& e) { return e.Kind == EventKind::MessageBoxShown; });
}

std::string ProcessRun::DescribeEvents() const {
    std::string lines = "events of " + ToUtf8(commandLine_) + ":\n";
    for (const RunEvent& event : events_) {
        // A line reads like "  +120ms window shown <handle> class #32770 \"Caption\""; events with
        // no window, such as the exit, show only time and name.
        lines += "  +" + std::to_string(event.At) + "ms " + EventName(event.Kind);
        if (event.Window.Handle != nullptr) {
            char handle[32];
            std::snprintf(handle, sizeof handle, " %p", static_cast<void*>(event.Window.Handle));
            lines += handle;
            if (!event.Window.ClassName.empty()) lines += " class " + ToUtf8(event.Window.ClassName);
            if (!event.Window.Caption.empty()) lines += " \"" + Printable(event.Window.Caption) + "\"";
        }
        // Only the Exited line carries the code; a Killed line has none.
        if (event.Kind == EventKind::Exited && exit_) lines += " with code " + std::to_string(exit_->Code);
        lines += "\n";
    }
    return lines;
}

}  // namespace vx::e2e
