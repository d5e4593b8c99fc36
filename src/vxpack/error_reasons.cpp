/*
 * Turns operating-system error codes into message text. SystemErrorWords supplies the system's own
 * wording and AsClause lowers its first letter so it can follow a colon. ReasonOf appends a hint
 * chosen through CauseOf where one applies, and Describe puts the failed operation in front.
 */
#include "vxpack/error_reasons.hpp"

#include <cctype>
#include <iterator>
#include <cstring>
#include <utility>

#include "file/os_error.hpp"
#include "file/system_text.hpp"

namespace vx::tool {
namespace {

// An empty result means there is no hint, and ReasonOf then appends nothing.
std::string HintFor(std::uint32_t code) {
    switch (CauseOf(code)) {
#ifdef _WIN32
        case ErrorCause::AccessDenied:
            return "check the file's permissions, or whether another program holds it";
        case ErrorCause::ReadOnly:
            return "the medium is read-only";
#else
        case ErrorCause::AccessDenied:
            return "check the file's permissions";
        case ErrorCause::ReadOnly:
            break;  // the system's own words say it: "read-only file system"
#endif
        case ErrorCause::DiskFull:
            return "free some space on the disk";
        case ErrorCause::TooManyOpenFiles:
            return "too many open files; raise the limit (ulimit -n)";
        case ErrorCause::Other:
            break;
    }
    return {};
}

}  // namespace

std::string SystemErrorText(std::uint32_t code) {
    std::string text = SystemErrorWords(code);
    // When the system has no words for the code, its number is kept instead, as in "system error
    // 87", and no letter is lowered.
    if (text.empty()) return "system error " + std::to_string(code);
    return AsClause(std::move(text));
}

std::string AsClause(std::string text) {
    // The second letter is tested as well, so "Permission denied" becomes "permission denied"
    // while "EOF" keeps its capital; text of one character is left unchanged.
    if (text.size() > 1 && std::isupper(static_cast<unsigned char>(text[0])) &&
        !std::isupper(static_cast<unsigned char>(text[1])))
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

std::string Describe(const OsError& error) {
    // The words take the code's place.
    return error.Operation() + ": " + ReasonOf(error);
}

std::string ReasonOf(const OsError& error) {
    std::string text = SystemErrorText(error.Code());
    if (const std::string hint = HintFor(error.Code()); !hint.empty()) text += " (" + hint + ")";
    return text;
}

}  // namespace vx::tool
