// The Win32 back end of vx::File: ANSI APIs so that code-page-936 paths
// reach the file system byte for byte, or the wide APIs for a program that
// gives UTF-8 paths; GetLastError as the code.

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "file/file.hpp"
#include "file/os_error.hpp"
#include "file/path_win32.hpp"
#include "file/text_conversion.hpp"

namespace vx {
namespace {

PathEncoding gPathEncoding = PathEncoding::Ansi;

// A path's UTF-16 form; false, with the error a name that cannot be found
// gives, for an empty path or one that is not UTF-8 (replacing its bad
// bytes would name another file).
bool Widened(const std::string& path, std::wstring& wide) {
    wide = WideFrom(path, TextEncoding::Utf8).value_or(std::wstring());
    if (!wide.empty()) return true;
    ::SetLastError(path.empty() ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_NAME);
    return false;
}

using win32::RaiseLastError;

HANDLE Native(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

std::intptr_t OpenHandle(const std::string& path, DWORD access, DWORD share, DWORD disposition,
                         const char* what) {
    HANDLE handle = win32::CreateFileIn(path, access, share, disposition, FILE_ATTRIBUTE_NORMAL);
    if (handle == INVALID_HANDLE_VALUE) RaiseLastError(what, path);
    return reinterpret_cast<std::intptr_t>(handle);
}

// The volume and file index of what path names; false when it cannot be
// opened. Opening for no access at all works on files held open by others.
bool Identify(const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
    HANDLE handle = win32::CreateFileIn(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS);
    if (handle == INVALID_HANDLE_VALUE) return false;
    const SystemHandle closing(reinterpret_cast<std::intptr_t>(handle));
    return ::GetFileInformationByHandle(handle, &info) != 0;
}

// One transfer is limited to a DWORD; keep each well below it.
constexpr std::size_t kMaxTransfer = 1u << 30;

}  // namespace

void SetPathEncoding(PathEncoding encoding) noexcept { gPathEncoding = encoding; }
PathEncoding CurrentPathEncoding() noexcept { return gPathEncoding; }

File File::OpenForReading(const std::string& path) {
    return File(OpenHandle(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING,
                           "cannot open"),
                path);
}

File File::OpenForReadingUnchanged(const std::string& path) {
    return File(OpenHandle(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, "cannot open"), path);
}

File File::CreateForWriting(const std::string& path) {
    // The name is opened as itself, never followed, and judged through the
    // handle before anything is cut: a link or a second name of another
    // file planted at it (in a folder others may write) would otherwise
    // turn the write into one wherever it points. CREATE_ALWAYS cannot be
    // asked, as it cuts the file in the same call.
    HANDLE handle = win32::CreateFileIn(path, GENERIC_WRITE, FILE_SHARE_READ, OPEN_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT);
    if (handle == INVALID_HANDLE_VALUE) RaiseLastError("cannot create", path);
    const bool existed = ::GetLastError() == ERROR_ALREADY_EXISTS;
    File file(reinterpret_cast<std::intptr_t>(handle), path);
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle, &info)) RaiseLastError("cannot inspect", path);
    // A hidden or system file is refused as CREATE_ALWAYS refuses it.
    constexpr DWORD kRefused = FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    if ((existed && (info.dwFileAttributes & kRefused) != 0) || info.nNumberOfLinks > 1) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        RaiseLastError("not replacing", path);
    }
    if (!::SetEndOfFile(handle)) RaiseLastError("cannot cut", path);
    return file;
}

void SystemHandle::CloseQuietly(Value value) noexcept { ::CloseHandle(Native(value)); }

std::uint64_t File::size() const {
    LARGE_INTEGER value{};
    if (!::GetFileSizeEx(Native(handle_.get()), &value)) RaiseLastError("cannot size", path_);
    return static_cast<std::uint64_t>(value.QuadPart);
}

void File::Seek(std::int64_t position) {
    LARGE_INTEGER target{};
    target.QuadPart = position;
    // A negative target fails with ERROR_NEGATIVE_SEEK.
    if (!::SetFilePointerEx(Native(handle_.get()), target, nullptr, FILE_BEGIN)) RaiseLastError("cannot position", path_);
}

std::size_t File::ReadSome(void* buffer, std::size_t count) {
    DWORD got = 0;
    const auto ask = static_cast<DWORD>(std::min(count, kMaxTransfer));
    if (!::ReadFile(Native(handle_.get()), buffer, ask, &got, nullptr)) RaiseLastError("cannot read", path_);
    return got;
}

std::size_t File::WriteSome(const void* buffer, std::size_t count) {
    DWORD put = 0;
    const auto ask = static_cast<DWORD>(std::min(count, kMaxTransfer));
    if (!::WriteFile(Native(handle_.get()), buffer, ask, &put, nullptr)) RaiseLastError("cannot write", path_);
    return put;
}

void File::Sync() {
    if (!::FlushFileBuffers(Native(handle_.get()))) RaiseLastError("cannot write", path_);
}

void File::Close() {
    if (!handle_.IsOpen()) return;
    HANDLE handle = Native(handle_.release());
    if (!::CloseHandle(handle)) RaiseLastError("cannot close", path_);
}

bool NameTheSameFile(const std::string& first, const std::string& second) {
    BY_HANDLE_FILE_INFORMATION a{};
    BY_HANDLE_FILE_INFORMATION b{};
    if (!Identify(first, a) || !Identify(second, b)) return false;
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
           a.nFileIndexLow == b.nFileIndexLow;
}

std::string ExecutablePath() {
    // GetModuleFileNameA fills the buffer and cuts what does not fit; a
    // result that fills it may have been cut, so the buffer grows until
    // the path and its NUL fit with room to spare.
    std::string buffer(MAX_PATH, '\0');
    while (true) {
        const DWORD length = ::GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) throw OsError("GetModuleFileNameA", ::GetLastError());
        if (length < buffer.size()) {
            buffer.resize(length);
            return buffer;
        }
        buffer.resize(buffer.size() * 2);
    }
}

namespace win32 {

NTSTATUS OpenRelative(HANDLE root, std::wstring_view name, ACCESS_MASK access, ULONG share, ULONG disposition,
                      ULONG options, HANDLE& opened, void* descriptor) {
    const auto bytes = static_cast<USHORT>(name.size() * sizeof(wchar_t));
    UNICODE_STRING text{bytes, bytes, const_cast<wchar_t*>(name.data())};
    OBJECT_ATTRIBUTES attributes{};
    attributes.Length = sizeof attributes;
    attributes.RootDirectory = root;
    attributes.ObjectName = &text;
    attributes.Attributes = OBJ_CASE_INSENSITIVE;
    attributes.SecurityDescriptor = descriptor;
    IO_STATUS_BLOCK io{};
    return ::NtCreateFile(&opened, access | SYNCHRONIZE, &attributes, &io, nullptr, FILE_ATTRIBUTE_NORMAL, share,
                          disposition, options | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
}

void RaiseLastError(const std::string& what, const std::string& path) { throw OsError(what, path, ::GetLastError()); }

HANDLE CreateFileIn(const std::string& path, DWORD access, DWORD share, DWORD disposition, DWORD flags) {
    if (gPathEncoding == PathEncoding::Ansi)
        return ::CreateFileA(path.c_str(), access, share, nullptr, disposition, flags, nullptr);
    std::wstring wide;
    if (!Widened(path, wide)) return INVALID_HANDLE_VALUE;
    return ::CreateFileW(wide.c_str(), access, share, nullptr, disposition, flags, nullptr);
}

}  // namespace win32

}  // namespace vx
