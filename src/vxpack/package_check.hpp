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
#include "vxpack/authenticode.hpp"
#include "vxpack/finding.hpp"
#include "vxpack/medium_seal.hpp"

namespace vx::tool {

class ProgressBar;

struct AuditedEntry {
    std::size_t Index = 0;  // 0 first
    ListEntry Entry;
    std::optional<std::uint64_t> ExpandedSize;  // when its stream was inflated
    std::vector<Finding> Problems;              // empty: the entry is sound
    // The data file ends before its stream: the damage is said once for
    // all such entries, not among its problems.
    bool Missing = false;
};

// The medium's Setup.exe against its package, when it could be read.
struct BootstrapperSeal {
    SealStatus Status = SealStatus::NotSealed;
    DigestState Signature = DigestState::Unsigned;
    std::optional<bool> Verified;  // the signature with its signer's certificate, where it was checked
};

struct AuditReport {
    std::optional<std::string> Title;  // when the library file holds one
    std::vector<AuditedEntry> Entries;
    std::vector<Finding> Damage;    // every fault, entries' included, in order
    std::vector<Finding> Warnings;  // about the medium; damage under --strict
    std::uint64_t DataSize = 0;
    std::uint64_t StreamBytes = 0;  // the sum of the compressed sizes
    std::uint64_t ExpandedBytes = 0;
    std::optional<BootstrapperSeal> Seal;
};

struct AuditOptions {
    bool Inflate = true;      // false: only the list, names and sizes
    bool CheckMedium = true;  // Setup.exe and the splash pictures beside the package
    bool RequireSigned = false;  // an unsigned Setup.exe is damage
    ProgressBar* Progress = nullptr;
    std::function<void(const AuditedEntry&)> EntryDone;  // after each entry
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
// (missing, or too short to hold the title), or nothing when it would.
// Raises the file layer's OsError when the file cannot be opened.
std::optional<Finding> LibraryFileFault(const PackagePaths& paths);

}  // namespace vx::tool
