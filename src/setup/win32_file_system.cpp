#include <windows.h>

#include <memory>
#include <string>
#include <string_view>

#include "file/file.hpp"
#include "file/os_error.hpp"
#include "file/path.hpp"
#include "setup/protected_directory_win32.hpp"
#include "setup/scoped_handle.hpp"
#include "setup/win32_seams.hpp"

namespace vx {
namespace {

class Win32ReadOnlyFile : public ReadOnlyFile {
public:
    explicit Win32ReadOnlyFile(File file) : file_(std::move(file)) {}
    void Seek(std::int64_t position) override { file_.Seek(position); }
    void ReadExact(void* buffer, std::size_t count) override { file_.ReadExact(buffer, count); }
    void Close() override { file_.Close(); }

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
    const std::wstring wide = WideSystemPath(directory);
    if (wide.empty()) return;
    const std::wstring dir = WideWithClosingSeparator(wide);
    WIN32_FIND_DATAW entry{};
    ScopedFind find(FindFirstFileW((dir + L"*.*").c_str(), &entry));
    if (!find.Valid()) return;
    do {
        const std::wstring_view name = entry.cFileName;
        if (name != L"." && name != L"..") visit(dir + entry.cFileName, entry.dwFileAttributes);
    } while (FindNextFileW(find.get(), &entry));
}

const wchar_t* Wide(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

// Calls that fill a UTF-16 buffer and return the length written, or the
// room needed (NUL included) when the buffer was too small, or 0.
template <class Fill>
std::u16string WideResult(Fill fill) {
    std::u16string text(MAX_PATH + 1, u'\0');
    for (;;) {
        const DWORD length = fill(reinterpret_cast<wchar_t*>(text.data()), static_cast<DWORD>(text.size()));
        if (length == 0) return {};
        if (length < text.size()) {
            text.resize(length);
            return text;
        }
        text.assign(length, u'\0');
    }
}

}  // namespace

std::string Win32FileSystem::ExecutablePath() { return vx::ExecutablePath(); }

const CodePage& Win32FileSystem::PathCodePage() { return SystemCodePage(); }

std::u16string Win32FileSystem::TemporaryPath() {
    return WideResult([](wchar_t* buffer, DWORD size) { return GetTempPathW(size, buffer); });
}

std::u16string Win32FileSystem::ShortPath(const std::u16string& path) {
    return WideResult([&](wchar_t* buffer, DWORD size) { return GetShortPathNameW(Wide(path), buffer, size); });
}

std::u16string Win32FileSystem::WindowsDirectory() {
    return WideResult([](wchar_t* buffer, DWORD size) { return GetWindowsDirectoryW(buffer, size); });
}

std::optional<std::string> Win32FileSystem::AnsiExactly(const std::u16string& path) {
    if (path.empty()) return std::string();
    const int count = static_cast<int>(path.size());
    const int length = WideCharToMultiByte(CP_ACP, 0, Wide(path), count, nullptr, 0, nullptr, nullptr);
    if (length <= 0) return std::nullopt;
    std::string ansi(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, 0, Wide(path), count, ansi.data(), length, nullptr, nullptr);
    const std::wstring back = WideSystemPath(ansi);
    if (back.size() != path.size() || back.compare(0, back.size(), Wide(path), path.size()) != 0) return std::nullopt;
    return ansi;
}

bool Win32FileSystem::IsPlainFile(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != kNoAttributes && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool Win32FileSystem::ClaimDirectory(const std::string& path) {
    SECURITY_ATTRIBUTES attributes{sizeof attributes, nullptr, FALSE};
    LocalMemory descriptor;
    if (RunsElevated()) {
        descriptor = ElevatedDirectoryDescriptor();
        attributes.lpSecurityDescriptor = descriptor.get();
    }
    if (!CreateDirectoryA(path.c_str(), descriptor ? &attributes : nullptr)) {
        const DWORD error = GetLastError();
        if (error == ERROR_ALREADY_EXISTS) return false;
        throw OsError("cannot create " + path, error);
    }
    HoldDirectory(path);
    return true;
}

// The user may still delete the new directory from the parent and put a
// junction of its name in its place, turning an elevated extraction to a
// folder of their choosing. Held open without delete sharing, it can be
// neither removed nor renamed; opened as itself rather than followed, the
// handle shows whether it is still the directory that was made.
void Win32FileSystem::HoldDirectory(const std::string& path) {
    // Listing access, as a handle with attribute access only takes no part
    // in the sharing checks of later openings.
    ScopedHandle held(CreateFileW(WideSystemPath(path).c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (held.get() == INVALID_HANDLE_VALUE) throw OsError("cannot hold " + path, GetLastError());
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(held.get(), &information))
        throw OsError("cannot inspect " + path, GetLastError());
    if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
        (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        throw OsError("not the directory made: " + path, ERROR_DIRECTORY);
    heldDirectory_ = std::move(held);
    heldPath_ = path;
}

void Win32FileSystem::RemoveEmptyDirectory(const std::string& path) {
    const CodePage& codePage = SystemCodePage();
    const bool held = !heldPath_.empty() &&
                      WithoutClosingSeparator(path, codePage) == WithoutClosingSeparator(heldPath_, codePage);
    if (held) {
        heldDirectory_ = ScopedHandle();
        heldPath_.clear();
    }
    if (!RemoveDirectoryA(path.c_str())) throw OsError("cannot remove " + path, GetLastError());
}

bool Win32FileSystem::IsDirectory(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != kNoAttributes && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

void Win32FileSystem::DeleteAtRestart(const std::string& directory) {
    ForEachEntryIn(directory, [](const std::wstring& path, DWORD attributes) {
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) MoveFileExW(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    });
    const std::wstring dir = WideWithoutClosingSeparator(WideSystemPath(directory));
    if (!dir.empty()) MoveFileExW(dir.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
}

bool Win32FileSystem::DeletePlainFile(const std::string& path) {
    return DeleteFileA(path.c_str()) != FALSE;
}

void Win32FileSystem::DeleteFilesIn(const std::string& directory) {
    // A sub-directory's deletion simply fails, as does a read-only file's.
    ForEachEntryIn(directory, [](const std::wstring& path, DWORD) { DeleteFileW(path.c_str()); });
}

std::unique_ptr<ReadOnlyFile> Win32FileSystem::OpenForReading(const std::string& path) {
    return std::make_unique<Win32ReadOnlyFile>(File::OpenForReading(path));
}

}  // namespace vx
