#pragma once
// Text between a program and the system beyond file names: a console
// that takes UTF-16, the system's words for its error codes, a shell, the
// command line. Conversions between encodings are file/text_conversion.hpp's. Each platform's calls stay in its half of the file layer
// (system_text_win32.cpp, system_text_posix.cpp), so a program above it
// needs no system header for them. Setup.exe needs none of it.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

// Writes UTF-8 text to stream when the stream is a Windows console, as
// UTF-16, so that every character shows whatever the console's code page;
// what the stream holds goes first. False, with nothing written, when the
// stream is no console or the text is not UTF-8 (and always on POSIX):
// the caller then writes the bytes as they are.
bool WriteToConsole(std::FILE* stream, std::string_view utf8);
// Whether the stream is a terminal (a console on Windows), where a
// progress line may be drawn and redrawn.
bool IsTerminal(std::FILE* stream);

// The system's own words for an error code, in UTF-8, without a closing
// line break or full stop; empty when the system has none.
std::string SystemErrorWords(std::uint32_t code);

// What an error code means, where a program advises on it (on Windows
// only the first three are told apart).
enum class ErrorCause { Other, AccessDenied, DiskFull, ReadOnly, TooManyOpenFiles };
ErrorCause CauseOf(std::uint32_t code);

// Runs a command line (UTF-8) through the system's shell, sh -c or cmd /c,
// with this program's standard streams, and returns its exit status; a
// command ended by a signal counts as 128 + the signal, one that could not
// be started as -1.
int RunThroughShell(const std::string& command);
// Sets a variable of this process's environment (UTF-8 name and value),
// which the commands it runs inherit; false when the system refuses.
bool SetProcessEnvironment(const std::string& name, const std::string& value);

// The upper case of one UTF-16 unit as the system compares file names:
// the system's own table on Windows, PortableUpperCase (file/name_case.hpp)
// elsewhere.
char16_t SystemUpperCase(char16_t unit);

#ifdef _WIN32
// The program's command line, split as the system splits it, program name
// first; raises a Failure when the system cannot give it.
std::vector<std::wstring> WideCommandLine();
#endif

}  // namespace vx
