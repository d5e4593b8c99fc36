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
#include "package/entry_stream.hpp"
#include "package/facts.hpp"
#include "package/package_error.hpp"
#include "package/package_files.hpp"
#include "package/safe_name.hpp"
#include "vxpack/case_clashes.hpp"
#include "vxpack/command_line.hpp"
#include "vxpack/commands.hpp"
#include "vxpack/console_output.hpp"
#include "vxpack/entry_text.hpp"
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
struct PlannedEntry {
    std::size_t Index = 0;
    ListEntry Entry;
    std::string Local;    // the output name in this system's encoding
    std::uint64_t Offset = 0;  // where its stream starts in the data file
    std::string Problem;  // empty: it can be extracted
    // On Windows: the earlier entry whose name the system takes for this
    // one's; this entry's file replaces that one's, as Setup.exe's would.
    std::optional<std::size_t> Replaces;
};

struct Plan {
    std::vector<PlannedEntry> Entries;
    std::vector<std::string> ListFaults;  // faults of the list beyond its entries
    std::optional<PackageError> ListFault;  // the first of them, as the failure that stops a run
};

std::string Label(const PlannedEntry& planned) { return EntryLabel(planned.Index, planned.Entry.Name); }

// The list file in one pass: every record the file holds that its count
// declares.
Plan ReadList(const std::string& listPath, bool replaceExisting) {
    PackageList list(listPath);
    const std::uint32_t count = list.Count();
    const std::uint64_t present = list.RecordsPresent();

    Plan plan;
    std::map<std::string, std::size_t> seen;  // the first entry of each name, as Windows compares them
    std::uint64_t offset = 0;
    while (const unsigned char* bytes = list.NextRecord()) {
        ThrowIfInterrupted();
        const std::size_t done = list.NextIndex() - 1;
        const ListRecord record = ReadListRecord(bytes);
        PlannedEntry planned;
        planned.Index = done;
        planned.Entry = record.Entry;
        planned.Offset = offset;
        const std::string& name = planned.Entry.Name;
        if (std::string problem = NameLengthProblem(record.NameLength); !problem.empty()) {
            planned.Problem = std::move(problem);
        } else if (std::string reason = UnsafeNameReason(name); !reason.empty()) {
            planned.Problem = std::move(reason);
        } else if (const auto local = FromPackageText(name)) {
            planned.Local = *local;
            const auto [first, isNew] = seen.emplace(CaseKeyOf(name), planned.Index);
            // One file to the system: the later entry's contents replace
            // the earlier's, as the bootstrapper's do.
            if (!isNew && kNamesIgnoreCase)
                planned.Replaces = first->second;
            else if (!isNew && !replaceExisting)
                planned.Problem = "a second entry of the same name would replace the first";
        } else {
            planned.Problem = "the name is not valid code page 936 text";
        }
        if (planned.Entry.CompressedSize < 0) {
            // Where the streams after it start cannot be known.
            planned.Problem = CompressedSizeProblem(planned.Entry.CompressedSize);
            plan.Entries.push_back(std::move(planned));
            if (done + 1 < count) {
                plan.ListFaults.push_back(EntryRange(done + 1, count - 1) +
                                          " cannot be found in the data file: a negative compressed size "
                                          "hides where their streams start");
                plan.ListFault = PackageError("a negative compressed size before it hides where its stream starts",
                                              done + 1);
            }
            return plan;
        }
        offset += static_cast<std::uint64_t>(planned.Entry.CompressedSize);
        plan.Entries.push_back(std::move(planned));
    }
    list.Close();
    if (present < count) {
        plan.ListFaults.push_back("the list file ends before " + EntryRange(static_cast<std::size_t>(present), count - 1) +
                                  " (it declares " + std::to_string(count) + " entries)");
        plan.ListFault = ListEndedError(static_cast<std::size_t>(present), count);
    }
    return plan;
}

// The first fault of the list as the failure that stops the run.
[[noreturn]] void RaiseFirst(const Plan& plan) {
    for (const PlannedEntry& planned : plan.Entries) {
        if (!planned.Problem.empty()) throw PackageError(planned.Problem, planned.Index, planned.Entry.Name);
    }
    throw *plan.ListFault;
}

// Files in the way, seen without following links: a link at a name is in
// the way as much as a file (it would be written through otherwise).
void CheckTargets(const Folder& folder, const Plan& plan, const PackagePaths& paths, bool replaceExisting) {
    for (const PlannedEntry& planned : plan.Entries) {
        if (!planned.Problem.empty()) continue;
        const Folder::Kind kind = folder.KindOf(planned.Local);
        if (kind == Folder::Kind::Missing) continue;
        const std::string path = JoinPath(folder.Path(), planned.Local, PathCodePage(), kSystemSeparator);
        if (kind == Folder::Kind::Directory)
            throw InputError("'" + path + "' is a folder: a file of that name cannot take its place");
        if (!replaceExisting) throw InputError("'" + path + "' already exists (use --overwrite to replace it)");
        // Extracting into the package's own folder must not replace the
        // package that is being read.
        if (kind == Folder::Kind::PlainFile) {
            for (const std::string* own : {&paths.List, &paths.Data, &paths.Library}) {
                if (NameTheSameFile(path, *own))
                    throw PackageError("the entry would replace one of the package's own files", planned.Index,
                                       planned.Entry.Name);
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
    if (const std::string fault = LibraryFileFault(paths); !fault.empty()) throw PackageError(fault);
    Plan plan = ReadList(paths.List, replaceExisting);
    const bool listDamaged =
        !plan.ListFaults.empty() ||
        std::any_of(plan.Entries.begin(), plan.Entries.end(), [](const PlannedEntry& p) { return !p.Problem.empty(); });
    if (listDamaged && !keepGoing) RaiseFirst(plan);

    File data = File::OpenForReading(paths.Data);
    const std::uint64_t dataSize = data.size();
    // The bootstrapper's gauge takes the size as a signed 32-bit maximum.
    if (!DataSizeFits(dataSize)) throw PackageError(kDataTooLargeReason);

    if (fs::exists(PathOf(target), status)) CheckTargets(Folder::Open(target), plan, paths, replaceExisting);
    fs::create_directories(PathOf(target));
    const Folder folder = Folder::Open(target);

    std::vector<std::string> damage;
    // A data file cut short: the entries past its end are said once.
    std::size_t reachable = plan.Entries.size();
    if (keepGoing) {
        for (const PlannedEntry& planned : plan.Entries) {
            if (planned.Offset + static_cast<std::uint64_t>(planned.Entry.CompressedSize) > dataSize) {
                reachable = planned.Index;
                break;
            }
        }
    }

    ProgressBar progress(!quiet && ErrorStreamIsTerminal(), "extracting");
    progress.SetTotal(dataSize);
    StreamProgress hooks(&progress);
    std::size_t extracted = 0;
    for (std::size_t i = 0; i < reachable; ++i) {
        const PlannedEntry& planned = plan.Entries[i];
        if (!planned.Problem.empty()) {
            damage.push_back(Label(planned) + ": " + planned.Problem);
            continue;
        }
        progress.SetCurrent(Displayable(planned.Entry.Name));
        data.Seek(static_cast<std::int64_t>(planned.Offset));
        TemporaryFile output(folder, planned.Local);
        const EntryStreamResult stream = ReadEntryStream(
            data, planned.Entry.CompressedSize, planned.Entry.Checksum,
            [&](const std::uint8_t* buffer, std::int32_t count) {
                output.file.WriteExact(buffer, static_cast<std::size_t>(count));
            },
            hooks);
        if (const std::string problem = EntryStreamProblem(stream, planned.Entry.Checksum); !problem.empty()) {
            if (!keepGoing) throw PackageError(problem, planned.Index, planned.Entry.Name);
            damage.push_back(Label(planned) + ": " + problem);
            continue;
        }
        output.Place(planned.Local, replaceExisting || planned.Replaces.has_value());
        if (planned.Replaces && !quiet)
            Warn(Label(planned) + " replaced " + Label(plan.Entries[*planned.Replaces]) +
                 ": Windows takes the two names for one");
        ++extracted;
        if (verbose) progress.Note(Displayable(planned.Entry.Name));
    }
    if (reachable < plan.Entries.size())
        damage.push_back(MissingEntries(kDataFileName.Checked, dataSize, reachable, plan.Entries.size() - 1));
    damage.insert(damage.end(), plan.ListFaults.begin(), plan.ListFaults.end());
    folder.Sync();
    progress.Finish();

    for (const std::string& problem : damage) Printf(stderr, "vxpack: damaged: %s\n", Printable(problem).c_str());
    if (!damage.empty()) {
        Printf(stderr, "vxpack: extracted %zu of the %zu entries read from the list into '%s'; %zu problems found\n",
                     extracted, plan.Entries.size(), Printable(target).c_str(), damage.size());
        return kDamaged;
    }
    if (!quiet) Printf(stderr, "extracted %zu files into '%s'\n", extracted, Printable(target).c_str());
    return kSuccess;
}

}  // namespace vx::tool
