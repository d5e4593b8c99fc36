#pragma once
// A package that cannot be read or extracted as it stands: a damaged or
// hostile list, stream or checksum. The text the bootstrapper carries is
// fixed; tools that explain the fault use the English reason and the entry.

#include <cstddef>
#include <limits>
#include <string>
#include <utility>

#include "base/failure.hpp"

namespace vx {

class PackageError : public Failure {
public:
    static constexpr std::size_t kNoEntry = std::numeric_limits<std::size_t>::max();

    explicit PackageError(std::string reason, std::size_t entryIndex = kNoEntry, std::string entryName = {})
        : Failure("意外错误,按任意键退出..."),
          reason_(std::move(reason)),
          entryIndex_(entryIndex),
          entryName_(std::move(entryName)) {}

    // What is wrong, in plain English.
    const std::string& reason() const noexcept { return reason_; }
    // The list position of the entry at fault (0 first), or kNoEntry.
    std::size_t entryIndex() const noexcept { return entryIndex_; }
    // The entry's name as the list holds it (code page 936), when known.
    const std::string& entryName() const noexcept { return entryName_; }

private:
    std::string reason_;
    std::size_t entryIndex_;
    std::string entryName_;
};

}  // namespace vx
