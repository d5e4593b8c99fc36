#pragma once
// The compression of create: every file becomes one zlib stream, written
// to the data file in list order. Files up to a size are compressed whole
// read through one handle on all cores at once; larger ones stream
// through zlib straight into the data file. The bytes written depend only
// on the files and the level, never on the number of jobs.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "file/file.hpp"
#include "vxpack/input_read.hpp"

namespace vx::tool {

class ProgressBar;

struct PackInput {
    std::string Path;   // local file name to read
    std::string Name;   // code page 936, as listed
    std::string Shown;  // for messages
    std::uint64_t Size = 0;
    FileIdentity Seen;  // when it was checked: packing refuses any other state
};

struct PackedStream {
    std::int32_t CompressedSize = 0;
    std::uint32_t Checksum = 0;
    std::uint64_t InputSize = 0;  // the bytes read and packed
};

struct PackOptions {
    unsigned Jobs = 1;
    bool Fast = false;
    ProgressBar* Progress = nullptr;
    std::function<void(const PackInput&)> Packed;  // after each file is written
    // Each piece of the data file as it is written (for its seal digest).
    std::function<void(const std::uint8_t*, std::size_t)> Wrote;
    BetweenReads Reading;  // the tests' seam into the reads of the inputs
};

// Files above this size stream through zlib level 9 instead of being
// compressed whole.
inline constexpr std::uint64_t kStreamedAbove = std::uint64_t{64} << 20;

// The machine's cores (at least 1).
unsigned DefaultJobs();
// The jobs that will really run for a request: 1 in builds without threads.
unsigned EffectiveJobs(unsigned requested);

// Raises InputError when the data file would reach 2 GiB or an input
// changed while it was read, Interrupted on a signal, and the file layer's
// failures.
std::vector<PackedStream> PackStreams(const std::vector<PackInput>& inputs, const PackOptions& options, File& data);

}  // namespace vx::tool
