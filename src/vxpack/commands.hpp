#pragma once
// The tool's commands. Each takes its options as read from the command
// line (its help when asked for), writes its results to standard output
// and its messages to the error stream, and returns the exit code;
// failures are raised and mapped to codes by main.

#include <exception>
#include <string>
#include <vector>

#include "vxpack/command_line.hpp"

namespace vx::tool {

int RunCreate(const CreateOptions& options);
int RunList(const ListOptions& options);
int RunTest(const TestOptions& options);
int RunExtract(const ExtractOptions& options);
int RunSeal(const SealOptions& options);

// What list --json writes when the run fails before its listing: an
// object with the error's message and exit code.
void PrintJsonError(const std::exception& error);

// Prints a warning on the error stream.
void Warn(const std::string& message);

// The exit code a failure ends the run with, and its text for the user
// (one line per problem for ProblemsFound).
int ExitCodeOf(const std::exception& error);
std::string MessageOf(const std::exception& error);

}  // namespace vx::tool
