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
    bool Help = false;
    bool Quiet = false;
    bool Verbose = false;
};

struct CreateOptions : CommonOptions {
    std::string InputDir;
    std::string OutputDir;
    std::string Title;
    std::optional<std::string> SetupExe;
    std::optional<std::string> Splash;
    std::optional<std::string> Splash16;
    std::optional<unsigned> Jobs;  // nothing: every core
    bool Fast = false;
    bool NoSeal = false;                 // copy --setup-exe, or keep OUT's Setup.exe, as it is
    bool NoSetupExe = false;             // put no shipped Setup.exe into OUT
    bool Strict = false;                 // warnings refuse the input
    bool DryRun = false;                 // every check and the summary, nothing written
    bool Json = false;                   // one JSON document on standard output
    std::vector<std::string> Exclude;    // shell patterns of names left out
    std::optional<std::string> SignCmd;  // run on the staged Setup.exe, {} its quoted path
};

struct SealOptions : CommonOptions {
    std::string Package;
    std::optional<std::string> SignCmd;
};

struct ListOptions : CommonOptions {
    std::string Package;
    bool Test = false;
    bool Json = false;
    bool Strict = false;
};

struct TestOptions : CommonOptions {
    std::string Package;
    bool Strict = false;
    bool RequireSigned = false;  // an unsigned Setup.exe is damage
    bool Json = false;
};

struct ExtractOptions : CommonOptions {
    std::string Package;
    std::string OutputDir;
    bool Overwrite = false;
    bool KeepGoing = false;
};

enum class Command {
    None,     // no arguments at all
    Help,     // the commands' overview
    Version,
    Create,
    List,
    Test,
    Extract,
    Seal,
};

struct CommandLine {
    Command Chosen = Command::None;
    CreateOptions Create;
    ListOptions List;
    TestOptions Test;
    ExtractOptions Extract;
    SealOptions Seal;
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
    std::string Name;
    std::vector<std::string> Options;
};
std::vector<KnownCommand> KnownCommands();

// The candidate closest to text by edit distance, if it is close enough to
// be what was meant (at most a third of its length apart); empty when none
// is.
std::string ClosestMatch(const std::string& text, const std::vector<std::string>& candidates);

}  // namespace vx::tool
