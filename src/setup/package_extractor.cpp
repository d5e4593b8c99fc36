#include "setup/package_extractor.hpp"

#include "package/package_files.hpp"
#include "package/seal.hpp"
#include "setup/file_reader.hpp"
#include "setup/seal_room.hpp"
#include "setup/system_digest.hpp"

namespace vx {

SealCheck PackageExtractor::HoldPackage(const std::string& sourceDir) {
    const ReadSeal seal = DecodeSeal(OwnSealRoom());
    if (seal.State == SealState::Empty) return SealCheck::Unsealed;
    if (seal.State != SealState::Sealed) return SealCheck::Broken;

    const PackagePaths paths = LocatePackage(sourceDir);
    HeldPackageFiles files{File::OpenForReadingUnchanged(paths.List), File::OpenForReadingUnchanged(paths.Data)};
    File library = File::OpenForReadingUnchanged(paths.Library);
    File* const inOrder[] = {&files.List, &files.Data, &library};
    for (std::size_t i = 0; i < seal.Files.size(); ++i) {
        // A size that differs settles it without reading the file.
        if (inOrder[i]->size() != seal.Files[i].Size || !(SystemDigestOfOpenFile(*inOrder[i]) == seal.Files[i]))
            return SealCheck::Broken;
    }
    held_.emplace(std::move(files));
    heldLibrary_ = std::move(library);
    return SealCheck::Matches;
}

// The held library file as the sequence reads its title; it stays open
// for the extractor, so the sequence's Close lets nothing go.
std::unique_ptr<ReadOnlyFile> PackageExtractor::HeldLibrary() {
    return std::make_unique<FileReader>(heldLibrary_);
}

void PackageExtractor::Extract(const ExtractionJob& job, ExtractionHost& host) {
    ExtractPackage(job, host, held_ ? &*held_ : nullptr);
    // The files stay held through a failure too, until the program ends;
    // after a whole extraction they are let go.
    held_.reset();
    heldLibrary_ = File();
}

}  // namespace vx
