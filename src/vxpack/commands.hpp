#pragma once
// The tool's commands. Each takes the arguments after its name, writes its
// results to standard output and its messages to the error stream, and
// returns the exit code; failures are raised and mapped to codes by main.

#include <exception>
#include <string>
#include <vector>

namespace vx::tool {

int RunCreate(const std::vector<std::string>& args);
int RunList(const std::vector<std::string>& args);
int RunTest(const std::vector<std::string>& args);
int RunExtract(const std::vector<std::string>& args);

// Prints a warning on the error stream.
void Warn(const std::string& message);

// The exit code a failure ends the run with, and its text for the user
// (one line per problem for ProblemsFound).
int ExitCodeOf(const std::exception& error);
std::string MessageOf(const std::exception& error);

}  // namespace vx::tool
