// vxpack extract PKG -d DIR [--overwrite] [-q] [-v]

#include <cstdio>
#include <filesystem>
#include <set>
#include <vector>

#include "package/ascii.hpp"
#include "package/extraction.hpp"
#include "package/package_error.hpp"
#include "package/package_files.hpp"
#include "package/safe_name.hpp"
#include "vxpack/command_line.hpp"
#include "vxpack/commands.hpp"
#include "vxpack/console_output.hpp"
#include "vxpack/interrupt.hpp"
#include "vxpack/package_check.hpp"
#include "vxpack/progress_bar.hpp"
#include "vxpack/text_encoding.hpp"
#include "vxpack/tool_error.hpp"

namespace vx::tool {
namespace {

namespace fs = std::filesystem;

constexpr const char* kExtractHelp =
    "usage: vxpack extract PKG -d DIR [--overwrite] [-q] [-v]\n"
    "\n"
    "Expands every entry of the package in the folder PKG into DIR (created\n"
    "when missing), verifying each file against its checksum. Names are\n"
    "converted from code page 936. Existing files are never replaced unless\n"
    "--overwrite is given; a file that fails its check, or that was being\n"
    "written when the run was interrupted, is removed.\n"
    "\n"
    "  -d DIR         where the files go\n"
    "  --overwrite    replace files that already exist\n"
    "  -q, --quiet    no progress bar and no summary\n"
    "  -v, --verbose  name each file as it is extracted\n"
    "\n"
    "Exit codes: 0 extracted, 1 usage, 2 damaged package, 3 system or I/O\n"
    "error, 130 interrupted.\n";

// The gauge of the bootstrapper becomes a progress bar; there are no
// window messages and no pacing. Each entry's reading ends with a read of
// 0 bytes, which tells the entries apart; an interruption is raised while
// an entry's stream is read, so that the file being written is known.
class ProgressHost final : public ExtractionHost {
public:
    ProgressHost(ProgressBar& bar, const std::vector<std::string>& names, bool verbose)
        : bar_(bar), names_(names), verbose_(verbose) {
        if (!names_.empty()) bar_.setCurrent(Displayable(names_[0]));
    }
    void DispatchMessages() override {}
    void SetProgressMaximum(std::int32_t total) override { bar_.setTotal(static_cast<std::uint64_t>(total)); }
    void ChunkRead(std::int32_t n) override {
        if (InterruptRequested()) throw Interrupted();
        bar_.advance(static_cast<std::uint64_t>(n));
        if (n != 0) return;
        if (verbose_) bar_.note(Displayable(names_[current_]));
        if (++current_ < names_.size()) bar_.setCurrent(Displayable(names_[current_]));
    }
    // The entry whose stream is being read.
    std::size_t current() const noexcept { return current_; }

private:
    ProgressBar& bar_;
    const std::vector<std::string>& names_;
    bool verbose_;
    std::size_t current_ = 0;
};

std::string localNameOf(const std::string& name) {
    const auto local = FromPackageText(name);
    if (!local) throw PackageError("the name is not valid code page 936 text", PackageError::kNoEntry, name);
    return *local;
}

// Every entry is checked before anything is written: names the
// bootstrapper would refuse, and files that are in the way.
std::vector<std::string> checkBeforeWriting(const PackagePaths& paths, const ExtractionJob& job) {
    PackageList list(paths.list);
    std::vector<std::string> names;
    std::set<std::string> seen;
    for (std::uint32_t i = 0; i < list.count(); ++i) {
        const std::size_t index = list.nextIndex();
        const ListEntry entry = list.next();
        if (const std::string reason = UnsafeNameReason(entry.Name); !reason.empty())
            throw PackageError(reason, index, entry.Name);
        if (!FromPackageText(entry.Name))
            throw PackageError("the name is not valid code page 936 text", index, entry.Name);
        if (!seen.insert(AsciiUpper(entry.Name)).second && !job.replaceExisting)
            throw PackageError("a second entry of the same name would replace the first", index, entry.Name);
        const std::string path = OutputPathOf(job, entry.Name);
        std::error_code status;
        if (!job.replaceExisting && fs::exists(PathOf(path), status))
            throw ToolIoError("'" + path + "' already exists (use --overwrite to replace it)");
        names.push_back(entry.Name);
    }
    return names;
}

}  // namespace

int RunExtract(const std::vector<std::string>& args) {
    const Arguments parsed = ParseArguments(args, {"-d"}, {"--overwrite", "--quiet", "--verbose", "--help"});
    if (parsed.has("--help")) {
        Print(stdout, kExtractHelp);
        return kSuccess;
    }
    if (parsed.positional.size() != 1) throw UsageError("extract needs one package folder PKG");
    const std::string* target = parsed.value("-d");
    if (target == nullptr) throw UsageError("extract needs -d DIR");

    ExtractionJob job;
    job.sourceDir = AsSourceDir(parsed.positional[0]);
    job.workDir = *target;
    job.localName = localNameOf;
    job.replaceExisting = parsed.has("--overwrite");
    const PackagePaths paths = LocatePackageIn(parsed.positional[0]);
    // Setup.exe refuses to start without the title; a medium that lacks it
    // is damaged even though the files themselves could be expanded.
    if (const std::string fault = LibraryFileFault(paths); !fault.empty()) throw PackageError(fault);
    const std::vector<std::string> names = checkBeforeWriting(paths, job);
    fs::create_directories(PathOf(job.workDir));

    const bool quiet = parsed.has("--quiet");
    ProgressBar progress(!quiet && ErrorStreamIsTerminal(), "extracting");
    ProgressHost host(progress, names, parsed.has("--verbose"));
    try {
        ExtractPackage(job, host);
    } catch (const Interrupted&) {
        std::error_code ignored;
        if (host.current() < names.size()) fs::remove(PathOf(OutputPathOf(job, names[host.current()])), ignored);
        throw;
    } catch (const PackageError& error) {
        // Names were all checked before: a failure of a named entry comes
        // from its stream, after its file was created.
        if (!error.entryName().empty()) {
            std::error_code ignored;
            fs::remove(PathOf(OutputPathOf(job, error.entryName())), ignored);
        }
        throw;
    }
    progress.finish();
    if (!quiet) {
        PackageList list(paths.list);
        Printf(stderr, "extracted %u files into '%s'\n", list.count(), job.workDir.c_str());
    }
    return kSuccess;
}

}  // namespace vx::tool
