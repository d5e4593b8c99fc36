/*
 * Builds zlib byte streams by hand or through zlib's deflate, each valid but for one chosen fault
 * or size. The stored-block builders lay out the two-byte header from Header, one stored block,
 * and either an Adler-32 trailer or a reserved block. The With* functions take a finished stream
 * and alter one field of it.
 */
#include "crafted_streams.hpp"

#include <zlib.h>

#include <stdexcept>

#include "harness/package_builder.hpp"

namespace vx::e2e {
namespace {

// CMF byte: low nibble 8 is deflate, high nibble 7 gives a 2^(7+8) = 32 KiB window.
constexpr std::uint8_t kDeflate32KiBWindow = 0x78;

void PutBigEndian32(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// A stored block's header: the block type bits (padded to a byte), then
// LEN and its one's complement NLEN, both little-endian.
void PutStoredBlockHeader(std::string& out, std::size_t length, bool last) {
    out.push_back(static_cast<char>(last ? 0x01 : 0x00));
    // Truncated to 16 bits; the callers refuse content over 65535 bytes first, so nothing is lost.
    const auto len = static_cast<std::uint16_t>(length);
    const auto nlen = static_cast<std::uint16_t>(~len);
    out.push_back(static_cast<char>(len & 0xFF));
    out.push_back(static_cast<char>(len >> 8));
    out.push_back(static_cast<char>(nlen & 0xFF));
    out.push_back(static_cast<char>(nlen >> 8));
}

std::string Header(std::uint8_t cmf, std::uint8_t flagBits) {
    // Only the FLG's top three bits (FDICT and FLEVEL) are kept; the low five are recomputed
    // below.
    const unsigned base = cmf * 256u + (flagBits & 0xE0u);
    // The check makes cmf*256 + FLG a multiple of 31; for cmf 0x78 and flags 0, base 30720 leaves
    // 30, so check is 1 and FLG is 0x01.
    const unsigned check = (31 - base % 31) % 31;
    return {static_cast<char>(cmf), static_cast<char>((flagBits & 0xE0u) | check)};
}

}  // namespace

std::string IncompressibleBytes(std::size_t length, std::uint32_t seed) {
    std::string bytes(length, '\0');
    std::uint32_t state = seed * 2654435761u + 1;
    for (char& byte : bytes) {
        // A linear congruential step; the top byte is taken because its bits vary most, and the
        // same seed always yields the same bytes.
        state = state * 1664525u + 1013904223u;
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

std::string TextBytes(std::size_t length) {
    static constexpr std::string_view kLine = "Every file of the package lands in the working folder.\r\n";
    std::string text;
    while (text.size() < length) text += kLine;
    text.resize(length);
    return text;
}

std::string StoredStream(std::string_view content) {
    if (content.size() > 0xFFFF) throw std::invalid_argument("one stored block holds at most 65535 bytes");
    std::string stream = Header(kDeflate32KiBWindow, 0);
    PutStoredBlockHeader(stream, content.size(), true);
    stream += content;
    // Header 2 + block header 5 + trailer 4 make the 11 bytes beyond the content.
    PutBigEndian32(stream, Adler32Of(content));
    return stream;
}

std::string WithHeaderByte(std::string stream, std::uint8_t cmf) {
    // Keeps the old FLG's dictionary and level bits, so only CMF differs.
    const std::string fresh = Header(cmf, static_cast<std::uint8_t>(stream.at(1)));
    stream.replace(0, 2, fresh);
    return stream;
}

std::string PresetDictionaryStream(std::string_view content, std::string_view dictionary) {
    z_stream z{};
    if (deflateInit(&z, Z_BEST_COMPRESSION) != Z_OK) throw std::runtime_error("deflateInit failed");
    deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(dictionary.data()), static_cast<uInt>(dictionary.size()));
    // The 16 spare bytes leave room for the header's dictionary id, so one Z_FINISH call can end
    // the stream.
    std::string stream(deflateBound(&z, static_cast<uLong>(content.size())) + 16, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.data()));
    z.avail_in = static_cast<uInt>(content.size());
    z.next_out = reinterpret_cast<Bytef*>(stream.data());
    z.avail_out = static_cast<uInt>(stream.size());
    const int status = deflate(&z, Z_FINISH);
    stream.resize(z.total_out);
    deflateEnd(&z);
    if (status != Z_STREAM_END) throw std::runtime_error("deflate with a dictionary failed");
    if ((static_cast<unsigned char>(stream[1]) & 0x20) == 0) throw std::logic_error("no preset-dictionary flag");
    return stream;
}

std::string WithBadHeaderCheck(std::string stream) {
    // Flipping the low bit moves the sum by one, so it is no longer a multiple of 31.
    stream[1] = static_cast<char>(stream[1] ^ 0x01);
    return stream;
}

std::string StoredThenReservedBlock(std::string_view content) {
    if (content.size() > 0xFFFF) throw std::invalid_argument("one stored block holds at most 65535 bytes");
    std::string stream = Header(kDeflate32KiBWindow, 0);
    PutStoredBlockHeader(stream, content.size(), false);
    stream += content;
    stream.push_back(0x07);  // last block, type 3: reserved
    stream.append(8, '\0');
    return stream;
}

std::string WithWrongTrailer(std::string stream) {
    // XOR with a nonzero value always changes the byte, so the Adler-32 can no longer match.
    stream.back() = static_cast<char>(stream.back() ^ 0x5A);
    return stream;
}

}  // namespace vx::e2e
