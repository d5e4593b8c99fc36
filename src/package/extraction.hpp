#pragma once
// The extraction loop: expands every entry of a package into a directory,
// verifying each file against the Adler-32 of the list.

#include <cstdint>
#include <string>

#include "file/file.hpp"
#include "file/path.hpp"
#include "package/entry_stream.hpp"

namespace vx {

// What the loop needs of its surroundings, the hooks of each entry's
// stream among them. Setup.exe fills it with the gauge of its progress
// window and the pacing; the tests and the fuzzer with a recorder.
class ExtractionHost : public EntryStreamHooks {
public:
    // Lets queued window messages be handled (first thing in each write).
    virtual void DispatchMessages() = 0;
    // The data file's size became known: the gauge's maximum. May throw.
    virtual void SetProgressMaximum(std::int32_t total) = 0;
    // First thing in each read of a stream: let queued messages be handled.
    void BeforeRead() override = 0;
    // n compressed bytes were just read (0 for an entry's final read):
    // advance the gauge by n, then pace and repaint.
    void AfterRead(std::int32_t n) override = 0;
};

// The package's list and data files, opened and held by the caller (a
// sealed Setup.exe, which reads nothing but the bytes it checked).
struct HeldPackageFiles {
    File List;
    File Data;
};

struct ExtractionJob {
    std::string SourceDir;  // ends with the platform's separator
    std::string WorkDir;    // joined to each name with exactly one separator
    bool SilentMode = false;
    // The code page the file system reads WorkDir and the names in: the
    // system's own.
    CodePage FileSystemCodePage = SystemCodePage();
};

// The file that an entry named name is written to: WorkDir, exactly one
// separator ('\' on Windows, '/' elsewhere; WorkDir read by the job's code
// page) and the name, which becomes
// "VX" + name for SETUP.EXE (ASCII case aside) in silent mode.
std::string OutputPathOf(const ExtractionJob& job, const std::string& name);

// Raises on every failure: a PackageError for a damaged or unsafe package,
// the file layer's failures for files that cannot be opened, created or
// written, std::bad_alloc when memory runs out. Files written before the failure stay as they are.
// Where held is given, the list and data are read through its handles from
// their start, and the files are not opened by name; they stay open.
void ExtractPackage(const ExtractionJob& job, ExtractionHost& host, HeldPackageFiles* held = nullptr);

}  // namespace vx
