#pragma once
// The tool's command line: a command and its options, read from UTF-8
// arguments (the program's own name left out). Whoever calls it turns the
// system's arguments into UTF-8 first.

#include <optional>
#include <string>
#include <vector>

namespace vx::tool {

// Every command's own: -q and -v, and whether its help was asked for.
struct CommonOptions {
    bool help = false;
    bool quiet = false;
    bool verbose = false;
};

struct CreateOptions : CommonOptions {
    std::string inputDir;
    std::string outputDir;
    std::string title;
    std::optional<std::string> setupExe;
    std::optional<std::string> splash;
    std::optional<std::string> splash16;
    std::optional<unsigned> jobs;  // nothing: every core
    bool fast = false;
};

struct ListOptions : CommonOptions {
    std::string package;
    bool test = false;
    bool json = false;
    bool strict = false;
};

struct TestOptions : CommonOptions {
    std::string package;
    bool strict = false;
};

struct ExtractOptions : CommonOptions {
    std::string package;
    std::string outputDir;
    bool overwrite = false;
    bool keepGoing = false;
};

enum class Command {
    kNone,     // no arguments at all
    kHelp,     // the commands' overview
    kVersion,
    kCreate,
    kList,
    kTest,
    kExtract,
};

struct CommandLine {
    Command command = Command::kNone;
    CreateOptions create;
    ListOptions list;
    TestOptions test;
    ExtractOptions extract;
};

// Subcommands with their options, combined short switches ("-qv"), values
// joined or apart ("-j4", "--title=T", "--title T"), "--" ending the
// options; "help COMMAND" is "COMMAND --help". With --help the command's
// other arguments are not checked.
// Raises UsageError naming what is wrong or missing, with the option meant
// where a misspelt one is close to it.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// The command a usage error concerns (for the hint after it), or empty.
std::string CommandNamed(const std::vector<std::string>& args);

// What the parser knows, for the help, the manual page and the completion
// to be held against: each command's options, long and short spellings.
struct KnownCommand {
    std::string name;
    std::vector<std::string> options;
};
std::vector<KnownCommand> KnownCommands();

// The candidate closest to text by edit distance, if it is close enough to
// be what was meant (at most a third of its length apart); empty when none
// is.
std::string ClosestMatch(const std::string& text, const std::vector<std::string>& candidates);

}  // namespace vx::tool
