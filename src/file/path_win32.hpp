#pragma once
// What the Win32 back ends of vx::File and vx::Folder share. The calls
// that take a path are given it in the program's path encoding
// (SetPathEncoding): as it is to the A form, or as UTF-16 to the W form,
// so that both read a path the same way. A path that is not valid in its
// encoding names no file: the call fails with ERROR_INVALID_NAME rather
// than naming another.

#include <windows.h>
#include <winternl.h>

#include <string>
#include <string_view>

namespace vx::win32 {

HANDLE CreateFileIn(const std::string& path, DWORD access, DWORD share, DWORD disposition, DWORD flags);

// NtCreateFile of name relative to root (a full native path when root is
// null), synchronous, compared without letter case as CreateFile does,
// with the security descriptor given (may be null). An empty name with a
// root opens the root's own file again. opened is set on success only.
NTSTATUS OpenRelative(HANDLE root, std::wstring_view name, ACCESS_MASK access, ULONG share, ULONG disposition,
                      ULONG options, HANDLE& opened, void* descriptor = nullptr);

// An OsError "<what> '<path>'" carrying GetLastError.
[[noreturn]] void RaiseLastError(const std::string& what, const std::string& path);

}  // namespace vx::win32
