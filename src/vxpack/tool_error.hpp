#pragma once
// The tool's own failures beside the package core's: each ends the run
// with its exit code.

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace vx::tool {

enum ExitCode : int {
    kSuccess = 0,
    kUsage = 1,    // a wrong command line, or refused input: files create cannot pack,
                   // a folder that is not a package, an output in the way
    kDamaged = 2,  // a damaged or unsafe package or medium
    kIoError = 3,  // the system refused a file operation
    kInterrupted = 130,
};

// The command line is wrong.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A failure that scripts can tell apart: the stable code the JSON error
// carries with the message, or empty where the message is all there is.
class CodedError : public std::runtime_error {
public:
    explicit CodedError(const std::string& message, const char* code = "")
        : std::runtime_error(message), code_(code) {}
    const char* Code() const noexcept { return code_; }

private:
    const char* code_;
};

// The input is refused: the files to pack cannot form a package the
// bootstrapper can extract, a folder is not a package, or an output is
// already there.
class InputError : public CodedError {
public:
    using CodedError::CodedError;
};

// Everything found wrong in one run, each a line of its own: the
// refusals of create (exit 1) or the damage of an audit (exit 2).
class ProblemsFound : public std::runtime_error {
public:
    ProblemsFound(std::vector<std::string> problems, ExitCode code)
        : std::runtime_error(std::to_string(problems.size()) + " problems"),
          problems_(std::move(problems)),
          code_(code) {}
    const std::vector<std::string>& Problems() const noexcept { return problems_; }
    ExitCode Code() const noexcept { return code_; }

private:
    std::vector<std::string> problems_;
    ExitCode code_;
};

// A file system refusal found by the tool itself where the system gave no
// code of its own (a file of the medium that cannot be written).
class ToolIoError : public CodedError {
public:
    using CodedError::CodedError;
};

// SIGINT or SIGTERM arrived; raised at the next point where the work can
// stop cleanly.
class Interrupted : public std::runtime_error {
public:
    Interrupted() : std::runtime_error("interrupted") {}
};

}  // namespace vx::tool
