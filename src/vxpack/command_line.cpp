/*
 * Turns the tool's arguments into a CommandLine. Parser registers each command with CLI11, binding
 * flags and values straight to the CommandLine's option structs and collecting positional
 * arguments per command. ParseCommandLine then parses, turns CLI11's errors into UsageError,
 * refuses any argument a command did not take, and checks each command's positional arguments and
 * option combinations. Unknown commands and options get a suggestion from ClosestMatch, an edit
 * distance over the option names read back from the parser. A help request in any form yields
 * Chosen as Help, or the command with its Help set.
 */
#include "vxpack/command_line.hpp"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "vxpack/tool_error.hpp"

namespace vx::tool {
namespace {

// Parser adds a subcommand under each of these names, "help" included, so get_subcommand(name) in
// Known finds every one; this is also the order of KnownCommands.
constexpr const char* kCommandNames[] = {"create", "list", "test", "extract", "seal", "help"};

// The parser of the whole command line: CLI11 applications writing into a
// CommandLine, and the positional arguments of each command, which are
// counted here so that a message can say which one is missing.
class Parser {
public:
    // The options are bound to line's fields by reference and CLI11 writes into them during parse,
    // so line must outlive the parser.
    explicit Parser(CommandLine& line) {
        app_.set_help_flag("-h,--help");
        app_.add_flag("-V,--version", version_);
        // Unknown arguments are kept instead of failing the parse, so that RefuseExtras can word
        // the message and suggest a spelling.
        app_.allow_extras();
        // At most one command; with none, --version or the general help is chosen later.
        app_.require_subcommand(0, 1);

        CreateOptions& create = line.Create;
        CLI::App* sub = AddCommand("create", create);
        AddValue(sub, "--title", create.Title, "TEXT");
        AddValue(sub, "--setup-exe", create.SetupExe, "PATH");
        AddValue(sub, "--splash", create.Splash, "FILE");
        AddValue(sub, "--splash16", create.Splash16, "FILE");
        // -j is kept as text and checked by JobsFrom after parsing, so a bad value gets the tool's
        // own message rather than a conversion error from CLI11.
        AddValue(sub, "-j,--jobs", jobs_, "N");
        sub->add_flag("--fast", create.Fast);
        sub->add_flag("--no-seal", create.NoSeal);
        sub->add_flag("--no-setup-exe", create.NoSetupExe);
        sub->add_flag("--strict", create.Strict);
        sub->add_flag("--dry-run", create.DryRun);
        sub->add_flag("--json", create.Json);
        // --exclude may be repeated with one pattern each; allow_extra_args(false) keeps it from
        // taking the positional arguments that follow.
        sub->add_option("--exclude", create.Exclude)->type_name("PATTERN")->allow_extra_args(false);
        AddValue(sub, "--sign-cmd", create.SignCmd, "COMMAND");

        ListOptions& list = line.List;
        sub = AddCommand("list", list);
        sub->add_flag("--test", list.Test);
        sub->add_flag("--json", list.Json);
        sub->add_flag("--strict", list.Strict);

        TestOptions& test = line.Test;
        sub = AddCommand("test", test);
        sub->add_flag("--strict", test.Strict);
        sub->add_flag("--require-signed", test.RequireSigned);
        sub->add_flag("--json", test.Json);

        ExtractOptions& extract = line.Extract;
        sub = AddCommand("extract", extract);
        AddValue(sub, "-d", extract.OutputDir, "DIR");
        sub->add_flag("--overwrite", extract.Overwrite);
        sub->add_flag("--keep-going", extract.KeepGoing);

        SealOptions& seal = line.Seal;
        sub = AddCommand("seal", seal);
        AddValue(sub, "--sign-cmd", seal.SignCmd, "COMMAND");

        // "vxpack help COMMAND": the command's own help.
        CLI::App* help = app_.add_subcommand("help");
        help->set_help_flag("-h,--help");
        help->allow_extras();
        help->add_option("COMMAND", positional_["help"]);
    }

    CLI::App& App() { return app_; }
    bool Version() const { return version_; }
    const std::optional<std::string>& Jobs() const { return jobs_; }
    // operator[] creates an empty list for a name not yet seen, so a command given without
    // arguments yields an empty vector.
    std::vector<std::string>& Positional(const std::string& command) { return positional_[command]; }

    // The command given, or nullptr.
    CLI::App* Chosen() {
        // require_subcommand(0, 1) lets at most one subcommand be parsed, so the first parsed one
        // is the command.
        for (CLI::App* sub : app_.get_subcommands([](CLI::App*) { return true; }))
            if (sub->parsed()) return sub;
        return nullptr;
    }

    std::vector<KnownCommand> Known() {
        std::vector<KnownCommand> commands;
        for (const char* name : kCommandNames) {
            KnownCommand command{name, {}};
            // Every spelling of every option of the command, including -h, --help, -q and -v; the
            // positional ARGS has neither kind of name and adds none.
            for (const CLI::Option* option : app_.get_subcommand(name)->get_options()) {
                for (const std::string& shortName : option->get_snames()) command.Options.push_back("-" + shortName);
                for (const std::string& longName : option->get_lnames()) command.Options.push_back("--" + longName);
            }
            commands.push_back(std::move(command));
        }
        return commands;
    }

    // The option of that spelling in the command, or nullptr.
    const CLI::Option* Option(CLI::App* sub, const std::string& name) {
        for (const CLI::Option* candidate : sub->get_options())
            if (candidate->check_name(name)) return candidate;
        return nullptr;
    }

private:
    CLI::App* AddCommand(const std::string& name, CommonOptions& common) {
        CLI::App* sub = app_.add_subcommand(name);
        // Called with no name, this removes CLI11's help flag, so a command's -h no longer throws
        // CallForHelp; the ordinary flag added next sets Help instead, which ParseCommandLine
        // checks once all arguments are read.
        sub->set_help_flag();
        // Our own flag rather than CLI11's: "-hq" and "--help -q" are
        // then one more combination of switches.
        sub->add_flag("-h,--help", common.Help);
        sub->add_flag("-q,--quiet", common.Quiet);
        sub->add_flag("-v,--verbose", common.Verbose);
        sub->allow_extras();
        // Counted by us, so that a message names the missing one.
        sub->add_option("ARGS", positional_[name]);
        return sub;
    }

    template <typename T>
    static void AddValue(CLI::App* sub, const std::string& names, T& target, const std::string& kind) {
        // TakeLast: a value option given twice keeps the last value, so a later --title replaces
        // an earlier one instead of failing.
        sub->add_option(names, target)->type_name(kind)->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    }

    CLI::App app_{"", "vxpack"};
    bool version_ = false;
    std::optional<std::string> jobs_;
    std::map<std::string, std::vector<std::string>> positional_;
};

bool IsCommand(const std::string& name) {
    return std::find(std::begin(kCommandNames), std::end(kCommandNames), name) != std::end(kCommandNames);
}

std::string WithoutDashes(const std::string& text) {
    // "--title" gives "title"; a text of dashes only finds nothing, and npos is clamped to the
    // size, giving an empty string.
    return text.substr(std::min(text.find_first_not_of('-'), text.size()));
}

// The edit distance with adjacent letters swapped counting as one edit.
std::size_t EditDistance(const std::string& a, const std::string& b) {
    // d[i][j] is the distance between the first i letters of a and the first j of b; row and
    // column 0 cost i or j insertions. Example: "tset" against "test" is 1, since the swap of "se"
    // costs one edit, where the plain edit distance gives 2.
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[a.size()][b.size()];
}

// What to say after an unknown option: the command's option it is close
// to, or the other command it belongs to.
std::string OptionSuggestion(const std::string& given, CLI::App* sub, Parser& parser) {
    // A value joined with "=" is dropped before comparing, so "--titel=x" is looked up as
    // "--titel".
    const std::string name = given.substr(0, given.find('='));
    std::vector<std::string> candidates;
    for (const KnownCommand& command : parser.Known()) {
        if (command.Name != sub->get_name()) continue;
        candidates = command.Options;
    }
    if (const std::string meant = ClosestMatch(name, candidates); !meant.empty())
        return "; did you mean " + meant + "?";
    // With no close spelling, the first command in kCommandNames order that has exactly this
    // option is named instead: "--overwrite" given to create points at extract.
    for (const KnownCommand& command : parser.Known()) {
        if (std::find(command.Options.begin(), command.Options.end(), name) != command.Options.end())
            return " (" + name + " is an option of " + command.Name + ")";
    }
    return "";
}

std::string CommandSuggestion(const std::string& given) {
    const std::string meant =
        ClosestMatch(given, std::vector<std::string>(std::begin(kCommandNames), std::end(kCommandNames)));
    return meant.empty() ? "" : "; did you mean " + meant + "?";
}

// The first argument the command did not take: an option it does not know.
void RefuseExtras(CLI::App* sub, Parser& parser) {
    std::vector<std::string> extras = sub->remaining();
    // The "--" that ended the options is handed back among the extras.
    if (const auto end = std::find(extras.begin(), extras.end(), "--"); end != extras.end()) extras.erase(end);
    if (extras.empty()) return;
    const std::string& first = extras.front();
    // The top level is checked before the command: an extra there is either an option put before
    // the command or a word that names no command.
    if (sub == &parser.App()) {
        if (first.starts_with("-")) throw UsageError("unknown option " + first + "; options go after the command");
        throw UsageError("unknown command '" + first + "'" + CommandSuggestion(first));
    }
    throw UsageError(sub->get_name() + ": unknown option " + first + OptionSuggestion(first, sub, parser));
}

std::string InQuotes(const std::string& text) { return "'" + text + "'"; }

unsigned JobsFrom(const std::string& text) {
    // Allowing at most four digits keeps stoul from overflowing or throwing; "", "0", "1025" and
    // "8x" all reach the message.
    const bool digits =
        !text.empty() && text.size() <= 4 && text.find_first_not_of("0123456789") == std::string::npos;
    const unsigned long jobs = digits ? std::stoul(text) : 0;
    if (jobs < 1 || jobs > 1024) throw UsageError("-j needs a number of jobs from 1 to 1024, not '" + text + "'");
    return static_cast<unsigned>(jobs);
}

// The command's positional arguments against what it needs.
void CheckCreatePositionals(CreateOptions& create, std::vector<std::string>& args) {
    if (args.empty()) throw UsageError("create needs DIR, the folder to pack, and OUT, the folder of the medium");
    if (args.size() == 1)
        throw UsageError("create needs OUT, the folder of the medium, after DIR " + InQuotes(args[0]));
    if (args.size() > 2) throw UsageError("create takes DIR and OUT; " + InQuotes(args[2]) + " is one too many");
    create.InputDir = args[0];
    create.OutputDir = args[1];
    if (create.NoSetupExe && create.SetupExe)
        throw UsageError("create takes --setup-exe PATH or --no-setup-exe, not both");
}

void CheckPackagePositionals(const std::string& command, std::string& package, std::vector<std::string>& args) {
    if (args.empty()) throw UsageError(command + " needs the package folder PKG");
    if (args.size() > 1)
        throw UsageError(command + " takes one package folder; " + InQuotes(args[1]) + " is a second one");
    package = args[0];
}

// The command line that asks for a command's help and nothing else.
CommandLine ParsedHelpOf(const std::string& name, CommandLine line) {
    // Each entry refers into line, the copy this function returns, so setting Help marks the
    // returned CommandLine; a name matching no entry leaves line unchanged.
    const struct {
        const char* name;
        Command command;
        CommonOptions& options;
    } commands[] = {{"create", Command::Create, line.Create},
                    {"list", Command::List, line.List},
                    {"test", Command::Test, line.Test},
                    {"extract", Command::Extract, line.Extract},
                    {"seal", Command::Seal, line.Seal}};
    for (const auto& command : commands) {
        if (name != command.name) continue;
        line.Chosen = command.command;
        command.options.Help = true;
    }
    return line;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine line;
    // With no arguments at all, the CommandLine keeps its default Chosen and no parser is built.
    if (args.empty()) return line;
    Parser parser(line);
    CLI::App& app = parser.App();
    try {
        // CLI11 takes the arguments last first. It refuses an empty value
        // joined with "=", which is given apart instead ("--title=" is an
        // empty title, as "--title ''" is).
        std::vector<std::string> reversed;
        // Example: "--title=" becomes "--title" followed by "". Once "--" is seen, later arguments
        // ending in "=" stay whole, and "--=" itself is too short to be split.
        bool optionsEnded = false;
        for (const std::string& arg : args) {
            optionsEnded = optionsEnded || arg == "--";
            if (!optionsEnded && arg.starts_with("--") && arg.size() > 3 && arg.ends_with("=")) {
                reversed.push_back(arg.substr(0, arg.size() - 1));
                reversed.emplace_back();
            } else {
                reversed.push_back(arg);
            }
        }
        std::reverse(reversed.begin(), reversed.end());
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        // Only the top level's -h and help's own -h still throw CallForHelp, since each command's
        // help flag was replaced by an ordinary flag.
        line.Chosen = Command::Help;
        return line;
    } catch (const CLI::ArgumentMismatch& error) {
        // "--title: 1 required TEXT missing": the option's name leads.
        const std::string what = error.what();
        // The text before the first colon is taken as the option's name; with no colon the whole
        // message is taken, matches no option, and is passed on as it is.
        const std::string name = what.substr(0, what.find(':'));
        CLI::App* sub = parser.Chosen();
        const CLI::Option* option = sub ? parser.Option(sub, name) : nullptr;
        if (option == nullptr) throw UsageError(what);
        throw UsageError((sub ? sub->get_name() + ": " : "") + name + " needs a value: " + name + " " +
                         option->get_type_name());
    } catch (const CLI::ParseError& error) {
        throw UsageError(error.what());
    }
    CLI::App* sub = parser.Chosen();
    RefuseExtras(&app, parser);
    if (sub == nullptr) {
        // No command: --version shows the version, and anything else the general help.
        line.Chosen = parser.Version() ? Command::Version : Command::Help;
        return line;
    }
    const std::string name = sub->get_name();
    // A command's -h or --help wins over every other mistake on the line: its extras and
    // positional arguments are never checked.
    if (name != "help" && sub->count("--help") != 0) return ParsedHelpOf(name, line);
    RefuseExtras(sub, parser);
    std::vector<std::string>& positional = parser.Positional(name);
    if (name == "help") {
        if (positional.size() > 1)
            throw UsageError("help takes one command; " + InQuotes(positional[1]) + " is a second one");
        // "vxpack help" alone and "vxpack help help" both give the general help.
        const std::string topic = positional.empty() ? "help" : positional[0];
        if (topic == "help") {
            line.Chosen = Command::Help;
            return line;
        }
        if (!IsCommand(topic)) throw UsageError("unknown command '" + topic + "'" + CommandSuggestion(topic));
        return ParsedHelpOf(topic, line);
    }
    if (name == "create") {
        line.Chosen = Command::Create;
        CheckCreatePositionals(line.Create, positional);
        // --title is checked by count, not by value, so an empty title given as "--title=" counts
        // as given.
        if (app.get_subcommand("create")->count("--title") == 0) throw UsageError("create needs --title TEXT");
        if (parser.Jobs()) line.Create.Jobs = JobsFrom(*parser.Jobs());
        if (line.Create.SignCmd && line.Create.NoSetupExe)
            throw UsageError("create --sign-cmd signs the medium's Setup.exe: --no-setup-exe leaves it out");
    } else if (name == "seal") {
        line.Chosen = Command::Seal;
        CheckPackagePositionals(name, line.Seal.Package, positional);
    } else if (name == "list") {
        line.Chosen = Command::List;
        CheckPackagePositionals(name, line.List.Package, positional);
    } else if (name == "test") {
        line.Chosen = Command::Test;
        CheckPackagePositionals(name, line.Test.Package, positional);
    } else {
        line.Chosen = Command::Extract;
        // extract takes no positional target. "extract PKG DIR" without -d gets a message spelling
        // out the -d form; with -d, a second positional falls to the "is a second one" message.
        const bool hasTarget = sub->count("-d") != 0;
        if (!hasTarget && positional.size() == 2)
            throw UsageError("extract needs -d DIR; to expand into " + InQuotes(positional[1]) + " write -d " +
                             positional[1]);
        CheckPackagePositionals(name, line.Extract.Package, positional);
        if (!hasTarget) throw UsageError("extract needs -d DIR");
    }
    return line;
}

// The first argument that is not an option decides: a command other than help is returned, and any
// other word gives empty; later words are never looked at.
std::string CommandNamed(const std::vector<std::string>& args) {
    for (const std::string& arg : args) {
        if (arg.starts_with("-")) continue;
        return IsCommand(arg) && arg != "help" ? arg : "";
    }
    return "";
}

std::vector<KnownCommand> KnownCommands() {
    CommandLine line;
    // A throwaway CommandLine gives the parser fields to bind; only the option names read back are
    // kept.
    return Parser(line).Known();
}

std::string ClosestMatch(const std::string& text, const std::vector<std::string>& candidates) {
    const std::string core = WithoutDashes(text);
    if (core.empty()) return "";
    std::string best;
    std::size_t bestDistance = std::string::npos;
    std::vector<std::string> extended;  // those that the text begins
    for (const std::string& candidate : candidates) {
        const std::string candidateCore = WithoutDashes(candidate);
        const std::size_t distance = EditDistance(core, candidateCore);
        // A candidate counts only within a third of its own length without dashes: "strict" allows
        // 2 edits and "d" none, so "--strcit" finds "--strict". On equal distances the earlier
        // candidate stays.
        if (distance <= candidateCore.size() / 3 && distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
        // When nothing is close, a text of two or more letters that begins exactly one candidate
        // picks it: "--over" among extract's options gives "--overwrite".
        if (core.size() >= 2 && candidateCore.starts_with(core)) extended.push_back(candidate);
    }
    if (best.empty() && extended.size() == 1) best = extended[0];
    return best;
}

}  // namespace vx::tool
