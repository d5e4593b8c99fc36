// Reference points for the package benchmark:
//   inflate_reference zlib PKG        plain zlib inflate over the package's
//                                     streams, 16 KiB input and output buffers
//   inflate_reference libdeflate PKG  whole-buffer libdeflate per stream (the ceiling)
//   inflate_reference zlib9-size DIR  the bytes of zlib level 9 streams of DIR's files
// Each prints "<seconds> <bytes>" on standard output.

#include <libdeflate.h>
#include <time.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "file/file.hpp"
#include "package/package_files.hpp"

namespace {

// Size of each read from the data file and of the output window handed to each inflate call.
constexpr std::size_t kChunk = 16384;

// <chrono> cannot be used: its texts do not fit the program's code page.
double Now() {
    // Seconds of the monotonic clock as a double, with the nanoseconds added as the fraction.
    timespec at{};
    clock_gettime(CLOCK_MONOTONIC, &at);
    return static_cast<double>(at.tv_sec) + static_cast<double>(at.tv_nsec) / 1e9;
}

// For the stream modes bytes are the expanded bytes; for zlib9-size they are the compressed sizes.
struct Result {
    double seconds;
    std::uint64_t bytes;
};

// The time covers locating the package, opening it and walking the whole list; every record's
// stream is read from the same open data file with no seek in between, so streams are taken in
// list order.
template <typename PerStream>
Result OverStreams(const std::string& dir, PerStream perStream) {
    const double start = Now();
    // LocatePackage is given the directory with a trailing separator.
    const vx::PackagePaths paths = vx::LocatePackage(dir + "/");
    vx::PackageList list(paths.List);
    vx::File data = vx::File::OpenForReading(paths.Data);
    std::uint64_t expanded = 0;
    // The bench's packages are sound: the records are read as they stand.
    while (const unsigned char* record = list.NextRecord()) expanded += perStream(data, vx::ReadListRecord(record).Entry);
    return {Now() - start, expanded};
}

// Refills the input only when zlib has used all of it, resets the output window on every pass and
// counts what that pass produced; a pass that leaves avail_out at 1000 counts 15384 bytes.
std::uint64_t ZlibStream(vx::File& data, const vx::ListEntry& entry) {
    // Static, so the buffers are set up once and shared by every call.
    static unsigned char in[kChunk];
    static unsigned char out[kChunk];
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) throw std::runtime_error("inflateInit");
    std::uint64_t expanded = 0;
    // The entry's compressed bytes not yet read; it caps each read so no read goes past this
    // stream.
    std::size_t remaining = static_cast<std::size_t>(entry.CompressedSize);
    int result = Z_OK;
    while (result != Z_STREAM_END) {
        if (stream.avail_in == 0) {
            const std::size_t n = std::min(remaining, kChunk);
            // Once all of the entry's compressed bytes are read and zlib still wants input, the
            // loop ends and returns what was expanded so far, without an error.
            if (n == 0) break;
            data.ReadExact(in, n);
            remaining -= n;
            stream.next_in = in;
            stream.avail_in = static_cast<uInt>(n);
        }
        stream.next_out = out;
        stream.avail_out = kChunk;
        result = inflate(&stream, Z_NO_FLUSH);
        if (result != Z_OK && result != Z_STREAM_END) throw std::runtime_error("inflate failed on " + entry.Name);
        expanded += kChunk - stream.avail_out;
    }
    inflateEnd(&stream);
    return expanded;
}

// Reads the whole compressed stream and expands it in one call; on too little room the output
// doubles and the call is repeated from the start, so a 3 MiB stream fails at 1 and 2 MiB and
// succeeds at 4 MiB.
std::uint64_t LibdeflateStream(vx::File& data, const vx::ListEntry& entry) {
    // Allocated on the first call and reused for every later stream.
    static libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
    static std::vector<unsigned char> in;
    // Static, so a size grown for one stream stays for later ones and spares them the retries.
    static std::vector<unsigned char> out(1 << 20);
    in.resize(static_cast<std::size_t>(entry.CompressedSize));
    data.ReadExact(in.data(), in.size());
    for (;;) {
        std::size_t produced = 0;
        const libdeflate_result result =
            libdeflate_zlib_decompress(decompressor, in.data(), in.size(), out.data(), out.size(), &produced);
        if (result == LIBDEFLATE_SUCCESS) return produced;
        if (result != LIBDEFLATE_INSUFFICIENT_SPACE) throw std::runtime_error("libdeflate failed on " + entry.Name);
        out.resize(out.size() * 2);
    }
}

// Compresses each regular file directly in the directory at level 9 and sums the compressed sizes;
// subdirectories are skipped, and the time includes reading the files.
Result Zlib9Size(const std::string& dir) {
    const double start = Now();
    std::uint64_t total = 0;
    for (const auto& item : std::filesystem::directory_iterator(dir)) {
        if (!item.is_regular_file()) continue;
        std::ifstream file(item.path(), std::ios::binary);
        const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // compressBound gives a capacity that compress2 always fits into; compress2 then
        // overwrites size with the real compressed length.
        uLongf size = compressBound(static_cast<uLong>(bytes.size()));
        std::vector<unsigned char> out(size);
        if (compress2(out.data(), &size, bytes.data(), static_cast<uLong>(bytes.size()), 9) != Z_OK)
            throw std::runtime_error("compress2");
        total += size;
    }
    return {Now() - start, total};
}

}  // namespace

// Exit codes: 1 for wrong usage or an unknown mode, 2 when an exception ends a run, 0 after
// printing the result.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: inflate_reference zlib|libdeflate|zlib9-size DIR\n", stderr);
        return 1;
    }
    try {
        const std::string mode = argv[1];
        Result result{};
        if (mode == "zlib") {
            result = OverStreams(argv[2], ZlibStream);
        } else if (mode == "libdeflate") {
            result = OverStreams(argv[2], LibdeflateStream);
        } else if (mode == "zlib9-size") {
            result = Zlib9Size(argv[2]);
        } else {
            std::fprintf(stderr, "unknown mode %s\n", argv[1]);
            return 1;
        }
        std::printf("%.4f %llu\n", result.seconds, static_cast<unsigned long long>(result.bytes));
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "inflate_reference: %s\n", error.what());
        return 2;
    }
}
