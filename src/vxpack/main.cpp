// vxpack: creates, lists, tests and extracts the bootstrapper's packages.

#include <cstdio>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "file/os_error.hpp"
#include "package/package_error.hpp"
#include "vxpack/commands.hpp"
#include "vxpack/text_encoding.hpp"
#include "vxpack/tool_error.hpp"

namespace vx::tool {
namespace {

constexpr const char* kHelp =
    "usage: vxpack COMMAND [OPTIONS]\n"
    "\n"
    "Commands:\n"
    "  create DIR OUT --title TEXT [--setup-exe PATH] [--fast]   pack DIR into OUT\n"
    "  list PKG [--test] [--json]                                show the entries\n"
    "  test PKG                                                  verify every stream\n"
    "  extract PKG -d DIR [--overwrite]                          expand into DIR\n"
    "\n"
    "PKG is a folder holding _SETUP.LST, _SETUP.z and _SETUP.LIB (any case).\n"
    "Each command takes --help; -q silences progress.\n"
    "Exit codes: 0 success, 1 usage, 2 damaged or unsafe package, 3 I/O error.\n";

void Error(const std::string& message) { std::fprintf(stderr, "vxpack: error: %s\n", message.c_str()); }

std::string Describe(const PackageError& error) {
    std::string text;
    if (error.entryIndex() != PackageError::kNoEntry) text += "entry " + std::to_string(error.entryIndex() + 1);
    if (!error.entryName().empty()) text += (text.empty() ? "'" : " '") + Displayable(error.entryName()) + "'";
    return "damaged package: " + (text.empty() ? "" : text + ": ") + error.reason();
}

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
    try {
        return Run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const UsageError& error) {
        Error(error.what());
        std::fputs("run 'vxpack --help' for the commands\n", stderr);
        return kUsage;
    } catch (const vx::PackageError& error) {
        Error(Describe(error));
        return kDamaged;
    } catch (const InputError& error) {
        Error(error.what());
        return kDamaged;
    } catch (const vx::OsError& error) {
        Error(error.what());
        return kIoError;
    } catch (const vx::ShortTransferError& error) {
        Error(std::string("a file ended early: ") + error.what());
        return kIoError;
    } catch (const ToolIoError& error) {
        Error(error.what());
        return kIoError;
    } catch (const std::filesystem::filesystem_error& error) {
        Error(error.what());
        return kIoError;
    } catch (const std::bad_alloc&) {
        Error("out of memory");
        return kIoError;
    }
}
