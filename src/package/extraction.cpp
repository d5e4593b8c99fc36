#include "package/extraction.hpp"

#include <algorithm>
#include <optional>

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
// a buffer and a count.
class ExtractionRun {
public:
    ExtractionRun(const ExtractionJob& job, ExtractionHost& host, HeldPackageFiles* held)
        : job_(job), host_(host), held_(held) {}

    void Run() {
        paths_ = LocatePackage(job_.SourceDir);
        std::optional<PackageList> list;
        if (held_) {
            list.emplace(held_->List);
            dataFile_ = &held_->Data;
            dataFile_->Seek(0);
        } else {
            list.emplace(paths_.List);
            ownDataFile_ = File::OpenForReading(paths_.Data);
        }
        std::uint32_t entriesToDo = list->Count();
        const std::uint64_t dataSize = dataFile_->size();
        if (!DataSizeFits(dataSize)) throw PackageError(kDataTooLargeReason);
        host_.SetProgressMaximum(static_cast<std::int32_t>(dataSize));

        while (entriesToDo != 0) {
            entryIndex_ = list->NextIndex();
            const ListEntry entry = list->Next();
            entryName_ = entry.Name;
            outputFile_ = CreateOutput(entry.Name);
            const EntryStreamResult stream = ReadEntryStream(
                *dataFile_, entry.CompressedSize, entry.Checksum,
                [this](const std::uint8_t* buffer, std::int32_t count) {
                    host_.DispatchMessages();
                    outputFile_.WriteExact(buffer, static_cast<std::size_t>(count));
                },
                host_);
            if (std::string reason = EntryStreamProblem(stream, entry.Checksum); !reason.empty())
                throw PackageError(std::move(reason), entryIndex_, entryName_);
            outputFile_.Close();
            --entriesToDo;
        }
        if (!held_) ownDataFile_.Close();
        list->Close();
    }

private:
    File CreateOutput(const std::string& name) const {
        // The name goes to the file system as it is, so it must be safe as
        // the system reads it too.
        const std::string reason = UnsafeNameReason(name, job_.FileSystemCodePage);
        if (!reason.empty()) throw PackageError(reason, entryIndex_, name);
        const std::string path = OutputPathOf(job_, name);
        // Extracting into the package's own folder (silent mode) must not
        // replace the package: the files being read would be cut short and
        // the medium left broken. The refusal names no file, as none was
        // made for the entry.
        for (const std::string* own : {&paths_.List, &paths_.Data, &paths_.Library}) {
            if (NameTheSameFile(path, *own))
                throw PackageError("the entry would replace one of the package's own files", entryIndex_);
        }
        return File::CreateForWriting(path);
    }

    const ExtractionJob& job_;
    ExtractionHost& host_;
    HeldPackageFiles* const held_;
    PackagePaths paths_;
    File ownDataFile_;
    File* dataFile_ = &ownDataFile_;
    File outputFile_;
    std::size_t entryIndex_ = 0;
    std::string entryName_;
};

}  // namespace

std::string OutputPathOf(const ExtractionJob& job, const std::string& name) {
    std::string fileName = name;
    if (job.SilentMode && IsSecondStageName(name)) fileName = "VX" + name;
    return JoinPath(job.WorkDir, fileName, job.FileSystemCodePage, kSystemSeparator);
}

void ExtractPackage(const ExtractionJob& job, ExtractionHost& host, HeldPackageFiles* held) {
    ExtractionRun(job, host, held).Run();
}

}  // namespace vx
