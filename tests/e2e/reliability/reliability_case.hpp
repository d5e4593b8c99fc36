#pragma once
// What the reliability cases share: finding the working folder a run
// made, the package's own files as a fingerprint, and a variable set in
// this process's environment for the runs it starts (the harness hands
// its environment on to them).

#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "setup_fixture.hpp"

namespace vx::e2e {

// The working folders ("~vx" + number + ".dir") directly in a folder.
std::vector<std::filesystem::path> WorkingFoldersIn(const std::filesystem::path& folder);


// Only the three package files and Setup.exe of a source folder.
FolderSnapshot PackageFilesOf(const std::filesystem::path& sourceFolder);

class ScopedEnvironmentVariable {
public:
    ScopedEnvironmentVariable(std::wstring name, const std::wstring& value);
    ~ScopedEnvironmentVariable();
    ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

private:
    std::wstring name_;
    std::optional<std::wstring> previous_;
};

// Every run of these cases must see code page 936 as its ANSI code page,
// as on the systems the program is made for: file names in the package
// are code-page-936 bytes handed to the narrow file functions. The runs
// inherit it from this process (the build starts it in that locale).
class ReliabilityCase : public SetupCase {
protected:
    void SetUp() override;
};

// A whole file's bytes, by its Windows path.
std::string FileBytes(const std::filesystem::path& file);
// The bytes of a program built for the cases (a host path).
std::string ProgramBytes(const char* hostPath);

// A host path given to the build (a mount made for these cases) as a
// Windows path; fails the case when it is not there.
std::filesystem::path RequiredHostFolder(const char* hostPath, const char* whatFor);

}  // namespace vx::e2e
