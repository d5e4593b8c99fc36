#pragma once
#include <optional>
#include <string>

#include "bootstrap/seams.hpp"

namespace vx {

// The folder the working directory is made in, as an ANSI path (with or
// without its closing backslash, as the system gives it); empty when there
// is none, or when it would take 260 characters or more.
//
// Every file of the package must fit in the working directory within the
// ANSI calls' limit, and the directory must remain one a program can be
// started in: a folder too long for the longest listed name (longestName
// bytes) is passed over for the next choice below, as one the code page
// cannot hold is.
//
// Every later step names files through the ANSI calls, so the folder must
// have a name the ANSI code page can hold exactly. The user's temporary
// path is read in UTF-16; when a character of it (a user name in another
// script) has no place in the code page, its short form is taken, which is
// plain ASCII where the volume keeps short names, and failing that the
// system's own temporary folder under the Windows directory.
std::optional<std::string> TemporaryFolder(FileSystem& files, std::size_t longestName);

}  // namespace vx
