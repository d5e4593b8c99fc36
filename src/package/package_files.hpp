#pragma once
// The three files of a package as the bootstrapper reads them: the title
// of the library file, the entries of the list file and where the data
// file lies. Their layout is among the package's facts (package/facts.hpp).

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "file/file.hpp"
#include "package/facts.hpp"
#include "package/package_error.hpp"

namespace vx {

// Where the three files of the package in sourceDir lie. On Windows the
// names as the bootstrapper opens them (the file system ignores case); on
// POSIX the directory is searched for each name ignoring ASCII case, and a
// name not found keeps the opened spelling so that opening it fails.
struct PackagePaths {
    std::string List;
    std::string Data;
    std::string Library;
};
PackagePaths LocatePackage(const std::string& sourceDir);

// The entry of dir whose name equals name ignoring ASCII case (the first
// such in directory order), else name itself; joined to dir. On Windows
// simply the joined path.
std::string FindIgnoringCase(const std::string& dir, std::string_view name);

// The title is the title field's bytes up to the first NUL, or all 260 of
// them. It is read in two steps, so that a caller can tell a file it
// could not position from a field it could not read (the bootstrapper
// treats the two differently). Both take an open library file: the file
// layer's File, or anything with the same Seek and ReadExact, such as the
// bootstrapper's seam. Failures pass out as the file raises them; a file
// shorter than 556 bytes fails the read.
template <class OpenFile>
void SeekToTitleField(OpenFile& file) {
    file.Seek(static_cast<std::int64_t>(kTitleOffset));
}
template <class OpenFile>
std::string ReadTitleField(OpenFile& file) {
    std::array<char, kTitleFieldSize> field{};
    file.ReadExact(field.data(), field.size());
    return std::string(field.begin(), std::find(field.begin(), field.end(), '\0'));
}
// Opens the library file at libraryPath, reads its title and closes it.
std::string ReadTitle(const std::string& libraryPath);

// An Adler-32 as eight lowercase hexadecimal digits, the way listings and
// messages show a checksum.
std::string ChecksumText(std::uint32_t checksum);

struct ListEntry {
    std::string Name;                // at most 80 bytes once validated
    std::int32_t CompressedSize = 0; // bytes of the entry's zlib stream
    std::uint32_t Checksum = 0;      // Adler-32 of the expanded file
};

// The fields of one 89-byte record as they stand, unchecked: the name
// length byte, the name cut to 80 bytes when that byte says more, the
// compressed size and the checksum.
struct ListRecord {
    std::size_t NameLength = 0;
    ListEntry Entry;
};
ListRecord ReadListRecord(const unsigned char* record);
// The 93 bytes of one entry as a package writer lays them out (name
// bytes beyond the name and the 4 unused bytes are zero).
std::array<unsigned char, kListEntryStride> EncodeListEntry(const ListEntry& entry);
// The list's last four bytes: the number of entries it declares.
std::uint32_t ReadListCount(const unsigned char* countField);
// The count field read from an open list file (raises a ListTooShort
// PackageError when the file cannot hold one); the file is left after it.
std::uint32_t ReadListCountOf(File& list);
std::array<unsigned char, 4> EncodeListCount(std::uint32_t count);
// A library file of 556 bytes holding the title (at most 260 bytes).
std::array<unsigned char, kLibraryFileSize> EncodeLibraryFile(std::string_view title);

// Reads the list: the count from the last four bytes, then the records
// front to back from offset 0, a piece of them at a time, so that a list
// of millions of records is read quickly in little memory. The records
// come as they stand; EntryPlanner (entry_planner.hpp) judges them.
class PackageList {
public:
    explicit PackageList(const std::string& listPath);
    // Reads through a list file the caller holds open (and keeps open):
    // the file is read from its start whatever its position.
    explicit PackageList(File& heldList);
    // It may point at its own file: never moved.
    PackageList(PackageList&&) = delete;
    PackageList& operator=(PackageList&&) = delete;

    // The number of entries the list declares (its last four bytes).
    std::uint32_t Count() const noexcept { return count_; }
    // The records the file holds whole (all 93 bytes) before its count
    // field: a list of Count() entries has room for exactly that many.
    std::uint64_t RecordsPresent() const { return (file_->size() - 4) / kListEntryStride; }
    // The next record's 93 bytes as they stand, valid until the next call;
    // null once the declared records the file holds whole are read.
    const unsigned char* NextRecord();
    // Position of the entry the next call returns (0 first).
    std::size_t NextIndex() const noexcept { return nextIndex_; }
    void Close() {
        if (file_ == &ownFile_) ownFile_.Close();
    }

private:
    // The next record's bytes, reading the next piece when the last is
    // used up; a ListEnds PackageError when fewer than 89 of them are in
    // the file.
    const unsigned char* ReadRecord();

    File ownFile_;
    File* file_ = &ownFile_;
    std::uint32_t count_ = 0;
    std::size_t nextIndex_ = 0;
    std::unique_ptr<unsigned char[]> piece_;  // made at the first read
    std::size_t pieceUsed_ = 0;  // bytes of the piece handed out
    std::size_t pieceFilled_ = 0;
};

}  // namespace vx
