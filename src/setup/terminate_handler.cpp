// A failure that escapes every handler ends the process without the
// library's verbose report: that report needs the C++ name demangler,
// which would be the largest single part of the program, and there is no
// console to print it on anyway.
#include <cstdlib>

namespace __gnu_cxx {
[[noreturn]] void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx
