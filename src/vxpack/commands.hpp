#pragma once
// The tool's commands. Each takes the arguments after its name, writes its
// results to standard output and its messages to the error stream, and
// returns the exit code; failures are raised and mapped to codes by main.

#include <string>
#include <vector>

namespace vx::tool {

int RunCreate(const std::vector<std::string>& args);
int RunList(const std::vector<std::string>& args);
int RunTest(const std::vector<std::string>& args);
int RunExtract(const std::vector<std::string>& args);

// Prints a warning on the error stream.
void Warn(const std::string& message);

}  // namespace vx::tool
