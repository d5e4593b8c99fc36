// A stand-in second stage for the end-to-end tests. Packed as setup.exe,
// it records how the bootstrapper started it and behaves as its
// configuration file (stage2.cfg, extracted beside it) asks:
//   exit=N       end with exit code N
//   marker=1     leave the restart marker in its own directory
//   marker=dir   leave a directory of the marker's name instead
//   sleep=MS     wait MS milliseconds after writing the record
// The record goes to the file named by the environment variable
// VX_STAGE2_RECORD (the bootstrapper passes its environment on).
#include <windows.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cstdlib>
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
    DWORD parent;
    int visible = 0;
};

// Counts the visible top-level windows of the process that started us.
BOOL CALLBACK CountParentWindows(HWND window, LPARAM context) {
    auto* search = reinterpret_cast<WindowSearch*>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search->parent && IsWindowVisible(window)) ++search->visible;
    return TRUE;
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

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    GetStartupInfoA(&startup);
    char directory[MAX_PATH * 2] = {};
    GetCurrentDirectoryA(sizeof directory, directory);

    WindowSearch search{ParentProcessId()};
    if (search.parent != 0) EnumWindows(CountParentWindows, reinterpret_cast<LPARAM>(&search));

    if (const char* recordPath = std::getenv("VX_STAGE2_RECORD")) {
        if (FILE* record = std::fopen(recordPath, "ab")) {
            std::fprintf(record, "commandline=%s\n", GetCommandLineA());
            std::fprintf(record, "directory=%s\n", directory);
            std::fprintf(record, "flags=%lu\n", static_cast<unsigned long>(startup.dwFlags));
            std::fprintf(record, "show=%u\n", static_cast<unsigned>(startup.wShowWindow));
            std::fprintf(record, "parent=%lu\n", static_cast<unsigned long>(search.parent));
            std::fprintf(record, "bootstrap_windows=%d\n", search.visible);
            std::fprintf(record, "end\n");
            std::fclose(record);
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
