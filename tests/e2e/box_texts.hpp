#pragma once
// Setup.exe's error boxes as the cases expect to read them, in one place:
// narrow literals, which the compiler stores as code-page-936 bytes (see
// harness/texts.hpp). Written out here rather than taken from the
// program's sources, so that a changed text in the program shows up as a
// failing case.

#include <string>

namespace vx::e2e {

inline constexpr char kErrorCaption[] = "错误";

// A box about a described fault: this heading, then the fault.
inline constexpr char kErrorHeading[] = "Vardenix 发现以下错误:\r\n  ";
inline constexpr char kListMissing[] = "文件_SETUP.LST不存在于安装目录中。\r\n请纠正这个错误，或获取这个程序新的拷贝。";
inline constexpr char kDataMissing[] = "文件_SETUP.z不存在于安装目录中。\r\n请纠正这个错误，或获取这个程序新的拷贝。";
inline constexpr char kLibraryMissing[] = "文件_SETUP.LIB不存在于安装目录中。\r\n请纠正这个错误，或获取这个程序新的拷贝。";
inline const std::string kExtractionFailedBox = std::string(kErrorHeading) + "解压缩文件时发生错误";

// Any other failure of the run.
inline constexpr char kGenericErrorBox[] = "Vardenix 发生意外错误";

}  // namespace vx::e2e
