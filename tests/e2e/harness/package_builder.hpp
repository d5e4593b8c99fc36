#pragma once
// Builds the three package files that Setup.exe reads, from a description
// that a case can bend into every kind of damage the bootstrapper must
// survive: a missing file, a directory in place of a file, a short library
// file, a wrong checksum, a cut data file.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vx::e2e {

class CaseFolder;

struct PackageEntry {
    PackageEntry(std::string entryName, std::string entryContent)
        : Name(std::move(entryName)), Content(std::move(entryContent)) {}
    std::string Name;     // narrow bytes, as stored in the list
    std::string Content;  // the expanded file
    // Knobs that break the entry on purpose.
    std::optional<std::uint32_t> ChecksumOverride;       // stored instead of the real Adler-32
    std::optional<std::int32_t> CompressedSizeOverride;  // stored instead of the stream's length
    std::optional<std::uint8_t> NameLengthOverride;      // stored instead of Name.size()
    // The data file holds no stream for this entry (with a compressed
    // size of 0 the list then describes the data file exactly).
    bool StreamOmitted = false;
    // The bytes stored in the data file instead of ZlibStream(Content): a
    // stream damaged or shaped on purpose (its length is the CompressedSize).
    std::optional<std::string> StreamOverride;
};

// How one of the three files appears in the source folder.
enum class FileState { Present, Missing, Directory };

struct PackageSpec {
    std::string Title;  // code-page-936 bytes of the title field (up to 260)
    std::vector<PackageEntry> Entries;
    // The library file's whole length; 556 holds exactly the title field.
    std::size_t LibraryLength = 556;
    // Stored instead of the number of entries.
    std::optional<std::uint32_t> CountOverride;
    // Cuts the data file to this many bytes.
    std::optional<std::size_t> DataLength;
    FileState Library = FileState::Present;
    FileState List = FileState::Present;
    FileState Data = FileState::Present;
};

// The three files' bytes.
struct PackageBytes {
    std::string Library;
    std::string List;
    std::string Data;
};

// One zlib stream of the given bytes (compress2, best compression).
std::string ZlibStream(std::string_view content);
std::uint32_t Adler32Of(std::string_view content);

// _SETUP.LIB: zeros with the title at offset 296, cut or padded to length.
std::string LibraryBytes(std::string_view title, std::size_t length = 556);
PackageBytes BuildPackage(const PackageSpec& spec);

// Writes _SETUP.LIB, _SETUP.LST and _SETUP.z into a folder of the case
// (relative to its root), each present, missing or a directory as asked.
void WritePackage(CaseFolder& folder, std::wstring_view relativeFolder, const PackageSpec& spec);

// A plain 24-bit Windows bitmap file of one colour (a splash picture).
std::string BitmapFile(int width, int height, std::uint8_t blue, std::uint8_t green, std::uint8_t red);

}  // namespace vx::e2e
