// The Windows half of File::Identity: the volume's serial number and the
// file's index, with its size and change time (FILE_BASIC_INFO's, which
// moves on every write even when the last-write time is set back).

#include <windows.h>

#include "file/file.hpp"
#include "file/path_win32.hpp"

namespace vx {

FileIdentity File::Identity() const {
    const HANDLE handle = reinterpret_cast<HANDLE>(handle_.get());
    BY_HANDLE_FILE_INFORMATION info{};
    FILE_BASIC_INFO basic{};
    if (!::GetFileInformationByHandle(handle, &info) ||
        !::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic))
        win32::RaiseLastError("cannot inspect", path_);
    return FileIdentity{info.dwVolumeSerialNumber,
                        static_cast<std::uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow,
                        static_cast<std::uint64_t>(info.nFileSizeHigh) << 32 | info.nFileSizeLow,
                        basic.ChangeTime.QuadPart};
}

}  // namespace vx
