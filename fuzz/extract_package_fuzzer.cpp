// The whole extraction from package bytes: the fuzzer's input becomes the
// three package files, the loop extracts them into a fresh working
// directory, and after every input the whole file system is compared with
// what it was. Nothing may appear or change outside the working directory,
// the package must stay byte for byte as it was, the loop may fail only
// with the failures it declares, every file it opened must be closed
// again, and a run that succeeds must have written every listed file with
// the Adler-32 the list gives. The file system is the in-memory one
// (memory_file_system.hpp), fresh for every input.
//
// Input layout (fuzz/make-corpus writes the same):
//   byte 0     options: bit 0 silent mode, bit 2 the working directory
//              already holds keep.txt and a folder "sub" with a file in
//              it, bit 3 the working directory is the source directory
//              (as Setup.exe /S has it), bits 4-6 n: when not 0, the disk
//              is full after 4^(n+1) bytes written (16 bytes to 64 KiB);
//              bits 1 and 7 are not read
//   bytes 1-2  length of the list file, little-endian
//   bytes 3-4  length of the library file, little-endian
//   then the list file, the library file; the rest is the data file.
// Lengths beyond the input are cut to what is there.

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "file/os_error.hpp"
#include "package/ascii.hpp"
#include "package/extraction.hpp"
#include "package/little_endian.hpp"
#include "package/package_error.hpp"
#include "package/safe_name.hpp"
#include "memory_file_system.hpp"

namespace {

namespace memory = vx::fuzz::memory;
using vx::fuzz::Node;
using vx::fuzz::Snapshot;

[[noreturn]] void Fault(const std::string& what) {
    std::fprintf(stderr, "extract_package_fuzzer: %s\n", what.c_str());
    std::abort();
}

struct FuzzInput {
    bool SilentMode = false;
    bool OccupiedWork = false;
    bool WorkIsSource = false;
    int DiskFullAfter = 0;  // log2 of the bytes that fit, 0: no limit
    std::string List, Library, Data;
};

FuzzInput Split(const std::uint8_t* bytes, std::size_t size) {
    FuzzInput input;
    std::string_view rest(reinterpret_cast<const char*>(bytes), size);
    auto take = [&rest](std::size_t count) {
        count = std::min(count, rest.size());
        const std::string part(rest.substr(0, count));
        rest.remove_prefix(count);
        return part;
    };
    const std::string header = take(5);
    const auto byteAt = [&header](std::size_t at) -> std::size_t {
        return at < header.size() ? static_cast<unsigned char>(header[at]) : 0;
    };
    input.SilentMode = byteAt(0) & 1;
    input.OccupiedWork = byteAt(0) & 4;
    input.WorkIsSource = byteAt(0) & 8;
    if (const std::size_t n = byteAt(0) >> 4 & 7; n != 0) input.DiskFullAfter = 2 * static_cast<int>(n) + 2;
    input.List = take(byteAt(1) | byteAt(2) << 8);
    input.Library = take(byteAt(3) | byteAt(4) << 8);
    input.Data = std::string(rest);
    return input;
}

// The list as read here, independently of the package core: the entries
// present, at most as many as the count declares.
struct Listed {
    std::string Name;  // as the output file is named, "VX" included
    std::int32_t CompressedSize;
    std::uint32_t Checksum;
    bool NameLengthValid;
};

std::vector<Listed> ReadList(const FuzzInput& input) {
    std::vector<Listed> entries;
    const std::string& list = input.List;
    if (list.size() < 4) return entries;
    const std::uint32_t count = vx::LittleEndian32At(list, list.size() - 4);
    for (std::size_t at = 0; entries.size() < count && at + 89 <= list.size(); at += 93) {
        const auto length = static_cast<unsigned char>(list[at]);
        Listed entry{list.substr(at + 1, std::min<std::size_t>(length, 80)),
                     static_cast<std::int32_t>(vx::LittleEndian32At(list, at + 81)), vx::LittleEndian32At(list, at + 85),
                     length <= 80};
        if (input.SilentMode && vx::AsciiUpper(entry.Name) == "SETUP.EXE") entry.Name = "VX" + entry.Name;
        entries.push_back(std::move(entry));
    }
    return entries;
}

// Counts what the loop reports and checks the order it reports it in.
class CountingHost final : public vx::ExtractionHost {
public:
    void DispatchMessages() override { ++Dispatches; }
    void BeforeRead() override { ++Dispatches; }
    void SetProgressMaximum(std::int32_t total) override {
        if (MaximumSet || ChunkReads != 0) Fault("the gauge's maximum was set twice or after a read");
        MaximumSet = true;
        Maximum = total;
    }
    void AfterRead(std::int32_t n) override {
        if (!MaximumSet) Fault("a chunk was read before the gauge's maximum was set");
        if (n < 0 || n > 16384) Fault("a chunk of " + std::to_string(n) + " bytes");
        ++ChunkReads;
        BytesRead += n;
        if (BytesRead > Maximum) Fault("more bytes read than the data file holds");
    }

    bool MaximumSet = false;
    std::int64_t Maximum = 0;
    std::int64_t BytesRead = 0;
    std::uint64_t ChunkReads = 0;
    std::uint64_t Dispatches = 0;
};

std::uint32_t AdlerOf(const std::string& bytes) {
    return static_cast<std::uint32_t>(
        adler32(1, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

std::string ChildOf(const std::string& parent, const std::string& path) {
    if (path.size() <= parent.size() + 1 || path.compare(0, parent.size(), parent) != 0 || path[parent.size()] != '/')
        return {};
    return path.substr(parent.size() + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const FuzzInput input = Split(bytes, size);

    // The package in /source, the working directory /work beside it (or
    // /source itself): a name that climbs out of either lands in the tree.
    memory::Reset();
    memory::MakeDirectory("/source");
    memory::MakeDirectory("/work");
    const std::string workKey = input.WorkIsSource ? "source" : "work";
    const std::string work = "/" + workKey;
    memory::WriteFile("/source/_SETUP.LST", input.List);
    memory::WriteFile("/source/_SETUP.LIB", input.Library);
    memory::WriteFile("/source/_SETUP.z", input.Data);
    if (input.OccupiedWork) {
        memory::WriteFile(work + "/keep.txt", "was here before");
        memory::MakeDirectory(work + "/sub");
        memory::WriteFile(work + "/sub/inner", "inside a folder");
    }
    const Snapshot before = memory::TakeSnapshot();
    if (input.DiskFullAfter != 0) memory::LimitWrites(std::uint64_t{1} << input.DiskFullAfter);

    vx::ExtractionJob job;
    job.SourceDir = "/source/";
    job.WorkDir = work;
    job.SilentMode = input.SilentMode;

    CountingHost host;
    bool succeeded = false;
    try {
        vx::ExtractPackage(job, host);
        succeeded = true;
    } catch (const vx::PackageError&) {
    } catch (const vx::OsError&) {
    } catch (const vx::ShortTransferError&) {
    }
    // Anything else (std::bad_alloc, std::length_error, ...) escapes and
    // ends the run: a package of a few KiB must never cause it.

    if (memory::OpenFileCount() != 0) Fault("the extraction left a file open");
    const Snapshot after = memory::TakeSnapshot();
    const std::vector<Listed> listed = ReadList(input);
    std::set<std::string> listedNames;
    for (const Listed& entry : listed) listedNames.insert(entry.Name);
    const std::set<std::string> packageFiles = {"source/_SETUP.LST", "source/_SETUP.LIB", "source/_SETUP.z"};

    for (const auto& [path, node] : after) {
        const auto old = before.find(path);
        const bool unchanged = old != before.end() && old->second == node;
        if (packageFiles.count(path) != 0) {
            if (!unchanged) Fault("the package file " + path + " was changed");
            continue;
        }
        const std::string name = ChildOf(workKey, path);
        if (name.empty() || name.find('/') != std::string::npos) {
            if (!unchanged) Fault("something was written outside the working directory: " + path);
            continue;
        }
        if (unchanged) continue;
        if (node.Type != Node::Kind::File) Fault("the extraction made a non-file: " + path);
        // The name rule runs before a name reaches the file system: every
        // file written is looked at.
        if (vx::FlawOfName(name, job.FileSystemCodePage) != vx::NameFlaw::None)
            Fault("an unsafe name reached the file system: " + name);
        if (listedNames.count(name) == 0) Fault("a file no entry names was written: " + path);
    }
    for (const auto& [path, node] : before) {
        if (after.count(path) == 0) Fault("something that was there before is gone: " + path);
    }

    if (succeeded) {
        std::map<std::string, std::uint32_t> expected;  // the last entry of a name wins
        std::int64_t streamBytes = 0;
        for (const Listed& entry : listed) {
            if (!entry.NameLengthValid || entry.CompressedSize < 0) Fault("a refused entry was extracted");
            expected[entry.Name] = entry.Checksum;
            streamBytes += entry.CompressedSize;
        }
        if (listed.size() != vx::LittleEndian32At(input.List, input.List.size() - 4))
            Fault("the loop succeeded on a list shorter than its count");
        for (const auto& [name, checksum] : expected) {
            const auto file = after.find(workKey + "/" + name);
            if (file == after.end() || file->second.Type != Node::Kind::File)
                Fault("a listed file is missing: " + name);
            if (AdlerOf(file->second.Contents) != checksum) Fault("a file does not match its checksum: " + name);
        }
        if (host.BytesRead != streamBytes) Fault("the gauge did not advance by the sizes of the streams");
        if (host.Maximum != static_cast<std::int64_t>(input.Data.size()))
            Fault("the gauge's maximum is not the data file's size");
    }
    return 0;
}
