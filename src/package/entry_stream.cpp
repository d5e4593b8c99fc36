/*
 * Feeds one entry's compressed bytes to InflateStream through a read callback that caps each read
 * at what remains of the entry, keeps the last four bytes read in a ring, and turns a short read
 * of the data file into DataEnded; EntryStreamProblem words an outcome for a report.
 */
#include "package/entry_stream.hpp"

#include "file/os_error.hpp"
#include "package/package_files.hpp"

namespace vx {
namespace {

// Carries a short read of the data file out of InflateStream. Only the
// read callback raises it, so a short write by the caller's writer keeps
// its own meaning.
struct DataFileEnded {};

}  // namespace

EntryStreamResult ReadEntryStream(File& data, std::int32_t compressedSize, std::uint32_t listedChecksum,
                                  const InflateWriter& write, EntryStreamHooks& hooks) {
    std::int32_t RemainingCompressed = compressedSize;
    std::uint8_t tail[4] = {};  // the last four bytes read, oldest at tailFill % 4
    std::uint64_t tailFill = 0;
    const auto ReadCompressedChunk = [&](std::uint8_t* buffer, std::int32_t capacity) {
        hooks.BeforeRead();
        const std::int32_t n = capacity < RemainingCompressed ? capacity : RemainingCompressed;
        if (n != 0) {
            try {
                data.ReadExact(buffer, static_cast<std::size_t>(n));
            } catch (const ShortTransferError&) {
                throw DataFileEnded{};
            }
        }
        // Only each read's last four bytes are copied, and across reads the ring keeps the newest
        // four; for a read of 10 bytes, i runs from 6 to 9.
        for (std::int32_t i = n > 4 ? n - 4 : 0; i < n; ++i) tail[tailFill++ % 4] = buffer[i];
        RemainingCompressed -= n;
        hooks.AfterRead(n);
        return n;
    };

    EntryStreamResult result;
    std::uint32_t checksum = 0;
    try {
        // When InflateStream returns false, the result goes back as it was built.
        if (!InflateStream(ReadCompressedChunk, write, checksum)) return result;
    } catch (const DataFileEnded&) {
        result.Outcome = EntryStreamOutcome::DataEnded;
        return result;
    }
    result.Outcome = EntryStreamOutcome::Expanded;
    result.Checksum = checksum;
    result.ChecksumMatches = checksum == listedChecksum;
    std::uint32_t trailer = 0;  // big-endian, as zlib writes it
    // Reads the ring from its oldest byte: with tailFill at 6, the oldest sits at index 2, so
    // indices 2, 3, 0, 1 form the big-endian word.
    for (std::uint64_t i = 0; i < 4; ++i) trailer = trailer << 8 | tail[(tailFill + i) % 4];
    // Fewer than four bytes read cannot hold a trailer.
    result.EndsWithTrailer = tailFill >= 4 && trailer == checksum;
    return result;
}

std::string EntryStreamProblem(const EntryStreamResult& stream, std::uint32_t listedChecksum) {
    if (stream.Outcome == EntryStreamOutcome::DataEnded) return "the data file ends inside this entry's stream";
    if (stream.Outcome == EntryStreamOutcome::Damaged) return "the compressed stream is damaged";
    if (!stream.ChecksumMatches)
        return std::string("the checksum does not match (list 0x")
            .append(ChecksumText(listedChecksum))
            .append(", data 0x")
            .append(ChecksumText(stream.Checksum))
            .append(")");
    return {};
}

}  // namespace vx
