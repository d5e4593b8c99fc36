// vxpack's command line read into commands and options, the messages for
// what is wrong with it, and names made safe to print.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vxpack/command_line.hpp"
#include "vxpack/text_encoding.hpp"
#include "vxpack/tool_error.hpp"

namespace vx::tool {
namespace {

// What a command line was read as, one word per field that is set, so
// that a table can say it in a line.
std::string Described(const CommandLine& line) {
    std::string out;
    // The separator is added only before a word that is not the first, so the result never starts
    // with a space. A value that ends in a space shows up as two spaces, as in "title=My App
    // jobs=3".
    const auto add = [&](const std::string& word) { out += (out.empty() ? "" : " ") + word; };
    // The flags are always added in the order help, quiet, verbose, whatever order they were given
    // in. That is why both "-qv" and "-vq" read as "quiet verbose".
    const auto common = [&](const CommonOptions& options) {
        if (options.Help) add("help");
        if (options.Quiet) add("quiet");
        if (options.Verbose) add("verbose");
    };
    // None, Help and Version give one word and describe no options. Command::Help is only the
    // overview. Help on a named command sets that command's own Help flag and is described under
    // that command.
    switch (line.Chosen) {
        case Command::None:
            return "none";
        case Command::Help:
            return "overview";
        case Command::Version:
            return "version";
        case Command::Create: {
            const CreateOptions& c = line.Create;
            add("create");
            common(c);
            // Once Help is set, nothing else is described. Only the common flags before this line
            // appear, so a row with stray folders and an unknown option can still read "list
            // help".
            if (c.Help) break;
            // Folders and title are always added, even when empty. So an empty --title reads as
            // "title=" rather than vanishing.
            add("in=" + c.InputDir);
            add("out=" + c.OutputDir);
            add("title=" + c.Title);
            if (c.SetupExe) add("setup-exe=" + *c.SetupExe);
            if (c.Splash) add("splash=" + *c.Splash);
            if (c.Splash16) add("splash16=" + *c.Splash16);
            // Jobs is optional, so it is printed only when given, as a decimal number. 1024 is the
            // largest value accepted, per the refused rows.
            if (c.Jobs) add("jobs=" + std::to_string(*c.Jobs));
            if (c.Fast) add("fast");
            if (c.NoSeal) add("no-seal");
            if (c.NoSetupExe) add("no-setup-exe");
            if (c.SignCmd) add("sign-cmd=" + *c.SignCmd);
            break;
        }
        case Command::List:
            add("list");
            common(line.List);
            if (line.List.Help) break;
            add("pkg=" + line.List.Package);
            if (line.List.Test) add("test");
            if (line.List.Json) add("json");
            if (line.List.Strict) add("strict");
            break;
        case Command::Test:
            add("test");
            common(line.Test);
            if (line.Test.Help) break;
            add("pkg=" + line.Test.Package);
            if (line.Test.Strict) add("strict");
            if (line.Test.RequireSigned) add("require-signed");
            break;
        case Command::Extract:
            add("extract");
            common(line.Extract);
            if (line.Extract.Help) break;
            add("pkg=" + line.Extract.Package);
            add("d=" + line.Extract.OutputDir);
            if (line.Extract.Overwrite) add("overwrite");
            if (line.Extract.KeepGoing) add("keep-going");
            break;
        case Command::Seal:
            add("seal");
            common(line.Seal);
            if (line.Seal.Help) break;
            add("pkg=" + line.Seal.Package);
            if (line.Seal.SignCmd) add("sign-cmd=" + *line.Seal.SignCmd);
            break;
    }
    return out;
}

// A row's own name as the test's.
template <typename Row>
std::string CaseName(const ::testing::TestParamInfo<Row>& row) {
    // Each test is named after its row. The row names are letters only, as gtest needs for a test
    // name.
    return row.param.Name;
}

// Args is the word list handed to ParseCommandLine. Read is the exact text Described must give for
// it.
struct Accepted {
    const char* Name;
    std::vector<std::string> Args;
    const char* Read;
};

// Failure output shows the row's name instead of gtest's byte dump of the struct.
void PrintTo(const Accepted& c, std::ostream* out) { *out << c.Name; }

class CommandLineAccepted : public ::testing::TestWithParam<Accepted> {};

TEST_P(CommandLineAccepted, IsReadAsMeant) {
    // One string comparison checks every field at once. A field set wrongly, or set when it should
    // not be, changes the text.
    EXPECT_EQ(Described(ParseCommandLine(GetParam().Args)), GetParam().Read);
}

// Example: {"create","--title","My App ","in","-j","3","out","--fast"} gives in and out from the
// two bare words, and title with its trailing space. The description reads "title=My App  jobs=3
// fast".
INSTANTIATE_TEST_SUITE_P(
    Forms, CommandLineAccepted,
    ::testing::Values(
        Accepted{"Nothing", {}, "none"},
        Accepted{"CreatePlain", {"create", "in", "out", "--title", "T"}, "create in=in out=out title=T"},
        Accepted{"OptionsBeforeAndBetweenFolders",
                 {"create", "--title", "My App ", "in", "-j", "3", "out", "--fast"},
                 "create in=in out=out title=My App  jobs=3 fast"},
        Accepted{"CombinedSwitchesAndJoinedValues",
                 {"create", "-qv", "in", "out", "--title=T", "-j4", "--setup-exe=S.exe"},
                 "create quiet verbose in=in out=out title=T setup-exe=S.exe jobs=4"},
        Accepted{"EveryCreateOption",
                 {"create", "in", "out", "--title", "T", "--setup-exe", "s", "--splash", "b", "--splash16", "b16",
                  "--jobs", "1024"},
                 "create in=in out=out title=T setup-exe=s splash=b splash16=b16 jobs=1024"},
        Accepted{"DoubleDashEndsTheOptions",
                 {"create", "--title", "T", "--", "-in", "--out"},
                 "create in=-in out=--out title=T"},
        Accepted{"AFolderNamedLikeACommand", {"create", "list", "test", "--title", "T"},
                 "create in=list out=test title=T"},
        Accepted{"TheLastValueCounts", {"create", "in", "out", "--title", "A", "--title", "B"},
                 "create in=in out=out title=B"},
        Accepted{"ATitleThatIsEmpty", {"create", "in", "out", "--title="}, "create in=in out=out title="},
        Accepted{"ListEverySwitch", {"list", "p", "--test", "--json", "--strict", "-vq"},
                 "list quiet verbose pkg=p test json strict"},
        Accepted{"TestAfterDoubleDash", {"test", "--strict", "--", "-p"}, "test pkg=-p strict"},
        Accepted{"TestRequiringASignature", {"test", "p", "--require-signed"}, "test pkg=p require-signed"},
        Accepted{"CreateWithoutSetupExe", {"create", "in", "out", "--title", "T", "--no-setup-exe"},
                 "create in=in out=out title=T no-setup-exe"},
        Accepted{"ExtractEveryOption",
                 {"extract", "-d", "o", "p", "--overwrite", "--keep-going", "--quiet"},
                 "extract quiet pkg=p d=o overwrite keep-going"},
        Accepted{"ExtractJoinedDirectory", {"extract", "p", "-do"}, "extract pkg=p d=o"},
        Accepted{"CreateSealOptions",
                 {"create", "in", "out", "--title", "T", "--setup-exe", "s", "--no-seal", "--sign-cmd", "sign {} -x"},
                 "create in=in out=out title=T setup-exe=s no-seal sign-cmd=sign {} -x"},
        Accepted{"SealWithSignCommand", {"seal", "-q", "p", "--sign-cmd=signtool sign {}"},
                 "seal quiet pkg=p sign-cmd=signtool sign {}"},
        Accepted{"HelpOnSeal", {"help", "seal"}, "seal help"},
        Accepted{"HelpCommand", {"help", "create"}, "create help"},
        Accepted{"HelpSwitchBeforeAnythingElse", {"create", "--help"}, "create help"},
        Accepted{"HelpCombined", {"extract", "-hq"}, "extract help quiet"},
        Accepted{"HelpWhateverElseIsWrong", {"list", "a", "b", "--bogus", "--help"}, "list help"},
        Accepted{"Overview", {"help"}, "overview"},
        Accepted{"OverviewSwitch", {"--help"}, "overview"},
        Accepted{"OverviewShort", {"-h"}, "overview"},
        Accepted{"HelpOnHelp", {"help", "help"}, "overview"},
        Accepted{"Version", {"--version"}, "version"},
        Accepted{"VersionShort", {"-V"}, "version"}),
    CaseName<Accepted>);

// Message is the exact text the refusal's what() must return, word for word.
struct Refused {
    const char* Name;
    std::vector<std::string> Args;
    const char* Message;
};

void PrintTo(const Refused& c, std::ostream* out) { *out << c.Name; }

class CommandLineRefused : public ::testing::TestWithParam<Refused> {};

// The whole message: what is missing or wrong, and the option meant where
// one was misspelt, never a guess where none is close.
TEST_P(CommandLineRefused, SaysWhatIsWrong) {
    // ParseCommandLine is expected to throw UsageError. An exception of any other type escapes the
    // try, and gtest reports it as a failure of the test.
    try {
        const CommandLine line = ParseCommandLine(GetParam().Args);
        // Reached only if parsing succeeded. The failure says what the line was read as, and FAIL
        // returns from the test.
        FAIL() << "accepted as " << Described(line);
    } catch (const UsageError& error) {
        EXPECT_EQ(std::string(error.what()), GetParam().Message);
    }
}

// The -j rows mark the accepted range 1..1024. "0", "1025", a number too big for any integer type,
// "x" and "+2" all get the same message, quoting the text as typed.
INSTANTIATE_TEST_SUITE_P(
    Faults, CommandLineRefused,
    ::testing::Values(
        Refused{"CreateWithoutFolders", {"create", "--title", "T"},
                "create needs DIR, the folder to pack, and OUT, the folder of the medium"},
        Refused{"CreateWithoutOut", {"create", "in", "--title", "T"},
                "create needs OUT, the folder of the medium, after DIR 'in'"},
        Refused{"CreateWithThreeFolders", {"create", "a", "b", "c", "--title", "T"},
                "create takes DIR and OUT; 'c' is one too many"},
        Refused{"CreateWithoutTitle", {"create", "in", "out"}, "create needs --title TEXT"},
        Refused{"SignCommandWithoutSetupExe", {"create", "in", "out", "--title", "T", "--no-setup-exe", "--sign-cmd", "sign {}"},
                "create --sign-cmd signs the medium's Setup.exe: --no-setup-exe leaves it out"},
        Refused{"SetupExeAndNone", {"create", "in", "out", "--title", "T", "--no-setup-exe", "--setup-exe", "s"},
                "create takes --setup-exe PATH or --no-setup-exe, not both"},
        Refused{"SealWithoutFolder", {"seal", "--sign-cmd", "x"}, "seal needs the package folder PKG"},
        Refused{"TitleWithoutValue", {"create", "in", "out", "--title"}, "create: --title needs a value: --title TEXT"},
        Refused{"MisspeltTitle", {"create", "in", "out", "--titel", "T"},
                "create: unknown option --titel; did you mean --title?"},
        Refused{"TitleWithOneDash", {"create", "in", "out", "-title", "T"},
                "create: unknown option -title; did you mean --title?"},
        Refused{"MisspeltWithValueJoined", {"create", "in", "out", "--splash-16=x.bmp", "--title", "T"},
                "create: unknown option --splash-16=x.bmp; did you mean --splash16?"},
        Refused{"BeginningOfAnOption", {"extract", "p", "-d", "o", "--over"},
                "extract: unknown option --over; did you mean --overwrite?"},
        Refused{"MisspeltStrict", {"test", "p", "--stirct"}, "test: unknown option --stirct; did you mean --strict?"},
        Refused{"NothingClose", {"create", "in", "out", "--title", "T", "--colour"}, "create: unknown option --colour"},
        Refused{"UnknownShortSwitch", {"create", "in", "out", "--title", "T", "-x"}, "create: unknown option -x"},
        Refused{"UnknownSwitchAmongCombined", {"list", "p", "-qx"}, "list: unknown option -x"},
        Refused{"AnotherCommandsOption", {"list", "p", "--overwrite"},
                "list: unknown option --overwrite (--overwrite is an option of extract)"},
        Refused{"JobsZero", {"create", "in", "out", "--title", "T", "-j", "0"},
                "-j needs a number of jobs from 1 to 1024, not '0'"},
        Refused{"JobsAboveTheLimit", {"create", "in", "out", "--title", "T", "--jobs=1025"},
                "-j needs a number of jobs from 1 to 1024, not '1025'"},
        Refused{"JobsHuge", {"create", "in", "out", "--title", "T", "-j", "99999999999"},
                "-j needs a number of jobs from 1 to 1024, not '99999999999'"},
        Refused{"JobsNotANumber", {"create", "in", "out", "--title", "T", "-jx"},
                "-j needs a number of jobs from 1 to 1024, not 'x'"},
        Refused{"JobsSigned", {"create", "in", "out", "--title", "T", "-j+2"},
                "-j needs a number of jobs from 1 to 1024, not '+2'"},
        Refused{"ExtractWithoutDirectory", {"extract", "p"}, "extract needs -d DIR"},
        Refused{"ExtractWithTheDirectoryAsASecondFolder", {"extract", "p", "o"},
                "extract needs -d DIR; to expand into 'o' write -d o"},
        Refused{"ExtractWithoutPackage", {"extract", "-d", "o"}, "extract needs the package folder PKG"},
        Refused{"ExtractTwoPackages", {"extract", "p", "q", "-d", "o"},
                "extract takes one package folder; 'q' is a second one"},
        Refused{"DirectoryWithoutValue", {"extract", "p", "-d"}, "extract: -d needs a value: -d DIR"},
        Refused{"ListWithoutPackage", {"list", "--json"}, "list needs the package folder PKG"},
        Refused{"TestTwoPackages", {"test", "p", "q"}, "test takes one package folder; 'q' is a second one"},
        Refused{"UnknownCommand", {"frobnicate"}, "unknown command 'frobnicate'"},
        Refused{"MisspeltCommand", {"extarct", "p", "-d", "o"}, "unknown command 'extarct'; did you mean extract?"},
        Refused{"HelpOnAnUnknownCommand", {"help", "crate"}, "unknown command 'crate'; did you mean create?"},
        Refused{"HelpOnTwoCommands", {"help", "create", "list"}, "help takes one command; 'list' is a second one"},
        Refused{"SwitchBeforeTheCommand", {"-q", "list", "p"}, "unknown option -q; options go after the command"}),
    CaseName<Refused>);

// The command a usage error's hint names.
TEST(CommandLine, CommandNamedForTheHint) {
    // The hint's command is the first word that names a command, even after switches ("-q list"
    // gives "list"). "help", an unknown first word, or no words give an empty name.
    EXPECT_EQ(CommandNamed({"extract", "p"}), "extract");
    EXPECT_EQ(CommandNamed({"-q", "list"}), "list");
    EXPECT_EQ(CommandNamed({"help", "create"}), "");
    EXPECT_EQ(CommandNamed({"frob", "create"}), "");
    EXPECT_EQ(CommandNamed({}), "");
}

// Text is the raw bytes of a name. Printed is what Printable must turn them into.
struct Shown {
    const char* Name;
    std::string Text;
    std::string Printed;
};

void PrintTo(const Shown& c, std::ostream* out) { *out << c.Name; }

class PrintableText : public ::testing::TestWithParam<Shown> {};

// Only bytes a terminal could act on, or that are not UTF-8, are rewritten. Everything else is
// passed through unchanged.
TEST_P(PrintableText, EscapesWhatATerminalWouldObey) { EXPECT_EQ(Printable(GetParam().Text), GetParam().Printed); }

INSTANTIATE_TEST_SUITE_P(
    Names, PrintableText,
    ::testing::Values(
        Shown{"Plain", "read me.txt", "read me.txt"},
        Shown{"Chinese", "\xE4\xB8\xAD\xE6\x96\x87.txt", "\xE4\xB8\xAD\xE6\x96\x87.txt"},
        Shown{"FourByteCharacter", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        Shown{"Escape", "a\x1b[2Jb", "a\\x1b[2Jb"},
        Shown{"LineBreakAndTab", "a\nb\tc\r", "a\\x0ab\\x09c\\x0d"},
        Shown{"Delete", "a\x7f", "a\\x7f"},
        Shown{"ControlSequenceIntroducerC1", "a\xC2\x9B" "31m", "a\\u009b31m"},
        Shown{"RightToLeftOverride", "evil\xE2\x80\xAEtxt.exe", "evil\\u202etxt.exe"},
        Shown{"NotUtf8", "\xFF.txt", "\\xff.txt"},
        Shown{"Cp936Bytes", "\xD6\xD0\xCE\xC4", "\\xd6\\xd0\\xce\\xc4"},
        Shown{"Overlong", "\xC0\xAF", "\\xc0\\xaf"},
        Shown{"Surrogate", "\xED\xA0\x80", "\\xed\\xa0\\x80"},
        Shown{"BeyondUnicode", "\xF4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
        Shown{"CutShort", "ab\xE4\xB8", "ab\\xe4\\xb8"}),
    CaseName<Shown>);

TEST(PrintableText, FirstInvalidUtf8Byte) {
    // npos means the whole string is valid UTF-8.
    EXPECT_EQ(InvalidUtf8At("\xE4\xB8\xAD.txt"), std::string::npos);
    EXPECT_EQ(InvalidUtf8At("ab\xFF"), 2u);
    // A sequence cut short at the end is reported at its lead byte, offset 1 here, not at the
    // point where the bytes run out.
    EXPECT_EQ(InvalidUtf8At("a\xE4\xB8"), 1u);
}

// Package names are code page 936: shown converted, and escaped the same.
TEST(PrintableText, PackageNamesAreConvertedThenEscaped) {
    // Displayable first converts the code page 936 bytes to UTF-8, then escapes like Printable.
    // Valid 936 text comes out as plain UTF-8.
    EXPECT_EQ(Displayable("\xD6\xD0\xCE\xC4"), "\xE4\xB8\xAD\xE6\x96\x87");
    EXPECT_EQ(Displayable("a\x1b[31m"), "a\\x1b[31m");
    // A lead byte with nothing after it cannot be converted, so it is escaped as a raw byte.
    EXPECT_EQ(Displayable("\x81"), "\\x81");  // a lead byte without its trail
}

}  // namespace
}  // namespace vx::tool
