#include "setup/package_extractor.hpp"

#include <windows.h>

#include <new>

#include "package/package_files.hpp"
#include "package/seal.hpp"
#include "setup/file_reader.hpp"
#include "setup/seal_room.hpp"
#include "setup/system_digest.hpp"

namespace vx {

SealCheck PackageExtractor::HoldSplash(const std::string& sourceDir) {
    const ReadSeal seal = DecodeSeal(OwnSealRoom());
    if (seal.State == SealState::Empty) return SealCheck::Unsealed;
    if (seal.State != SealState::Sealed) return SealCheck::Broken;
    try {
        for (std::size_t i = 0; i < checkedSplash_.size(); ++i) {
            const std::string path = sourceDir + kSealedSplashNames[i];
            const std::optional<SealedFile>& sealed = seal.Contents.Splash[i];
            if (!sealed) {
                // Absent as the splash looks for it: no plain file of the name.
                const DWORD attributes = GetFileAttributesA(path.c_str());
                if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
                    return SealCheck::Broken;
                continue;
            }
            File file = File::OpenForReadingUnchanged(path);
            std::vector<std::uint8_t> bytes;
            if (file.size() != sealed->Size || !(SystemDigestOfOpenFile(file, &bytes) == *sealed))
                return SealCheck::Broken;
            heldSplash_[i] = std::move(file);
            checkedSplash_[i] = std::move(bytes);
        }
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        // Missing, locked or unreadable: not the picture that was sealed.
        return SealCheck::Broken;
    }
    return SealCheck::Matches;
}

SealCheck PackageExtractor::HoldPackage(const std::string& sourceDir) {
    const ReadSeal seal = DecodeSeal(OwnSealRoom());
    if (seal.State == SealState::Empty) return SealCheck::Unsealed;
    if (seal.State != SealState::Sealed) return SealCheck::Broken;

    const PackagePaths paths = LocatePackage(sourceDir);
    HeldPackageFiles files{File::OpenForReadingUnchanged(paths.List), File::OpenForReadingUnchanged(paths.Data)};
    File library = File::OpenForReadingUnchanged(paths.Library);
    File* const inOrder[] = {&files.List, &files.Data, &library};
    for (std::size_t i = 0; i < seal.Contents.Package.size(); ++i) {
        // A size that differs settles it without reading the file.
        const SealedFile& sealed = seal.Contents.Package[i];
        if (inOrder[i]->size() != sealed.Size || !(SystemDigestOfOpenFile(*inOrder[i]) == sealed))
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
