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

constexpr const char* kCommandNames[] = {"create", "list", "test", "extract", "help"};

// The parser of the whole command line: CLI11 applications writing into a
// CommandLine, and the positional arguments of each command, which are
// counted here so that a message can say which one is missing.
class Parser {
public:
    explicit Parser(CommandLine& line) {
        app_.set_help_flag("-h,--help");
        app_.add_flag("-V,--version", version_);
        app_.allow_extras();
        app_.require_subcommand(0, 1);

        CreateOptions& create = line.create;
        CLI::App* sub = command("create", create);
        value(sub, "--title", create.title, "TEXT");
        value(sub, "--setup-exe", create.setupExe, "PATH");
        value(sub, "--splash", create.splash, "FILE");
        value(sub, "--splash16", create.splash16, "FILE");
        value(sub, "-j,--jobs", jobs_, "N");
        sub->add_flag("--fast", create.fast);

        ListOptions& list = line.list;
        sub = command("list", list);
        sub->add_flag("--test", list.test);
        sub->add_flag("--json", list.json);
        sub->add_flag("--strict", list.strict);

        TestOptions& test = line.test;
        sub = command("test", test);
        sub->add_flag("--strict", test.strict);

        ExtractOptions& extract = line.extract;
        sub = command("extract", extract);
        value(sub, "-d", extract.outputDir, "DIR");
        sub->add_flag("--overwrite", extract.overwrite);
        sub->add_flag("--keep-going", extract.keepGoing);

        // "vxpack help COMMAND": the command's own help.
        CLI::App* help = app_.add_subcommand("help");
        help->set_help_flag("-h,--help");
        help->allow_extras();
        help->add_option("COMMAND", positional_["help"]);
    }

    CLI::App& app() { return app_; }
    bool version() const { return version_; }
    const std::optional<std::string>& jobs() const { return jobs_; }
    std::vector<std::string>& positional(const std::string& command) { return positional_[command]; }

    // The command given, or nullptr.
    CLI::App* chosen() {
        for (CLI::App* sub : app_.get_subcommands([](CLI::App*) { return true; }))
            if (sub->parsed()) return sub;
        return nullptr;
    }

    std::vector<KnownCommand> known() {
        std::vector<KnownCommand> commands;
        for (const char* name : kCommandNames) {
            KnownCommand command{name, {}};
            for (const CLI::Option* option : app_.get_subcommand(name)->get_options()) {
                for (const std::string& shortName : option->get_snames()) command.options.push_back("-" + shortName);
                for (const std::string& longName : option->get_lnames()) command.options.push_back("--" + longName);
            }
            commands.push_back(std::move(command));
        }
        return commands;
    }

    // The option of that spelling in the command, or nullptr.
    const CLI::Option* option(CLI::App* sub, const std::string& name) {
        for (const CLI::Option* candidate : sub->get_options())
            if (candidate->check_name(name)) return candidate;
        return nullptr;
    }

private:
    CLI::App* command(const std::string& name, CommonOptions& common) {
        CLI::App* sub = app_.add_subcommand(name);
        sub->set_help_flag();
        // Our own flag rather than CLI11's: "-hq" and "--help -q" are
        // then one more combination of switches.
        sub->add_flag("-h,--help", common.help);
        sub->add_flag("-q,--quiet", common.quiet);
        sub->add_flag("-v,--verbose", common.verbose);
        sub->allow_extras();
        // Counted by us, so that a message names the missing one.
        sub->add_option("ARGS", positional_[name]);
        return sub;
    }

    template <typename T>
    static void value(CLI::App* sub, const std::string& names, T& target, const std::string& kind) {
        sub->add_option(names, target)->type_name(kind)->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    }

    CLI::App app_{"", "vxpack"};
    bool version_ = false;
    std::optional<std::string> jobs_;
    std::map<std::string, std::vector<std::string>> positional_;
};

bool isCommand(const std::string& name) {
    return std::find(std::begin(kCommandNames), std::end(kCommandNames), name) != std::end(kCommandNames);
}

std::string withoutDashes(const std::string& text) {
    return text.substr(std::min(text.find_first_not_of('-'), text.size()));
}

// The edit distance with adjacent letters swapped counting as one edit.
std::size_t editDistance(const std::string& a, const std::string& b) {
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
std::string optionSuggestion(const std::string& given, CLI::App* sub, Parser& parser) {
    const std::string name = given.substr(0, given.find('='));
    std::vector<std::string> candidates;
    for (const KnownCommand& command : parser.known()) {
        if (command.name != sub->get_name()) continue;
        candidates = command.options;
    }
    if (const std::string meant = ClosestMatch(name, candidates); !meant.empty())
        return "; did you mean " + meant + "?";
    for (const KnownCommand& command : parser.known()) {
        if (std::find(command.options.begin(), command.options.end(), name) != command.options.end())
            return " (" + name + " is an option of " + command.name + ")";
    }
    return "";
}

std::string commandSuggestion(const std::string& given) {
    const std::string meant =
        ClosestMatch(given, std::vector<std::string>(std::begin(kCommandNames), std::end(kCommandNames)));
    return meant.empty() ? "" : "; did you mean " + meant + "?";
}

// The first argument the command did not take: an option it does not know.
void refuseExtras(CLI::App* sub, Parser& parser) {
    std::vector<std::string> extras = sub->remaining();
    // The "--" that ended the options is handed back among the extras.
    if (const auto end = std::find(extras.begin(), extras.end(), "--"); end != extras.end()) extras.erase(end);
    if (extras.empty()) return;
    const std::string& first = extras.front();
    if (sub == &parser.app()) {
        if (first.starts_with("-")) throw UsageError("unknown option " + first + "; options go after the command");
        throw UsageError("unknown command '" + first + "'" + commandSuggestion(first));
    }
    throw UsageError(sub->get_name() + ": unknown option " + first + optionSuggestion(first, sub, parser));
}

std::string inQuotes(const std::string& text) { return "'" + text + "'"; }

unsigned jobsFrom(const std::string& text) {
    const bool digits =
        !text.empty() && text.size() <= 4 && text.find_first_not_of("0123456789") == std::string::npos;
    const unsigned long jobs = digits ? std::stoul(text) : 0;
    if (jobs < 1 || jobs > 1024) throw UsageError("-j needs a number of jobs from 1 to 1024, not '" + text + "'");
    return static_cast<unsigned>(jobs);
}

// The command's positional arguments against what it needs.
void checkCreate(CreateOptions& create, std::vector<std::string>& args) {
    if (args.empty()) throw UsageError("create needs DIR, the folder to pack, and OUT, the folder of the medium");
    if (args.size() == 1)
        throw UsageError("create needs OUT, the folder of the medium, after DIR " + inQuotes(args[0]));
    if (args.size() > 2) throw UsageError("create takes DIR and OUT; " + inQuotes(args[2]) + " is one too many");
    create.inputDir = args[0];
    create.outputDir = args[1];
}

void checkPackage(const std::string& command, std::string& package, std::vector<std::string>& args) {
    if (args.empty()) throw UsageError(command + " needs the package folder PKG");
    if (args.size() > 1)
        throw UsageError(command + " takes one package folder; " + inQuotes(args[1]) + " is a second one");
    package = args[0];
}

// The command line that asks for a command's help and nothing else.
CommandLine ParsedHelpOf(const std::string& name, CommandLine line) {
    const struct {
        const char* name;
        Command command;
        CommonOptions& options;
    } commands[] = {{"create", Command::kCreate, line.create},
                    {"list", Command::kList, line.list},
                    {"test", Command::kTest, line.test},
                    {"extract", Command::kExtract, line.extract}};
    for (const auto& command : commands) {
        if (name != command.name) continue;
        line.command = command.command;
        command.options.help = true;
    }
    return line;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine line;
    if (args.empty()) return line;
    Parser parser(line);
    CLI::App& app = parser.app();
    try {
        // CLI11 takes the arguments last first. It refuses an empty value
        // joined with "=", which is given apart instead ("--title=" is an
        // empty title, as "--title ''" is).
        std::vector<std::string> reversed;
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
        line.command = Command::kHelp;
        return line;
    } catch (const CLI::ArgumentMismatch& error) {
        // "--title: 1 required TEXT missing": the option's name leads.
        const std::string what = error.what();
        const std::string name = what.substr(0, what.find(':'));
        CLI::App* sub = parser.chosen();
        const CLI::Option* option = sub ? parser.option(sub, name) : nullptr;
        if (option == nullptr) throw UsageError(what);
        throw UsageError((sub ? sub->get_name() + ": " : "") + name + " needs a value: " + name + " " +
                         option->get_type_name());
    } catch (const CLI::ParseError& error) {
        throw UsageError(error.what());
    }
    CLI::App* sub = parser.chosen();
    refuseExtras(&app, parser);
    if (sub == nullptr) {
        line.command = parser.version() ? Command::kVersion : Command::kHelp;
        return line;
    }
    const std::string name = sub->get_name();
    if (name != "help" && sub->count("--help") != 0) return ParsedHelpOf(name, line);
    refuseExtras(sub, parser);
    std::vector<std::string>& positional = parser.positional(name);
    if (name == "help") {
        if (positional.size() > 1)
            throw UsageError("help takes one command; " + inQuotes(positional[1]) + " is a second one");
        const std::string topic = positional.empty() ? "help" : positional[0];
        if (topic == "help") {
            line.command = Command::kHelp;
            return line;
        }
        if (!isCommand(topic)) throw UsageError("unknown command '" + topic + "'" + commandSuggestion(topic));
        return ParsedHelpOf(topic, line);
    }
    if (name == "create") {
        line.command = Command::kCreate;
        checkCreate(line.create, positional);
        if (app.get_subcommand("create")->count("--title") == 0) throw UsageError("create needs --title TEXT");
        if (parser.jobs()) line.create.jobs = jobsFrom(*parser.jobs());
    } else if (name == "list") {
        line.command = Command::kList;
        checkPackage(name, line.list.package, positional);
    } else if (name == "test") {
        line.command = Command::kTest;
        checkPackage(name, line.test.package, positional);
    } else {
        line.command = Command::kExtract;
        const bool hasTarget = sub->count("-d") != 0;
        if (!hasTarget && positional.size() == 2)
            throw UsageError("extract needs -d DIR; to expand into " + inQuotes(positional[1]) + " write -d " +
                             positional[1]);
        checkPackage(name, line.extract.package, positional);
        if (!hasTarget) throw UsageError("extract needs -d DIR");
    }
    return line;
}

std::string CommandNamed(const std::vector<std::string>& args) {
    for (const std::string& arg : args) {
        if (arg.starts_with("-")) continue;
        return isCommand(arg) && arg != "help" ? arg : "";
    }
    return "";
}

std::vector<KnownCommand> KnownCommands() {
    CommandLine line;
    return Parser(line).known();
}

std::string ClosestMatch(const std::string& text, const std::vector<std::string>& candidates) {
    const std::string core = withoutDashes(text);
    if (core.empty()) return "";
    std::string best;
    std::size_t bestDistance = std::string::npos;
    std::vector<std::string> extended;  // those that the text begins
    for (const std::string& candidate : candidates) {
        const std::string candidateCore = withoutDashes(candidate);
        const std::size_t distance = editDistance(core, candidateCore);
        if (distance <= candidateCore.size() / 3 && distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
        if (core.size() >= 2 && candidateCore.starts_with(core)) extended.push_back(candidate);
    }
    if (best.empty() && extended.size() == 1) best = extended[0];
    return best;
}

}  // namespace vx::tool
