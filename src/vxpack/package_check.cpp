#include "vxpack/package_check.hpp"

#include <algorithm>
#include <filesystem>
#include <limits>

#include "file/file.hpp"
#include "file/os_error.hpp"
#include "file/path.hpp"
#include "package/ascii.hpp"
#include "package/entry_stream.hpp"
#include "package/facts.hpp"
#include "package/safe_name.hpp"
#include "vxpack/authenticode.hpp"
#include "vxpack/case_clashes.hpp"
#include "vxpack/code_page_warning.hpp"
#include "vxpack/entry_text.hpp"
#include "vxpack/error_reasons.hpp"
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

bool PlainFileExists(const std::string& path) {
    std::error_code status;
    return fs::is_regular_file(PathOf(path), status);
}

std::string FileName(const std::string& path) { return Utf8Of(PathOf(path).filename()); }

std::string Label(const AuditedEntry& audited) { return EntryLabel(audited.Index, audited.Entry.Name); }

std::vector<std::uint8_t> ReadAll(const std::string& path) {
    return ReadFileStart(path, std::numeric_limits<std::size_t>::max());
}

class Auditor {
public:
    Auditor(const std::string& dir, const AuditOptions& options)
        : options_(options),
          sourceDir_(AsSourceDir(dir)),
          paths_(LocatePackageIn(dir)),
          listName_(FileName(paths_.List)) {}

    AuditReport Run() {
        AuditTitle();
        ReadList();
        CheckNames();
        if (options_.Inflate) CheckStreams();
        for (AuditedEntry& audited : report_.Entries) {
            for (const std::string& problem : audited.Problems)
                report_.Damage.push_back(listName_ + ": " + Label(audited) + ": " + problem);
        }
        report_.Damage.insert(report_.Damage.end(), trailing_.begin(), trailing_.end());
        if (options_.CheckMedium) CheckMedium();
        return std::move(report_);
    }

private:
    // Faults of whole files: those found before the entries are read come
    // first, those of the data file as a whole after the entries' own.
    void Damage(std::string text) { report_.Damage.push_back(std::move(text)); }
    void DamageAfterEntries(std::string text) { trailing_.push_back(std::move(text)); }

    void AuditTitle() {
        try {
            if (std::string fault = LibraryFileFault(paths_); !fault.empty()) {
                Damage(std::move(fault));
                return;
            }
            report_.Title = ReadTitle(paths_.Library);
        } catch (const OsError& error) {
            Damage(Describe(error));
        }
    }

    // The list is read in pieces, and only the records its count declares.
    // Records of nothing but zero bytes (a hole in a sparse or damaged
    // file) are reported as one run, not kept one by one: the memory the
    // audit takes is bounded by the entries the list really holds.
    void ReadList() {
        try {
            File file = File::OpenForReading(paths_.List);
            const std::uint64_t size = file.size();
            if (size < 4) {
                Damage(listName_ + ": " + std::to_string(size) + " bytes, too short to hold the count of entries");
                return;
            }
            PackageList list(file);
            const std::uint32_t count = list.Count();
            const std::uint64_t expected = ListFileSize(count);
            if (size != expected)
                Damage(listName_ + ": " + std::to_string(size) + " bytes, but a list of " + std::to_string(count) +
                       " entries is 4 + " + std::to_string(kListEntryStride) + "x" + std::to_string(count) + " = " + std::to_string(expected) +
                       " bytes (it has room for " + std::to_string(list.RecordsPresent()) + " entries)");
            while (const unsigned char* record = list.NextRecord()) {
                ThrowIfInterrupted();
                AddEntry(list.NextIndex() - 1, record);
            }
            EndHole();
        } catch (const OsError& error) {
            Damage(Describe(error));
        }
    }

    void EndHole() {
        if (holeLength_ == 0) return;
        Damage(listName_ + ": " + EntryRange(holeStart_, holeStart_ + holeLength_ - 1) +
               (holeLength_ == 1 ? " is" : " are") + " nothing but zero bytes, a hole where records should be (Setup.exe refuses their empty names)");
        holeLength_ = 0;
    }

    void AddEntry(std::size_t i, const unsigned char* bytes) {
        if (std::all_of(bytes, bytes + kListEntryStride, [](unsigned char b) { return b == 0; })) {
            if (holeLength_++ == 0) holeStart_ = i;
            return;
        }
        EndHole();
        const ListRecord record = ReadListRecord(bytes);
        AuditedEntry audited;
        audited.Index = i;
        audited.Entry = record.Entry;
        if (std::string problem = NameLengthProblem(record.NameLength); !problem.empty())
            audited.Problems.push_back(std::move(problem));
        if (std::string problem = CompressedSizeProblem(audited.Entry.CompressedSize); !problem.empty()) {
            audited.Problems.push_back(std::move(problem));
            sizesUsable_ = false;
        }
        report_.Entries.push_back(std::move(audited));
    }

    // The names Setup.exe refuses, and names that would overwrite each
    // other on Windows.
    void CheckNames() {
        std::vector<std::string> acceptedNames;  // and the entries they belong to
        std::vector<std::size_t> acceptedEntries;  // positions in the report
        for (std::size_t position = 0; position < report_.Entries.size(); ++position) {
            AuditedEntry& audited = report_.Entries[position];
            const std::string& name = audited.Entry.Name;
            if (const std::string reason = UnsafeNameReason(name); !reason.empty()) {
                audited.Problems.push_back("Setup.exe refuses this name: " + reason);
                continue;
            }
            if (std::string warning = CodePageWarning(name); !warning.empty())
                report_.Warnings.push_back(listName_ + ": " + Label(audited) + ": " + warning);
            if (IsPackageFileName(name))
                audited.Problems.push_back("Setup.exe /S refuses this name: it would replace the package's own " +
                                           name);
            acceptedNames.push_back(name);
            acceptedEntries.push_back(position);
        }
        for (const auto& [first, second] : CaseClashes(acceptedNames)) {
            report_.Entries[acceptedEntries[second]].Problems.push_back(
                "its name equals that of " + Label(report_.Entries[acceptedEntries[first]]) +
                " ignoring letter case: on Windows it replaces that file");
        }
        const bool hasSecondStage =
            std::any_of(report_.Entries.begin(), report_.Entries.end(),
                        [](const AuditedEntry& e) { return IsSecondStageName(e.Entry.Name); });
        if (!hasSecondStage)
            report_.Warnings.push_back(listName_ +
                                       ": no entry is named setup.exe: the bootstrapper has no second stage to start");
    }

    void CheckStreams() {
        if (!PlainFileExists(paths_.Data)) {
            Damage(std::string(kDataFileName.Checked) + " is missing: no entry can be extracted");
            return;
        }
        const std::string dataName = FileName(paths_.Data);
        File data;
        try {
            data = File::OpenForReading(paths_.Data);
            report_.DataSize = data.size();
        } catch (const OsError& error) {
            Damage(Describe(error));
            return;
        }
        if (!DataSizeFits(report_.DataSize))
            Damage(dataName + ": " + std::to_string(report_.DataSize) + " bytes: " + kDataTooLargeReason);
        if (options_.Progress) options_.Progress->SetTotal(report_.DataSize);
        std::uint64_t offset = 0;
        for (std::size_t position = 0; position < report_.Entries.size(); ++position) {
            AuditedEntry& audited = report_.Entries[position];
            ThrowIfInterrupted();
            if (!sizesUsable_) break;
            if (offset + static_cast<std::uint64_t>(audited.Entry.CompressedSize) > report_.DataSize) {
                // Cut short: said once for all the entries it lost, not
                // once for each.
                for (std::size_t i = position; i < report_.Entries.size(); ++i) report_.Entries[i].Missing = true;
                DamageAfterEntries(MissingEntries(dataName, report_.DataSize, audited.Index, report_.Entries.back().Index));
                return;
            }
            if (options_.Progress) options_.Progress->SetCurrent(Displayable(audited.Entry.Name));
            CheckStream(data, offset, audited);
            offset += static_cast<std::uint64_t>(audited.Entry.CompressedSize);
            if (options_.EntryDone) options_.EntryDone(audited);
        }
        if (!sizesUsable_) {
            DamageAfterEntries(
                listName_ +
                ": a negative compressed size hides where the streams after it start; they were not checked");
            return;
        }
        report_.StreamBytes = offset;
        if (offset < report_.DataSize)
            DamageAfterEntries(dataName + ": " + std::to_string(report_.DataSize - offset) +
                               " bytes after the last entry's stream (the compressed sizes add up to " +
                               std::to_string(offset) + ", the file holds " + std::to_string(report_.DataSize) + ")");
    }

    void CheckStream(File& data, std::uint64_t offset, AuditedEntry& audited) {
        const ListEntry& entry = audited.Entry;
        // Each stream is checked from where the list puts it, whatever the
        // one before it did.
        data.Seek(static_cast<std::int64_t>(offset));
        std::uint64_t expanded = 0;
        const auto write = [&](const std::uint8_t*, std::int32_t count) {
            expanded += static_cast<std::uint64_t>(count);
        };
        StreamProgress hooks(options_.Progress);
        const EntryStreamResult stream = ReadEntryStream(data, entry.CompressedSize, entry.Checksum, write, hooks);
        std::string problem = EntryStreamProblem(stream, entry.Checksum);
        if (stream.Outcome == EntryStreamOutcome::Expanded) {
            audited.ExpandedSize = expanded;
            report_.ExpandedBytes += expanded;
            // The bootstrapper accepts a stream cut inside its trailer; a
            // sound medium has the whole trailer as the stream's last four
            // bytes.
            if (problem.empty() && !stream.EndsWithTrailer)
                problem = "its stream is cut short: it does not end with its Adler-32 trailer";
        }
        if (!problem.empty()) audited.Problems.push_back(std::move(problem));
    }

    // A seal for other files makes Setup.exe refuse this package; no seal
    // lets any package run beside it.
    void CheckSeal(const std::string& setupExe) {
        const std::vector<std::uint8_t> image = ReadFileStart(setupExe, std::numeric_limits<std::size_t>::max());
        const SealFindings found = InspectSeal(image, LocatePackage(sourceDir_), SplashPathsIn(sourceDir_));
        report_.Seal = BootstrapperSeal{SealStatusText(found.Status), found.Signed, "", "none", std::nullopt};
        const std::string name = FileName(setupExe);
        CheckSignature(name, image, *report_.Seal);
        switch (found.Status) {
        case SealStatus::Matching:
            break;
        case SealStatus::NotMatching:
            report_.Damage.push_back(name + " is sealed for another medium and refuses this one: " + found.Detail);
            break;
        case SealStatus::Unusable:
            report_.Damage.push_back(name + ": " + found.Detail);
            break;
        case SealStatus::NotSealed:
            report_.Warnings.push_back(name + " is not sealed (" + found.Detail +
                                       "): it would run any package put beside it; vxpack seal seals it");
            break;
        }
    }

    // A signature must be over the file itself: one over another file, or
    // over this one before it was changed, is damage.
    void CheckSignature(const std::string& name, const std::vector<std::uint8_t>& image, BootstrapperSeal& seal) {
        const AuthenticodeFindings found = InspectAuthenticode(image);
        seal.Signature = DigestStateText(found.State);
        switch (found.State) {
        case DigestState::Unsigned:
            if (options_.RequireSigned) report_.Damage.push_back(name + " is not signed, and a signed one is required");
            return;
        case DigestState::NotMatching:
            seal.SignatureCode = "not-matching";
            report_.Damage.push_back(name + "'s signature is not over this file: " + found.Detail +
                                     " (signed for another file, or changed after signing)");
            return;
        case DigestState::Unreadable:
            seal.SignatureCode = "unreadable";
            report_.Damage.push_back(name + ": " + found.Detail);
            return;
        case DigestState::Unchecked:
            seal.SignatureCode = "unchecked";
            report_.Warnings.push_back(name + "'s signature cannot be checked here: " + found.Detail);
            break;
        case DigestState::Matching:
            seal.SignatureCode = "matching";
            break;
        }
        const SignatureVerification verified = VerifySignature(found);
        if (verified.State == SignatureCheck::NotRun) return;
        seal.Verified = verified.State == SignatureCheck::Verified;
        if (!*seal.Verified) report_.Damage.push_back(name + ": " + verified.Detail);
    }

    void CheckMedium() {
        // A run killed before its clean-up leaves its temporary files; they
        // are hidden, and would ship with the medium.
        std::error_code status;
        for (const fs::directory_entry& item : fs::directory_iterator(PathOf(sourceDir_), status)) {
            const std::string name = Utf8Of(item.path().filename());
            if (IsTemporaryName(name))
                report_.Warnings.push_back("'" + name +
                                           "' is a temporary file that an interrupted vxpack run left: it would "
                                           "ship with the medium; remove it (vxpack create removes it too)");
        }
        const std::string setupExe = FindIgnoringCase(sourceDir_, kBootstrapperName);
        if (!PlainFileExists(setupExe)) {
            report_.Warnings.push_back(
                "Setup.exe is missing beside the package: the medium has nothing for the user to start");
        } else {
            try {
                const Findings found = CheckBootstrapper(ReadFileStart(setupExe, 1 << 16));
                if (!found.Problem.empty()) report_.Warnings.push_back(FileName(setupExe) + ": " + found.Problem);
                for (const std::string& warning : found.Warnings)
                    report_.Warnings.push_back(FileName(setupExe) + ": " + warning);
                if (found.Problem.empty()) CheckSeal(setupExe);
            } catch (const OsError& error) {
                report_.Warnings.push_back(Describe(error));
            }
        }
        for (const bool lowColour : {false, true}) {
            const std::string path = FindIgnoringCase(sourceDir_, lowColour ? kLowColourSplashName : kSplashName);
            if (!PlainFileExists(path)) continue;
            try {
                const Findings found = CheckSplashBitmap(ReadAll(path), lowColour);
                if (!found.Problem.empty())
                    report_.Warnings.push_back(FileName(path) + ": the splash cannot show it: " + found.Problem);
                for (const std::string& warning : found.Warnings)
                    report_.Warnings.push_back(FileName(path) + ": " + warning);
            } catch (const OsError& error) {
                report_.Warnings.push_back(Describe(error));
            }
        }
    }

    const AuditOptions& options_;
    std::string sourceDir_;
    PackagePaths paths_;
    std::string listName_;
    AuditReport report_;
    std::vector<std::string> trailing_;
    bool sizesUsable_ = true;
    std::size_t holeStart_ = 0;  // the run of all-zero records being read
    std::size_t holeLength_ = 0;
};

}  // namespace

std::string AsSourceDir(std::string dir) {
    return WithClosingSeparator(dir, PathCodePage(), kSystemSeparator);
}

PackagePaths LocatePackageIn(const std::string& dir) {
    std::error_code status;
    if (!fs::is_directory(PathOf(dir), status))
        throw InputError("'" + dir + "' is not a folder" +
                         (fs::exists(PathOf(dir), status) ? "" : ": it does not exist"));
    PackagePaths paths = LocatePackage(AsSourceDir(dir));
    if (!PlainFileExists(paths.List))
        throw InputError(std::string("not a package folder: no ") + kListFileName.Checked + " in '" + dir + "'");
    return paths;
}

std::string LibraryFileFault(const PackagePaths& paths) {
    if (!PlainFileExists(paths.Library))
        return std::string(kLibraryFileName.Checked) + " is missing: the bootstrapper refuses to start without it";
    File library = File::OpenForReading(paths.Library);
    const std::uint64_t size = library.size();
    library.Close();
    if (size < kLibraryFileSize)
        return FileName(paths.Library) + ": " + std::to_string(size) +
               " bytes, shorter than the " + std::to_string(kLibraryFileSize) + " bytes that hold the title";
    return {};
}

AuditReport AuditMedium(const std::string& dir, const AuditOptions& options) { return Auditor(dir, options).Run(); }

}  // namespace vx::tool
