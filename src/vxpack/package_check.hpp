#pragma once
// The audit of a medium before release: the package read strictly (more
// strictly than the bootstrapper reads it) and the files beside it. Every
// problem is collected; nothing stops at the first.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "package/package_files.hpp"

namespace vx::tool {

class ProgressBar;

struct AuditedEntry {
    std::size_t index = 0;  // 0 first
    ListEntry entry;
    std::optional<std::uint64_t> expandedSize;  // when its stream was inflated
    std::vector<std::string> problems;          // empty: the entry is sound
    // The data file ends before its stream: the damage is said once for
    // all such entries, not among its problems.
    bool missing = false;
};

struct AuditReport {
    std::optional<std::string> title;  // when the library file holds one
    std::vector<AuditedEntry> entries;
    std::vector<std::string> damage;    // every fault, entries' included, in order
    std::vector<std::string> warnings;  // about the medium; damage under --strict
    std::uint64_t dataSize = 0;
    std::uint64_t streamBytes = 0;  // the sum of the compressed sizes
    std::uint64_t expandedBytes = 0;
};

struct AuditOptions {
    bool inflate = true;      // false: only the list, names and sizes
    bool checkMedium = true;  // Setup.exe and the splash pictures beside the package
    ProgressBar* progress = nullptr;
    std::function<void(const AuditedEntry&)> entryDone;  // after each entry
};

// Raises InputError when dir is no folder or holds no list file (it is
// not a package folder at all) and Interrupted on a signal; every other
// fault is in the report.
AuditReport AuditMedium(const std::string& dir, const AuditOptions& options);

// The directory as a source directory (ending with a separator), for
// LocatePackage.
std::string AsSourceDir(std::string dir);

// The package in the folder dir, for a command that reads it: raises
// InputError when dir is no folder or holds no list file.
PackagePaths LocatePackageIn(const std::string& dir);
// Why the bootstrapper would not start with this package's library file
// (missing, or too short to hold the title), or empty when it would.
// Raises the file layer's OsError when the file cannot be opened.
std::string LibraryFileFault(const PackagePaths& paths);

}  // namespace vx::tool
