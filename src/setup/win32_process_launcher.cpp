#include <windows.h>
#include <reason.h>

#include <vector>

#include "setup/scoped_handle.hpp"
#include "setup/win32_seams.hpp"

namespace vx {
namespace {

// What CreateProcessA accepts: a command line of at most 32767 characters
// with its NUL, and a current directory that leaves room for the trailing
// backslash and NUL within MAX_PATH. A longer text is never cut short (a
// cut path would start another program or run elsewhere): it counts as a
// failed start.
constexpr std::size_t kMaxCommandLine = 32766;
constexpr std::size_t kMaxDirectory = MAX_PATH - 2;

// Waits until the process has ended, without limit, while answering the
// messages that other programs send to this thread meanwhile. Our hidden
// application window is still a top-level window: a second stage that
// broadcasts WM_SETTINGCHANGE or WM_DDE_INITIATE with SendMessage would
// otherwise wait for our answer while we wait for its end, for ever.
// Posted messages stay queued; only sent ones are handled here.
void WaitAnsweringSentMessages(HANDLE process) {
    for (;;) {
        const DWORD woken = MsgWaitForMultipleObjects(1, &process, FALSE, INFINITE, QS_SENDMESSAGE);
        if (woken == WAIT_OBJECT_0) return;
        if (woken != WAIT_OBJECT_0 + 1) {
            // The wait itself failed: fall back on the plain wait rather
            // than leave before the second stage has ended.
            WaitForSingleObject(process, INFINITE);
            return;
        }
        // Peeking delivers every message sent to this thread that is
        // pending; PM_QS_SENDMESSAGE leaves the posted ones in the queue.
        MSG message;
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

}  // namespace

LaunchResult Win32ProcessLauncher::ExecuteAndWait(const std::string& program, const std::string& commandLine,
                                                  std::uint16_t showState, const std::string& directory) {
    if (commandLine.size() > kMaxCommandLine || directory.size() > kMaxDirectory) return {LaunchOutcome::kNotStarted, 0};
    // CreateProcessA may write into the command line, so it gets a copy.
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');

    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = showState;
    PROCESS_INFORMATION info{};
    if (!CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS,
                        nullptr, directory.c_str(), &startup, &info)) {
        return {LaunchOutcome::kNotStarted, 0};
    }
    const ScopedHandle process(info.hProcess);
    const ScopedHandle thread(info.hThread);
    WaitAnsweringSentMessages(process.get());
    DWORD exitCode = 0;
    GetExitCodeProcess(process.get(), &exitCode);
    return {LaunchOutcome::kEnded, exitCode};
}

void Win32ProcessLauncher::EnableShutdownPrivilege() {
    ScopedHandle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, token.Receive())) return;
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    if (!LookupPrivilegeValueA(nullptr, SE_SHUTDOWN_NAME, &privileges.Privileges[0].Luid)) return;
    AdjustTokenPrivileges(token.get(), FALSE, &privileges, 0, nullptr, nullptr);
}

static_assert(kShowAsCreated == SW_SHOW, "the second stage is shown as it is created");
static_assert(kInstallationRestartReason ==
                  (SHTDN_REASON_MAJOR_APPLICATION | SHTDN_REASON_MINOR_INSTALLATION | SHTDN_REASON_FLAG_PLANNED),
              "the restart reason is the system's own planned installation reason");

void Win32ProcessLauncher::RequestRestart(std::uint32_t reason) { ExitWindowsEx(EWX_REBOOT, reason); }

}  // namespace vx
