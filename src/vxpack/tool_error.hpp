#pragma once
// The tool's own failures beside the package core's: each ends the run
// with its exit code.

#include <stdexcept>

namespace vx::tool {

enum ExitCode : int {
    kSuccess = 0,
    kUsage = 1,
    kDamaged = 2,  // a damaged or unsafe package, or input that cannot form one
    kIoError = 3,
};

// The command line is wrong.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The files to pack cannot form a package the bootstrapper can extract.
class InputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A file system refusal found by the tool itself (a file it would replace).
class ToolIoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace vx::tool
