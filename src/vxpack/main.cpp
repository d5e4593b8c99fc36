// vxpack: creates, lists, tests and extracts the bootstrapper's packages.

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "vxpack/commands.hpp"
#include "vxpack/interrupt.hpp"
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
    "  extract PKG -d DIR [--overwrite] [--keep-going]  expand into DIR\n"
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
        std::fputs(kHelp, stderr);
        return kUsage;
    }
    const std::string& command = args[0];
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (command == "--help" || command == "-h" || command == "help") {
        std::fputs(kHelp, stdout);
        return kSuccess;
    }
    if (command == "--version" || command == "-V") {
        std::printf("vxpack %s\n", VXPACK_VERSION);
        return kSuccess;
    }
    if (command == "create") return RunCreate(rest);
    if (command == "list") return RunList(rest);
    if (command == "test") return RunTest(rest);
    if (command == "extract") return RunExtract(rest);
    throw UsageError("unknown command '" + command + "'");
}

}  // namespace
}  // namespace vx::tool

int main(int argc, char** argv) {
    using namespace vx::tool;
    InstallInterruptHandlers();
    try {
        return Run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& error) {
        const std::string text = MessageOf(error);
        std::size_t start = 0;
        while (start <= text.size()) {
            const std::size_t end = std::min(text.find('\n', start), text.size());
            std::fprintf(stderr, "vxpack: error: %s\n", text.substr(start, end - start).c_str());
            start = end + 1;
        }
        if (dynamic_cast<const UsageError*>(&error)) std::fputs("run 'vxpack --help' for the commands\n", stderr);
        return ExitCodeOf(error);
    }
}
