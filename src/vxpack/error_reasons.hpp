#pragma once
// The operating system's own words for its error codes, for messages.

#include <cstdint>
#include <string>

namespace vx {
class OsError;
}

namespace vx::tool {

// strerror on POSIX, FormatMessage on Windows; in lower case as a clause
// ("permission denied").
std::string SystemErrorText(std::uint32_t code);
// A system's sentence as a clause after a colon: its first letter in lower
// case, unless the first word is an abbreviation ("Permission denied" ->
// "permission denied", "EOF" stays).
std::string AsClause(std::string text);
// The failure with the code in words in place of its number, and what to
// do about it where the code tells: "cannot open 'a.dll': permission
// denied (check the file's permissions)".
std::string Describe(const OsError& error);
// Only the reason of that text: "permission denied (check the file's
// permissions)".
std::string ReasonOf(const OsError& error);

}  // namespace vx::tool
