#pragma once
// zlib streams shaped on purpose: each breaks one rule of the format, or
// sits right on a boundary of the inflater's 16 KiB buffers, so that a
// package built from it leads Setup.exe down one particular path.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vx::e2e {

// Bytes that deflate cannot shrink (a fixed pseudo-random sequence).
std::string IncompressibleBytes(std::size_t length, std::uint32_t seed);
// Text-like bytes that deflate shrinks well.
std::string TextBytes(std::size_t length);

// A stream of content made of stored (uncompressed) deflate blocks: its
// length is exactly content.size() + 11 for content up to 65535 bytes.
std::string StoredStream(std::string_view content);
// The stream with its header's CMF byte replaced and the check bits of
// the FLG byte made valid again, so only the named field is wrong.
std::string WithHeaderByte(std::string stream, std::uint8_t cmf);
// A valid stream made with deflateSetDictionary: its header asks for a
// preset dictionary.
std::string PresetDictionaryStream(std::string_view content, std::string_view dictionary);
// The header and the first two bytes of its FLG check broken.
std::string WithBadHeaderCheck(std::string stream);
// content in one stored block that is not the last, then a block of the
// reserved type 3: the first 16 KiB inflate before the fault is met.
std::string StoredThenReservedBlock(std::string_view content);
// The Adler-32 trailer changed in its last byte.
std::string WithWrongTrailer(std::string stream);

}  // namespace vx::e2e
