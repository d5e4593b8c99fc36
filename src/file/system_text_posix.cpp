// The POSIX half of the system texts: a terminal takes UTF-8 as it is,
// strerror words the codes.

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "file/name_case.hpp"
#include "file/system_text.hpp"

namespace vx {

bool WriteToConsole(std::FILE*, std::string_view) { return false; }

bool IsTerminal(std::FILE* stream) { return ::isatty(::fileno(stream)) != 0; }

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

bool SetProcessEnvironment(const std::string& name, const std::string& value) {
    return ::setenv(name.c_str(), value.c_str(), 1) == 0;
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
