#include "package/extraction.hpp"

#include <algorithm>
#include <optional>

#include "file/file.hpp"
#include "file/os_error.hpp"
#include "package/ascii.hpp"
#include "package/entry_planner.hpp"
#include "package/entry_stream.hpp"
#include "package/facts.hpp"
#include "package/package_error.hpp"
#include "package/package_files.hpp"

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
        const std::uint64_t dataSize = dataFile_->size();
        if (!DataSizeFits(dataSize)) throw PackageError(FaultOf(FaultKind::DataTooLarge, dataSize));
        host_.SetProgressMaximum(static_cast<std::int32_t>(dataSize));

        // The names go to the file system as they are, so they must be safe
        // as the system reads them too. The first fault ends the run.
        EntryPlanner planner(*list, kDataSizeUnjudged, EntryRules{&job_.FileSystemCodePage, false});
        while (std::optional<PlannedEntry> planned = planner.Next()) {
            const ListEntry& entry = planned->Entry;
            if (planned->Fault) throw PackageError(planned->Fault, planned->Index, entry.Name);
            outputFile_ = CreateOutput(entry.Name, planned->Index);
            const EntryStreamResult stream = ReadEntryStream(
                *dataFile_, entry.CompressedSize, entry.Checksum,
                [this](const std::uint8_t* buffer, std::int32_t count) {
                    host_.DispatchMessages();
                    outputFile_.WriteExact(buffer, static_cast<std::size_t>(count));
                },
                host_);
            if (stream.Fault) throw PackageError(stream.Fault, planned->Index, entry.Name);
            outputFile_.Close();
        }
        if (!held_) ownDataFile_.Close();
        list->Close();
    }

private:
    File CreateOutput(const std::string& name, std::size_t index) const {
        const std::string path = OutputPathOf(job_, name);
        // Extracting into the package's own folder (silent mode) must not
        // replace the package: the files being read would be cut short and
        // the medium left broken. The refusal names no file, as none was
        // made for the entry.
        for (const std::string* own : {&paths_.List, &paths_.Data, &paths_.Library}) {
            if (NameTheSameFile(path, *own))
                throw PackageError(FaultOf(FaultKind::ReplacesPackageFile), index);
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
