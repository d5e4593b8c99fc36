#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace vx {

// Splits a command line as the bootstrapper always has: blanks separate
// arguments, a double-quoted run may hold blanks, the quotes themselves are
// dropped, and a backslash is an ordinary character (so `D "C:\Temp\x\"`
// names C:\Temp\x\ — the C runtime's own splitting would read \" as a
// literal quote). The first element is the program's own path.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

// Argument n (1 = the first after the program's path); empty when absent.
std::string Argument(const std::vector<std::string>& words, std::size_t n);

enum class RunMode { Install, Purge };

struct ModeChoice {
    RunMode Mode = RunMode::Install;
    std::string PurgeTarget;  // argument 2, for Purge
};

// Argument 1 upper-cased (ASCII only) equal to "D" is the D command on
// argument 2; anything else, or no argument, is the install mode.
ModeChoice ChooseMode(const std::vector<std::string>& words);

}  // namespace vx
