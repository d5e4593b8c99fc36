#pragma once
// Verifies a package without writing anything: every entry's name is one
// the bootstrapper may write, every stream inflates, every checksum holds.

#include <cstdint>
#include <functional>
#include <string>

#include "package/package_files.hpp"

namespace vx::tool {

class ProgressBar;

struct CheckedEntry {
    ListEntry entry;
    std::uint64_t expandedSize = 0;
};

struct CheckSummary {
    std::uint64_t dataSize = 0;
    std::uint64_t streamBytes = 0;   // the sum of the compressed sizes
    std::uint64_t expandedBytes = 0;
};

// Raises a PackageError at the first fault and the file layer's failures
// for files that cannot be read.
CheckSummary CheckPackage(const PackagePaths& paths, const std::function<void(const CheckedEntry&)>& visit,
                          ProgressBar& progress);

// The directory as a source directory (ending with a separator), for
// LocatePackage.
std::string AsSourceDir(std::string dir);

}  // namespace vx::tool
