// The compiled form format: what vxformc writes is read back as the same
// form, down to each property's line in the source text, and anything else
// is refused as a whole.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "window/errors.hpp"
#include "window/form_binary.hpp"
#include "window/form_text.hpp"

namespace {

using vx::window::compileForm;
using vx::window::FormObject;
using vx::window::FormResourceError;
using vx::window::parseFormText;
using vx::window::readCompiledForm;

// Every kind of value, a negative and a large number, an empty set and
// text, nested components and a property of a component.
constexpr const char* kAllKinds =
    "form MainForm TMainForm\n"
    "  Left -2147483648\n"
    "  Top 2147483647\n"
    "  Caption \"\xE5\xAE\x89\xE8\xA3\x85 \\\"q\\\"\"\n"
    "  Hint \"\"\n"
    "  BorderStyle bsDialog\n"
    "  Font.Style [bold, italic]\n"
    "  Anchors []\n"
    "  component A TImage\n"
    "    Width 32\n"
    "  end\n"
    "  component B TLabel\n"
    "  end\n"
    "end\n";

std::string readSourceFile(const std::string& path) {
    std::ifstream in(std::string(VX_SOURCE_DIR) + "/" + path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(CompiledForm, ReadsBackWhatWasCompiled) {
    for (const std::string& text : {std::string(kAllKinds), readSourceFile("resources/main_form.txt"),
                                   readSourceFile("resources/pic_form.txt")}) {
        const FormObject form = parseFormText(text);
        EXPECT_EQ(readCompiledForm(compileForm(form)), form) << text;
    }
}

TEST(CompiledForm, RefusesAnythingButAWholeForm) {
    const std::string good = compileForm(parseFormText(kAllKinds));
    // Every cut short, from the empty resource to one byte missing.
    for (std::size_t size = 0; size < good.size(); ++size)
        EXPECT_THROW(readCompiledForm(good.substr(0, size)), FormResourceError) << "cut to " << size;

    std::string wrongMagic = good;
    wrongMagic[3] = '2';
    std::string unknownKind = good;
    // The first property: magic, two strings, a count, its name and line.
    const std::size_t kindAt = 4 + (2 + 8) + (2 + 9) + 2 + (2 + 4) + 4;
    ASSERT_EQ(unknownKind[kindAt], '\0');
    unknownKind[kindAt] = 4;
    const struct {
        const char* what;
        std::string data;
    } cases[] = {
        {"the form text itself", kAllKinds},
        {"another magic", wrongMagic},
        {"a byte after the form", good + '\0'},
        {"an unknown kind of value", unknownKind},
    };
    for (const auto& c : cases) EXPECT_THROW(readCompiledForm(c.data), FormResourceError) << c.what;
}

TEST(CompiledForm, RefusesNestingBeyondAnyForm) {
    std::string text;
    std::string ends;
    for (int depth = 0; depth < 12; ++depth) {
        text += depth == 0 ? "form F TForm\n" : "component C TImage\n";
        ends += "end\n";
    }
    const std::string deep = compileForm(parseFormText(text + ends));
    EXPECT_THROW(readCompiledForm(deep), FormResourceError);
}

TEST(CompiledForm, RefusesToCompileATextTooLongForTheFormat) {
    const std::string caption(70000, 'x');
    EXPECT_THROW(compileForm(parseFormText("form F TForm\n  Caption \"" + caption + "\"\nend\n")),
                 FormResourceError);
}

}  // namespace
