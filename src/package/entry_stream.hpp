#pragma once
// Reads one entry's zlib stream out of the data file: exactly the entry's
// compressed size from where the file stands, through InflateStream, in
// reads of at most 16 KiB. Setup.exe's extraction loop and vxpack's
// checker both read the package this way and get the same fault; what
// each does around a read goes through the hooks.

#include <cstdint>

#include "file/file.hpp"
#include "package/inflate_stream.hpp"
#include "package/package_fault.hpp"

namespace vx {

class EntryStreamHooks {
public:
    virtual ~EntryStreamHooks() = default;
    // First thing in each read, the entry's final read of 0 bytes too.
    virtual void BeforeRead() {}
    // n bytes (0 on the final read) were read and counted off the entry.
    virtual void AfterRead(std::int32_t n) { static_cast<void>(n); }
};

struct EntryStreamResult {
    // None, DataFileEnds, DamagedStream or ChecksumMismatch.
    PackageFault Fault;
    // When the stream ended cleanly with its input: the Adler-32 of the
    // expanded bytes.
    std::uint32_t Checksum = 0;
    // The stream's last four bytes are its whole Adler-32 trailer. zlib
    // ends a stream cut inside its trailer without complaint, and the
    // bootstrapper accepts one; only the checker reports it.
    bool EndsWithTrailer = false;
};

// Reads compressedSize bytes of data (from its current position) as one
// stream, handing the expanded bytes to write, and compares the checksum
// with listedChecksum. A data file that ends early is a fault like a
// damaged stream; every other failure (of the file, the hooks, write, or
// memory) passes out unchanged.
EntryStreamResult ReadEntryStream(File& data, std::int32_t compressedSize, std::uint32_t listedChecksum,
                                  const InflateWriter& write, EntryStreamHooks& hooks);

}  // namespace vx
