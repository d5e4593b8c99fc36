#pragma once
// The extraction loop: expands every entry of a package into a directory,
// verifying each file against the Adler-32 of the list.

#include <cstdint>
#include <string>

namespace vx {

// What the loop needs of its surroundings. Setup.exe fills it with the
// gauge of its progress window and the pacing; vxpack with a progress bar
// or nothing.
class ExtractionHost {
public:
    virtual ~ExtractionHost() = default;
    // Lets queued window messages be handled (first thing in each callback).
    virtual void DispatchMessages() = 0;
    // The data file's size became known: the gauge's maximum. May throw.
    virtual void SetProgressMaximum(std::int32_t total) = 0;
    // n compressed bytes were just read (0 for an entry's final call):
    // advance the gauge by n, then pace and repaint.
    virtual void ChunkRead(std::int32_t n) = 0;
};

struct ExtractionJob {
    std::string sourceDir;  // ends with the platform's separator
    std::string workDir;    // joined to each name with exactly one separator
    bool silentMode = false;
};

// Raises on every failure (see the package error types); files written
// before the failure stay as they are.
void ExtractPackage(const ExtractionJob& job, ExtractionHost& host);

}  // namespace vx
