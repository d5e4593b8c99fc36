#pragma once
// The Win32 calls that take a path, given it in the program's path
// encoding (SetPathEncoding): as it is to the A form, or as UTF-16 to the W
// form. Shared by the file and folder back ends so that both read a path
// the same way. A path that is not valid in its encoding names no file:
// the call fails with ERROR_INVALID_NAME rather than naming another.

#include <windows.h>

#include <string>

namespace vx::win32 {

HANDLE CreateFileIn(const std::string& path, DWORD access, DWORD share, DWORD disposition, DWORD flags);

}  // namespace vx::win32
