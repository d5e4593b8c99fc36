#pragma once
// A package that cannot be read or extracted as it stands: a damaged or
// hostile list, stream or checksum, as a fault value (package_fault.hpp)
// and the entry it concerns. The bootstrapper shows none of it (its box
// names the stage that failed); vxpack words the fault.

#include <cstddef>
#include <limits>
#include <string>
#include <utility>

#include "base/failure.hpp"
#include "package/package_fault.hpp"

namespace vx {

class PackageError : public Failure {
public:
    static constexpr std::size_t kNoEntry = std::numeric_limits<std::size_t>::max();

    explicit PackageError(PackageFault fault, std::size_t entryIndex = kNoEntry, std::string entryName = {})
        : Failure("damaged package"), fault_(fault), entryIndex_(entryIndex), entryName_(std::move(entryName)) {}

    const PackageFault& Fault() const noexcept { return fault_; }
    // The list position of the entry at fault (0 first), or kNoEntry.
    std::size_t EntryIndex() const noexcept { return entryIndex_; }
    // The entry's name as the list holds it (code page 936), when known.
    const std::string& EntryName() const noexcept { return entryName_; }

private:
    PackageFault fault_;
    std::size_t entryIndex_;
    std::string entryName_;
};

}  // namespace vx
