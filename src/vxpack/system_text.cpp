/*
 * Turns a system error code into words for messages. SystemErrorText fetches the system's text,
 * AsClause fits it into a sentence, and hintFor adds advice for a few common codes. Describe
 * replaces the file layer's trailing "(system error N)" with those words. Each build reads codes
 * of its own platform: Win32 error codes on Windows, errno values elsewhere.
 */
#include "vxpack/system_text.hpp"

#include <cctype>
#include <iterator>
#include <cstring>
#include <utility>

#include "file/os_error.hpp"
#include "vxpack/text_encoding.hpp"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#endif

namespace vx::tool {
namespace {

// Any code not listed gets an empty hint, and ReasonOf then adds nothing.
std::string hintFor(std::uint32_t code) {
#ifdef _WIN32
    switch (code) {
        case ERROR_ACCESS_DENIED:
            return "check the file's permissions, or whether another program holds it";
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return "free some space on the disk";
        case ERROR_WRITE_PROTECT:
            return "the medium is read-only";
        default:
            return {};
    }
#else
    switch (code) {
        case EACCES:
        case EPERM:
            return "check the file's permissions";
        case ENOSPC:
        case EDQUOT:
            return "free some space on the disk";
        case EROFS:
            return "the file system is read-only";
        case EMFILE:
        case ENFILE:
            return "too many open files; raise the limit (ulimit -n)";
        default:
            return {};
    }
#endif
}

}  // namespace

std::string SystemErrorText(std::uint32_t code) {
    std::string text;
#ifdef _WIN32
    // In the user's language, and in UTF-8 like every text of the tool:
    // the A form would give it in the ANSI code page.
    wchar_t buffer[512] = {};
    // Language 0 lets the system choose one; the length is 0 on failure, which leaves text empty.
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                        buffer, static_cast<DWORD>(std::size(buffer)), nullptr);
    // A failed conversion also leaves the text empty.
    text = Utf8FromWide(std::wstring_view(buffer, length)).value_or("");
    // Trailing line breaks, periods and spaces are removed: "Access is denied.\r\n" becomes
    // "Access is denied".
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '.' || text.back() == ' '))
        text.pop_back();
#else
    text = std::strerror(static_cast<int>(code));
#endif
    // With no text at all, the number is shown instead.
    if (text.empty()) return "system error " + std::to_string(code);
    return AsClause(std::move(text));
}

std::string AsClause(std::string text) {
    // The first letter is lowered only when the second letter is not a capital, so "Permission
    // denied" becomes "permission denied" while an initialism keeps its case; text of one letter
    // is left alone.
    if (text.size() > 1 && std::isupper(static_cast<unsigned char>(text[0])) &&
        !std::isupper(static_cast<unsigned char>(text[1])))
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

std::string Describe(const OsError& error) {
    // The file layer ends its text with " (system error N)"; the words take
    // the number's place.
    std::string text = error.what();
    const std::string suffix = " (system error " + std::to_string(error.code()) + ")";
    // The suffix is cut only when it ends the text and carries this very code; otherwise the text
    // is kept whole.
    if (text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0)
        text.resize(text.size() - suffix.size());
    // For example, "cannot open 'x' (system error N)" with N being EACCES gives "cannot open 'x':
    // " followed by the lowered system text and " (check the file's permissions)".
    return text + ": " + ReasonOf(error);
}

std::string ReasonOf(const OsError& error) {
    std::string text = SystemErrorText(error.code());
    if (const std::string hint = hintFor(error.code()); !hint.empty()) text += " (" + hint + ")";
    return text;
}

}  // namespace vx::tool
