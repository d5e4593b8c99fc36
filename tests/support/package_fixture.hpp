#pragma once
// Writes packages for the tests (the host's, and under the end-to-end
// harness's own description of a case): the three files with any entries,
// honest or damaged. Everything is laid out here by hand, from the
// format, and compressed by zlib itself: the product's readers are held
// against bytes that none of its own writers made.

#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vx::testing {

using Bytes = std::vector<std::uint8_t>;

inline Bytes ZlibCompress(const Bytes& data, int level = 9) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    Bytes out(size);
    if (compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), level) != Z_OK)
        throw std::runtime_error("compress2 failed");
    out.resize(size);
    return out;
}

inline std::uint32_t Adler(const Bytes& data) {
    return static_cast<std::uint32_t>(adler32(1, data.data(), static_cast<uInt>(data.size())));
}

// The zlib stream of data in stored (uncompressed) blocks of at most 65535
// bytes: its size is known in advance, 2 + 5 per block + data + 4.
inline Bytes StoredStream(const Bytes& data) {
    Bytes out = {0x78, 0x01};
    std::size_t at = 0;
    do {
        const std::size_t length = std::min<std::size_t>(data.size() - at, 65535);
        const bool last = at + length == data.size();
        out.push_back(last ? 1 : 0);
        out.push_back(static_cast<std::uint8_t>(length));
        out.push_back(static_cast<std::uint8_t>(length >> 8));
        out.push_back(static_cast<std::uint8_t>(~length));
        out.push_back(static_cast<std::uint8_t>(~length >> 8));
        out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                   data.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
    } while (at < data.size());
    const std::uint32_t checksum = Adler(data);
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(checksum >> shift));
    return out;
}

// Bytes that zlib compresses well but not to nothing, of any length.
inline Bytes Text(std::size_t size, unsigned seed = 1) {
    Bytes data(size);
    std::uint32_t state = seed;
    for (std::size_t i = 0; i < size; ++i) {
        state = state * 1103515245u + 12345u;
        data[i] = static_cast<std::uint8_t>("abcdefgh \n"[(state >> 16) % 10]);
    }
    return data;
}

// Bytes that do not compress.
inline Bytes Noise(std::size_t size, unsigned seed = 7) {
    Bytes data(size);
    std::uint64_t state = seed;
    for (std::size_t i = 0; i < size; ++i) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        data[i] = static_cast<std::uint8_t>(state >> 56);
    }
    return data;
}

struct FixtureEntry {
    FixtureEntry(std::string entryName, Bytes entryContents)
        : Name(std::move(entryName)), Contents(std::move(entryContents)) {}
    std::string Name;  // code page 936 bytes
    Bytes Contents;
    // Overrides for damaged packages.
    std::optional<Bytes> Stream;  // instead of the honest zlib stream
    std::optional<std::int32_t> CompressedSize;
    std::optional<std::uint32_t> Checksum;
    std::optional<std::uint8_t> NameLength;

    FixtureEntry WithStream(Bytes value) const { auto e = *this; e.Stream = std::move(value); return e; }
    FixtureEntry WithCompressedSize(std::int32_t value) const { auto e = *this; e.CompressedSize = value; return e; }
    FixtureEntry WithChecksum(std::uint32_t value) const { auto e = *this; e.Checksum = value; return e; }
    FixtureEntry WithNameLength(std::uint8_t value) const { auto e = *this; e.NameLength = value; return e; }
};

struct FixturePackage {
    FixturePackage(std::vector<FixtureEntry> packageEntries, std::optional<std::uint32_t> packageCount = {},
                   Bytes tail = {}, std::string packageTitle = "Test")
        : Title(std::move(packageTitle)), Entries(std::move(packageEntries)), Count(packageCount),
          DataTail(std::move(tail)) {}
    std::string Title;
    std::vector<FixtureEntry> Entries;
    std::optional<std::uint32_t> Count;  // instead of entries.size()
    Bytes DataTail;                      // bytes after the last stream
};

inline void WriteBytes(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

inline Bytes ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void AppendLittleEndian32(Bytes& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// The library file: zeros with the title's field of 260 bytes at 296, cut
// or padded to length (556 holds exactly the field).
inline Bytes LibraryFileBytes(std::string_view title, std::size_t length = 556) {
    Bytes library(std::max<std::size_t>(length, 556), 0);
    std::copy_n(title.begin(), std::min<std::size_t>(title.size(), 260), library.begin() + 296);
    library.resize(length);
    return library;
}

struct PackageFiles {
    Bytes List;
    Bytes Data;
    Bytes Library;
};

// A list record is 93 bytes: the name's length, 80 bytes of name (zero
// after it), the compressed size and the Adler-32, then 4 unused bytes;
// the count closes the list. The data file is the streams in the list's
// order, then the tail.
inline PackageFiles PackageFilesOf(const FixturePackage& package) {
    Bytes list;
    Bytes data;
    for (const FixtureEntry& item : package.Entries) {
        const Bytes stream = item.Stream ? *item.Stream : ZlibCompress(item.Contents);
        const std::size_t nameLength = std::min<std::size_t>(item.Name.size(), 80);
        list.push_back(item.NameLength ? *item.NameLength : static_cast<std::uint8_t>(nameLength));
        Bytes name(80, 0);
        std::copy_n(item.Name.begin(), nameLength, name.begin());
        list.insert(list.end(), name.begin(), name.end());
        AppendLittleEndian32(list, static_cast<std::uint32_t>(item.CompressedSize ? *item.CompressedSize
                                                                                 : static_cast<std::int32_t>(stream.size())));
        AppendLittleEndian32(list, item.Checksum ? *item.Checksum : Adler(item.Contents));
        AppendLittleEndian32(list, 0);
        data.insert(data.end(), stream.begin(), stream.end());
    }
    AppendLittleEndian32(list, package.Count ? *package.Count : static_cast<std::uint32_t>(package.Entries.size()));
    data.insert(data.end(), package.DataTail.begin(), package.DataTail.end());
    return {std::move(list), std::move(data), LibraryFileBytes(package.Title)};
}

// Writes the package into dir under the given file names.
inline void WritePackage(const std::filesystem::path& dir, const FixturePackage& package,
                         const std::string& listName = "_SETUP.LST", const std::string& dataName = "_SETUP.z",
                         const std::string& libraryName = "_SETUP.LIB") {
    const PackageFiles files = PackageFilesOf(package);
    WriteBytes(dir / listName, files.List);
    WriteBytes(dir / dataName, files.Data);
    WriteBytes(dir / libraryName, files.Library);
}

}  // namespace vx::testing
