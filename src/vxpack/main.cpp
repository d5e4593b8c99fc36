// vxpack: creates, lists, tests and extracts the bootstrapper's packages.

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <memory>

#include "file/failure.hpp"
#include "file/file.hpp"
#endif

#include "vxpack/commands.hpp"
#include "vxpack/console_output.hpp"
#include "vxpack/interrupt.hpp"
#include "vxpack/text_encoding.hpp"
#include "vxpack/tool_error.hpp"

#ifndef VXPACK_VERSION
#define VXPACK_VERSION "0"
#endif

namespace vx::tool {
namespace {

constexpr const char* kHelp =
    "usage: vxpack COMMAND [OPTIONS]\n"
    "\n"
    "Commands:\n"
    "  create DIR OUT --title TEXT [--setup-exe PATH] [--splash FILE]\n"
    "         [--splash16 FILE] [-j N] [--fast]         pack DIR into OUT\n"
    "  list PKG [--test] [--json] [--strict]            show the entries\n"
    "  test PKG [--strict]                              audit the whole medium\n"
    "  extract PKG -d DIR [--overwrite]                 expand into DIR\n"
    "\n"
    "PKG is a folder holding _SETUP.LST, _SETUP.z and _SETUP.LIB (any case).\n"
    "Each command takes --help, -q (no progress, no summary) and -v (name each\n"
    "file). vxpack --version prints the version.\n"
    "\n"
    "Exit codes:\n"
    "  0    success\n"
    "  1    usage error, or input that create refuses (nothing is written)\n"
    "  2    damaged package or medium (test, list, extract)\n"
    "  3    system or I/O error (the message names the file)\n"
    "  130  interrupted (SIGINT or SIGTERM); no half-written file is left\n";

int Run(const std::vector<std::string>& args) {
    if (args.empty()) {
        Print(stderr, kHelp);
        return kUsage;
    }
    const std::string& command = args[0];
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (command == "--help" || command == "-h" || command == "help") {
        Print(stdout, kHelp);
        return kSuccess;
    }
    if (command == "--version" || command == "-V") {
        Printf(stdout, "vxpack %s\n", VXPACK_VERSION);
        return kSuccess;
    }
    if (command == "create") return RunCreate(rest);
    if (command == "list") return RunList(rest);
    if (command == "test") return RunTest(rest);
    if (command == "extract") return RunExtract(rest);
    throw UsageError("unknown command '" + command + "'");
}

// The arguments after the program's name, in UTF-8. On Windows they are
// taken from the wide command line: the narrow argv holds them in the ANSI
// code page, which has no room for most names.
std::vector<std::string> Arguments([[maybe_unused]] int argc, [[maybe_unused]] char** argv) {
#ifdef _WIN32
    int count = 0;
    struct LocalFreeing {
        void operator()(LPWSTR* block) const noexcept { ::LocalFree(block); }
    };
    const std::unique_ptr<LPWSTR, LocalFreeing> wide(::CommandLineToArgvW(::GetCommandLineW(), &count));
    if (!wide) throw vx::Failure("the command line cannot be read");
    std::vector<std::string> args;
    for (int i = 1; i < count; ++i) {
        const auto text = Utf8FromWide(wide.get()[i]);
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
    try {
        return Run(Arguments(argc, argv));
    } catch (const std::exception& error) {
        const std::string text = MessageOf(error);
        std::size_t start = 0;
        while (start <= text.size()) {
            const std::size_t end = std::min(text.find('\n', start), text.size());
            Printf(stderr, "vxpack: error: %s\n", text.substr(start, end - start).c_str());
            start = end + 1;
        }
        if (dynamic_cast<const UsageError*>(&error)) Print(stderr, "run 'vxpack --help' for the commands\n");
        return ExitCodeOf(error);
    }
}
