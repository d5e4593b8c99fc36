/*
 * Helpers for the reliability cases. WorkingFoldersIn keeps only the directories whose names look
 * like working folders, and PackageFilesOf narrows a source-folder snapshot to the four package
 * entries. ScopedEnvironmentVariable sets a variable in this process for its lifetime, then puts
 * back the old value or removes it. ReliabilityCase runs the SetupCase setup first and then
 * requires code page 936. FileBytes reads raw bytes, and the host-path helpers go through
 * ToWindowsPath.
 */
#include "reliability_case.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "file/handle_owners_win32.hpp"

namespace vx::e2e {

std::vector<std::filesystem::path> WorkingFoldersIn(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> found;
    for (const std::wstring& name : NamesIn(folder)) {
        // A length above 7 leaves at least one character between "~vx" (3) and ".dir" (4), so
        // "~vx5.dir" (8) passes and "~vx.dir" (7) does not.
        const bool shaped = name.size() > 7 && name.compare(0, 3, L"~vx") == 0 &&
                            name.compare(name.size() - 4, 4, L".dir") == 0;
        if (shaped && (GetFileAttributesW((folder / name).c_str()) & FILE_ATTRIBUTE_DIRECTORY))
            found.push_back(folder / name);
    }
    return found;
}

FolderSnapshot PackageFilesOf(const std::filesystem::path& sourceFolder) {
    FolderSnapshot all = SnapshotOf(sourceFolder);
    FolderSnapshot package;
    for (const wchar_t* name : {L"_SETUP.LIB", L"_SETUP.LST", L"_SETUP.z", L"Setup.exe"}) {
        // A name missing from the folder is simply left out, so the result may hold fewer than
        // four entries.
        if (auto found = all.find(name); found != all.end()) package.insert(*found);
    }
    return package;
}

ScopedEnvironmentVariable::ScopedEnvironmentVariable(std::wstring name, const std::wstring& value)
    : name_(std::move(name)) {
    // With no buffer, the call returns the size needed including the terminator, or 0 when the
    // variable is unset; in that case previous_ stays empty and the destructor removes the
    // variable.
    const DWORD needed = GetEnvironmentVariableW(name_.c_str(), nullptr, 0);
    if (needed > 0) {
        std::wstring old(needed, L'\0');
        // The second call returns the length without the terminator, so the resize drops it: "abc"
        // needs 4, then gives 3.
        old.resize(GetEnvironmentVariableW(name_.c_str(), old.data(), needed));
        previous_ = old;
    }
    SetEnvironmentVariableW(name_.c_str(), value.c_str());
}

ScopedEnvironmentVariable::~ScopedEnvironmentVariable() {
    // Passing null deletes the variable.
    SetEnvironmentVariableW(name_.c_str(), previous_ ? previous_->c_str() : nullptr);
}

void ReliabilityCase::SetUp() {
    SetupCase::SetUp();
    ASSERT_EQ(GetACP(), 936u) << "the ANSI code page must be 936: run the case through ctest, whose emulator "
                                 "(tools/wine-run) runs it in zh_CN.UTF-8";
}

std::string FileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + ToUtf8(file.wstring()));
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string ProgramBytes(const char* hostPath) { return FileBytes(ToWindowsPath(hostPath)); }

std::filesystem::path RequiredHostFolder(const char* hostPath, const char* whatFor) {
    const std::filesystem::path path = ToWindowsPath(hostPath);
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // ADD_FAILURE does not stop the case, and the path is returned anyway.
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        ADD_FAILURE() << whatFor << " is missing at " << hostPath
                      << " (the ctest fixture mounts it; run the case through ctest)";
    }
    return path;
}

}  // namespace vx::e2e
