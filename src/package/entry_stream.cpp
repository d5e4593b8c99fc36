#include "package/entry_stream.hpp"

namespace vx {

EntryStreamResult ReadEntryStream(File& data, std::int32_t compressedSize, std::uint32_t listedChecksum,
                                  const InflateWriter& write, EntryStreamHooks& hooks) {
    std::int32_t remainingCompressed = compressedSize;
    bool dataEnded = false;
    std::uint8_t tail[4] = {};  // the last four bytes read, oldest at tailFill % 4
    std::uint64_t tailFill = 0;
    const auto ReadCompressedChunk = [&](std::uint8_t* buffer, std::int32_t capacity) -> std::int32_t {
        hooks.BeforeRead();
        const std::int32_t n = capacity < remainingCompressed ? capacity : remainingCompressed;
        std::size_t got = 0;
        while (got < static_cast<std::size_t>(n)) {
            const std::size_t step = data.ReadSome(buffer + got, static_cast<std::size_t>(n) - got);
            if (step == 0) break;
            got += step;
        }
        // A data file that ends inside the stream: the inflater is told the
        // input is over, and the entry's fault says why.
        if (got < static_cast<std::size_t>(n)) {
            dataEnded = true;
            return 0;
        }
        for (std::int32_t i = n > 4 ? n - 4 : 0; i < n; ++i) tail[tailFill++ % 4] = buffer[i];
        remainingCompressed -= n;
        hooks.AfterRead(n);
        return n;
    };

    EntryStreamResult result;
    std::uint32_t checksum = 0;
    const bool ended = InflateStream(ReadCompressedChunk, write, checksum);
    if (dataEnded) {
        result.Fault = FaultOf(FaultKind::DataFileEnds, data.size());
        return result;
    }
    if (!ended) {
        result.Fault = FaultOf(FaultKind::DamagedStream);
        return result;
    }
    result.Checksum = checksum;
    if (checksum != listedChecksum) result.Fault = {FaultKind::ChecksumMismatch, NameFlaw::None, 0, listedChecksum, checksum};
    std::uint32_t trailer = 0;  // big-endian, as zlib writes it
    for (std::uint64_t i = 0; i < 4; ++i) trailer = trailer << 8 | tail[(tailFill + i) % 4];
    result.EndsWithTrailer = tailFill >= 4 && trailer == checksum;
    return result;
}

}  // namespace vx
