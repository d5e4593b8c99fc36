// vxpack: creates, lists, tests and extracts the bootstrapper's packages.

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#ifdef _WIN32
#include "file/file.hpp"
#include "file/system_text.hpp"
#include "file/text_conversion.hpp"
#endif

#include "vxpack/command_line.hpp"
#include "vxpack/commands.hpp"
#include "vxpack/console_output.hpp"
#include "vxpack/interrupt.hpp"
#include "vxpack/text_encoding.hpp"
#include "vxpack/tool_error.hpp"

#ifndef VX_VERSION
#define VX_VERSION "0"
#endif

namespace vx::tool {
namespace {

constexpr const char* kHelp =
    "usage: vxpack COMMAND [OPTIONS]\n"
    "\n"
    "Commands:\n"
    "  create DIR OUT --title TEXT [--setup-exe PATH] [--splash FILE]\n"
    "         [--splash16 FILE] [-j N] [--fast]         pack DIR into OUT\n"
    "         [--no-seal] [--sign-cmd COMMAND]\n"
    "  list PKG [--test] [--json] [--strict]            show the entries\n"
    "  test PKG [--strict]                              audit the whole medium\n"
    "  extract PKG -d DIR [--overwrite] [--keep-going]  expand into DIR\n"
    "  seal PKG [--sign-cmd COMMAND]                    bind Setup.exe to PKG\n"
    "  help COMMAND                                     the command's options\n"
    "\n"
    "PKG is a folder holding _SETUP.LST, _SETUP.z and _SETUP.LIB (any case).\n"
    "Each command takes --help, -q (no progress, no summary) and -v (name each\n"
    "file); switches combine (-qv), and -- ends the options, for a name that\n"
    "begins with a dash. vxpack --version prints the version.\n"
    "\n"
    "Exit codes:\n"
    "  0    success\n"
    "  1    usage error or refused input: a file create cannot pack, a folder\n"
    "       that is not a package, an output that already exists (nothing is\n"
    "       written)\n"
    "  2    damaged package or medium (test, list, extract)\n"
    "  3    system or I/O error (the message names the file)\n"
    "  130  interrupted (SIGINT or SIGTERM); no half-written file is left\n";

CommandLine Parse(const std::vector<std::string>& args) {
    try {
        return ParseCommandLine(args);
    } catch (const UsageError& error) {
        // A script that asked for JSON gets its object even now.
        if (CommandNamed(args) == "list" && std::find(args.begin(), args.end(), "--json") != args.end())
            PrintJsonError(error);
        throw;
    }
}

// The whole run on the arguments in UTF-8.
int Run(const std::vector<std::string>& args) {
    const CommandLine line = Parse(args);
    switch (line.Chosen) {
        case Command::None:
            Print(stderr, kHelp);
            return kUsage;
        case Command::Help:
            Print(stdout, kHelp);
            return kSuccess;
        case Command::Version:
            Printf(stdout, "vxpack %s\n", VX_VERSION);
            return kSuccess;
        case Command::Create:
            return RunCreate(line.Create);
        case Command::List:
            return RunList(line.List);
        case Command::Test:
            return RunTest(line.Test);
        case Command::Extract:
            return RunExtract(line.Extract);
        case Command::Seal:
            return RunSeal(line.Seal);
    }
    return kUsage;
}

// The arguments after the program's name, in UTF-8. On Windows they are
// taken from the wide command line: the narrow argv holds them in the ANSI
// code page, which has no room for most names.
std::vector<std::string> Arguments([[maybe_unused]] int argc, [[maybe_unused]] char** argv) {
#ifdef _WIN32
    const std::vector<std::wstring> wide = vx::WideCommandLine();
    std::vector<std::string> args;
    for (std::size_t i = 1; i < wide.size(); ++i) {
        const auto text = vx::NarrowFrom(wide[i], vx::TextEncoding::Utf8);
        if (!text) throw UsageError("argument " + std::to_string(i) + " is not valid Unicode text");
        args.push_back(*text);
    }
    return args;
#else
    return std::vector<std::string>(argv + 1, argv + argc);
#endif
}

}  // namespace
}  // namespace vx::tool

int main(int argc, char** argv) {
    using namespace vx::tool;
#ifdef _WIN32
    // Every path the tool handles is UTF-8, given to the system in UTF-16.
    vx::SetPathEncoding(vx::PathEncoding::Utf8);
#endif
    InstallInterruptHandlers();
    // Read inside the try: arguments that are not Unicode text are a usage
    // error like any other.
    std::vector<std::string> args;
    try {
        args = Arguments(argc, argv);
        return Run(args);
    } catch (const std::exception& error) {
        const std::string text = MessageOf(error);
        std::size_t start = 0;
        while (start <= text.size()) {
            const std::size_t end = std::min(text.find('\n', start), text.size());
            Printf(stderr, "vxpack: error: %s\n", Printable(text.substr(start, end - start)).c_str());
            start = end + 1;
        }
        if (dynamic_cast<const UsageError*>(&error)) {
            const std::string command = CommandNamed(args);
            if (command.empty())
                Print(stderr, "run 'vxpack --help' for the commands\n");
            else
                Printf(stderr, "run 'vxpack help %s' for its options\n", command.c_str());
        }
        return ExitCodeOf(error);
    }
}
