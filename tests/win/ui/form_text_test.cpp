// The form text format, and forms made from resources that are missing
// or wrong.

#include <gtest/gtest.h>

#include <string>

#include "test_support.hpp"
#include "ui/lu_gauge.hpp"
#include "ui/main_form.hpp"
#include "window/errors.hpp"
#include "window/form.hpp"
#include "window/form_text.hpp"
#include "window/image.hpp"
#include "window/label.hpp"

namespace {

using vx::window::FormObject;
using vx::window::FormResourceError;
using vx::window::parseFormText;

// One text covers both line ends (CRLF and LF), a whole-line comment, a comment after a value, a
// quoted text, integers, sets, a bare word and components with and without properties.
TEST(FormText, ReadsObjectsPropertiesAndComponents) {
    const FormObject form = parseFormText(
        "# comment\n"
        "form MainForm TMainForm\r\n"
        "  Caption \"a \\\"quoted\\\" \\\\ text\"\n"
        "  ClientWidth 306\n"
        "  Font.Height -12\n"
        "  Font.Style [bold, italic]\n"
        "  Empty []\n"
        "  BorderStyle bsDialog  # trailing comment\n"
        "  component IcoImage TImage\n"
        "    Left 12\n"
        "  end\n"
        "  component Other TLabel\n"
        "  end\n"
        "end\n");
    EXPECT_EQ(form.name, "MainForm");
    EXPECT_EQ(form.className, "TMainForm");
    ASSERT_EQ(form.properties.size(), 6u);
    EXPECT_EQ(vx::window::formTextValue(form.properties[0]), "a \"quoted\" \\ text");
    EXPECT_EQ(vx::window::formInteger(form.properties[1]), 306);
    // A dotted name stays one property name; it is not split into a nested object.
    EXPECT_EQ(form.properties[2].name, "Font.Height");
    EXPECT_EQ(vx::window::formInteger(form.properties[2]), -12);
    EXPECT_EQ(vx::window::formSet(form.properties[3]), (std::vector<std::string>{"bold", "italic"}));
    // The set [] reads as a set with no elements.
    EXPECT_TRUE(vx::window::formSet(form.properties[4]).empty());
    EXPECT_EQ(vx::window::formWord(form.properties[5]), "bsDialog");
    ASSERT_EQ(form.components.size(), 2u);
    EXPECT_EQ(form.components[0].name, "IcoImage");
    EXPECT_EQ(form.components[0].className, "TImage");
    // Lines are counted from 1 over the whole text, comment line included: Left 12 is the tenth
    // line.
    EXPECT_EQ(form.components[0].properties[0].line, 10);
    // A component with nothing between its header and end has no properties.
    EXPECT_TRUE(form.components[1].properties.empty());
}

// Each text breaks a single rule, and parsing must throw FormResourceError rather than return part
// of a form. The number case is one past the largest 32-bit int.
TEST(FormText, RejectsWhatDoesNotFollowTheFormat) {
    const struct {
        const char* what;
        const char* text;
    } cases[] = {
        {"empty", ""},
        {"no end", "form A TForm\n  Left 1\n"},
        {"component without end", "form A TForm\ncomponent B TImage\nend\n"},
        {"second form", "form A TForm\nend\nform B TForm\nend\n"},
        {"property outside", "Left 1\nform A TForm\nend\n"},
        {"component outside", "component B TImage\nend\n"},
        {"missing class", "form A\nend\n"},
        {"missing value", "form A TForm\n  Left\nend\n"},
        {"number too large", "form A TForm\n  Left 2147483648\nend\n"},
        {"number glued to a word", "form A TForm\n  Left 12px\nend\n"},
        {"open text", "form A TForm\n  Caption \"abc\nend\n"},
        {"unknown escape", "form A TForm\n  Caption \"a\\n\"\nend\n"},
        {"open set", "form A TForm\n  Font.Style [bold\nend\n"},
        {"set without comma", "form A TForm\n  Font.Style [bold italic]\nend\n"},
        {"two values", "form A TForm\n  Left 1 2\nend\n"},
        {"stray character", "form A TForm\n  Left =1\nend\n"},
    };
    // EXPECT_THROW does not stop the test, so every case runs and a failing one is named by its
    // what.
    for (const auto& c : cases) {
        EXPECT_THROW(parseFormText(c.text), FormResourceError) << c.what;
    }
}

// Parsing accepts a text where an integer is meant; the kind is checked only when formInteger
// reads it, and the message must name the property and its line, 2.
TEST(FormText, ValueOfTheWrongKindNamesTheProperty) {
    const FormObject form = parseFormText("form A TForm\n  Left \"twelve\"\nend\n");
    try {
        vx::window::formInteger(form.properties[0]);
        // Reached only if formInteger returned instead of throwing.
        FAIL() << "no failure";
    } catch (const FormResourceError& failure) {
        EXPECT_NE(std::string(failure.what()).find("Left"), std::string::npos) << failure.what();
        EXPECT_NE(std::string(failure.what()).find("line 2"), std::string::npos) << failure.what();
    }
}

// Forms whose resources (built into this test program only) are missing or
// wrong fail at creation and leave no window behind.
TEST(FormResource, MissingOrWrongResourceFailsWithoutAWindow) {
    // The form windows alive before any case; after each failed construction the count must be the
    // same, so a form that fails partway leaves no window.
    auto& application = vx::test::testApplication();
    const auto& classes = vx::ui::formControlClasses();
    const int before = vx::test::liveFormWindows();
    const struct {
        const char* what;
        const char* resource;
        const char* className;
    } cases[] = {
        {"no such resource", "TNOSUCHFORM", "TPicForm"},
        {"another class", "TMAINFORM", "TPicForm"},
        {"unknown form property", "TBADFORMPROPERTY", "TPicForm"},
        {"unknown component property", "TBADCOMPONENTPROPERTY", "TPicForm"},
        {"unknown component class", "TBADCOMPONENTCLASS", "TPicForm"},
        {"not the format", "TNOTAFORM", "TPicForm"},
    };
    // The resource TMAINFORM exists but is asked for as TPicForm, so the class asked for has to
    // match the resource's own.
    for (const auto& c : cases) {
        EXPECT_THROW(vx::window::Form(application, c.resource, c.className, application.handle(), classes),
                     FormResourceError)
            << c.what;
        EXPECT_EQ(vx::test::liveFormWindows(), before) << c.what;
    }
}

// A range the gauge rejects while the form is read throws the gauge's EInvalidOperation, not
// FormResourceError, and still leaves no window behind.
TEST(FormResource, GaugeRangeFailureWhileReadingFailsTheForm) {
    auto& application = vx::test::testApplication();
    const int before = vx::test::liveFormWindows();
    EXPECT_THROW(vx::window::Form(application, "TBADGAUGERANGE", "TPicForm", application.handle(),
                                  vx::ui::formControlClasses()),
                 vx::window::EInvalidOperation);
    EXPECT_EQ(vx::test::liveFormWindows(), before);
}

// A form hands out a component only as the class its resource made it:
// here PicImage is a label.
TEST(FormResource, ComponentIsHandedOutOnlyAsItsOwnClass) {
    // In this resource PicImage was made as a label, so component<T> yields it only as a Label:
    // the other two classes throw, as does a name no component has.
    auto& application = vx::test::testApplication();
    const vx::window::Form form(application, "TWRONGCOMPONENTCLASS", "TPicForm", application.handle(),
                                vx::ui::formControlClasses());
    EXPECT_EQ(form.component<vx::window::Label>("PicImage").name(), "PicImage");
    EXPECT_THROW(form.component<vx::window::Image>("PicImage"), FormResourceError);
    EXPECT_THROW(form.component<vx::ui::TLuGauge>("PicImage"), FormResourceError);
    EXPECT_THROW(form.component<vx::window::Label>("NoSuchComponent"), FormResourceError);
}

}  // namespace
