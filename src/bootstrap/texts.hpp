#pragma once
// The texts the bootstrapper shows. Written in UTF-8 here; the compiler
// stores them as code-page-936 bytes (-fexec-charset=CP936), which is what
// the program handles and what the message boxes convert for display.

namespace vx::texts {

inline constexpr char kErrorCaption[] = "错误";

// The final error box: the detailed form's heading, or the generic form.
inline constexpr char kDetailedHeading[] = "Vardenix 发现以下错误:\r\n  ";
inline constexpr char kGenericError[] = "Vardenix 发生意外错误";

// A package file missing from the source directory, in the order checked.
inline constexpr char kListFileMissing[] =
    "文件_SETUP.LST不存在于安装目录中。\r\n请纠正这个错误，或获取这个程序新的拷贝。";
inline constexpr char kDataFileMissing[] =
    "文件_SETUP.z不存在于安装目录中。\r\n请纠正这个错误，或获取这个程序新的拷贝。";
inline constexpr char kLibraryFileMissing[] =
    "文件_SETUP.LIB不存在于安装目录中。\r\n请纠正这个错误，或获取这个程序新的拷贝。";

// The package files are not the ones this Setup.exe was sealed with.
inline constexpr char kPackageNotSealed[] =
    "安装文件不属于这个安装程序,可能已被修改。\r\n请获取这个程序新的拷贝。";

// Follows the package title in the progress window.
inline constexpr char kStartingMessage[] =
    "安装程序正在启动Vardenix(TM)安装程序向导,以帮助完成接下来的工作,请稍候...";

// What failed, as named in the detailed box.
inline constexpr char kExtractionFailed[] = "解压缩文件时发生错误";
inline constexpr char kLaunchFailed[] = "执行Setup.exe时出现错误.";

// No temporary directory could be had.
inline constexpr char kNoTempPath[] = "意外错误:创建临时文件出错.";

}  // namespace vx::texts
