// Every stream the tool writes, with either codec at either level, must
// inflate with the bootstrapper's own InflateStream.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "package/inflate_stream.hpp"
#include "support/package_fixture.hpp"
#include "vxpack/compressor.hpp"

namespace vx::tool {
namespace {

using vx::testing::Bytes;

// The stream is fed to InflateStream in slices no larger than the capacity it asks for. Each
// written block is appended to out, and ok and checksum are set from InflateStream.
Bytes Inflate(const Bytes& stream, std::uint32_t& checksum, bool& ok) {
    std::size_t at = 0;
    Bytes out;
    ok = InflateStream(
        [&](std::uint8_t* buffer, std::int32_t capacity) {
            // The slice is capped by both the space offered and the bytes left. Once the stream is
            // used up, the reader returns 0.
            const std::size_t n = std::min(stream.size() - at, static_cast<std::size_t>(capacity));
            std::memcpy(buffer, stream.data() + at, n);
            at += n;
            return static_cast<std::int32_t>(n);
        },
        [&](const std::uint8_t* buffer, std::int32_t count) { out.insert(out.end(), buffer, buffer + count); },
        checksum);
    return out;
}

TEST(Compressor, StreamsInflateWithInflateStream) {
    std::vector<Codec> codecs = {Codec::Zlib};
    // Libdeflate is tested only where it is available. Zlib is always tested.
    if (LibdeflateAvailable()) codecs.push_back(Codec::Libdeflate);
    // The inputs include an empty buffer and 300000 zero bytes. Every input is run through each
    // codec at both levels.
    const std::vector<Bytes> inputs = {{}, vx::testing::Text(1), vx::testing::Text(16384 * 3),
                                       vx::testing::Noise(100000), Bytes(300000, 0)};
    for (Codec codec : codecs) {
        for (bool fast : {false, true}) {
            Compressor compressor(codec, fast);
            for (const Bytes& input : inputs) {
                const Bytes stream = compressor.Compress(input.data(), input.size());
                std::uint32_t checksum = 0;
                bool ok = false;
                const Bytes output = Inflate(stream, checksum, ok);
                EXPECT_TRUE(ok) << compressor.Description() << ' ' << input.size();
                EXPECT_TRUE(output == input) << compressor.Description() << ' ' << input.size();
                // The checksum InflateStream reports must equal the Adler checksum of the original
                // bytes.
                EXPECT_EQ(checksum, vx::testing::Adler(input));
            }
        }
    }
}

}  // namespace
}  // namespace vx::tool
