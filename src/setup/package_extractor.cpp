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
    if (seal.State == SealState::Unusable) return SealCheck::Broken;
    const bool sealed = seal.State == SealState::Sealed;
    for (std::size_t i = 0; i < splash_.size(); ++i) {
        // There as the splash has always looked for it: a plain file.
        const std::string path = sourceDir + kSealedSplashNames[i];
        const DWORD attributes = GetFileAttributesA(path.c_str());
        const bool there = attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
        const std::optional<SealedFile>& expected = seal.Contents.Splash[i];
        if (sealed && there != expected.has_value()) return SealCheck::Broken;
        if (!there) continue;
        try {
            File file = File::OpenForReadingUnchanged(path);
            // A size that differs settles it without reading the file.
            if (sealed && file.size() != expected->Size) return SealCheck::Broken;
            // Read through the digest in either mode: one way to read it.
            std::vector<std::uint8_t> bytes;
            const SealedFile read = SystemDigestOfOpenFile(file, &bytes);
            if (sealed && !(read == *expected)) return SealCheck::Broken;
            splash_[i] = std::move(bytes);
            heldSplash_[i] = std::move(file);
        } catch (const std::bad_alloc&) {
            throw;
        } catch (...) {
            // Sealed, not the picture that was sealed; unsealed, a picture
            // found that the splash cannot show, as ever.
            if (sealed) return SealCheck::Broken;
            splash_[i].emplace();
        }
    }
    return sealed ? SealCheck::Matches : SealCheck::Unsealed;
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
