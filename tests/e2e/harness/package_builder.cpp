/*
 * Turns a PackageSpec into the bytes of _SETUP.LIB, _SETUP.LST and _SETUP.z and writes them into a
 * case folder. BuildPackage compresses each entry, applies the spec's overrides and hands the
 * entries to the tests' shared fixture, which lays out the list and data files; WritePackage then
 * places each file as present, missing or a directory. BitmapFile stands apart and makes
 * one-colour splash pictures.
 */
#include "harness/package_builder.hpp"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "harness/case_folder.hpp"
#include "support/package_fixture.hpp"

namespace vx::e2e {
namespace {

using vx::testing::Bytes;

// The largest title and entry name the fields hold, in bytes; longer ones are refused rather than
// cut.
constexpr std::size_t kTitleSize = 260;
constexpr std::size_t kNameSize = 80;

Bytes AsBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }
std::string AsText(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A Missing file is simply not written, so nothing is created under that name.
void Place(CaseFolder& folder, const std::wstring& path, FileState state, const std::string& bytes) {
    switch (state) {
    case FileState::Present: folder.WriteFile(path, bytes); break;
    case FileState::Directory: folder.MakeDirectory(path); break;
    case FileState::Missing: break;
    }
}

}  // namespace

std::string ZlibStream(std::string_view content) {
    return AsText(vx::testing::ZlibCompress(AsBytes(content), Z_BEST_COMPRESSION));
}

std::uint32_t Adler32Of(std::string_view content) { return vx::testing::Adler(AsBytes(content)); }

std::string LibraryBytes(std::string_view title, std::size_t length) {
    if (title.size() > kTitleSize) throw std::invalid_argument("title longer than its field");
    return AsText(vx::testing::LibraryFileBytes(title, length));
}

// The files are laid out by the tests' one package writer; a case's
// description only says what to bend.
PackageBytes BuildPackage(const PackageSpec& spec) {
    std::vector<vx::testing::FixtureEntry> entries;
    for (const PackageEntry& entry : spec.Entries) {
        if (entry.Name.size() > kNameSize) throw std::invalid_argument("entry name longer than 80 bytes");
        // An override replaces the stream in the data file and, unless CompressedSizeOverride is
        // set, also decides the stored size.
        const std::string stream = entry.StreamOverride ? *entry.StreamOverride : ZlibStream(entry.Content);
        vx::testing::FixtureEntry item(entry.Name, AsBytes(entry.Content));
        // An omitted stream still keeps the stored size of the stream it would have had, so the
        // list describes the data file exactly only when CompressedSizeOverride is 0.
        item.Stream = entry.StreamOmitted ? Bytes{} : AsBytes(stream);
        item.CompressedSize = entry.CompressedSizeOverride.value_or(static_cast<std::int32_t>(stream.size()));
        // Both stay optional here; left empty, they ask for no change to the stored value.
        item.Checksum = entry.ChecksumOverride;
        item.NameLength = entry.NameLengthOverride;
        entries.push_back(std::move(item));
    }
    const vx::testing::PackageFiles files =
        vx::testing::PackageFilesOf(vx::testing::FixturePackage(std::move(entries), spec.CountOverride));
    PackageBytes out{LibraryBytes(spec.Title, spec.LibraryLength), AsText(files.List), AsText(files.Data)};
    // resize both cuts and pads: a DataLength above the real length appends zero bytes.
    if (spec.DataLength) out.Data.resize(*spec.DataLength);
    return out;
}

void WritePackage(CaseFolder& folder, std::wstring_view relativeFolder, const PackageSpec& spec) {
    const PackageBytes bytes = BuildPackage(spec);
    std::wstring prefix(relativeFolder);
    // An empty folder puts the files in the case root; "src" becomes "src\_SETUP.LIB", and "src\"
    // gets no second backslash.
    if (!prefix.empty() && prefix.back() != L'\\') prefix += L'\\';
    Place(folder, prefix + L"_SETUP.LIB", spec.Library, bytes.Library);
    Place(folder, prefix + L"_SETUP.LST", spec.List, bytes.List);
    Place(folder, prefix + L"_SETUP.z", spec.Data, bytes.Data);
}

std::string BitmapFile(int width, int height, std::uint8_t blue, std::uint8_t green, std::uint8_t red) {
    // Rows are padded to a multiple of four bytes: a width of 5 gives 15 pixel bytes and a stride
    // of 16.
    const int stride = (width * 3 + 3) & ~3;
    const std::uint32_t imageSize = static_cast<std::uint32_t>(stride * height);
    // 54 is the 14-byte file header plus the 40-byte BITMAPINFOHEADER; the fields below are
    // written little-endian at their offsets, and compression and the resolution fields stay zero.
    std::string bytes(54 + imageSize, '\0');
    auto put32 = [&](std::size_t at, std::uint32_t v) { std::memcpy(&bytes[at], &v, 4); };
    auto put16 = [&](std::size_t at, std::uint16_t v) { std::memcpy(&bytes[at], &v, 2); };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, 54 + imageSize);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(width));
    // A positive height makes the rows bottom-up, which makes no difference for one colour.
    put32(22, static_cast<std::uint32_t>(height));
    put16(26, 1);
    put16(28, 24);
    put32(34, imageSize);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::size_t at = 54 + static_cast<std::size_t>(y * stride + x * 3);
            // Pixels are stored blue, green, red; each row's padding bytes stay zero.
            bytes[at] = static_cast<char>(blue);
            bytes[at + 1] = static_cast<char>(green);
            bytes[at + 2] = static_cast<char>(red);
        }
    }
    return bytes;
}

}  // namespace vx::e2e
