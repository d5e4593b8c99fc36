#include <windows.h>
#include <reason.h>

#include <tlhelp32.h>

#include <string>
#include <vector>

#include "file/handle_owners_win32.hpp"
#include "setup/seams_win32.hpp"

namespace vx {
namespace {

// What CreateProcessA accepts: a command line of at most 32767 characters
// with its NUL, and a current directory that leaves room for the trailing
// backslash and NUL within MAX_PATH. A longer text is never cut short (a
// cut path would start another program or run elsewhere): it counts as a
// failed start.
constexpr std::size_t kMaxCommandLine = 32766;
constexpr std::size_t kMaxDirectory = MAX_PATH - 2;
// The longest path the wide calls take.
constexpr DWORD kLongestWidePath = 32768;

// Waits until the handle is signalled or the time is up, while answering
// the messages that other programs send to this thread meanwhile. Our
// hidden application window is still a top-level window: a second stage
// that broadcasts WM_SETTINGCHANGE or WM_DDE_INITIATE with SendMessage
// would otherwise wait for our answer while we wait for its end, for
// ever. Posted messages stay queued; only sent ones are handled here.
void WaitAnsweringSentMessages(HANDLE handle, DWORD milliseconds) {
    const DWORD began = GetTickCount();
    const DWORD count = handle != nullptr ? 1 : 0;
    for (;;) {
        const DWORD elapsed = GetTickCount() - began;
        const DWORD left = milliseconds == INFINITE ? INFINITE : (elapsed >= milliseconds ? 0 : milliseconds - elapsed);
        const DWORD woken = MsgWaitForMultipleObjects(count, &handle, FALSE, left, QS_SENDMESSAGE);
        if (woken == WAIT_OBJECT_0 + count) {
            // Peeking delivers every message sent to this thread that is
            // pending; PM_QS_SENDMESSAGE leaves the posted ones in the queue.
            MSG message;
            PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
            continue;
        }
        if (woken == WAIT_FAILED) {
            // The wait itself failed: fall back on the plain wait rather
            // than leave before the time or the process is over.
            if (handle != nullptr) WaitForSingleObject(handle, left);
            else Sleep(left);
        }
        return;
    }
}

// The long form of an existing path; the path itself when there is none.
std::wstring LongForm(const std::wstring& path) {
    std::wstring longer(kLongestWidePath, L'\0');
    const DWORD length = GetLongPathNameW(path.c_str(), longer.data(), kLongestWidePath);
    if (length == 0 || length >= kLongestWidePath) return path;
    longer.resize(length);
    return longer;
}

// The second stage's job: breakaway allowed and nothing else. The
// permission is one of the extended limits, set only through their
// structure (the call only reads it).
constexpr JOBOBJECT_EXTENDED_LIMIT_INFORMATION kBreakawayAllowed = [] {
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_BREAKAWAY_OK;
    return limits;
}();

// The integrity level of a process (its token's mandatory label: 0x2000
// medium, 0x3000 high, as an elevated process runs, 0x4000 the system's);
// 0 when its token cannot be read.
DWORD IntegrityOf(HANDLE process) {
    OwnedHandle token;
    if (!OpenProcessToken(process, TOKEN_QUERY, token.Receive())) return 0;
    // The label and its SID, S-1-16-level: the level is its one
    // sub-authority.
    alignas(TOKEN_MANDATORY_LABEL) BYTE label[64];
    DWORD size = 0;
    if (!GetTokenInformation(token.get(), TokenIntegrityLevel, label, sizeof label, &size)) return 0;
    const SID* sid = static_cast<const SID*>(reinterpret_cast<const TOKEN_MANDATORY_LABEL*>(label)->Label.Sid);
    return sid->SubAuthority[0];
}

}  // namespace

// A program file another process holds open: an on-access scanner looking
// at a program just written refuses us with a sharing violation, or with
// a lock violation over a range it locked; some give access denied while
// they scan. Access denied can also be a policy that never lets the
// program run; that costs the retries' bound once, then the start fails
// as it would have.
StartOutcome RefusedStartOutcome(std::uint32_t error) {
    const bool held = error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION || error == ERROR_ACCESS_DENIED;
    return held ? StartOutcome::ProgramHeld : StartOutcome::Refused;
}

StartOutcome Win32ProcessLauncher::Start(const std::string& program, const std::string& commandLine,
                                         std::uint16_t showState, const std::string& directory) {
    if (commandLine.size() > kMaxCommandLine || directory.size() > kMaxDirectory) return StartOutcome::Refused;
    // CreateProcessA may write into the command line, so it gets a copy.
    std::string line = commandLine;

    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = showState;
    PROCESS_INFORMATION info{};
    // Suspended until it has joined the job, so that no child it starts at
    // once escapes it.
    if (!CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS | CREATE_SUSPENDED,
                        nullptr, directory.c_str(), &startup, &info)) {
        return RefusedStartOutcome(GetLastError());
    }
    process_ = OwnedHandle(info.hProcess);
    const OwnedHandle thread(info.hThread);
    job_ = OwnedHandle(CreateJobObjectW(nullptr, nullptr));
    // A child that asks to leave the job (CREATE_BREAKAWAY_FROM_JOB, as
    // installers start the application or a copy of themselves) may; one
    // that does not ask stays. Set before anyone joins.
    if (job_.get() != nullptr)
        SetInformationJobObject(job_.get(), JobObjectExtendedLimitInformation,
                                const_cast<JOBOBJECT_EXTENDED_LIMIT_INFORMATION*>(&kBreakawayAllowed),
                                sizeof kBreakawayAllowed);
    // Where this process already runs in a job on a system without nested
    // jobs, the second stage cannot join one of ours.
    if (job_.get() != nullptr && !AssignProcessToJobObject(job_.get(), info.hProcess)) job_ = OwnedHandle();
    ResumeThread(info.hThread);

    const int length = MultiByteToWideChar(CP_ACP, 0, directory.data(), static_cast<int>(directory.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, directory.data(), static_cast<int>(directory.size()), wide.data(), length);
    directory_ = LongForm(wide);
    if (directory_.empty() || directory_.back() != L'\\') directory_ += L'\\';
    return StartOutcome::Started;
}

void Win32ProcessLauncher::WaitForStarted() {
    WaitAnsweringSentMessages(process_.get(), INFINITE);
    process_.reset();
}

// Compared in UTF-16 and without regard to letter case, as the system
// compares names, in the long form of both (a short form names the same
// folder).
ProgramPlace Win32ProcessLauncher::PlaceOf(HANDLE process) const {
    std::wstring image(kLongestWidePath, L'\0');
    DWORD length = kLongestWidePath;
    if (!QueryFullProcessImageNameW(process, 0, image.data(), &length)) return ProgramPlace::Unknown;
    image.resize(length);
    image = LongForm(image);
    const int size = static_cast<int>(directory_.size());
    const bool inside = image.size() > directory_.size() &&
                        CompareStringOrdinal(image.data(), size, directory_.data(), size, TRUE) == CSTR_EQUAL;
    return inside ? ProgramPlace::Inside : ProgramPlace::Outside;
}

std::vector<RunningProcess> Win32ProcessLauncher::RunningProcesses() {
    std::vector<RunningProcess> running;
    const OwnedHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return running;
    const DWORD self = GetCurrentProcessId();
    // 0 when unknown: then every level counts as ours.
    const DWORD ownIntegrity = IntegrityOf(GetCurrentProcess());
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry)) {
        if (entry.th32ProcessID == self || entry.th32ProcessID == 0) continue;
        // Asking only: no right to end, suspend or change it is requested.
        const OwnedHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID));
        RunningProcess facts;
        if (process.get() != nullptr) {
            BOOL inJob = FALSE;
            facts.InTree = job_.get() != nullptr && IsProcessInJob(process.get(), job_.get(), &inJob) && inJob;
            facts.Program = PlaceOf(process.get());
            facts.AsHighAsThisOne = IntegrityOf(process.get()) >= ownIntegrity;
        }
        running.push_back(facts);
    }
    return running;
}

void Win32ProcessLauncher::Pause(std::uint32_t milliseconds) { WaitAnsweringSentMessages(nullptr, milliseconds); }

void Win32ProcessLauncher::EnableShutdownPrivilege() {
    OwnedHandle token;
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
