#pragma once
// The forms a package's title field takes and the title read from each,
// for every reader of the field: the title ends at the first NUL byte, or
// takes all 260 bytes when there is none, and double-byte text passes as
// it is. Each field carries its own NUL where it ends, so the bytes a test
// puts after it never reach the title.

#include <ostream>
#include <string>

namespace vx::testing {

struct TitleFieldCase {
    const char* Name;
    std::string Field;
    std::string Title;
};

inline void PrintTo(const TitleFieldCase& c, std::ostream* out) { *out << c.Name; }

inline const TitleFieldCase kTitleFieldCases[] = {
    {"NulFirst", std::string("\0ignored", 8), ""},
    {"TextThenNul", std::string("Title\0rest", 10), "Title"},
    {"NoNulTakesAll260Bytes", std::string(260, 'T'), std::string(260, 'T')},
    {"DoubleByteText", std::string("\xB0\xB2\xD7\xB0\0", 5), "\xB0\xB2\xD7\xB0"},
};

}  // namespace vx::testing
