// A stand-in second stage for the end-to-end tests. Packed as setup.exe,
// it records how the bootstrapper started it and behaves as its
// configuration file (stage2.cfg, extracted beside it) asks:
//   exit=N       end with exit code N
//   marker=1     leave the restart marker in its own directory
//   marker=dir   leave a directory of the marker's name instead
//   sleep=MS     wait MS milliseconds after writing the record
//   hold=NAME    open the file NAME of its directory without delete
//                sharing and leave it to a child of its own, which keeps
//                it open for 4 s after the second stage has ended (as an
//                installer's helper or a virus scanner would); the record
//                says holder=<the child's process id>
//   plant=NAME   before writing the record, create a file of that name
//                (UTF-8) in its own directory through the UTF-16 API, as
//                anyone who can write there could; the record then says
//                planted=1
//   broadcast=settingchange   before writing the record, broadcast
//   broadcast=ddeinitiate     WM_SETTINGCHANGE ("Environment"), or start a
//                             DDE conversation with Program Manager, by
//                             plain SendMessageW to every top-level window,
//                             as installers do; the record then says
//                             broadcast=returned
//   relaunch=N   after writing the record, start a copy of itself from its
//                own directory (as installers that relaunch themselves
//                do) through a chain of N processes, each starting the next
//                and ending at once; the last waits 3 s, then appends to
//                VX_STAGE2_RECORD + ".copy" how many plain files it finds
//                in its directory (copy_files=N) and "copy_end"
//   app=PATH     after writing the record, start PATH (a program in
//                another folder) with " linger 60000" in its own folder,
//                as an installer
//                starts the installed application at its end; the record
//                says app=<its process id>, or app_error=<the error> when
//                it could not be started
//   breakaway=1  start the relaunched copy and the application with
//                CREATE_BREAKAWAY_FROM_JOB, as some installers do; a
//                relaunch that cannot be started appends
//                relaunch_error=<the error> to VX_STAGE2_RECORD + ".copy"
// Started as "setup.exe copy N" it is that chain's member N.
// The record also says whether the process runs elevated and which SIDs
// the security descriptor of its current directory grants any right to
// change something in it (writers=, comma-separated, with its SDDL as
// directory_sddl=).
// The record goes to the file named by the environment variable
// VX_STAGE2_RECORD (the bootstrapper passes its environment on). When
// VX_STAGE2_COPY names a folder, every plain file of the current
// directory is copied there first, so a test can compare what the second
// stage found with what was packed, after the working directory is gone.
#include <windows.h>
#include <dde.h>
#include <sddl.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

std::string ReadConfig(const char* key) {
    FILE* config = std::fopen("stage2.cfg", "rb");
    if (!config) return {};
    char line[256];
    std::string value;
    const std::string prefix = std::string(key) + "=";
    while (std::fgets(line, sizeof line, config)) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        if (text.rfind(prefix, 0) == 0) value = text.substr(prefix.size());
    }
    std::fclose(config);
    return value;
}

struct WindowSearch {
    DWORD Parent;
    int Visible = 0;
    std::string Described;  // one line per window: class and visibility
};

// Counts the visible top-level windows of the process that started us and
// describes every one of them, hidden or not.
BOOL CALLBACK CountParentWindows(HWND window, LPARAM context) {
    auto* search = reinterpret_cast<WindowSearch*>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != search->Parent) return TRUE;
    const bool visible = IsWindowVisible(window) != FALSE;
    if (visible) ++search->Visible;
    char className[128] = {};
    GetClassNameA(window, className, sizeof className);
    search->Described += std::string("parent_window=") + className + (visible ? " visible\n" : " hidden\n");
    return TRUE;
}

void CopyPlainFilesTo(const std::string& folder) {
    WIN32_FIND_DATAA found{};
    struct FindCloser {
        void operator()(HANDLE handle) const { FindClose(handle); }
    };
    HANDLE first = FindFirstFileA("*", &found);
    if (first == INVALID_HANDLE_VALUE) return;
    const std::unique_ptr<void, FindCloser> find(first);
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        CopyFileA(found.cFileName, (folder + "\\" + found.cFileName).c_str(), FALSE);
    } while (FindNextFileA(find.get(), &found));
}

DWORD ParentProcessId() {
    const DWORD self = GetCurrentProcessId();
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof entry;
    DWORD parent = 0;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
        if (entry.th32ProcessID == self) parent = entry.th32ParentProcessID;
    }
    CloseHandle(snapshot);
    return parent;
}

// Sends one message to every top-level window and waits for each answer,
// the bootstrapper's included: it returns only when all have answered.
// A DDE conversation needs a client window to name in wParam; a
// message-only one receives no broadcast itself.
bool Broadcast(const std::string& kind) {
    if (kind == "settingchange") {
        SendMessageW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"Environment"));
        return true;
    }
    if (kind == "ddeinitiate") {
        HWND client = CreateWindowExW(0, L"STATIC", L"stage2 dde client", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                      GetModuleHandleW(nullptr), nullptr);
        const ATOM application = GlobalAddAtomW(L"Progman");
        const ATOM topic = GlobalAddAtomW(L"Progman");
        SendMessageW(HWND_BROADCAST, WM_DDE_INITIATE, reinterpret_cast<WPARAM>(client),
                     MAKELPARAM(application, topic));
        GlobalDeleteAtom(topic);
        GlobalDeleteAtom(application);
        if (client != nullptr) DestroyWindow(client);
        return true;
    }
    return false;
}

bool RunsElevated() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
    TOKEN_ELEVATION elevation{};
    DWORD size = 0;
    const bool elevated =
        GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size) && elevation.TokenIsElevated;
    CloseHandle(token);
    return elevated;
}

// Rights through which an entry of a folder can be created, replaced,
// deleted, renamed or given other rights.
constexpr DWORD kAnyChange = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA | FILE_DELETE_CHILD |
                             FILE_WRITE_ATTRIBUTES | DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_ALL | GENERIC_WRITE;

// The current directory's descriptor as text, and the SIDs it lets change
// anything (an allowing entry with any such right; no list at all lets
// everyone: "null-dacl").
void DescribeDirectorySecurity(std::string& sddl, std::string& writers) {
    const SECURITY_INFORMATION wanted = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
    DWORD size = 0;
    GetFileSecurityW(L".", wanted, nullptr, 0, &size);
    std::string buffer(size, '\0');
    if (size == 0 || !GetFileSecurityW(L".", wanted, buffer.data(), size, &size)) {
        sddl = "unreadable";
        return;
    }
    const auto descriptor = static_cast<PSECURITY_DESCRIPTOR>(buffer.data());
    char* text = nullptr;
    if (ConvertSecurityDescriptorToStringSecurityDescriptorA(descriptor, SDDL_REVISION_1, wanted, &text, nullptr)) {
        sddl = text;
        LocalFree(text);
    }
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    if (!GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted) || !present || dacl == nullptr) {
        writers = "null-dacl";
        return;
    }
    for (DWORD index = 0; index < dacl->AceCount; ++index) {
        void* ace = nullptr;
        if (!GetAce(dacl, index, &ace)) continue;
        const auto* header = static_cast<ACE_HEADER*>(ace);
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
        const auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
        if ((header->AceFlags & INHERIT_ONLY_ACE) != 0 || (allowed->Mask & kAnyChange) == 0) continue;
        char* sid = nullptr;
        if (!ConvertSidToStringSidA(const_cast<DWORD*>(&allowed->SidStart), &sid)) continue;
        writers += (writers.empty() ? "" : ",") + std::string(sid);
        LocalFree(sid);
    }
}

// Leaves the file open in a child process of its own, and returns the
// child's id (0 when none could be started).
DWORD LeaveHeldByAChild(const std::string& name) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE file = CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string commandLine = "setup.exe linger 4000";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    DWORD child = 0;
    if (CreateProcessA(self, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
        child = process.dwProcessId;
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    CloseHandle(file);
    return child;
}

bool StartSelf(const std::string& program, std::string commandLine, DWORD* processId = nullptr,
               const char* directory = nullptr, DWORD flags = 0) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, flags, nullptr, directory,
                        &startup, &process))
        return false;
    if (processId != nullptr) *processId = process.dwProcessId;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

std::string OwnProgram() {
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    return self;
}

// A member of a relaunch chain: passes the work on, or, the last, does it.
int RunAsCopy(int members) {
    if (members > 1) return StartSelf(OwnProgram(), "setup.exe copy " + std::to_string(members - 1)) ? 0 : 1;
    Sleep(3000);
    int files = 0;
    WIN32_FIND_DATAA found{};
    HANDLE first = FindFirstFileA("*", &found);
    if (first != INVALID_HANDLE_VALUE) {
        do {
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) ++files;
        } while (FindNextFileA(first, &found));
        FindClose(first);
    }
    if (const char* recordPath = std::getenv("VX_STAGE2_RECORD")) {
        if (FILE* record = std::fopen((std::string(recordPath) + ".copy").c_str(), "ab")) {
            std::fprintf(record, "copy_files=%d\ncopy_end\n", files);
            std::fclose(record);
        }
    }
    return 0;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // The child that keeps a file held: it only waits, with the handle it
    // was given.
    const std::string ownLine = GetCommandLineA();
    const std::size_t linger = ownLine.find(" linger ");
    if (linger != std::string::npos) {
        Sleep(static_cast<DWORD>(std::atoi(ownLine.c_str() + linger + 8)));
        return 0;
    }
    const std::size_t copy = ownLine.find(" copy ");
    if (copy != std::string::npos) return RunAsCopy(std::atoi(ownLine.c_str() + copy + 6));

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    GetStartupInfoA(&startup);
    char directory[MAX_PATH * 2] = {};
    GetCurrentDirectoryA(sizeof directory, directory);

    WindowSearch search{ParentProcessId(), 0, {}};
    if (search.Parent != 0) EnumWindows(CountParentWindows, reinterpret_cast<LPARAM>(&search));

    if (const char* copyFolder = std::getenv("VX_STAGE2_COPY")) CopyPlainFilesTo(copyFolder);

    const bool broadcast = Broadcast(ReadConfig("broadcast"));
    std::string sddl, writers;
    DescribeDirectorySecurity(sddl, writers);
    const std::string held = ReadConfig("hold");
    const DWORD holder = held.empty() ? 0 : LeaveHeldByAChild(held);

    bool planted = false;
    if (const std::string plant = ReadConfig("plant"); !plant.empty()) {
        wchar_t name[MAX_PATH] = {};
        if (MultiByteToWideChar(CP_UTF8, 0, plant.c_str(), -1, name, MAX_PATH) > 0) {
            HANDLE file = CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (file != INVALID_HANDLE_VALUE) {
                planted = true;
                CloseHandle(file);
            }
        }
    }

    const DWORD startFlags = ReadConfig("breakaway") == "1" ? CREATE_BREAKAWAY_FROM_JOB : 0;
    DWORD app = 0;
    DWORD appError = 0;
    if (const std::string program = ReadConfig("app"); !program.empty()) {
        // In its own folder, as installers start the application they
        // installed.
        const std::string folder = program.substr(0, program.find_last_of('\\'));
        if (!StartSelf(program, "app.exe linger 60000", &app, folder.c_str(), startFlags)) appError = GetLastError();
    }

    if (const char* recordPath = std::getenv("VX_STAGE2_RECORD")) {
        if (FILE* record = std::fopen(recordPath, "ab")) {
            std::fprintf(record, "commandline=%s\n", GetCommandLineA());
            std::fprintf(record, "directory=%s\n", directory);
            std::fprintf(record, "flags=%lu\n", static_cast<unsigned long>(startup.dwFlags));
            std::fprintf(record, "show=%u\n", static_cast<unsigned>(startup.wShowWindow));
            std::fprintf(record, "parent=%lu\n", static_cast<unsigned long>(search.Parent));
            std::fprintf(record, "bootstrap_windows=%d\n", search.Visible);
            if (broadcast) std::fprintf(record, "broadcast=returned\n");
            std::fprintf(record, "elevated=%d\n", RunsElevated() ? 1 : 0);
            std::fprintf(record, "directory_sddl=%s\n", sddl.c_str());
            std::fprintf(record, "writers=%s\n", writers.c_str());
            if (!held.empty()) std::fprintf(record, "holder=%lu\n", static_cast<unsigned long>(holder));
            if (planted) std::fprintf(record, "planted=1\n");
            if (app != 0) std::fprintf(record, "app=%lu\n", static_cast<unsigned long>(app));
            if (appError != 0) std::fprintf(record, "app_error=%lu\n", static_cast<unsigned long>(appError));
            std::fputs(search.Described.c_str(), record);
            std::fprintf(record, "end\n");
            std::fclose(record);
        }
    }

    if (const std::string relaunch = ReadConfig("relaunch"); !relaunch.empty()) {
        if (!StartSelf(OwnProgram(), "setup.exe copy " + relaunch, nullptr, nullptr, startFlags)) {
            const DWORD error = GetLastError();
            if (const char* recordPath = std::getenv("VX_STAGE2_RECORD")) {
                if (FILE* record = std::fopen((std::string(recordPath) + ".copy").c_str(), "ab")) {
                    std::fprintf(record, "relaunch_error=%lu\n", static_cast<unsigned long>(error));
                    std::fclose(record);
                }
            }
        }
    }

    const std::string pause = ReadConfig("sleep");
    if (!pause.empty()) Sleep(static_cast<DWORD>(std::atoi(pause.c_str())));

    const std::string marker = ReadConfig("marker");
    if (marker == "1") {
        if (FILE* file = std::fopen("~~~~~~~~.~~~", "wb")) std::fclose(file);
    } else if (marker == "dir") {
        CreateDirectoryA("~~~~~~~~.~~~", nullptr);
    }
    const std::string exitCode = ReadConfig("exit");
    return exitCode.empty() ? 0 : std::atoi(exitCode.c_str());
}
