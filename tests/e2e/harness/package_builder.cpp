#include "harness/package_builder.hpp"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "harness/case_folder.hpp"

namespace vx::e2e {
namespace {

constexpr std::size_t kTitleOffset = 296;
constexpr std::size_t kTitleSize = 260;
constexpr std::size_t kNameSize = 80;
constexpr std::size_t kEntrySize = 93;

void PutLittleEndian(std::string& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

void Place(CaseFolder& folder, const std::wstring& path, FileState state, const std::string& bytes) {
    switch (state) {
    case FileState::Present: folder.WriteFile(path, bytes); break;
    case FileState::Directory: folder.MakeDirectory(path); break;
    case FileState::Missing: break;
    }
}

}  // namespace

std::string ZlibStream(std::string_view content) {
    uLongf length = compressBound(static_cast<uLong>(content.size()));
    std::string stream(length, '\0');
    const int status = compress2(reinterpret_cast<Bytef*>(stream.data()), &length,
                                 reinterpret_cast<const Bytef*>(content.data()),
                                 static_cast<uLong>(content.size()), Z_BEST_COMPRESSION);
    if (status != Z_OK) throw std::runtime_error("compress2 failed: " + std::to_string(status));
    stream.resize(length);
    return stream;
}

std::uint32_t Adler32Of(std::string_view content) {
    const uLong start = adler32(0, nullptr, 0);
    return static_cast<std::uint32_t>(
        adler32(start, reinterpret_cast<const Bytef*>(content.data()), static_cast<uInt>(content.size())));
}

std::string LibraryBytes(std::string_view title, std::size_t length) {
    if (title.size() > kTitleSize) throw std::invalid_argument("title longer than its field");
    std::string bytes(std::max(length, kTitleOffset + kTitleSize), '\0');
    std::memcpy(bytes.data() + kTitleOffset, title.data(), title.size());
    bytes.resize(length);
    return bytes;
}

PackageBytes BuildPackage(const PackageSpec& spec) {
    PackageBytes out;
    out.Library = LibraryBytes(spec.Title, spec.LibraryLength);
    for (const PackageEntry& entry : spec.Entries) {
        if (entry.Name.size() > kNameSize) throw std::invalid_argument("entry name longer than 80 bytes");
        const std::string stream = entry.StreamOverride ? *entry.StreamOverride : ZlibStream(entry.Content);
        std::string record;
        record.push_back(static_cast<char>(entry.NameLengthOverride.value_or(static_cast<std::uint8_t>(entry.Name.size()))));
        record += entry.Name;
        record.resize(1 + kNameSize, '\0');
        PutLittleEndian(record, static_cast<std::uint32_t>(
                                    entry.CompressedSizeOverride.value_or(static_cast<std::int32_t>(stream.size()))));
        PutLittleEndian(record, entry.ChecksumOverride.value_or(Adler32Of(entry.Content)));
        PutLittleEndian(record, 0);
        if (record.size() != kEntrySize) throw std::logic_error("list entry is not 93 bytes");
        out.List += record;
        if (!entry.StreamOmitted) out.Data += stream;
    }
    PutLittleEndian(out.List, spec.CountOverride.value_or(static_cast<std::uint32_t>(spec.Entries.size())));
    if (spec.DataLength) out.Data.resize(*spec.DataLength);
    return out;
}

void WritePackage(CaseFolder& folder, std::wstring_view relativeFolder, const PackageSpec& spec) {
    const PackageBytes bytes = BuildPackage(spec);
    std::wstring prefix(relativeFolder);
    if (!prefix.empty() && prefix.back() != L'\\') prefix += L'\\';
    Place(folder, prefix + L"_SETUP.LIB", spec.Library, bytes.Library);
    Place(folder, prefix + L"_SETUP.LST", spec.List, bytes.List);
    Place(folder, prefix + L"_SETUP.z", spec.Data, bytes.Data);
}

std::string BitmapFile(int width, int height, std::uint8_t blue, std::uint8_t green, std::uint8_t red) {
    const int stride = (width * 3 + 3) & ~3;
    const std::uint32_t imageSize = static_cast<std::uint32_t>(stride * height);
    std::string bytes(54 + imageSize, '\0');
    auto put32 = [&](std::size_t at, std::uint32_t v) { std::memcpy(&bytes[at], &v, 4); };
    auto put16 = [&](std::size_t at, std::uint16_t v) { std::memcpy(&bytes[at], &v, 2); };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, 54 + imageSize);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(width));
    put32(22, static_cast<std::uint32_t>(height));
    put16(26, 1);
    put16(28, 24);
    put32(34, imageSize);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::size_t at = 54 + static_cast<std::size_t>(y * stride + x * 3);
            bytes[at] = static_cast<char>(blue);
            bytes[at + 1] = static_cast<char>(green);
            bytes[at + 2] = static_cast<char>(red);
        }
    }
    return bytes;
}

}  // namespace vx::e2e
