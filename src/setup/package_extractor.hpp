#pragma once
#include <array>
#include <optional>

#include "bootstrap/seams.hpp"
#include "file/file.hpp"
#include "package/extraction.hpp"

namespace vx {

// The real extraction loop behind the bootstrap's extraction seam, with
// the check of the package against the program's own seal.
class PackageExtractor : public Extractor {
public:
    SealCheck HoldSplash(const std::string& sourceDir) override;
    const SplashPictures& HeldSplash() override { return splash_; }
    SealCheck HoldPackage(const std::string& sourceDir) override;
    std::unique_ptr<ReadOnlyFile> HeldLibrary() override;
    void Extract(const ExtractionJob& job, ExtractionHost& host) override;

private:
    // After a match, the three files the seal vouched for, open so that no
    // one may change them, until the extraction is over.
    std::optional<HeldPackageFiles> held_;
    // The pictures, open until the program ends, and their bytes as read.
    std::array<File, 2> heldSplash_;
    SplashPictures splash_;
    File heldLibrary_;
};

}  // namespace vx
