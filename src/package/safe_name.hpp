#pragma once
// The names a package may give its files. The list's name is joined to the
// working directory as it stands, so a hostile package could otherwise
// write outside it, replace the directory's own entries or write into a
// device where nothing is kept.

#include <cstddef>
#include <string_view>
#include <vector>

#include "file/code_page.hpp"
#include "package/package_fault.hpp"

namespace vx {

// NameFlaw::None when name (code page 936) is a plain file name that stays
// inside the directory it is joined to on Windows and POSIX alike;
// otherwise the first flaw found.
NameFlaw FlawOfName(std::string_view name);

// The same, and the name also read as the system reads it when it is
// handed to the file system as it is: in systemCodePage the pairs of code
// page 936 may fall apart (1252 reads 81 5C as two characters, the second
// a backslash; 932 reads A5 5C so as well).
NameFlaw FlawOfName(std::string_view name, const CodePage& systemCodePage);

// The ANSI code pages of Windows (kAnsiCodePages) on which Setup.exe
// refuses the name, each with the flaw it finds there: the check above,
// asked for every system the package may meet. A package writer runs on
// one system and must not judge by its own.
struct CodePageRefusal {
    unsigned CodePage;
    NameFlaw Flaw;
};
std::vector<CodePageRefusal> RefusingCodePages(std::string_view name);

}  // namespace vx
