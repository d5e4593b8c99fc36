// InflateStream against hand-made zlib streams (valid, cut, corrupt) and
// round trips, with the allocations counted through the hooks.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "package/inflate_stream.hpp"
#include "support/package_fixture.hpp"

namespace vx {
namespace {

using testing::Adler;
using testing::Bytes;

// Builds bytes from hex text. Each pair of digits is parsed by `stoul` in base 16, and single
// spaces between pairs are skipped. A digit that is not hex makes `stoul` throw. A lone final
// digit is read by itself, because `substr(i, 2)` stops at the end.
Bytes FromHex(const std::string& hex) {
    Bytes bytes;
    for (std::size_t i = 0; i < hex.size();) {
        if (hex[i] == ' ') {
            ++i;
            continue;
        }
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return bytes;
}

// `a` is taken by value, so the caller's vector is left unchanged and the extended copy is
// returned.
Bytes Concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes AsBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Hands out its input in pieces of at most `piece` bytes (and never more
// than asked); throws on call number `ThrowOnCall` when set.
class ScriptedReader {
public:
    // The default piece of `1u << 30` means each read is limited only by the capacity asked for
    // and the input that remains.
    explicit ScriptedReader(Bytes input, std::size_t piece = 1u << 30) : input_(std::move(input)), piece_(piece) {}
    // Hands out `first` as the whole first read, then the rest.
    static ScriptedReader Split(const Bytes& first, const Bytes& rest) {
        // `firstPiece_` caps only the first call. With a first part of 12 bytes and a rest of 1
        // byte, the reads return 12, then 1, then 0, as long as capacity allows.
        ScriptedReader reader(Concat(first, rest));
        reader.firstPiece_ = first.size();
        return reader;
    }
    // Every capacity is recorded so the tests can check what `InflateStream` asks for. The throw
    // comes before any copy, so `at_` is left where it was. Once the input is used up, each call
    // returns 0.
    std::int32_t operator()(std::uint8_t* buffer, std::int32_t capacity) {
        ++Calls;
        Capacities.push_back(capacity);
        if (ThrowOnCall && Calls == *ThrowOnCall) throw std::runtime_error("read failed");
        // Each read returns the smallest of the piece size, the capacity and what remains. For
        // example, 20 bytes read with a piece of 7 come back as 7, 7, 6 and then 0.
        std::size_t n = std::min({piece_, static_cast<std::size_t>(capacity), input_.size() - at_});
        if (Calls == 1 && firstPiece_) n = std::min(n, *firstPiece_);
        std::memcpy(buffer, input_.data() + at_, n);
        at_ += n;
        return static_cast<std::int32_t>(n);
    }
    int Calls = 0;
    std::vector<std::int32_t> Capacities;
    std::optional<int> ThrowOnCall;

private:
    Bytes input_;
    std::size_t piece_;
    std::size_t at_ = 0;
    std::optional<std::size_t> firstPiece_;
};

struct CollectingWriter {
    // Each call's count is recorded, zero included. The bytes are appended before any throw, so
    // `Output` also holds the bytes of the call that failed.
    void operator()(const std::uint8_t* buffer, std::int32_t count) {
        Counts.push_back(count);
        Output.insert(Output.end(), buffer, buffer + count);
        if (ThrowOnCall && static_cast<int>(Counts.size()) == *ThrowOnCall) throw std::runtime_error("write failed");
    }
    Bytes Output;
    std::vector<std::int32_t> Counts;
    std::optional<int> ThrowOnCall;
};

// Counts the blocks handed out and can refuse one of them.
class CountingAllocator final : public BlockAllocator {
public:
    // Every request is counted in `Allocations`, including a refused one, so `FailAllocation`
    // names the 1-based request to refuse. `Live` counts only the blocks actually handed out.
    void* Allocate(std::size_t size) noexcept override {
        ++Allocations;
        if (FailAllocation && Allocations == *FailAllocation) return nullptr;
        ++Live;
        return ::operator new(size, std::nothrow);
    }
    void Release(void* block) noexcept override {
        // A null release leaves `Live` unchanged. So `Live == 0` at the end means every block
        // handed out came back exactly once.
        if (block == nullptr) return;
        --Live;
        ::operator delete(block);
    }
    int Allocations = 0;
    int Live = 0;
    std::optional<int> FailAllocation;
};

// Starting value for each checksum argument. A test expecting it afterwards shows that
// `InflateStream` left the checksum unchanged.
constexpr std::uint32_t kUntouched = 0xDEADBEEF;
const Bytes kHelloText = AsBytes("hello hello hello");
// `kHello` and `kEmpty` are whole zlib streams in hex. `Complete` expects `kHello` to inflate to
// `kHelloText`, and the cases below cut or extend these streams.
const std::string kHello = "78 da cb 48 cd c9 c9 57 c8 40 90 00 3a 2e 06 7d";
const std::string kEmpty = "78 da 03 00 00 00 00 01";

// Drops the last `n` bytes, so `n` must not exceed the stream's length. `kHello` has 16 bytes, so
// `WithoutLast(kHello, 9)` keeps 7 of them.
Bytes WithoutLast(const std::string& hex, std::size_t n) {
    Bytes bytes = FromHex(hex);
    bytes.resize(bytes.size() - n);
    return bytes;
}

struct StreamCase {
    const char* Name;
    Bytes Input;
    // The value `InflateStream` is expected to return.
    bool Result;
    // The expected checksum on success; kUntouched when it must stay.
    std::uint32_t Checksum;
    // The output must be this, or only a prefix of it when partial.
    Bytes Output;
    // When set, `Output` is only an upper bound. If the case also succeeds, the expected checksum
    // becomes the Adler of whatever was written.
    bool Partial = false;
};

void PrintTo(const StreamCase& c, std::ostream* out) { *out << c.Name; }

class InflateStreamCases : public ::testing::TestWithParam<StreamCase> {};

// Each case gives the whole input in one read, through the default piece. It checks the result and
// the output, the checksum, that every read asked for exactly `kReadChunkSize`, and that the
// allocator got back every block.
TEST_P(InflateStreamCases, ResultChecksumAndOutput) {
    const StreamCase& c = GetParam();
    ScriptedReader reader(c.Input);
    CollectingWriter writer;
    CountingAllocator allocator;
    std::uint32_t checksum = kUntouched;
    const bool result = InflateStream(std::ref(reader), std::ref(writer), checksum, allocator);
    EXPECT_EQ(result, c.Result);
    if (c.Partial) {
        ASSERT_LE(writer.Output.size(), c.Output.size());
        EXPECT_TRUE(std::equal(writer.Output.begin(), writer.Output.end(), c.Output.begin()));
    } else {
        EXPECT_EQ(writer.Output, c.Output);
    }
    // A stream cut short reports the checksum of what it handed out.
    EXPECT_EQ(checksum, c.Result && c.Partial ? Adler(writer.Output) : c.Checksum);
    for (std::int32_t capacity : reader.Capacities) EXPECT_EQ(capacity, kReadChunkSize);
    EXPECT_EQ(allocator.Live, 0);
}

// Checksum 1 is the Adler-32 of no data, expected both with no input at all and with the empty
// stream. `CutInsideTrailer` and `CutBeforeTrailer` still succeed with the full text and the full
// checksum.
INSTANTIATE_TEST_SUITE_P(
    HexFixtures, InflateStreamCases,
    ::testing::Values(
        StreamCase{"FirstReadEmpty", {}, true, 1, {}},
        StreamCase{"EmptyStream", FromHex(kEmpty), true, 1, {}},
        StreamCase{"Complete", FromHex(kHello), true, 0x3a2e067d, kHelloText},
        StreamCase{"CutShort", WithoutLast(kHello, 9), true, 0, kHelloText, true},
        StreamCase{"CutInsideTrailer", WithoutLast(kHello, 2), true, 0x3a2e067d, kHelloText},
        StreamCase{"CutBeforeTrailer", WithoutLast(kHello, 4), true, 0x3a2e067d, kHelloText},
        StreamCase{"WrongMethod", FromHex("79 18 03 00"), false, kUntouched, {}},
        StreamCase{"BadHeaderCheck", FromHex("78 9d 03 00 00 00 00 01"), false, kUntouched, {}},
        StreamCase{"WindowAbove32K", FromHex("88 1c 03 00 00 00 00 01"), false, kUntouched, {}},
        StreamCase{"PresetDictionary", FromHex("78 bb 00 00 00 01 03 00"), false, kUntouched, {}},
        StreamCase{"InvalidBlockType", FromHex("78 9c 07 00"), false, kUntouched, {}},
        StreamCase{"StoredLengthMismatch", FromHex("78 01 01 05 00 05 00 68 65 6c 6c 6f"), false, kUntouched, {}},
        StreamCase{"TrailerMismatch", FromHex("78 da cb 48 cd c9 c9 57 c8 40 90 00 3a 2e 06 7e"), false,
                   kUntouched, kHelloText, true},
        StreamCase{"InputAfterStreamEnd", Concat(FromHex(kEmpty), FromHex("00")), false, kUntouched, {}}),
    [](const ::testing::TestParamInfo<StreamCase>& param) { return std::string(param.param.Name); });

// Uses the overload without an allocator. The writer may be called for the empty stream, but only
// with zero counts, and at least once.
TEST(InflateStream, EmptyStreamWritesOnlyZeroCounts) {
    ScriptedReader reader(FromHex(kEmpty));
    CollectingWriter writer;
    std::uint32_t checksum = kUntouched;
    ASSERT_TRUE(InflateStream(std::ref(reader), std::ref(writer), checksum));
    ASSERT_FALSE(writer.Counts.empty());
    for (std::int32_t count : writer.Counts) EXPECT_EQ(count, 0);
}

// A first read that returns 0 ends the call with success after exactly one read, and the writer is
// never called.
TEST(InflateStream, FirstReadEmptyNeverWrites) {
    ScriptedReader reader({});
    CollectingWriter writer;
    std::uint32_t checksum = kUntouched;
    ASSERT_TRUE(InflateStream(std::ref(reader), std::ref(writer), checksum));
    EXPECT_EQ(reader.Calls, 1);
    EXPECT_TRUE(writer.Counts.empty());
}

// A fault in a later piece of input: what earlier passes produced has
// already been handed out.
TEST(InflateStream, BytesBeforeAFaultAreHandedOut) {
    // A stored block holding "hello", then a block of the invalid type 3.
    ScriptedReader reader = ScriptedReader::Split(FromHex("78 01 00 05 00 fa ff 68 65 6c 6c 6f"), FromHex("07"));
    CollectingWriter writer;
    std::uint32_t checksum = kUntouched;
    // `Split` gives the stored block alone in the first read, so "hello" is written before the
    // second read brings the bad byte. Even so, the call fails and the checksum stays unchanged.
    EXPECT_FALSE(InflateStream(std::ref(reader), std::ref(writer), checksum));
    EXPECT_EQ(writer.Output, AsBytes("hello"));
    EXPECT_EQ(checksum, kUntouched);
}

TEST(InflateStream, InputInALaterReadAfterTheEndFailsWithoutSpinning) {
    // The two extra bytes arrive only in a second read. Exactly two reads are expected, so the
    // call fails on the first read that carries bytes after the end, without reading again.
    ScriptedReader reader = ScriptedReader::Split(FromHex(kHello), FromHex("78 da"));
    CollectingWriter writer;
    std::uint32_t checksum = kUntouched;
    EXPECT_FALSE(InflateStream(std::ref(reader), std::ref(writer), checksum));
    EXPECT_EQ(reader.Calls, 2);
    EXPECT_EQ(writer.Output, kHelloText);
    EXPECT_EQ(checksum, kUntouched);
}

TEST(InflateStream, ReadResultOutsideTheBufferFails) {
    // Both values fall just outside 0 to `kReadChunkSize`. The lambda writes nothing to the
    // buffer, and the call must fail before any write and still release its blocks.
    for (std::int32_t bad : {-1, kReadChunkSize + 1}) {
        CollectingWriter writer;
        std::uint32_t checksum = kUntouched;
        CountingAllocator allocator;
        EXPECT_FALSE(InflateStream([bad](std::uint8_t*, std::int32_t) { return bad; }, std::ref(writer), checksum,
                                   allocator))
            << bad;
        EXPECT_TRUE(writer.Counts.empty());
        EXPECT_EQ(checksum, kUntouched);
        EXPECT_EQ(allocator.Live, 0);
    }
}

struct RoundTripCase {
    // `Size` bytes of `testing::Text` or `testing::Noise`, compressed with `testing::ZlibCompress`
    // and read back in pieces of at most `ReadPiece` bytes.
    std::size_t Size;
    bool Noise;
    std::size_t ReadPiece;
};

// Only the size and the kind of data are printed, not `ReadPiece`.
void PrintTo(const RoundTripCase& c, std::ostream* out) { *out << c.Size << (c.Noise ? " noise" : " text"); }

class InflateRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

// Checks that the output matches the data byte for byte, that the checksum is `Adler` of the data,
// and that no single write exceeds `kReadChunkSize`.
TEST_P(InflateRoundTrip, EveryByteOnceInOrder) {
    const RoundTripCase& c = GetParam();
    const Bytes data = c.Noise ? testing::Noise(c.Size) : testing::Text(c.Size);
    ScriptedReader reader(testing::ZlibCompress(data), c.ReadPiece);
    CollectingWriter writer;
    std::uint32_t checksum = kUntouched;
    ASSERT_TRUE(InflateStream(std::ref(reader), std::ref(writer), checksum));
    EXPECT_TRUE(writer.Output == data);
    EXPECT_EQ(checksum, Adler(data));
    for (std::int32_t count : writer.Counts) EXPECT_LE(count, kReadChunkSize);
}

// Pieces of 1 and 7 bytes make each read return far less than was asked. The 1000003-byte case
// spans many read chunks.
INSTANTIATE_TEST_SUITE_P(Sizes, InflateRoundTrip,
                         ::testing::Values(RoundTripCase{1, false, 16384}, RoundTripCase{16384, false, 16384},
                                           RoundTripCase{16384, true, 16384}, RoundTripCase{49152, true, 16384},
                                           RoundTripCase{49152, false, 1000}, RoundTripCase{1000003, false, 16384},
                                           RoundTripCase{100000, true, 7}, RoundTripCase{65536, true, 1}),
                         [](const ::testing::TestParamInfo<RoundTripCase>& param) {
                             // Builds names such as `Noise100000ReadBy7`. Each name must be
                             // unique; the cases of 16384 bytes differ in data kind, so none
                             // clash.
                             return std::string(param.param.Noise ? "Noise" : "Text") +
                                    std::to_string(param.param.Size) + "ReadBy" +
                                    std::to_string(param.param.ReadPiece);
                         });

// Failures inside the call: the callbacks' own, and an exhausted allocator
// at each of its allocations (the two buffers, zlib's state at init, its
// window on the first output). Everything handed out comes back; as zlib's
// state is taken through the hooks too, nothing live also proves that
// inflateEnd ran.
struct CleanupCase {
    const char* Name;
    // 1-based number of the read call that throws, or none.
    std::optional<int> ReadThrowsOnCall;
    std::optional<int> WriteThrowsOnCall;
    // 1-based number of the allocation the allocator refuses, or none.
    std::optional<int> FailAllocation;
    // True when a refused allocation must come out of `InflateStream` as `std::bad_alloc`, rather
    // than the callbacks' `std::runtime_error`.
    bool ExpectBadAlloc;
};

void PrintTo(const CleanupCase& c, std::ostream* out) { *out << c.Name; }

class InflateCleanup : public ::testing::TestWithParam<CleanupCase> {};

TEST_P(InflateCleanup, ReleasesEverythingAndLeavesTheChecksum) {
    const CleanupCase& c = GetParam();
    // 40000 bytes of noise read in pieces of at most 20000 bytes, so the input spans more than one
    // read, which `ReadThrowsOnSecondCall` needs.
    ScriptedReader reader(testing::ZlibCompress(testing::Noise(40000)), 20000);
    reader.ThrowOnCall = c.ReadThrowsOnCall;
    CollectingWriter writer;
    writer.ThrowOnCall = c.WriteThrowsOnCall;
    CountingAllocator allocator;
    allocator.FailAllocation = c.FailAllocation;
    std::uint32_t checksum = kUntouched;
    // The return value is ignored, since every case here must leave by an exception.
    const auto call = [&] { InflateStream(std::ref(reader), std::ref(writer), checksum, allocator); };
    if (c.ExpectBadAlloc) {
        EXPECT_THROW(call(), std::bad_alloc);
    } else {
        EXPECT_THROW(call(), std::runtime_error);
    }
    EXPECT_EQ(allocator.Live, 0);
    EXPECT_EQ(checksum, kUntouched);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, InflateCleanup,
    ::testing::Values(CleanupCase{"ReadThrowsOnSecondCall", 2, std::nullopt, std::nullopt, false},
                      CleanupCase{"WriteThrowsOnFirstCall", std::nullopt, 1, std::nullopt, false},
                      CleanupCase{"NoInputBuffer", std::nullopt, std::nullopt, 1, true},
                      CleanupCase{"NoOutputBuffer", std::nullopt, std::nullopt, 2, true},
                      CleanupCase{"NoStateAtInit", std::nullopt, std::nullopt, 3, true},
                      CleanupCase{"NoWindowInInflate", std::nullopt, std::nullopt, 4, true}),
    [](const ::testing::TestParamInfo<CleanupCase>& param) { return std::string(param.param.Name); });

}  // namespace
}  // namespace vx
