// vxpack extract PKG -d DIR [--overwrite] [--keep-going] [-q] [-v]

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <map>
#include <vector>

#include "file/file.hpp"
#include "file/folder.hpp"
#include "file/os_error.hpp"
#include "file/path.hpp"
#include "package/entry_planner.hpp"
#include "package/entry_stream.hpp"
#include "package/facts.hpp"
#include "package/package_error.hpp"
#include "package/package_files.hpp"
#include "vxpack/case_clashes.hpp"
#include "vxpack/command_line.hpp"
#include "vxpack/commands.hpp"
#include "vxpack/console_output.hpp"
#include "vxpack/entry_text.hpp"
#include "vxpack/fault_words.hpp"
#include "vxpack/interrupt.hpp"
#include "vxpack/package_check.hpp"
#include "vxpack/progress_bar.hpp"
#include "vxpack/staged_output.hpp"
#include "vxpack/stream_progress.hpp"
#include "vxpack/text_encoding.hpp"
#include "vxpack/tool_error.hpp"

namespace vx::tool {
namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
// The system takes names that differ only in letter case for one file.
constexpr bool kNamesIgnoreCase = true;
#else
constexpr bool kNamesIgnoreCase = false;
#endif

constexpr const char* kExtractHelp =
    "usage: vxpack extract PKG -d DIR [--overwrite] [--keep-going] [-q] [-v]\n"
    "\n"
    "Expands every entry of the package in the folder PKG into DIR (created\n"
    "when missing), verifying each file against its checksum. Names are\n"
    "converted from code page 936. Each file is written under a hidden\n"
    "temporary name and takes its own name only once it is complete and\n"
    "verified: a file that fails its check, or that was being written when\n"
    "the run failed or was interrupted, leaves nothing behind. Existing files\n"
    "are never replaced unless --overwrite is given; a link at a file's name\n"
    "is never followed (with --overwrite the link itself is replaced).\n"
    "\n"
    "  -d DIR         where the files go\n"
    "  --overwrite    replace files that already exist\n"
    "  --keep-going   on a damaged package, extract every intact entry and\n"
    "                 report the damaged ones (exit 2)\n"
    "  -q, --quiet    no progress bar and no summary\n"
    "  -v, --verbose  name each file as it is extracted\n"
    "  -h, --help     this text\n"
    "\n"
    "Exit codes: 0 extracted, 1 usage, not a package folder or a file in the\n"
    "way, 2 damaged package, 3 system or I/O error, 130 interrupted.\n";

// One entry of the list, read once before anything is written: every
// later step (the checks, the writing, the clean-up) works from this copy.
struct ExtractedEntry {
    PlannedEntry Planned;
    std::string Local;    // the output name in this system's encoding
    std::string Problem;  // empty: it can be extracted
    // On Windows: the earlier entry whose name the system takes for this
    // one's; this entry's file replaces that one's, as Setup.exe's would.
    std::optional<std::size_t> Replaces;
};

struct Plan {
    std::vector<ExtractedEntry> Entries;
    // The first entry that cannot be extracted: its fault stops a run
    // without --keep-going.
    std::optional<std::size_t> First;
};

std::string Label(const ExtractedEntry& entry) { return EntryLabel(entry.Planned.Index, entry.Planned.Entry.Name); }

// The list file in one pass, judged by the planner, and the checks of the
// names as this system will write them.
Plan ReadList(const std::string& listPath, std::uint64_t dataSize, bool replaceExisting) {
    PackageList list(listPath);
    EntryPlanner planner(list, dataSize, EntryRules{});
    Plan plan;
    std::map<std::string, std::size_t> seen;  // the first entry of each name, as Windows compares them
    while (std::optional<PlannedEntry> verdict = planner.Next()) {
        ThrowIfInterrupted();
        ExtractedEntry entry{std::move(*verdict), {}, {}, {}};
        const PlannedEntry& planned = entry.Planned;
        const std::string& name = planned.Entry.Name;
        if (planned.Fault) {
            entry.Problem = Describe(planned.Fault).Text;
        } else if (const auto local = FromPackageText(name)) {
            entry.Local = *local;
            const auto [first, isNew] = seen.emplace(CaseKeyOf(name), planned.Index);
            // One file to the system: the later entry's contents replace
            // the earlier's, as the bootstrapper's do.
            if (!isNew && kNamesIgnoreCase)
                entry.Replaces = first->second;
            else if (!isNew && !replaceExisting)
                entry.Problem = "a second entry of the same name would replace the first";
        } else {
            // Its pairs have the form of code page 936 text, but some are
            // no characters of it.
            entry.Planned.Fault = {FaultKind::UnsafeName, NameFlaw::NotCodePage936, 0, 0, 0};
            entry.Problem = Describe(entry.Planned.Fault).Text;
        }
        if (!entry.Problem.empty() && !plan.First) plan.First = plan.Entries.size();
        plan.Entries.push_back(std::move(entry));
    }
    list.Close();
    return plan;
}

// The damage of the entries that were not extracted, in list order. A
// run of entries with one fault of place (past the end of the data file,
// or behind a negative size) is said once.
std::vector<std::string> DamageOf(const std::vector<ExtractedEntry>& entries) {
    std::vector<std::string> damage;
    for (std::size_t at = 0; at < entries.size();) {
        const ExtractedEntry& entry = entries[at];
        const FaultKind kind = entry.Planned.Fault.Kind;
        std::size_t last = at;
        if (kind == FaultKind::DataFileEnds || kind == FaultKind::StreamPlaceUnknown) {
            while (last + 1 < entries.size() && entries[last + 1].Planned.Fault.Kind == kind) ++last;
            const std::size_t first = entry.Planned.Index;
            const std::size_t end = entries[last].Planned.Index;
            damage.push_back(kind == FaultKind::DataFileEnds
                                 ? MissingEntries(kDataFileName.Checked, entry.Planned.Fault.Size, first, end)
                                 : EntryRange(first, end) + ": " + Describe(entry.Planned.Fault).Text);
        } else if (kind == FaultKind::ListEnds) {
            damage.push_back(EntryRange(entry.Planned.Index, entry.Planned.Fault.Size - 1) + ": " +
                             Describe(entry.Planned.Fault).Text);
        } else if (!entry.Problem.empty()) {
            damage.push_back(Label(entry) + ": " + entry.Problem);
        }
        at = last + 1;
    }
    return damage;
}

// The first entry that cannot be extracted, as the failure that stops the
// run.
[[noreturn]] void RaiseFirst(const ExtractedEntry& entry) {
    if (entry.Planned.Fault) throw PackageError(entry.Planned.Fault, entry.Planned.Index, entry.Planned.Entry.Name);
    throw ProblemsFound({"damaged package: " + Label(entry) + ": " + entry.Problem}, kDamaged);
}

// Files in the way, seen without following links: a link at a name is in
// the way as much as a file (it would be written through otherwise).
void CheckTargets(const Folder& folder, const Plan& plan, const PackagePaths& paths, bool replaceExisting) {
    for (const ExtractedEntry& entry : plan.Entries) {
        if (!entry.Problem.empty()) continue;
        const Folder::Kind kind = folder.KindOf(entry.Local);
        if (kind == Folder::Kind::Missing) continue;
        const std::string path = JoinPath(folder.Path(), entry.Local, PathCodePage(), kSystemSeparator);
        if (kind == Folder::Kind::Directory)
            throw InputError("'" + path + "' is a folder: a file of that name cannot take its place");
        if (!replaceExisting) throw InputError("'" + path + "' already exists (use --overwrite to replace it)");
        // Extracting into the package's own folder must not replace the
        // package that is being read.
        if (kind == Folder::Kind::PlainFile) {
            for (const std::string* own : {&paths.List, &paths.Data, &paths.Library}) {
                if (NameTheSameFile(path, *own))
                    throw PackageError(FaultOf(FaultKind::ReplacesPackageFile), entry.Planned.Index,
                                       entry.Planned.Entry.Name);
            }
        }
    }
}

// A temporary file of this run, removed again unless it took its name.
class TemporaryFile {
public:
    TemporaryFile(const Folder& folder, const std::string& finalName) : folder_(folder) {
        for (unsigned attempt = 0;; ++attempt) {
            name_ = TemporaryNameFor(finalName, attempt);
            try {
                file = folder_.CreateNew(name_);
                return;
            } catch (const OsError&) {
                // Another file of that name (left over, or planted) is not
                // ours to replace or remove: take another name.
                if (folder_.KindOf(name_) == Folder::Kind::Missing || attempt >= 100) throw;
            }
        }
    }
    ~TemporaryFile() {
        if (!placed_) {
            folder_.RemoveQuietly(file, name_);
            file = File();
        }
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // Renamed through its own handle, still held, then closed.
    void Place(const std::string& finalName, bool replaceExisting) {
        file.Sync();
        folder_.Rename(file, name_, finalName, replaceExisting);
        placed_ = true;
        file.Close();
    }

    File file;

private:
    const Folder& folder_;
    std::string name_;
    bool placed_ = false;
};

}  // namespace

int RunExtract(const ExtractOptions& parsed) {
    if (parsed.Help) {
        Print(stdout, kExtractHelp);
        return kSuccess;
    }
    const std::string& target = parsed.OutputDir;
    const bool replaceExisting = parsed.Overwrite;
    const bool keepGoing = parsed.KeepGoing;
    const bool quiet = parsed.Quiet;
    const bool verbose = parsed.Verbose;

    const PackagePaths paths = LocatePackageIn(parsed.Package);
    std::error_code status;
    if (fs::exists(PathOf(target), status) && !fs::is_directory(PathOf(target), status))
        throw InputError("'" + target + "' already exists and is not a folder: choose another -d DIR");
    // Setup.exe refuses to start without the title; a medium that lacks it
    // is damaged even though the files themselves could be expanded.
    if (const std::optional<Finding> fault = LibraryFileFault(paths))
        throw ProblemsFound({"damaged package: " + fault->Text}, kDamaged);
    File data = File::OpenForReading(paths.Data);
    const std::uint64_t dataSize = data.size();
    // The bootstrapper's gauge takes the size as a signed 32-bit maximum.
    if (!DataSizeFits(dataSize)) throw PackageError(FaultOf(FaultKind::DataTooLarge, dataSize));
    const Plan plan = ReadList(paths.List, dataSize, replaceExisting);
    if (plan.First && !keepGoing) RaiseFirst(plan.Entries[*plan.First]);

    if (fs::exists(PathOf(target), status)) CheckTargets(Folder::Open(target), plan, paths, replaceExisting);
    fs::create_directories(PathOf(target));
    const Folder folder = Folder::Open(target);

    ProgressBar progress(!quiet && ErrorStreamIsTerminal(), "extracting");
    progress.SetTotal(dataSize);
    StreamProgress hooks(&progress);
    std::size_t extracted = 0;
    std::vector<ExtractedEntry> failed;  // in list order
    for (const ExtractedEntry& entry : plan.Entries) {
        const PlannedEntry& planned = entry.Planned;
        if (!entry.Problem.empty()) {
            failed.push_back(entry);
            continue;
        }
        progress.SetCurrent(Displayable(planned.Entry.Name));
        data.Seek(static_cast<std::int64_t>(planned.Offset));
        TemporaryFile output(folder, entry.Local);
        const EntryStreamResult stream = ReadEntryStream(
            data, planned.Entry.CompressedSize, planned.Entry.Checksum,
            [&](const std::uint8_t* buffer, std::int32_t count) {
                output.file.WriteExact(buffer, static_cast<std::size_t>(count));
            },
            hooks);
        if (stream.Fault) {
            if (!keepGoing) throw PackageError(stream.Fault, planned.Index, planned.Entry.Name);
            ExtractedEntry damaged = entry;
            damaged.Planned.Fault = stream.Fault;
            damaged.Problem = Describe(stream.Fault).Text;
            failed.push_back(std::move(damaged));
            continue;
        }
        output.Place(entry.Local, replaceExisting || entry.Replaces.has_value());
        if (entry.Replaces && !quiet)
            Warn(Label(entry) + " replaced " + Label(plan.Entries[*entry.Replaces]) +
                 ": Windows takes the two names for one");
        ++extracted;
        if (verbose) progress.Note(Displayable(planned.Entry.Name));
    }
    const std::vector<std::string> damage = DamageOf(failed);
    folder.Sync();
    progress.Finish();

    for (const std::string& problem : damage) Printf(stderr, "vxpack: damaged: %s\n", Printable(problem).c_str());
    if (!damage.empty()) {
        const std::size_t read = plan.Entries.size() - (plan.Entries.back().Planned.Fault.Kind == FaultKind::ListEnds);
        Printf(stderr, "vxpack: extracted %zu of the %s read from the list into '%s'; %s found\n", extracted,
               Counted(read, "entry", "entries").c_str(), Printable(target).c_str(),
               Counted(damage.size(), "problem", "problems").c_str());
        return kDamaged;
    }
    if (!quiet)
        Printf(stderr, "extracted %s into '%s'\n", Counted(extracted, "file", "files").c_str(),
               Printable(target).c_str());
    return kSuccess;
}

}  // namespace vx::tool
