#pragma once
#include "bootstrap/seams.hpp"
#include "package/extraction.hpp"

namespace vx {

// The real extraction loop behind the bootstrap's extraction seam.
class PackageExtractor : public Extractor {
public:
    void Extract(const ExtractionJob& job, ExtractionHost& host) override { ExtractPackage(job, host); }
};

}  // namespace vx
