#include <gtest/gtest.h>

#include <string>

#include "bootstrap/texts.hpp"

namespace vx {
namespace {

// The program holds its texts as code-page-936 bytes; a build without the
// right execution character set would silently ship UTF-8 instead.
TEST(Texts, AreCodePage936Bytes) {
    EXPECT_EQ(std::string(texts::kErrorCaption), "\xB4\xED\xCE\xF3");
    EXPECT_EQ(std::string(texts::kExtractionFailed).substr(0, 4), "\xBD\xE2\xD1\xB9");  // 解压
    EXPECT_EQ(std::string(texts::kDetailedHeading), "Vardenix \xB7\xA2\xCF\xD6\xD2\xD4\xCF\xC2\xB4\xED\xCE\xF3:\r\n  ");
    EXPECT_EQ(std::string(texts::kNoTempPath).size(), 26u);  // 8 characters of 2 bytes, 10 of 1
}

}  // namespace
}  // namespace vx
