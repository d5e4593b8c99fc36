#pragma once
// Writes packages for the tests: the three files with any entries, honest
// or damaged, in a directory.

#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "package/package_files.hpp"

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

// Writes the package into dir under the given file names.
inline void WritePackage(const std::filesystem::path& dir, const FixturePackage& package,
                         const std::string& listName = "_SETUP.LST", const std::string& dataName = "_SETUP.z",
                         const std::string& libraryName = "_SETUP.LIB") {
    Bytes list;
    Bytes data;
    for (const FixtureEntry& item : package.Entries) {
        const Bytes stream = item.Stream ? *item.Stream : ZlibCompress(item.Contents);
        ListEntry entry;
        entry.Name = item.Name;
        entry.CompressedSize = item.CompressedSize ? *item.CompressedSize : static_cast<std::int32_t>(stream.size());
        entry.Checksum = item.Checksum ? *item.Checksum : Adler(item.Contents);
        auto record = EncodeListEntry(entry);
        if (item.NameLength) record[0] = *item.NameLength;
        list.insert(list.end(), record.begin(), record.end());
        data.insert(data.end(), stream.begin(), stream.end());
    }
    const std::uint32_t count = package.Count ? *package.Count : static_cast<std::uint32_t>(package.Entries.size());
    for (int i = 0; i < 4; ++i) list.push_back(static_cast<std::uint8_t>(count >> (8 * i)));
    data.insert(data.end(), package.DataTail.begin(), package.DataTail.end());
    const auto library = EncodeLibraryFile(package.Title);
    WriteBytes(dir / listName, list);
    WriteBytes(dir / dataName, data);
    WriteBytes(dir / libraryName, Bytes(library.begin(), library.end()));
}

}  // namespace vx::testing
