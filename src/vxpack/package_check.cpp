/*
 * Audits a package folder before release: one Auditor per AuditMedium call reads the library
 * title, opens the data file, reads the list through the entry planner, checks the names,
 * optionally inflates every stream, and then checks Setup.exe and the splash bitmaps. Everything
 * lands in one AuditReport. Whole-file faults go straight into Damage, each entry's faults into
 * its own Problems, and faults of the data file as a whole wait in trailing_ until the entry
 * problems have been copied after them. offsets_ runs parallel to report_.Entries, so the stream
 * checks depend on ReadList pushing exactly one offset per reported entry. An OsError inside a
 * step becomes an io_error finding, while InputError from construction and Interrupted from
 * ThrowIfInterrupted leave the audit.
 */
#include "vxpack/package_check.hpp"

#include <algorithm>
#include <filesystem>
#include <limits>

#include "file/file.hpp"
#include "file/os_error.hpp"
#include "file/path.hpp"
#include "package/ascii.hpp"
#include "package/entry_planner.hpp"
#include "package/entry_stream.hpp"
#include "package/facts.hpp"
#include "package/safe_name.hpp"
#include "vxpack/authenticode.hpp"
#include "vxpack/case_clashes.hpp"
#include "vxpack/code_page_warning.hpp"
#include "vxpack/entry_text.hpp"
#include "vxpack/error_reasons.hpp"
#include "vxpack/fault_words.hpp"
#include "vxpack/interrupt.hpp"
#include "vxpack/medium_check.hpp"
#include "vxpack/medium_seal.hpp"
#include "vxpack/signature_verification.hpp"
#include "vxpack/progress_bar.hpp"
#include "vxpack/staged_output.hpp"
#include "vxpack/stream_progress.hpp"
#include "vxpack/text_encoding.hpp"
#include "vxpack/tool_error.hpp"

namespace vx::tool {
namespace {

namespace fs = std::filesystem;

// The error_code overload keeps this from throwing: a path that cannot be examined counts as no
// plain file.
bool PlainFileExists(const std::string& path) {
    std::error_code status;
    return fs::is_regular_file(PathOf(path), status);
}

std::string FileName(const std::string& path) { return Utf8Of(PathOf(path).filename()); }

std::string Label(const AuditedEntry& audited) { return EntryLabel(audited.Index, audited.Entry.Name); }

// Asking ReadFileStart for up to the largest size_t bytes reads the whole file.
std::vector<std::uint8_t> ReadAll(const std::string& path) {
    return ReadFileStart(path, std::numeric_limits<std::size_t>::max());
}

std::string Number(std::uint64_t value) { return std::to_string(value); }

// A finding tied to no entry and carrying no data pairs.
Finding Make(const char* code, std::string text) { return Finding{code, std::move(text), std::nullopt, {}}; }

// Keeps the system's numeric code as data beside the readable description.
Finding OfOsError(const OsError& error) {
    return Finding{"io_error", Describe(error), std::nullopt, {{"system_code", Number(error.Code())}}};
}

class Auditor {
public:
    // LocatePackageIn can throw InputError here, before any check runs; listName_ reads paths_,
    // which works because paths_ is declared before it.
    Auditor(const std::string& dir, const AuditOptions& options)
        : options_(options),
          sourceDir_(AsSourceDir(dir)),
          paths_(LocatePackageIn(dir)),
          listName_(FileName(paths_.List)) {}

    // The order is needed: OpenData sets dataSize_ before the planner uses it, and ReadList fills
    // Entries and offsets_ for CheckNames and CheckStreams. Case clashes and stream faults must be
    // in Problems before the loop below copies them. Damage therefore reads: whole-file faults and
    // zero runs, then entry faults in entry order, then trailing_, then seal and signature damage.
    AuditReport Run() {
        AuditTitle();
        OpenData();
        ReadList();
        CheckNames();
        // A data file that is missing or failed to open leaves data_ closed, so no stream is read.
        if (options_.Inflate && data_.IsOpen()) CheckStreams();
        for (AuditedEntry& audited : report_.Entries) {
            for (const Finding& problem : audited.Problems) {
                Finding line = problem;
                line.Text = listName_ + ": " + Label(audited) + ": " + problem.Text;
                report_.Damage.push_back(std::move(line));
            }
        }
        report_.Damage.insert(report_.Damage.end(), trailing_.begin(), trailing_.end());
        if (options_.CheckMedium) CheckMedium();
        // report_ is moved out, so an Auditor is good for one Run.
        return std::move(report_);
    }

private:
    // Faults of whole files: those found before the entries are read come
    // first, those of the data file as a whole after the entries' own.
    void Damage(Finding finding) { report_.Damage.push_back(std::move(finding)); }
    void DamageAfterEntries(Finding finding) { trailing_.push_back(std::move(finding)); }

    // A library fault ends the step without reading, leaving Title empty; an OsError from either
    // the check or ReadTitle becomes an io_error finding.
    void AuditTitle() {
        try {
            if (std::optional<Finding> fault = LibraryFileFault(paths_)) {
                Damage(std::move(*fault));
                return;
            }
            report_.Title = ReadTitle(paths_.Library);
        } catch (const OsError& error) {
            Damage(OfOsError(error));
        }
    }

    // The data file's size places the entries' streams; without --test the
    // file is not read, and no stream is placed against it.
    void OpenData() {
        if (!options_.Inflate) return;
        if (!PlainFileExists(paths_.Data)) {
            // data_ stays closed after this, so Run skips CheckStreams and dataSize_ keeps
            // kDataSizeUnjudged for the planner.
            Damage(Make("data_missing", std::string(kDataFileName.Checked) + " is missing: no entry can be extracted"));
            return;
        }
        try {
            data_ = File::OpenForReading(paths_.Data);
            report_.DataSize = data_.size();
            // dataSize_ is set only after the size is known, so a failed open leaves the planner
            // with the unjudged value.
            dataSize_ = report_.DataSize;
        } catch (const OsError& error) {
            Damage(OfOsError(error));
            return;
        }
        // An oversized file is only reported: data_ stays open and its streams are still checked.
        if (!DataSizeFits(report_.DataSize)) {
            const FaultWords words = Describe(FaultOf(FaultKind::DataTooLarge, report_.DataSize));
            Damage(Finding{words.Code, FileName(paths_.Data) + ": " + Number(report_.DataSize) + " bytes: " + words.Text,
                           std::nullopt, {{"size", Number(report_.DataSize)}}});
        }
    }

    // The list is read in pieces, and only the records its count declares,
    // each judged by the planner. Records of nothing but zero bytes (a
    // hole in a sparse or damaged file) are reported as one run, not kept
    // one by one: the memory the audit takes is bounded by the entries the
    // list really holds.
    void ReadList() {
        try {
            File file = File::OpenForReading(paths_.List);
            const std::uint64_t size = file.size();
            // The first four bytes hold the count, so a 3-byte file gets list_too_short and no
            // planner runs.
            if (size < 4) {
                Damage(Finding{"list_too_short", listName_ + ": " + Number(size) +
                                                     " bytes, too short to hold the count of entries",
                               std::nullopt, {{"size", Number(size)}}});
                return;
            }
            PackageList list(file);
            const std::uint32_t count = list.Count();
            // Per the message, expected is 4 + stride × count, e.g. 4 + 10 × stride for a count of
            // 10. A mismatch is damage, but the planner still runs to the declared count.
            const std::uint64_t expected = ListFileSize(count);
            if (size != expected)
                Damage(Finding{"list_size_mismatch",
                               listName_ + ": " + Number(size) + " bytes, but a list of " + Number(count) +
                                   " entries is 4 + " + Number(kListEntryStride) + "x" + Number(count) + " = " +
                                   Number(expected) + " bytes (it has room for " + Number(list.RecordsPresent()) +
                                   " entries)",
                               std::nullopt,
                               {{"size", Number(size)}, {"count", Number(count)}, {"expected", Number(expected)}}});
            // The planner yields entries in list order with their stream offsets, judged against
            // dataSize_.
            EntryPlanner planner(list, dataSize_, EntryRules{nullptr, true});
            while (std::optional<PlannedEntry> planned = planner.Next()) {
                // Checked once per record so a signal stops even a huge list; Interrupted is not
                // an OsError and escapes the catch below.
                ThrowIfInterrupted();
                AddEntry(std::move(*planned), planner.LastRecord());
            }
            // Closes a zero run that reaches the last record, which no later non-zero record would
            // close.
            EndHole();
        } catch (const OsError& error) {
            Damage(OfOsError(error));
        }
    }

    // Reports one finding for the whole run: holeStart_ 5 and holeLength_ 3 give last 7 and
    // "entries 5 to 7 are"; resetting the length lets a later run start fresh.
    void EndHole() {
        if (holeLength_ == 0) return;
        const std::size_t last = holeStart_ + holeLength_ - 1;
        Damage(Finding{"zero_records",
                       listName_ + ": " + EntryRange(holeStart_, last) + (holeLength_ == 1 ? " is" : " are") +
                           " nothing but zero bytes, a hole where records should be (Setup.exe refuses their empty "
                           "names)",
                       holeStart_, {{"last_entry", Number(last)}}});
        holeLength_ = 0;
    }

    void AddEntry(PlannedEntry planned, const unsigned char* bytes) {
        // The planner gives no record bytes once the list file is shorter than its count.
        if (!bytes) {  // the list ends before its count
            DamageAfterList(planned);
            return;
        }
        // All-zero records never enter report_.Entries or offsets_, which keeps the two parallel
        // and the memory bounded.
        if (std::all_of(bytes, bytes + kListEntryStride, [](unsigned char b) { return b == 0; })) {
            // The post-increment catches a run's first record: zero records at 4, 5 and 6 give
            // holeStart_ 4 and holeLength_ 3.
            if (holeLength_++ == 0) holeStart_ = planned.Index;
            return;
        }
        // Any run open before this record is reported first, so two runs split by one sound record
        // make two findings.
        EndHole();
        AuditedEntry audited;
        audited.Index = planned.Index;
        audited.Entry = std::move(planned.Entry);
        // Pushed exactly when an entry is pushed, so offsets_[i] is the stream of
        // report_.Entries[i].
        offsets_.push_back(planned.Offset);
        const PackageFault& fault = planned.Fault;
        // These two kinds are not put among the entry's problems; only the first index is kept,
        // and CheckStreams later makes one finding for the range through lastIndex_.
        if (fault.Kind == FaultKind::DataFileEnds) {
            // Cut short: said once for all the entries it lost.
            audited.Missing = true;
            if (!firstMissing_) firstMissing_ = audited.Index;
        } else if (fault.Kind == FaultKind::StreamPlaceUnknown) {
            // From this index on, CheckStreams reads no stream, since no later stream can be
            // placed.
            if (!firstUnplaced_) firstUnplaced_ = audited.Index;
        } else if (fault) {
            audited.Problems.push_back(EntryFinding(fault, audited));
        }
        // The end of the ranges CheckStreams reports for missing or unplaced streams.
        lastIndex_ = audited.Index;
        report_.Entries.push_back(std::move(audited));
    }

    // The fault's Size holds the declared count, so the range runs from this index to count − 1:
    // index 7 in a list of 10 gives entries 7 to 9.
    void DamageAfterList(const PlannedEntry& planned) {
        const FaultWords words = Describe(planned.Fault);
        DamageAfterEntries(Finding{words.Code,
                                   listName_ + ": " + EntryRange(planned.Index, planned.Fault.Size - 1) + ": " + words.Text,
                                   planned.Index, {{"count", Number(planned.Fault.Size)}}});
    }

    // A fault of one entry: its words and data; a name Setup.exe refuses
    // says so.
    static Finding EntryFinding(const PackageFault& fault, const AuditedEntry& audited) {
        const FaultWords words = Describe(fault);
        Finding finding{words.Code, words.Text, audited.Index, {}};
        // Adds data by fault kind. String values carry their own double quotes and numbers none,
        // the same convention as the bracketed lists built in CheckNames and CheckSeal.
        switch (fault.Kind) {
        case FaultKind::UnsafeName:
            finding.Text = "Setup.exe refuses this name: " + words.Text;
            finding.Data.push_back({"flaw", std::string("\"") + CodeOf(fault.Flaw) + "\""});
            break;
        case FaultKind::ReplacesPackageFile:
            // The text is replaced outright; the described words are dropped for this kind.
            finding.Text = "Setup.exe /S refuses this name: it would replace the package's own " + audited.Entry.Name;
            break;
        case FaultKind::NameTooLong:
        case FaultKind::NegativeSize:
        case FaultKind::DataFileEnds:
            finding.Data.push_back({"size", Number(fault.Size)});
            break;
        case FaultKind::ChecksumMismatch:
            finding.Data.push_back({"listed", "\"" + ChecksumText(fault.Listed) + "\""});
            finding.Data.push_back({"found", "\"" + ChecksumText(fault.Found) + "\""});
            break;
        default:
            break;
        }
        return finding;
    }

    // Names that would overwrite each other on Windows, and the warnings
    // about names.
    void CheckNames() {
        // CaseClashes returns index pairs into acceptedNames; acceptedEntries maps each back to
        // its position in report_.Entries.
        std::vector<std::string> acceptedNames;  // and the entries they belong to
        std::vector<std::size_t> acceptedEntries;  // positions in the report
        for (std::size_t position = 0; position < report_.Entries.size(); ++position) {
            AuditedEntry& audited = report_.Entries[position];
            const std::string& name = audited.Entry.Name;
            // An already refused name gets no code-page warning and takes no part in clash checks.
            // The codes are matched as strings, so they must equal the codes Describe gives those
            // kinds.
            const bool nameRefused = std::any_of(audited.Problems.begin(), audited.Problems.end(), [](const Finding& f) {
                return f.Code == "unsafe_name" || f.Code == "name_too_long";
            });
            if (nameRefused) continue;
            if (std::string warning = CodePageWarning(name); !warning.empty()) {
                std::string pages = "[";
                for (const CodePageRefusal& refusal : RefusingCodePages(name))
                    pages += (pages.size() > 1 ? ", " : "") + Number(refusal.CodePage);
                report_.Warnings.push_back(Finding{"code_page_refusal",
                                                   listName_ + ": " + Label(audited) + ": " + warning,
                                                   audited.Index, {{"code_pages", pages + "]"}}});
            }
            acceptedNames.push_back(name);
            acceptedEntries.push_back(position);
        }
        // The finding goes to the second entry of each pair and names the first; Run later copies
        // it into Damage.
        for (const auto& [first, second] : CaseClashes(acceptedNames)) {
            const AuditedEntry& earlier = report_.Entries[acceptedEntries[first]];
            report_.Entries[acceptedEntries[second]].Problems.push_back(
                Finding{"case_clash",
                        "its name equals that of " + Label(earlier) + " ignoring letter case: on Windows it "
                        "replaces that file",
                        report_.Entries[acceptedEntries[second]].Index, {{"other_entry", Number(earlier.Index)}}});
        }
        // Looks at every entry, refused names included.
        const bool hasSecondStage =
            std::any_of(report_.Entries.begin(), report_.Entries.end(),
                        [](const AuditedEntry& e) { return IsSecondStageName(e.Entry.Name); });
        if (!hasSecondStage)
            report_.Warnings.push_back(Make("no_second_stage",
                                            listName_ + ": no entry is named setup.exe: the bootstrapper has no "
                                                        "second stage to start"));
    }

    // end holds the end of the last stream checked (offset plus compressed size), not a running
    // sum: a last stream at 1000 with 500 bytes gives 1500, and a 1600-byte file then has 100
    // trailing bytes.
    void CheckStreams() {
        const std::string dataName = FileName(paths_.Data);
        if (options_.Progress) options_.Progress->SetTotal(report_.DataSize);
        std::uint64_t end = 0;
        for (std::size_t position = 0; position < report_.Entries.size(); ++position) {
            AuditedEntry& audited = report_.Entries[position];
            ThrowIfInterrupted();
            // Missing streams, those at or after the first unplaced one, and negative sizes are
            // skipped; offsets_[position] matches because the vectors are parallel.
            if (audited.Missing || (firstUnplaced_ && audited.Index >= *firstUnplaced_) ||
                audited.Entry.CompressedSize < 0)
                continue;
            if (options_.Progress) options_.Progress->SetCurrent(Displayable(audited.Entry.Name));
            CheckStream(data_, offsets_[position], audited);
            end = offsets_[position] + static_cast<std::uint64_t>(audited.Entry.CompressedSize);
            // Called only for entries whose stream was read.
            if (options_.EntryDone) options_.EntryDone(audited);
        }
        // Missing streams take precedence over unplaced ones. Both return early, so StreamBytes
        // stays 0 and the trailing-bytes check is skipped, since no trustworthy end is known.
        if (firstMissing_) {
            const FaultWords words = Describe(FaultOf(FaultKind::DataFileEnds, report_.DataSize));
            DamageAfterEntries(Finding{words.Code, MissingEntries(dataName, report_.DataSize, *firstMissing_, lastIndex_),
                                       *firstMissing_,
                                       {{"last_entry", Number(lastIndex_)}, {"size", Number(report_.DataSize)}}});
            return;
        }
        if (firstUnplaced_) {
            const FaultWords words = Describe(FaultOf(FaultKind::StreamPlaceUnknown));
            DamageAfterEntries(Finding{words.Code, listName_ + ": " + EntryRange(*firstUnplaced_, lastIndex_) +
                                                       ": " + words.Text,
                                       *firstUnplaced_, {{"last_entry", Number(lastIndex_)}}});
            return;
        }
        // Set only when every entry's stream was placed and present.
        report_.StreamBytes = end;
        if (end < report_.DataSize)
            DamageAfterEntries(Finding{"data_trailing_bytes",
                                       dataName + ": " + Number(report_.DataSize - end) +
                                           " bytes after the last entry's stream (the compressed sizes add up to " +
                                           Number(end) + ", the file holds " + Number(report_.DataSize) + ")",
                                       std::nullopt, {{"size", Number(report_.DataSize)}, {"streams", Number(end)}}});
    }

    void CheckStream(File& data, std::uint64_t offset, AuditedEntry& audited) {
        const ListEntry& entry = audited.Entry;
        // Each stream is checked from where the list puts it, whatever the
        // one before it did.
        data.Seek(static_cast<std::int64_t>(offset));
        // The writer throws the output away and only counts it, so inflating checks the stream
        // without holding the expanded bytes.
        std::uint64_t expanded = 0;
        const auto write = [&](const std::uint8_t*, std::int32_t count) {
            expanded += static_cast<std::uint64_t>(count);
        };
        // Progress goes to the bar through these hooks, even when options_.Progress is null.
        StreamProgress hooks(options_.Progress);
        const EntryStreamResult stream = ReadEntryStream(data, entry.CompressedSize, entry.Checksum, write, hooks);
        const FaultKind kind = stream.Fault.Kind;
        // Only a clean stream or a checksum mismatch records its expanded size; any other fault
        // leaves ExpandedSize empty and adds nothing to ExpandedBytes.
        if (kind == FaultKind::None || kind == FaultKind::ChecksumMismatch) {
            audited.ExpandedSize = expanded;
            report_.ExpandedBytes += expanded;
        }
        if (stream.Fault) {
            audited.Problems.push_back(EntryFinding(stream.Fault, audited));
        } else if (!stream.EndsWithTrailer) {
            // The bootstrapper accepts a stream cut inside its trailer; a
            // sound medium has the whole trailer as the stream's last four
            // bytes.
            audited.Problems.push_back(Finding{"stream_cut_in_trailer",
                                               "its stream is cut short: it does not end with its Adler-32 trailer",
                                               audited.Index, {}});
        }
    }

    // A seal for other files makes Setup.exe refuse this package; no seal
    // lets any package run beside it.
    void CheckSeal(const std::string& setupExe) {
        // The whole image is read, since both the seal and the signature inspect it.
        const std::vector<std::uint8_t> image = ReadFileStart(setupExe, std::numeric_limits<std::size_t>::max());
        const SealFindings found = InspectSeal(image, LocatePackage(sourceDir_), SplashPathsIn(sourceDir_));
        // Signature starts as Unsigned and Verified empty; CheckSignature fills both before the
        // seal status is judged.
        report_.Seal = BootstrapperSeal{found.Status, DigestState::Unsigned, std::nullopt};
        const std::string name = FileName(setupExe);
        CheckSignature(name, image, *report_.Seal);
        // Matching adds nothing and NotSealed is only a warning; the other statuses are damage.
        switch (found.Status) {
        case SealStatus::Matching:
            break;
        case SealStatus::NotMatching:
        {
            std::string differing;
            // Joins the differing files as quoted strings, e.g. two files give a bracketed pair
            // separated by ", ".
            for (const std::string& file : found.Differing) differing += (differing.empty() ? "" : ", ") + JsonString(file);
            report_.Damage.push_back(Finding{"seal_not_matching",
                                             name + " is sealed for another medium and refuses this one: " + found.Detail,
                                             std::nullopt,
                                             {{"differing", "[" + differing + "]"}}});
            break;
        }
        case SealStatus::Unusable:
            report_.Damage.push_back(Make("seal_unusable", name + ": " + found.Detail));
            break;
        case SealStatus::EarlierFormat:
            report_.Damage.push_back(Make("seal_earlier_format", name + ": " + found.Detail));
            break;
        case SealStatus::NotSealed:
            report_.Warnings.push_back(Make("not_sealed", name + " is not sealed (" + found.Detail +
                                                              "): it would run any package put beside it; vxpack "
                                                              "seal seals it"));
            break;
        }
    }

    // A signature must be over the file itself: one over another file, or
    // over this one before it was changed, is damage.
    void CheckSignature(const std::string& name, const std::vector<std::uint8_t>& image, BootstrapperSeal& seal) {
        // Unsigned, NotMatching and Unreadable return before verification; Unchecked warns and,
        // like Matching, still goes on to VerifySignature.
        const AuthenticodeFindings found = InspectAuthenticode(image);
        seal.Signature = found.State;
        switch (found.State) {
        case DigestState::Unsigned:
            if (options_.RequireSigned)
                report_.Damage.push_back(Make("not_signed", name + " is not signed, and a signed one is required"));
            return;
        case DigestState::NotMatching:
            report_.Damage.push_back(Make("signature_not_matching",
                                          name + "'s signature is not over this file: " + found.Detail +
                                              " (signed for another file, or changed after signing)"));
            return;
        case DigestState::Unreadable:
            report_.Damage.push_back(Make("signature_unreadable", name + ": " + found.Detail));
            return;
        case DigestState::Unchecked:
            report_.Warnings.push_back(
                Make("signature_unchecked", name + "'s signature cannot be checked here: " + found.Detail));
            break;
        case DigestState::Matching:
            break;
        }
        const SignatureVerification verified = VerifySignature(found);
        // NotRun leaves Verified empty; any other result but Verified is damage.
        if (verified.State == SignatureCheck::NotRun) return;
        seal.Verified = verified.State == SignatureCheck::Verified;
        if (!*seal.Verified) report_.Damage.push_back(Make("signature_not_verified", name + ": " + verified.Detail));
    }

    void CheckMedium() {
        // A run killed before its clean-up leaves its temporary files; they
        // are hidden, and would ship with the medium.
        std::error_code status;
        // With the error_code overload, a folder that cannot be opened yields no items instead of
        // throwing.
        for (const fs::directory_entry& item : fs::directory_iterator(PathOf(sourceDir_), status)) {
            const std::string name = Utf8Of(item.path().filename());
            if (IsTemporaryName(name))
                report_.Warnings.push_back(Make("temporary_file_left",
                                                "'" + name +
                                                    "' is a temporary file that an interrupted vxpack run left: it "
                                                    "would ship with the medium; remove it (vxpack create removes it "
                                                    "too)"));
        }
        const std::string setupExe = FindIgnoringCase(sourceDir_, kBootstrapperName);
        if (!PlainFileExists(setupExe)) {
            report_.Warnings.push_back(Make(
                "setup_exe_missing", "Setup.exe is missing beside the package: the medium has nothing for the user to start"));
        } else {
            try {
                // Only the first 65536 bytes (1 << 16) are read for the structural check, and the
                // seal is checked only when that check found no problem. File errors at this stage
                // are warnings, not damage.
                const Findings found = CheckBootstrapper(ReadFileStart(setupExe, 1 << 16));
                if (!found.Problem.empty())
                    report_.Warnings.push_back(Make("setup_exe_unusable", FileName(setupExe) + ": " + found.Problem));
                for (const std::string& warning : found.Warnings)
                    report_.Warnings.push_back(Make("setup_exe_warning", FileName(setupExe) + ": " + warning));
                if (found.Problem.empty()) CheckSeal(setupExe);
            } catch (const OsError& error) {
                report_.Warnings.push_back(OfOsError(error));
            }
        }
        // The normal splash is checked first, then the low-colour one; a splash file that is
        // absent is skipped without a warning, unlike Setup.exe.
        for (const bool lowColour : {false, true}) {
            const std::string path = FindIgnoringCase(sourceDir_, lowColour ? kLowColourSplashName : kSplashName);
            if (!PlainFileExists(path)) continue;
            try {
                const Findings found = CheckSplashBitmap(ReadAll(path), lowColour);
                if (!found.Problem.empty())
                    report_.Warnings.push_back(
                        Make("splash_unusable", FileName(path) + ": the splash cannot show it: " + found.Problem));
                for (const std::string& warning : found.Warnings)
                    report_.Warnings.push_back(Make("splash_warning", FileName(path) + ": " + warning));
            } catch (const OsError& error) {
                report_.Warnings.push_back(OfOsError(error));
            }
        }
    }

    // A reference: the AuditOptions must outlive the Auditor, which AuditMedium guarantees by
    // running it at once.
    const AuditOptions& options_;
    std::string sourceDir_;
    PackagePaths paths_;
    std::string listName_;
    AuditReport report_;
    // Findings of the data file as a whole, held until Run has copied the entries' problems.
    std::vector<Finding> trailing_;
    File data_;
    std::uint64_t dataSize_ = kDataSizeUnjudged;  // known only with --test
    std::vector<std::uint64_t> offsets_;  // each reported entry's stream, by position in the report
    std::optional<std::size_t> firstMissing_;   // past the end of the data file
    std::optional<std::size_t> firstUnplaced_;  // behind a negative size
    // Index of the last entry pushed into the report.
    std::size_t lastIndex_ = 0;
    std::size_t holeStart_ = 0;  // the run of all-zero records being read
    std::size_t holeLength_ = 0;
};

}  // namespace

std::string AsSourceDir(std::string dir) {
    // Adds the system separator when dir lacks one, judged in the path code page.
    return WithClosingSeparator(dir, PathCodePage(), kSystemSeparator);
}

PackagePaths LocatePackageIn(const std::string& dir) {
    std::error_code status;
    // The message tells an existing non-folder from a path that does not exist.
    if (!fs::is_directory(PathOf(dir), status))
        throw InputError("'" + dir + "' is not a folder" +
                         (fs::exists(PathOf(dir), status) ? "" : ": it does not exist"));
    PackagePaths paths = LocatePackage(AsSourceDir(dir));
    if (!PlainFileExists(paths.List))
        throw InputError(std::string("not a package folder: no ") + kListFileName.Checked + " in '" + dir + "'");
    return paths;
}

std::optional<Finding> LibraryFileFault(const PackagePaths& paths) {
    if (!PlainFileExists(paths.Library))
        return Make("library_missing", std::string(kLibraryFileName.Checked) +
                                           " is missing: the bootstrapper refuses to start without it");
    // Opened only for its size, and closed before any finding is built.
    File library = File::OpenForReading(paths.Library);
    const std::uint64_t size = library.size();
    library.Close();
    // Only a short file is a fault; a longer one passes.
    if (size < kLibraryFileSize)
        return Finding{"library_too_short",
                       FileName(paths.Library) + ": " + Number(size) + " bytes, shorter than the " +
                           Number(kLibraryFileSize) + " bytes that hold the title",
                       std::nullopt, {{"size", Number(size)}}};
    return std::nullopt;
}

// Runs a temporary Auditor, so options is used only during this call.
AuditReport AuditMedium(const std::string& dir, const AuditOptions& options) { return Auditor(dir, options).Run(); }

}  // namespace vx::tool
