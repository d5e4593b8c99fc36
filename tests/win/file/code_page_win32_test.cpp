// The table of Windows' ANSI code pages that vxpack judges names by,
// against the lead bytes the system itself gives each code page.
#include <windows.h>

#include <gtest/gtest.h>

#include "file/code_page.hpp"

namespace vx {
namespace {

TEST(AnsiCodePages, LeadBytesAreTheSystems) {
    for (const AnsiCodePage& page : kAnsiCodePages) {
        CPINFO info{};
        ASSERT_TRUE(GetCPInfo(page.Number, &info)) << "code page " << page.Number;
        bool doubleByte = false;
        for (unsigned byte = 0; byte < 256; ++byte) {
            const auto value = static_cast<unsigned char>(byte);
            doubleByte = doubleByte || page.Bytes.IsLead(value);
            EXPECT_EQ(page.Bytes.IsLead(value), IsDBCSLeadByteEx(page.Number, value) != FALSE)
                << "code page " << page.Number << ", byte " << byte;
        }
        EXPECT_EQ(info.MaxCharSize, doubleByte ? 2u : 1u) << "code page " << page.Number;
    }
}

}  // namespace
}  // namespace vx
