#include <windows.h>

#include <string>
#include <string_view>

#include "file/file.hpp"
#include "file/os_error.hpp"
#include "setup/scoped_handle.hpp"
#include "setup/win32_seams.hpp"

namespace vx {
namespace {

class Win32ReadOnlyFile : public ReadOnlyFile {
public:
    explicit Win32ReadOnlyFile(File file) : file_(std::move(file)) {}
    void seek(std::int64_t position) override { file_.seek(position); }
    void readExact(void* buffer, std::size_t count) override { file_.readExact(buffer, count); }
    void close() override { file_.close(); }

private:
    File file_;
};

constexpr DWORD kNoAttributes = INVALID_FILE_ATTRIBUTES;

// The system's UTF-16 form of an ANSI path; empty when the text is not of
// the ANSI code page (a broken double-byte character).
std::wstring WideSystemPath(const std::string& path) {
    if (path.empty()) return {};
    const int length = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, path.data(), static_cast<int>(path.size()),
                                           nullptr, 0);
    if (length <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, path.data(), static_cast<int>(path.size()), wide.data(),
                        length);
    return wide;
}

// Hands visit the full UTF-16 path of every entry directly in directory
// ("." and ".." aside) with its attributes, while the listing is open.
template <class Visit>
void ForEachEntryIn(const std::string& directory, Visit&& visit) {
    std::wstring dir = WideSystemPath(directory);
    if (dir.empty()) return;
    if (dir.back() != L'\\') dir += L'\\';
    WIN32_FIND_DATAW entry{};
    ScopedFind find(FindFirstFileW((dir + L"*.*").c_str(), &entry));
    if (!find.valid()) return;
    do {
        const std::wstring_view name = entry.cFileName;
        if (name != L"." && name != L"..") visit(dir + entry.cFileName, entry.dwFileAttributes);
    } while (FindNextFileW(find.get(), &entry));
}

}  // namespace

std::string Win32FileSystem::executablePath() { return ExecutablePath(); }

const CodePage& Win32FileSystem::pathCodePage() { return SystemCodePage(); }

std::uint32_t Win32FileSystem::tempPath(char* buffer, std::uint32_t size) {
    return GetTempPathA(size, buffer);
}

bool Win32FileSystem::isPlainFile(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != kNoAttributes && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool Win32FileSystem::claimDirectory(const std::string& path) {
    if (CreateDirectoryA(path.c_str(), nullptr)) return true;
    const DWORD error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS) return false;
    throw OsError("cannot create " + path, error);
}

void Win32FileSystem::removeDirectory(const std::string& path) {
    if (!RemoveDirectoryA(path.c_str())) throw OsError("cannot remove " + path, GetLastError());
}

bool Win32FileSystem::deleteFile(const std::string& path) {
    return DeleteFileA(path.c_str()) != FALSE;
}

void Win32FileSystem::deleteFilesIn(const std::string& directory) {
    // A sub-directory's deletion simply fails, as does a read-only file's.
    ForEachEntryIn(directory, [](const std::wstring& path, DWORD) { DeleteFileW(path.c_str()); });
}

void Win32FileSystem::enumerate(const std::string& pattern,
                                const std::function<void(const std::string&)>& visit) {
    WIN32_FIND_DATAA entry{};
    ScopedFind find(FindFirstFileA(pattern.c_str(), &entry));
    if (!find.valid()) return;
    do {
        visit(entry.cFileName);
    } while (FindNextFileA(find.get(), &entry));
}

std::unique_ptr<ReadOnlyFile> Win32FileSystem::openForReading(const std::string& path) {
    return std::make_unique<Win32ReadOnlyFile>(File::OpenForReading(path));
}

}  // namespace vx
