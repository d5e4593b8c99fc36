#pragma once
// Shell-style patterns on file names, as tar's and rsync's --exclude take
// them: '*' any run of characters, '?' one character, "[abc]", "[a-z]"
// and "[!abc]" one of a set (or not of it), '\' takes the next character
// as it is. A name is matched whole; a character is a byte of UTF-8
// text, except that '?' and a set take a whole UTF-8 character.

#include <string_view>

namespace vx::tool {

bool ShellPatternMatches(std::string_view pattern, std::string_view name);

}  // namespace vx::tool
