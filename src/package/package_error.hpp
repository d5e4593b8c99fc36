#pragma once
// A package that cannot be read or extracted as it stands: a damaged or
// hostile list, stream or checksum. Its text is the reason in plain
// English, for tools that explain the fault; the bootstrapper shows none of
// it (its box names the stage that failed), so it carries no text of its
// own for the user.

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
        : Failure(std::move(reason)), entryIndex_(entryIndex), entryName_(std::move(entryName)) {}

    // What is wrong, in plain English.
    std::string Reason() const { return what(); }
    // The list position of the entry at fault (0 first), or kNoEntry.
    std::size_t EntryIndex() const noexcept { return entryIndex_; }
    // The entry's name as the list holds it (code page 936), when known.
    const std::string& EntryName() const noexcept { return entryName_; }

private:
    std::size_t entryIndex_;
    std::string entryName_;
};

}  // namespace vx
