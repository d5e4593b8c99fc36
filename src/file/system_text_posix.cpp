// The POSIX half of the system texts: a terminal takes UTF-8 as it is,
// strerror words the codes, iconv converts.

#include <iconv.h>

#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "file/name_case.hpp"
#include "file/system_text.hpp"

namespace vx {
namespace {

const char* IconvName(TextEncoding encoding) { return encoding == TextEncoding::Utf8 ? "UTF-8" : "CP936"; }

struct IconvClose {
    void operator()(void* handle) const noexcept { iconv_close(static_cast<iconv_t>(handle)); }
};

}  // namespace

bool WriteToConsole(std::FILE*, std::string_view) { return false; }

// Linux file systems tell letter case apart; the question is how Windows
// would see the names.
char16_t SystemUpperCase(char16_t unit) { return PortableUpperCase(unit); }

std::string SystemErrorWords(std::uint32_t code) { return std::strerror(static_cast<int>(code)); }

ErrorCause CauseOf(std::uint32_t code) {
    switch (static_cast<int>(code)) {
        case EACCES:
        case EPERM:
            return ErrorCause::AccessDenied;
        case ENOSPC:
        case EDQUOT:
            return ErrorCause::DiskFull;
        case EROFS:
            return ErrorCause::ReadOnly;
        case EMFILE:
        case ENFILE:
            return ErrorCause::TooManyOpenFiles;
        default:
            return ErrorCause::Other;
    }
}

std::optional<std::string> ConvertText(std::string_view text, TextEncoding to, TextEncoding from) {
    const iconv_t opened = iconv_open(IconvName(to), IconvName(from));
    if (opened == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    const std::unique_ptr<void, IconvClose> handle(opened);
    std::string in(text);
    std::string out(text.size() * 4 + 4, '\0');
    char* inPtr = in.data();
    std::size_t inLeft = in.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    if (iconv(opened, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) return std::nullopt;
    if (iconv(opened, nullptr, nullptr, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) return std::nullopt;
    out.resize(out.size() - outLeft);
    return out;
}

int RunThroughShell(const std::string& command) {
    std::fflush(nullptr);
    const int status = std::system(command.c_str());
    if (status == -1) return -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

}  // namespace vx
