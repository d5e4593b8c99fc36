// vxpack list PKG [--test] [--json] [--strict]   and   vxpack test PKG [--strict]

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "package/package_files.hpp"
#include "vxpack/command_line.hpp"
#include "vxpack/commands.hpp"
#include "vxpack/console_output.hpp"
#include "vxpack/entry_text.hpp"
#include "vxpack/package_check.hpp"
#include "vxpack/progress_bar.hpp"
#include "vxpack/signature_verification.hpp"
#include "vxpack/text_encoding.hpp"
#include "vxpack/tool_error.hpp"
#include "vxpack/wait_estimate.hpp"

namespace vx::tool {
namespace {

// Printed to standard output for --help. Unlike TestHelp, it is a fixed constant, because it
// quotes no value from elsewhere.
constexpr const char* kListHelp =
    "usage: vxpack list PKG [--test] [--json] [--strict] [-q] [-v]\n"
    "\n"
    "Shows the title of the package in the folder PKG, then each entry's\n"
    "compressed size, Adler-32 checksum and name, and how long the end user\n"
    "waits at the progress window (the bootstrapper paces itself). The list\n"
    "itself is checked strictly (its length, names, letter-case clashes).\n"
    "\n"
    "  --test         also audit the whole medium as 'vxpack test' does and\n"
    "                 show each entry's expanded size and status (with --json,\n"
    "                 also Setup.exe's seal and signature)\n"
    "  --json         one JSON object on standard output, for scripts; on a\n"
    "                 failure a JSON object with an \"error\" member\n"
    "  --strict       with --test, warnings about the medium count as damage\n"
    "  -q, --quiet    no progress bar and no warnings\n"
    "  -v, --verbose  accepted for symmetry; the listing names every entry\n"
    "  -h, --help     this text\n"
    "\n"
    "Exit codes: 0 ok, 1 usage or not a package folder, 2 damaged package,\n"
    "3 system or I/O error, 130 interrupted.\n";

std::string TestHelp() {
    // The expected list length is taken from kListEntryStride, so this text always matches the
    // constant that the check uses.
    return "usage: vxpack test PKG [--strict] [--require-signed] [--json] [-q] [-v]\n"
           "\n"
           "Audits the medium in the folder PKG before release, writing nothing, and\n"
           "reports every problem found in one run:\n"
           "  - _SETUP.LST: its length is 4 + " + std::to_string(kListEntryStride) +
           " x its count; names Setup.exe accepts,\n"
           "    no two equal ignoring letter case; names that Setup.exe refuses on\n"
           "    Windows of another ANSI code page, with those code pages (warnings);\n"
           "  - _SETUP.LIB: present and long enough to hold the title;\n"
           "  - _SETUP.z: every stream inflates completely and matches its checksum,\n"
           "    and the compressed sizes add up to the file's size exactly;\n"
           "  - beside them (warnings): Setup.exe present and a Windows GUI program;\n"
           "    Setup.bmp and Setup16.bmp, when present, bitmaps the splash can load,\n"
           "    and their size against a 1024x768 screen;\n"
           "  - Setup.exe's seal: sealed and matching this package and its splash\n"
           "    pictures; sealed for other files or pictures, or in the earlier\n"
           "    format that left the pictures unchecked (damage: it refuses this\n"
           "    medium, or counts as unusable); or not sealed (a warning);\n"
           "    and, when it is signed, that its Authenticode digest is the file's\n"
           "    own (damage otherwise) and, where this vxpack has libcrypto, that\n"
           "    the signature verifies with its signer's certificate (the chain is\n"
           "    not verified here).\n"
           "\n"
           "  --strict      warnings count as damage (exit 2)\n"
           "  --require-signed an unsigned Setup.exe counts as damage\n"
           "  --json        the report as list --test --json gives it, on standard\n"
           "                output: every problem and warning with its code\n"
           "  -q, --quiet   no progress bar, no summary and no warnings\n"
           "  -v, --verbose name each entry as it is tested\n"
           "  -h, --help    this text\n"
           "\n"
           "Exit codes: 0 sound, 1 usage or not a package folder, 2 damaged package\n"
           "(or warnings with --strict), 3 system or I/O error, 130 interrupted.\n";
}

// A name or title of the package as JSON: the text itself where it is
// code page 936, and what Displayable shows where it is not.
std::string JsonName(const std::string& packaged) {
    // FromPackageText gives no value when the bytes do not convert. The JSON then carries the
    // Displayable form, so a string is always written.
    const auto local = FromPackageText(packaged);
    return JsonString(local ? *local : Displayable(packaged));
}

// An entry whose stream the data file does not hold at all is missing
// rather than damaged.
const char* StatusOf(const AuditedEntry& row) {
    // Missing is tested first, so an entry that is missing and also has problems reports
    // "missing".
    if (row.Missing) return "missing";
    return row.Problems.empty() ? "ok" : "damaged";
}

std::uint64_t WaitOf(const AuditReport& report) {
    // The wait depends only on each entry's compressed size, so it needs no inflation and no test
    // results.
    EndUserWait wait;
    for (const AuditedEntry& row : report.Entries) wait.Add(row.Entry.CompressedSize);
    return wait.Milliseconds();
}

void PrintText(const AuditReport& report, bool tested) {
    Printf(stdout, "title: %s\n", report.Title ? Displayable(*report.Title).c_str() : "(unreadable)");
    // The "expanded" header appears only when tested, matching the extra column that each row
    // prints below. Change both together or the columns shift.
    Printf(stdout, "%12s%s  %-8s  %s\n", "compressed", tested ? "     expanded" : "", "adler32", "name");
    for (const AuditedEntry& row : report.Entries) {
        Printf(stdout, "%12" PRId32, row.Entry.CompressedSize);
        if (tested) {
            // An entry without an ExpandedSize prints "-", so the column stays filled and aligned.
            if (row.ExpandedSize)
                Printf(stdout, " %12" PRIu64, *row.ExpandedSize);
            else
                Printf(stdout, " %12s", "-");
        }
        // The bracketed status follows the name only when tested and the entry is not sound. A
        // plain listing, or a sound entry, shows just the checksum and the name.
        const bool sound = row.Problems.empty() && !row.Missing;
        Printf(stdout, "  %s  %s%s%s%s\n", ChecksumText(row.Entry.Checksum).c_str(), Displayable(row.Entry.Name).c_str(),
                    tested && !sound ? "  [" : "", tested && !sound ? StatusOf(row) : "", tested && !sound ? "]" : "");
    }
    Printf(stdout, "%s\n", WaitSentence(WaitOf(report)).c_str());
}

// The object is written in pieces, so the order of the Printf calls is the order of its members.
// code is the exit code that Conclude chose, echoed in "exit".
void PrintJson(const AuditReport& report, bool tested, int code) {
    Printf(stdout, "{\"title\": %s, \"entries\": [",
                report.Title ? JsonName(*report.Title).c_str() : "null");
    // separator is empty before the first entry and a comma after it, so no trailing comma is ever
    // written.
    const char* separator = "";
    for (const AuditedEntry& row : report.Entries) {
        Printf(stdout, "%s\n  {\"name\": %s, \"compressed\": %" PRId32 ", \"expanded\": ", separator,
                    JsonName(row.Entry.Name).c_str(), row.Entry.CompressedSize);
        if (row.ExpandedSize)
            Printf(stdout, "%" PRIu64, *row.ExpandedSize);
        else
            Printf(stdout, "null");
        Printf(stdout, ", \"adler32\": \"%s\"", ChecksumText(row.Entry.Checksum).c_str());
        // With --test every entry carries a status and problems. Without it, only an entry that
        // already has problems or is missing carries them.
        if (tested || !row.Problems.empty() || row.Missing)
            Printf(stdout, ", \"status\": \"%s\", \"problems\": %s", StatusOf(row),
                   JsonFindings(row.Problems, "    ").c_str());
        Printf(stdout, "}");
        separator = ",";
    }
    // The newline before "]" is written only when entries were written, so an empty list gives
    // "[]".
    Printf(stdout, "%s],\n \"end_user_wait_ms\": %llu,", report.Entries.empty() ? "" : "\n",
           static_cast<unsigned long long>(WaitOf(report)));
    // Setup.exe's seal and signature, when the medium was checked (--test).
    if (report.Seal)
        Printf(stdout,
               "\n \"setup_exe\": {\"seal\": \"%s\", \"signature\": \"%s\", \"verified\": %s, \"seal_text\": %s},",
               SealStatusCode(report.Seal->Status), DigestStateCode(report.Seal->Signature),
               report.Seal->Verified ? (*report.Seal->Verified ? "true" : "false") : "null",
               JsonString(SealStatusText(report.Seal->Status)).c_str());
    else
        Printf(stdout, "\n \"setup_exe\": null,");
    // The damage and warnings arrays are always present; JsonFindings gives "[]" for none. When
    // the exit is not success, an error member follows. If the code is kDamaged with no damage
    // (warnings under --strict), the warnings are counted instead: 0 damage and 2 warnings counts
    // 2 problems.
    Printf(stdout, "\n \"damage\": %s,\n \"warnings\": %s,\n \"exit\": %d", JsonFindings(report.Damage, "  ").c_str(),
           JsonFindings(report.Warnings, "  ").c_str(), code);
    // The same error member as a failure that allows no listing at all.
    if (code != kSuccess)
        Printf(stdout, ",\n \"error\": {\"message\": \"damaged package: %s found\", \"exit\": %d}",
               Counted(report.Damage.size() + (code == kDamaged && report.Damage.empty() ? report.Warnings.size() : 0),
                       "problem", "problems")
                   .c_str(),
               code);
    Printf(stdout, "}\n");
}

// The exit code of an audit; its damage and warnings go to the error stream.
int Conclude(const AuditReport& report, bool strict, bool quiet) {
    // Damage always reaches the error stream, even with quiet. Quiet silences only the warnings
    // that do not count as damage.
    for (const Finding& problem : report.Damage)
        Printf(stderr, "vxpack: damaged: %s\n", Printable(problem.Text).c_str());
    for (const Finding& warning : report.Warnings) {
        if (strict)
            Printf(stderr, "vxpack: damaged (--strict): %s\n", Printable(warning.Text).c_str());
        else if (!quiet)
            Warn(warning.Text);
    }
    // Damaged means any damage, or any warning under strict. For example, strict with 0 damage and
    // 3 warnings counts 3 problems and returns kDamaged.
    const bool damaged = !report.Damage.empty() || (strict && !report.Warnings.empty());
    if (damaged)
        Printf(stderr, "vxpack: %s found; the medium is not fit for release\n",
               Counted(report.Damage.size() + (strict ? report.Warnings.size() : 0), "problem", "problems").c_str());
    return damaged ? kDamaged : kSuccess;
}

}  // namespace

// The code member appears only for a CodedError with a non-empty code. "exit" is what ExitCodeOf
// gives, the same value main returns for this error.
void PrintJsonError(const std::exception& error) {
    const auto* coded = dynamic_cast<const CodedError*>(&error);
    const std::string code =
        coded && *coded->Code() ? std::string("\"code\": ") + JsonString(coded->Code()) + ", " : std::string();
    Printf(stdout, "{\"error\": {%s\"message\": %s, \"exit\": %d}}\n", code.c_str(),
           JsonString(Printable(MessageOf(error))).c_str(), ExitCodeOf(error));
}

// The exit code comes from Conclude, so damage found with --test makes list exit with kDamaged as
// well.
int RunList(const ListOptions& parsed) {
    if (parsed.Help) {
        Print(stdout, kListHelp);
        return kSuccess;
    }
    const bool json = parsed.Json;
    try {
        const bool tested = parsed.Test;
        const bool quiet = parsed.Quiet;
        // The bar shows only when testing with a terminal as the error stream, and never with
        // quiet or JSON.
        ProgressBar progress(tested && !quiet && !json && ErrorStreamIsTerminal(), "testing");
        AuditOptions options;
        // Inflation and the medium checks run only with --test. Strict also counts only then, as
        // passed to Conclude below.
        options.Inflate = tested;
        options.CheckMedium = tested;
        options.Progress = &progress;
        const AuditReport report = AuditMedium(parsed.Package, options);
        // Finish is called before Conclude writes damage and warnings to the error stream.
        progress.Finish();
        const int code = Conclude(report, tested && parsed.Strict, quiet);
        if (json)
            PrintJson(report, tested, code);
        else
            PrintText(report, tested);
        return code;
    } catch (const std::exception& error) {
        // Scripts get an object on standard output too; main writes the text.
        if (json) PrintJsonError(error);
        // Rethrown, so that main still writes the message and returns the exit code after the JSON
        // object.
        throw;
    }
}

// Unlike RunList, it leaves Inflate and CheckMedium as AuditOptions sets them, and it passes
// RequireSigned on to the audit.
int RunTest(const TestOptions& parsed) {
    if (parsed.Help) {
        Print(stdout, TestHelp());
        return kSuccess;
    }
    const bool json = parsed.Json;
    try {
        const bool quiet = parsed.Quiet;
        ProgressBar progress(!quiet && !json && ErrorStreamIsTerminal(), "testing");
        AuditOptions options;
        options.Progress = &progress;
        options.RequireSigned = parsed.RequireSigned;
        if (parsed.Verbose)
            options.EntryDone = [&](const AuditedEntry& audited) {
                progress.Note(Displayable(audited.Entry.Name) + (audited.Problems.empty() ? "" : "  [damaged]"));
            };
        const AuditReport report = AuditMedium(parsed.Package, options);
        progress.Finish();
        const int code = Conclude(report, parsed.Strict, quiet);
        if (json) {
            // The JSON always reports the entries as tested. It returns before the seal lines and
            // the summary, which would otherwise go to the error stream.
            PrintJson(report, true, code);
            return code;
        }
        if (report.Seal && !quiet) {
            Printf(stderr, "Setup.exe: %s; %s\n", SealStatusText(report.Seal->Status),
                   DigestStateText(report.Seal->Signature));
            // The list of signature checks run is shown only for a Setup.exe that is not unsigned.
            if (report.Seal->Signature != DigestState::Unsigned)
                Printf(stderr, "signature checks run: %s\n", SignatureChecksRun());
        }
        // The summary appears only on success and without quiet. It gives the entry count, the
        // bytes expanded and the stream bytes they came from.
        if (code == kSuccess && !quiet)
            Printf(stderr, "ok: %s, %" PRIu64 " bytes expanded from %" PRIu64 "\n",
                   Counted(report.Entries.size(), "entry", "entries").c_str(), report.ExpandedBytes,
                   report.StreamBytes);
        return code;
    } catch (const std::exception& error) {
        if (json) PrintJsonError(error);
        throw;
    }
}

}  // namespace vx::tool
