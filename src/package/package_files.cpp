/*
 * Finds a package's three files, encodes and decodes the fixed layouts of its list and library
 * files, and streams list records. PackageList reads the count from the list's last four bytes
 * first, then starts again at offset 0. NextRecord hands records out of a buffered piece of up to
 * 256. It stops at the declared count or at the whole records present, whichever is fewer.
 */
#include "package/package_files.hpp"

#include <algorithm>
#include <cstring>

#include "file/os_error.hpp"
#include "file/path.hpp"
#include "package/ascii.hpp"
#include "package/little_endian.hpp"
#include "package/package_error.hpp"

namespace vx {
#ifdef _WIN32

// The Windows file systems ignore letter case themselves.
std::string FindIgnoringCase(const std::string& dir, std::string_view name) {
    return JoinPath(dir, name, PathCodePage(), '\\');
}

PackagePaths LocatePackage(const std::string& sourceDir) {
    return {sourceDir + kListFileName.Opened, sourceDir + kDataFileName.Opened, sourceDir + kLibraryFileName.Opened};
}

#else

std::string FindIgnoringCase(const std::string& dir, std::string_view name) {
    // An empty dir is the current directory, whose names stay relative.
    const auto inDir = [&](std::string_view entry) {
        return dir.empty() ? std::string(entry) : JoinPath(dir, entry, PathCodePage(), '/');
    };
    // The first case-blind match in directory order wins; with none, the given spelling is kept so
    // that opening it fails.
    for (const std::string& entry : DirectoryEntryNames(dir)) {
        if (EqualIgnoringAsciiCase(entry, name)) return inDir(entry);
    }
    return inDir(name);
}

PackagePaths LocatePackage(const std::string& sourceDir) {
    return {FindIgnoringCase(sourceDir, kListFileName.Opened), FindIgnoringCase(sourceDir, kDataFileName.Opened),
            FindIgnoringCase(sourceDir, kLibraryFileName.Opened)};
}

#endif

std::string ReadTitle(const std::string& libraryPath) {
    File file = File::OpenForReading(libraryPath);
    SeekToTitleField(file);
    std::string title = ReadTitleField(file);
    file.Close();
    return title;
}

ListRecord ReadListRecord(const unsigned char* record) {
    ListRecord fields;
    fields.NameLength = record[kNameLengthOffset];
    // A length byte of 200 still yields 80 name bytes; NameLength keeps 200 so that the planner
    // can refuse it.
    fields.Entry.Name.assign(reinterpret_cast<const char*>(record + kNameOffset),
                             std::min(fields.NameLength, kMaxNameLength));
    // The bits are read unsigned and taken as signed: bytes FF FF FF FF give -1.
    fields.Entry.CompressedSize = static_cast<std::int32_t>(ReadLittleEndian32(record + kCompressedSizeOffset));
    fields.Entry.Checksum = ReadLittleEndian32(record + kChecksumOffset);
    return fields;
}

std::array<unsigned char, kListEntryStride> EncodeListEntry(const ListEntry& entry) {
    std::array<unsigned char, kListEntryStride> bytes{};
    // Names over 80 bytes are cut here; the zeroed array leaves the rest of the name field and the
    // 4 unused bytes zero.
    const std::size_t length = std::min(entry.Name.size(), kMaxNameLength);
    bytes[kNameLengthOffset] = static_cast<unsigned char>(length);
    std::memcpy(bytes.data() + kNameOffset, entry.Name.data(), length);
    // A negative size is stored as its two's-complement bits, so ReadListRecord reads it back
    // unchanged.
    WriteLittleEndian32(bytes.data() + kCompressedSizeOffset, static_cast<std::uint32_t>(entry.CompressedSize));
    WriteLittleEndian32(bytes.data() + kChecksumOffset, entry.Checksum);
    return bytes;
}

std::string ChecksumText(std::uint32_t checksum) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text(8, '0');
    for (char& digit : text) {
        // Top nibble first: 0x1A2B3C4D gives 1a2b3c4d.
        digit = kDigits[checksum >> 28];
        checksum <<= 4;
    }
    return text;
}

std::uint32_t ReadListCount(const unsigned char* countField) { return ReadLittleEndian32(countField); }

std::array<unsigned char, 4> EncodeListCount(std::uint32_t count) {
    std::array<unsigned char, 4> bytes{};
    WriteLittleEndian32(bytes.data(), count);
    return bytes;
}

std::array<unsigned char, kLibraryFileSize> EncodeLibraryFile(std::string_view title) {
    std::array<unsigned char, kLibraryFileSize> bytes{};
    // A title of exactly 260 bytes leaves no NUL, and ReadTitleField then takes all 260.
    std::memcpy(bytes.data() + kTitleOffset, title.data(), std::min(title.size(), kTitleFieldSize));
    return bytes;
}

std::uint32_t ReadListCountOf(File& list) {
    const std::uint64_t size = list.size();
    if (size < 4) throw PackageError(FaultOf(FaultKind::ListTooShort, size));
    list.Seek(static_cast<std::int64_t>(size - 4));
    unsigned char countField[4];
    list.ReadExact(countField, sizeof countField);
    return ReadListCount(countField);
}

PackageList::PackageList(const std::string& listPath) {
    {
        // A separate handle for the count, since ReadListCountOf leaves the file after it.
        File counter = File::OpenForReading(listPath);
        count_ = ReadListCountOf(counter);
        counter.Close();
    }
    // Afresh, so that reading starts again at offset 0.
    ownFile_ = File::OpenForReading(listPath);
}

PackageList::PackageList(File& heldList) : file_(&heldList) {
    count_ = ReadListCountOf(heldList);
    // Rewound because reading the count left the file at its end.
    heldList.Seek(0);
}

const unsigned char* PackageList::ReadRecord() {
    // 256 records of 93 bytes make a piece of 23808 bytes.
    constexpr std::uint32_t kRecordsPerPiece = 256;
    const std::size_t index = nextIndex_;
    if (pieceUsed_ >= pieceFilled_) {
        if (!piece_) piece_ = std::make_unique<unsigned char[]>(kRecordsPerPiece * kListEntryStride);
        // Only the records the count declares are read.
        const std::uint32_t left = count_ - static_cast<std::uint32_t>(index);
        const std::size_t wanted = (left < kRecordsPerPiece ? left : kRecordsPerPiece) * kListEntryStride;
        pieceFilled_ = 0;
        pieceUsed_ = 0;
        while (pieceFilled_ < wanted) {
            const std::size_t n = file_->ReadSome(piece_.get() + pieceFilled_, wanted - pieceFilled_);
            if (n == 0) break;
            pieceFilled_ += n;
        }
    }
    // Only the record's 89 read bytes must be present, not the 4 unused ones after them.
    if (pieceFilled_ - pieceUsed_ < kListEntrySize) throw PackageError(FaultOf(FaultKind::ListEnds, count_), index);
    const unsigned char* record = piece_.get() + pieceUsed_;
    pieceUsed_ += kListEntryStride;
    ++nextIndex_;
    return record;
}

const unsigned char* PackageList::NextRecord() {
    // A count of 10 in a 283-byte file gives (283-4)/93 = 3 whole records, so the fourth call
    // returns null.
    if (nextIndex_ >= std::min<std::uint64_t>(count_, RecordsPresent())) return nullptr;
    return ReadRecord();
}

}  // namespace vx
