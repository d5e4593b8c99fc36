#include "package/extraction.hpp"

#include <algorithm>

#include "file/file.hpp"
#include "file/os_error.hpp"
#include "package/ascii.hpp"
#include "package/entry_stream.hpp"
#include "package/facts.hpp"
#include "package/package_error.hpp"
#include "package/package_files.hpp"
#include "package/safe_name.hpp"

namespace vx {
namespace {

// One run of the loop over a package. The write callback reaches the
// current entry through the members, as InflateStream hands it nothing but
// a buffer and a count. One naming style throughout, that of the loop's
// state and callbacks (DataFile, OutputFile, WriteExpandedChunk).
class ExtractionRun : private EntryStreamHooks {
public:
    ExtractionRun(const ExtractionJob& job, ExtractionHost& host) : Job(job), Host(host) {}

    void Run() {
        Paths = LocatePackage(Job.sourceDir);
        PackageList list(Paths.list);
        std::uint32_t entriesToDo = list.count();
        DataFile = File::OpenForReading(Paths.data);
        const std::uint64_t dataSize = DataFile.size();
        if (!DataSizeFits(dataSize)) throw PackageError(kDataTooLargeReason);
        Host.SetProgressMaximum(static_cast<std::int32_t>(dataSize));

        while (entriesToDo != 0) {
            EntryIndex = list.nextIndex();
            const ListEntry entry = list.next();
            EntryName = entry.Name;
            OutputFile = CreateOutput(entry.Name);
            const EntryStreamResult stream = ReadEntryStream(
                DataFile, entry.CompressedSize, entry.Checksum,
                [this](const std::uint8_t* buffer, std::int32_t count) { WriteExpandedChunk(buffer, count); }, *this);
            if (stream.outcome == EntryStreamOutcome::DataEnded)
                throw PackageError("the data file ends inside this entry's stream", EntryIndex, EntryName);
            if (stream.outcome == EntryStreamOutcome::Damaged)
                throw PackageError("the compressed stream is damaged", EntryIndex, EntryName);
            // Setup.exe accepts a stream cut inside its trailer: the checksum alone decides.
            if (!stream.checksumMatches)
                throw PackageError("the checksum does not match (list 0x" + ChecksumText(entry.Checksum) + ", data 0x" +
                                       ChecksumText(stream.checksum) + ")",
                                   EntryIndex, EntryName);
            OutputFile.close();
            --entriesToDo;
        }
        DataFile.close();
        list.close();
    }

private:
    // The reads of the entry's stream: messages are handled before each,
    // and the host advances the gauge and paces after it.
    void BeforeRead() override { Host.DispatchMessages(); }
    void AfterRead(std::int32_t n) override { Host.ChunkRead(n); }

    void WriteExpandedChunk(const std::uint8_t* buffer, std::int32_t count) {
        Host.DispatchMessages();
        OutputFile.writeExact(buffer, static_cast<std::size_t>(count));
    }

    File CreateOutput(const std::string& name) const {
        // A name handed to the file system as it is must be safe as the
        // system reads it too; a local spelling is made from the code page
        // 936 text itself.
        const std::string reason = Job.localName ? UnsafeNameReason(name) : UnsafeNameReason(name, Job.codePage);
        if (!reason.empty()) throw PackageError(reason, EntryIndex, name);
        const std::string path = OutputPathOf(Job, name);
        // Extracting into the package's own folder (silent mode) must not
        // replace the package: the files being read would be cut short and
        // the medium left broken. The refusal names no file, as none was
        // made for the entry.
        for (const std::string* own : {&Paths.list, &Paths.data, &Paths.library}) {
            if (NameTheSameFile(path, *own))
                throw PackageError("the entry would replace one of the package's own files", EntryIndex);
        }
        return Job.replaceExisting ? File::CreateForWriting(path) : File::CreateNew(path);
    }

    const ExtractionJob& Job;
    ExtractionHost& Host;
    PackagePaths Paths;
    File DataFile;
    File OutputFile;
    std::size_t EntryIndex = 0;
    std::string EntryName;
};

}  // namespace

std::string OutputPathOf(const ExtractionJob& job, const std::string& name) {
    std::string fileName = name;
    if (job.silentMode && IsSecondStageName(name)) fileName = "VX" + name;
    if (job.localName) fileName = job.localName(fileName);
    return JoinPath(job.workDir, fileName, job.codePage, kSystemSeparator);
}

void ExtractPackage(const ExtractionJob& job, ExtractionHost& host) {
    ExtractionRun(job, host).Run();
}

}  // namespace vx
