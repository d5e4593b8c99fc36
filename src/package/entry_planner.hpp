#pragma once
// The one walk over a package's list: each entry's verdict (sound, or its
// first fault) and where its stream starts in the data file. Every reader
// decides from these verdicts what to do with a fault: Setup.exe stops at
// the first, vxpack's extract skips the entry, its test collects them all;
// vxpack's create applies the same name rules to its inputs.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "file/code_page.hpp"
#include "package/package_fault.hpp"
#include "package/package_files.hpp"

namespace vx {

struct EntryRules {
    // Also read each name as this code page reads it (the system's, where
    // the names are handed to the file system as they are).
    const CodePage* SystemCodePage = nullptr;
    // Refuse the names of the package's own files: a silent run extracts
    // beside the package and would replace them.
    bool RefusePackageFileNames = false;
};

// The fault of a name of nameLength bytes (the list's length byte; the
// name itself holds at most 80 of them), or none.
PackageFault FaultOfName(std::string_view name, std::size_t nameLength, const EntryRules& rules);

struct PlannedEntry {
    std::size_t Index = 0;  // 0 first
    ListEntry Entry;
    std::uint64_t Offset = 0;  // where its stream starts in the data file, when it can be known
    PackageFault Fault;        // the first fault; none: it can be extracted
};

// The data size for a reader that does not judge the streams' places
// against the data file beforehand: Setup.exe creates each entry's file
// and reads its stream, and a data file cut short fails that read, with
// the file left as far as it was written.
inline constexpr std::uint64_t kDataSizeUnjudged = ~std::uint64_t{0};

class EntryPlanner {
public:
    // Walks list (from its next record) against a data file of dataSize
    // bytes.
    EntryPlanner(PackageList& list, std::uint64_t dataSize, const EntryRules& rules)
        : list_(list), dataSize_(dataSize), rules_(rules) {}

    // The next entry's verdict, or nothing once every entry is yielded. A
    // list that ends before its declared count yields one more verdict,
    // ListEnds, at the first entry it lacks. The checks, in order: the
    // name's length, the name, the compressed size, the stream's place in
    // the data file (after a negative size no later stream can be placed).
    std::optional<PlannedEntry> Next();

    // The 93 bytes of the record the last verdict came from (none for
    // ListEnds), valid until the next call.
    const unsigned char* LastRecord() const noexcept { return record_; }

private:
    PackageList& list_;
    std::uint64_t dataSize_;
    EntryRules rules_;
    std::uint64_t offset_ = 0;
    bool placeKnown_ = true;
    bool ended_ = false;
    const unsigned char* record_ = nullptr;
};

}  // namespace vx
