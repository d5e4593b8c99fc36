// The readers of the list and library files and the name rule, on any
// bytes: the input is written as a file (in the in-memory file system)
// and read both as a list and as a library file, and every result is
// compared with a reading made here from the bytes themselves. Names that
// the rule lets through must stay one plain part of a path on POSIX and on
// Windows alike.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "file/os_error.hpp"
#include "file/path.hpp"
#include "package/little_endian.hpp"
#include "package/entry_planner.hpp"
#include "package/package_error.hpp"
#include "package/package_files.hpp"
#include "package/safe_name.hpp"
#include "memory_file_system.hpp"

namespace {

[[noreturn]] void Fault(const std::string& what) {
    std::fprintf(stderr, "package_readers_fuzzer: %s\n", what.c_str());
    std::abort();
}

void CheckTitle(const std::string& path, std::string_view bytes) {
    try {
        const std::string title = vx::ReadTitle(path);
        if (bytes.size() < vx::kLibraryFileSize) Fault("a title was read from a file shorter than 556 bytes");
        const std::string_view field = bytes.substr(vx::kTitleOffset, vx::kTitleFieldSize);
        if (title != field.substr(0, field.find('\0'))) Fault("the title is not the field up to its first NUL");
    } catch (const vx::ShortTransferError&) {
        if (bytes.size() >= vx::kLibraryFileSize) Fault("a library file of 556 bytes or more failed");
    }
}

// For a name the rule lets through: joined to a directory it names a
// child of that directory, whichever separator the platform uses.
void CheckSafeName(const std::string& name) {
    const std::filesystem::path joined(vx::JoinPath("/w/d", name, vx::kCodePage1252, '/'));
    if (joined.parent_path() != "/w/d" || joined.filename() != name)
        Fault("a safe name is no plain part of a POSIX path: " + name);
    const std::string windows = vx::JoinPath("C:\\w\\d", name, vx::kCodePage936, '\\');
    if (windows.compare(0, 7, "C:\\w\\d\\") != 0 || windows.size() != 7 + name.size())
        Fault("a safe name was joined wrongly on Windows: " + name);
    // Walk the name as code page 936 text: no single-byte character of it
    // may be a separator, a drive colon or a control character, and the
    // whole may not be a dot name.
    for (std::size_t at = 0; at < name.size();) {
        const auto byte = static_cast<unsigned char>(name[at]);
        if (byte >= 0x81 && byte <= 0xFE && at + 1 < name.size()) {
            at += 2;
            continue;
        }
        if (byte == '\\' || byte == '/' || byte == ':' || byte < 0x20)
            Fault("a safe name holds a separator, a colon or a control character: " + name);
        ++at;
    }
    if (name.find_first_not_of('.') == std::string::npos) Fault("a dot name passed as safe: " + name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string path = "/package-file";
    vx::fuzz::memory::Reset();
    vx::fuzz::memory::WriteFile(path, std::string(bytes));

    CheckTitle(path, bytes);

    try {
        vx::PackageList list(path);
        if (size < 4) Fault("a list shorter than 4 bytes was opened");
        if (list.Count() != vx::LittleEndian32At(bytes, size - 4)) Fault("the count is not the last four bytes");
        vx::EntryPlanner planner(list, vx::kDataSizeUnjudged, vx::EntryRules{});
        for (std::size_t index = 0; index < list.Count() && index < 64; ++index) {
            const std::size_t at = index * vx::kListEntryStride;
            // A record is there when its whole stride lies before the count.
            const bool present = at + vx::kListEntryStride + 4 <= size;
            const std::optional<vx::PlannedEntry> planned = planner.Next();
            if (!planned) Fault("the walk ended before the declared entries");
            if (planned->Index != index) Fault("a verdict names the wrong entry");
            if (!present) {
                if (planned->Fault.Kind != vx::FaultKind::ListEnds) Fault("an entry was read beyond the end of the list");
                if (planner.Next()) Fault("the walk went on after the list ended");
                break;
            }
            const vx::ListEntry& entry = planned->Entry;
            const auto length = static_cast<unsigned char>(bytes[at]);
            const auto compressedSize = static_cast<std::int32_t>(vx::LittleEndian32At(bytes, at + 81));
            if (entry.Name != bytes.substr(at + 1, std::min<std::size_t>(length, 80)))
                Fault("the name is not the listed bytes");
            if (entry.CompressedSize != compressedSize) Fault("the compressed size was read wrongly");
            if (entry.Checksum != vx::LittleEndian32At(bytes, at + 85)) Fault("the checksum was read wrongly");
            const vx::FaultKind kind = planned->Fault.Kind;
            if (length > 80 && kind != vx::FaultKind::NameTooLong) Fault("a name length above 80 was accepted");
            if (length <= 80 && kind == vx::FaultKind::NameTooLong) Fault("a name length of 80 or less was refused");
            if (!planned->Fault && compressedSize < 0) Fault("a negative size was accepted");
            if (!planned->Fault) {
                // A writer's record reads back as the same entry.
                const auto encoded = vx::EncodeListEntry(entry);
                const vx::ListEntry again = vx::ReadListRecord(encoded.data()).Entry;
                if (again.Name != entry.Name || again.CompressedSize != entry.CompressedSize ||
                    again.Checksum != entry.Checksum)
                    Fault("an encoded entry does not decode to itself");
                CheckSafeName(entry.Name);
            }
        }
    } catch (const vx::PackageError&) {
        if (size >= 4) Fault("a list of 4 bytes or more was refused before its entries");
    }
    if (vx::fuzz::memory::OpenFileCount() != 0) Fault("a reader left the file open");
    return 0;
}
