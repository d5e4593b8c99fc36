// vxpack create DIR OUT --title TEXT [--setup-exe PATH] [--splash FILE]
//               [--splash16 FILE] [-j N] [--fast] [-q] [-v]

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "file/file.hpp"
#include "file/os_error.hpp"
#include "file/this_process.hpp"
#include "package/ascii.hpp"
#include "package/facts.hpp"
#include "package/package_files.hpp"
#include "package/pe_seal.hpp"
#include "package/seal.hpp"
#include "package/sha256.hpp"
#include "package/safe_name.hpp"
#include "vxpack/case_clashes.hpp"
#include "vxpack/code_page_warning.hpp"
#include "vxpack/command_line.hpp"
#include "vxpack/commands.hpp"
#include "vxpack/compressor.hpp"
#include "vxpack/console_output.hpp"
#include "vxpack/interrupt.hpp"
#include "vxpack/medium_check.hpp"
#include "vxpack/medium_seal.hpp"
#include "vxpack/pack_streams.hpp"
#include "vxpack/progress_bar.hpp"
#include "vxpack/read_in_pieces.hpp"
#include "vxpack/shipped_bootstrapper.hpp"
#include "vxpack/signature_verification.hpp"
#include "vxpack/staged_output.hpp"
#include "vxpack/error_reasons.hpp"
#include "vxpack/text_encoding.hpp"
#include "vxpack/tool_error.hpp"
#include "vxpack/wait_estimate.hpp"

namespace vx::tool {
namespace {

namespace fs = std::filesystem;

// The title limit is put into the text from kTitleFieldSize, so the help states the same number
// that CheckCreate enforces.
std::string CreateHelp() {
    return "usage: vxpack create DIR OUT --title TEXT [--setup-exe PATH | --no-setup-exe]\n"
           "                     [--splash FILE] [--splash16 FILE] [-j N] [--fast] [--no-seal]\n"
           "                     [--sign-cmd COMMAND] [--strict] [-q] [-v]\n"
           "\n"
           "Packs every file of the flat folder DIR (sorted by name) into the three\n"
           "package files _SETUP.LST, _SETUP.z and _SETUP.LIB in OUT, which is\n"
           "created when missing. Names and title are stored in code page 936.\n"
           "Every input is checked before anything is compressed, and every problem\n"
           "is reported; the files are written under temporary names and take their\n"
           "names only when all are complete, so a refused, failed or interrupted run\n"
           "leaves OUT as it was. Afterwards OUT holds the medium this run made: a\n"
           "Setup.bmp or Setup16.bmp of an earlier build is removed when this run has\n"
           "none, and so are temporary files that a killed run left. Its Setup.exe\n"
           "always matches its package: the one given with --setup-exe, else the one\n"
           "OUT holds already, else the one that ships with vxpack, sealed for this\n"
           "package (a signed one in OUT is refused: give --setup-exe and\n"
           "--sign-cmd). Each file is read through one handle and refused when it\n"
           "changes while it is packed. A name that Setup.exe would\n"
           "refuse on Windows of another ANSI code page (a byte 0x5C that code page\n"
           "936 reads inside a character, another as a backslash) is warned of, with\n"
           "those code pages. The summary tells how long the end user waits at the\n"
           "progress window (the bootstrapper paces itself).\n"
           "\n"
           "  --title TEXT       the package title shown by the bootstrapper (at most\n"
           "                     " + std::to_string(kTitleFieldSize) + " bytes in code page 936)\n"
           "  --setup-exe PATH   copy the bootstrapper (a Windows program) into OUT as\n"
           "                     Setup.exe, sealed for this package and its splash\n"
           "                     pictures: it then runs no other (seal, then sign: an\n"
           "                     already signed Setup.exe is refused)\n"
           "  --no-setup-exe     put in no Setup.exe when OUT has none (by default the\n"
           "                     one that ships with vxpack)\n"
           "  --no-seal          copy --setup-exe, or keep OUT's Setup.exe, as it is\n"
           "  --sign-cmd COMMAND after sealing, run COMMAND through the shell (sh -c,\n"
           "                     cmd /c), each {} (or \"{}\", '{}') replaced by the\n"
           "                     quoted path of the new Setup.exe, which is also in\n"
           "                     VXPACK_SIGN_FILE; the result must carry a signature\n"
           "                     over itself; if not, OUT stays as it was\n"
           "  --splash FILE      the splash picture for displays of 16 bits per pixel\n"
           "                     or more, copied into OUT as Setup.bmp\n"
           "  --splash16 FILE    the one for fewer bits per pixel, as Setup16.bmp\n"
           "  -j, --jobs N       compress on N cores (default: all); the package is\n"
           "                     the same byte for byte whatever N is\n"
           "  --fast             compress faster, a little larger\n"
           "  --strict           warnings refuse the input (exit 1, nothing written)\n"
           "  -q, --quiet        no progress bar and no summary\n"
           "  -v, --verbose      name each file as it is packed, and the signing\n"
           "                     command as it is run\n"
           "  -h, --help         this text\n"
           "\n"
           "Exit codes: 0 packed, 1 usage or refused input (nothing written),\n"
           "3 system or I/O error, or a signing command that signed nothing or\n"
           "something else (nothing written), 130 interrupted.\n";
}

// Only the last path element, as UTF-8. It serves as the sort key in Collect and as the name in
// every message about an input.
std::string Shown(const fs::path& path) { return Utf8Of(path.filename()); }

// Why a UTF-8 name or title cannot be written in code page 936: a byte
// that is not UTF-8 at all, or the first character the code page lacks.
std::string UnwritableBecause(const std::string& local) {
    // The first pass names the first byte that is not UTF-8, with its offset. Only text that is
    // valid UTF-8 as a whole reaches the character walk below.
    if (const std::size_t at = InvalidUtf8At(local); at != std::string::npos) {
        char text[48];
        const unsigned byte = static_cast<unsigned char>(local[at]);
        std::snprintf(text, sizeof text, "byte 0x%02x at offset %zu", byte, at);
        return std::string("it is not valid UTF-8 text (") + text + ")";
    }
    for (std::size_t at = 0; at < local.size();) {
        const auto lead = static_cast<unsigned char>(local[at]);
        // The lead byte gives the sequence length: below 0x80 one byte, 0xF0 and up four, 0xE0 and
        // up three, otherwise two. This holds because the pass above has already refused malformed
        // text.
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        const std::string character = local.substr(at, length);
        if (!ToPackageText(character)) {
            // Decodes the code point for the message. For example, 0xC3 0xA9 has length 2: 0xC3 &
            // (0xFF >> 3) = 0x03, then (0x03 << 6) | (0xA9 & 0x3F) = 0xC0 | 0x29 = 0xE9, shown as
            // U+00E9.
            std::uint32_t code = length == 1 ? lead : lead & (0xFF >> (length + 1));
            for (std::size_t i = 1; i < length; ++i)
                code = code << 6 | (static_cast<unsigned char>(local[at + i]) & 0x3F);
            char text[16];
            std::snprintf(text, sizeof text, "U+%04X", code);
            return "it holds '" + character + "' (" + text + ")";
        }
        at += length;
    }
    // Reached when every character converts on its own but the whole text did not.
    return "the conversion failed";
}

// Compares element by element after making both paths absolute and resolving what exists, so the
// result is true for a folder inside outer and also for outer itself. For example, /a/b/out inside
// /a/b is true, while /a/bc against /a/b is false, because "bc" and "b" differ as whole elements.
bool IsInside(const fs::path& inner, const fs::path& outer) {
    std::error_code status;
    const fs::path a = fs::weakly_canonical(fs::absolute(inner), status);
    const fs::path b = fs::weakly_canonical(fs::absolute(outer), status);
    auto ai = a.begin();
    for (auto bi = b.begin(); bi != b.end(); ++bi, ++ai) {
        // An empty element comes from a trailing separator and would otherwise never match.
        if (bi->empty()) continue;  // a trailing separator
        if (ai == a.end() || *ai != *bi) return false;
    }
    return true;
}

// Collects every refusal in Problems and every warning in Warnings across all checks, including
// the Setup.exe and splash checks that receive it, so one run reports all of them before anything
// is written.
class InputChecker {
public:
    std::vector<std::string> Problems;
    std::vector<std::string> Warnings;

    // The entries are sorted by their UTF-8 names in byte order, which fixes the order of the
    // package's streams. Entries Check drops are left out of the result, but their problems are
    // recorded.
    std::vector<PackInput> Collect(const fs::path& dir) {
        std::vector<PackInput> inputs;
        std::vector<fs::directory_entry> items;
        for (const fs::directory_entry& item : fs::directory_iterator(dir)) items.push_back(item);
        std::sort(items.begin(), items.end(),
                  [](const auto& a, const auto& b) { return Shown(a.path()) < Shown(b.path()); });
        for (const fs::directory_entry& item : items) {
            if (auto input = Check(item)) inputs.push_back(std::move(*input));
        }
        // Windows keeps only one of names that differ in letter case.
        std::vector<std::string> names;
        // names runs parallel to inputs, so the index pairs that CaseClashes returns index inputs
        // directly.
        for (const PackInput& input : inputs) names.push_back(input.Name);
        for (const auto& [first, second] : CaseClashes(names))
            Problems.push_back("'" + inputs[first].Shown + "' and '" + inputs[second].Shown +
                               "' differ only in letter case: on Windows one would replace the other");
        return inputs;
    }

private:
    void Refuse(const std::string& name, const std::string& why) { Problems.push_back("'" + name + "': " + why); }

    // Name checks run even for an entry already found unusable, so each name gets all its problems
    // at once. The return waits until the usable test below. An input refused only for its name or
    // size is still returned; the recorded problem stops the run later anyway.
    std::optional<PackInput> Check(const fs::directory_entry& item) {
        const std::string local = Shown(item.path());
        std::error_code status;
        // symlink_status looks at the link itself, while status follows it, so a link to a plain
        // file is packed as that file.
        const fs::file_status linkStatus = item.symlink_status(status);
        const bool isLink = fs::is_symlink(linkStatus);
        const fs::file_status target = item.status(status);
        bool usable = true;
        if (isLink && !fs::exists(target)) {
            std::error_code ignored;
            Refuse(local, "a symbolic link to '" + Utf8Of(fs::read_symlink(item.path(), ignored)) +
                              "', which does not exist");
            usable = false;
        } else if (fs::is_directory(target)) {
            Refuse(local,
                   "a sub-folder: a package holds one flat folder, and the bootstrapper creates no folders; "
                   "move its files up or have the second stage unpack them");
            usable = false;
        } else if (!fs::is_regular_file(target)) {
            Refuse(local, "not a plain file");
            usable = false;
        }
        // A name that does not convert ends the checks here, because every later check needs the
        // converted name.
        const auto name = ToPackageText(local);
        if (!name) {
            Refuse(local, "the name cannot be written in code page 936: " + UnwritableBecause(local));
            return std::nullopt;
        }
        // Only the first of length, unsafe name and code page warning applies. A code page warning
        // is given only to a name nothing else has refused.
        if (name->size() > kMaxNameLength)
            Refuse(local, "the name is " + std::to_string(name->size()) + " bytes in code page 936, more than " +
                              std::to_string(kMaxNameLength));
        else if (const std::string reason = UnsafeNameReason(*name); !reason.empty())
            Refuse(local, reason);
        else if (const std::string warning = CodePageWarning(*name); !warning.empty())
            Warnings.push_back("'" + local + "': " + warning);
        // Checked regardless of the chain above, so a long name that clashes with a package file
        // gets both problems.
        if (IsPackageFileName(*name))
            Refuse(local, "the name of one of the package's own files");
        if (EqualIgnoringAsciiCase(*name, kSplashName) || EqualIgnoringAsciiCase(*name, kLowColourSplashName))
            Warnings.push_back("'" + local +
                               "' is packed as an ordinary file: the splash is found beside Setup.exe on the "
                               "medium, not in the package; use --splash or --splash16 to place it there");
        if (!usable) return std::nullopt;
        PackInput input{Utf8Of(item.path()), *name, local, 0, {}};
        // The file is opened once to take its identity. The size comes from that identity rather
        // than from the folder listing, so the size check and the progress total use what the open
        // file reported.
        try {
            File file = File::OpenForReading(input.Path);
            input.Seen = file.Identity();
            input.Size = input.Seen.Size;
            file.Close();
        } catch (const OsError& error) {
            Refuse(local, "cannot be read: " + SystemErrorText(error.Code()));
            return std::nullopt;
        }
        // The input is still returned; the recorded problem refuses the run.
        if (!DataSizeFits(input.Size)) Refuse(local, std::string("too large: with it, ") + kDataTooLargeReason);
        return input;
    }
};

// Where the medium's Setup.exe comes from, and what becomes of it.
enum class BootstrapperOrigin { None, Given, Shipped, Resealed, Kept };
// Fields: Source is the file sealed or copied into the medium, and is empty when none is written
// (None, or Kept with a Note); Note is used only by Kept.
struct BootstrapperPlan {
    BootstrapperOrigin Origin = BootstrapperOrigin::None;
    std::string Source;  // the file to seal (or copy) into the medium; empty: none is written
    std::string Note;    // for one kept as it was: why
};

// The summary's line on the medium's Setup.exe.
std::string BootstrapperSentence(const BootstrapperPlan& plan, const CreateOptions& parsed) {
    std::string from;
    switch (plan.Origin) {
    case BootstrapperOrigin::None:
        return {};
    case BootstrapperOrigin::Kept:
        return "Setup.exe: " + plan.Note;
    case BootstrapperOrigin::Given:
        from = "from '" + plan.Source + "'";
        break;
    case BootstrapperOrigin::Shipped:
        from = "the one shipped with vxpack ('" + plan.Source + "')";
        break;
    case BootstrapperOrigin::Resealed:
        from = "the one the folder held";
        break;
    }
    std::string sentence = "Setup.exe: " + from + (parsed.NoSeal ? ", not sealed (--no-seal)" : ", sealed for this package");
    if (parsed.SignCmd) sentence += std::string(", signed; checked: ") + SignatureChecksRun();
    return sentence;
}

// A file to place beside the package: a splash picture.
struct ExtraFile {
    std::string Source;
    std::string FinalName;
};

// Every message is prefixed with the option and the path. A folder is refused before reading, and
// at most 64 << 20 = 67,108,864 bytes are read for inspect. A non-empty Problem from inspect
// refuses the run; its Warnings are only warnings.
void CheckExtra(const std::string& option, const std::string& path, InputChecker& checker,
                const std::function<Findings(const std::vector<std::uint8_t>&)>& inspect) {
    std::vector<std::uint8_t> bytes;
    try {
        std::error_code status;
        if (fs::is_directory(PathOf(path), status)) {
            checker.Problems.push_back(option + " '" + path + "': a folder, not a file");
            return;
        }
        bytes = ReadFileStart(path, std::size_t{64} << 20);
    } catch (const OsError& error) {
        checker.Problems.push_back(option + " '" + path + "': " + SystemErrorText(error.Code()));
        return;
    }
    const Findings found = inspect(bytes);
    if (!found.Problem.empty()) checker.Problems.push_back(option + " '" + path + "': " + found.Problem);
    for (const std::string& warning : found.Warnings)
        checker.Warnings.push_back(option + " '" + path + "': " + warning);
}

// A bootstrapper to be sealed must have the room for it and no signature
// yet (sealing would break it).
void CheckSealable(const std::string& label, const std::string& path, InputChecker& checker) {
    // Reads the whole image, with no size limit, to find the seal room.
    std::vector<std::uint8_t> image;
    try {
        image = ReadFileStart(path, std::numeric_limits<std::size_t>::max());
    } catch (const OsError&) {
        return;  // said by the check of the file itself
    }
    const PeSealRoom place = FindSealRoom(image);
    if (!place.Problem.empty())
        checker.Problems.push_back(label + " '" + path + "': cannot seal it: " + place.Problem +
                                   " (--no-seal copies it as it is)");
    else if (place.Signed)
        checker.Problems.push_back(label + " '" + path +
                                   "': it is signed already, and sealing would break its signature: give the "
                                   "unsigned Setup.exe and sign the medium's copy (--sign-cmd), or use --no-seal");
}

// Every file of the medium is on the disk before any takes its name.
void Finish(File& file) {
    // The sync comes before the close, so the data is on the disk before Commit gives any file its
    // name.
    file.Sync();
    file.Close();
}

// The size and digest of what was copied.
SealedFile CopyInto(const std::string& source, File out) {
    File in = File::OpenForReading(source);
    Sha256 hash;
    std::uint64_t size = 0;
    ReadInPieces(in, 1 << 16, [&](const std::uint8_t* bytes, std::size_t n) {
        out.WriteExact(bytes, n);
        hash.Update(bytes, n);
        size += n;
    });
    Finish(out);
    return SealedFile{size, hash.Finish()};
}

// A file of the medium under its temporary name. The temporary name means
// nothing to the user: a refusal names the output folder.
File CreateStaged(StagedOutput& staged, const std::string& finalName, const fs::path& outputDir) {
    // StagedOutput's OS error is raised as ToolIoError naming the final file and the output
    // folder.
    try {
        return staged.Create(finalName);
    } catch (const OsError& error) {
        throw ToolIoError("cannot write " + finalName + " into '" + Utf8Of(outputDir) + "': " + ReasonOf(error));
    }
}

void WriteInto(File file, const void* data, std::size_t size) {
    file.WriteExact(data, size);
    Finish(file);
}

// The bootstrapper is sealed for the package and pictures just staged (their
// digests taken as they were written), and signed when asked, before
// anything takes its name.
void StageBootstrapper(const std::string& source, StagedOutput& staged, const SealedPackage& files,
                       const SealedSplash& splash, const CreateOptions& parsed) {
    // Reached with --no-seal only when --sign-cmd is set; the image then goes on unsealed and seal
    // stays empty. A non-empty problem from SealImage refuses the source as InputError.
    std::vector<std::uint8_t> image = ReadFileStart(source, std::numeric_limits<std::size_t>::max());
    std::optional<SealRoom> seal;
    if (!parsed.NoSeal) {
        const SealedContents contents{files, splash};
        if (const std::string problem = SealImage(image, contents); !problem.empty())
            throw InputError("'" + source + "': cannot seal it: " + problem);
        seal = EncodeSeal(contents);
    }
    StageSealedBootstrapper(staged, kBootstrapperName, std::move(image), seal, parsed.SignCmd, parsed.Verbose);
}

// Digest and size of a buffer already in memory: the list and library files, which are built whole
// before they are written.
SealedFile DigestOfBytes(const std::uint8_t* bytes, std::size_t size) {
    Sha256 hash;
    hash.Update(bytes, size);
    return SealedFile{size, hash.Finish()};
}

// The title opens the progress window's message, and the bootstrapper's
// sentence follows it directly.
void CheckTitle(const std::string& title, std::vector<std::string>& warnings) {
    // Works on the title as given in UTF-8, not on its code page 936 form. The early return on
    // empty also keeps title.back() below from reading an empty string.
    if (title.empty()) {
        warnings.push_back("the title is empty: the progress window names no application");
        return;
    }
    if (title.find_first_of("\r\n") != std::string::npos)
        warnings.push_back("the title holds a line break: the progress window's message breaks there");
    // A blank, or the ideographic space of Chinese text (in UTF-8).
    const bool blankAtEnd = title.back() == ' ' || (title.size() >= 3 && title.compare(title.size() - 3, 3, "\xE3\x80\x80") == 0);
    if (!blankAtEnd)
        warnings.push_back("the title does not end with a blank: the bootstrapper's sentence follows it directly, "
                           "so the two run together; end it with a blank, as in --title \"My App 1.0 \"");
}

// What a run of create writes, once every input has been looked at.
struct MediumPlan {
    // Holds only input that passed every check; Title is already converted, and Extras lists
    // Setup.bmp before Setup16.bmp.
    fs::path OutputDir;
    std::string Title;  // code page 936
    std::vector<PackInput> Inputs;
    std::vector<ExtraFile> Extras;
    BootstrapperPlan Bootstrapper;
};

// Where this vxpack looked for the Setup.exe that ships with it.
std::string ShippedPlacesText() {
    // Joins the places into one clause, for example "looked for 'A' and 'B'", quoted in the
    // warning that no Setup.exe ships.
    std::string text;
    for (const fs::path& place : ShippedBootstrapperPlaces(PathOf(ThisProgramPath()).parent_path()))
        text += (text.empty() ? "looked for '" : " and '") + Utf8Of(place) + "'";
    return text;
}

// Where the medium's Setup.exe comes from. It always matches the package
// it ships with: a Setup.exe given or shipped with vxpack is sealed for
// it, and so is one the output folder holds already, unless it is signed
// (sealing would break the signature, and kept, it would stay sealed for
// the package it was made with: every end user would get the seal's
// refusal) or --no-seal keeps it as it is.
BootstrapperPlan PlanBootstrapper(const CreateOptions& parsed, const fs::path& outputDir, InputChecker& checker) {
    // The sources are tried in order: --setup-exe, then one OUT holds already (found in any letter
    // case), then the shipped one. Checks only record problems, and the plan is returned even when
    // they fail, because CheckCreate throws on Problems later.
    if (parsed.SetupExe) {
        CheckExtra("--setup-exe", *parsed.SetupExe, checker, CheckBootstrapper);
        if (!parsed.NoSeal) CheckSealable("--setup-exe", *parsed.SetupExe, checker);
        return {BootstrapperOrigin::Given, *parsed.SetupExe, {}};
    }
    std::error_code status;
    const std::string kept = FindIgnoringCase(Utf8Of(outputDir), kBootstrapperName);
    if (fs::is_regular_file(PathOf(kept), status)) {
        // --no-seal with --sign-cmd passes OUT's file through signing unsealed. Without --sign-cmd
        // it is Kept with no Source, so no Setup.exe is staged.
        if (parsed.NoSeal)
            return parsed.SignCmd ? BootstrapperPlan{BootstrapperOrigin::Resealed, kept, {}}
                                  : BootstrapperPlan{BootstrapperOrigin::Kept, {}, "kept as it was, not sealed for this package (--no-seal)"};
        std::vector<std::uint8_t> image;
        try {
            image = ReadFileStart(kept, std::numeric_limits<std::size_t>::max());
        } catch (const OsError& error) {
            // A read failure records a problem and returns the empty plan.
            checker.Problems.push_back("'" + kept + "': " + SystemErrorText(error.Code()));
            return {};
        }
        const PeSealRoom place = FindSealRoom(image);
        // With no seal room the file is kept unsealed with a note; this is not a refusal.
        if (!place.Problem.empty())
            return {BootstrapperOrigin::Kept, {}, "kept as it was: it has no seal room (" + place.Problem + ")"};
        if (place.Signed) {
            checker.Problems.push_back(
                "'" + kept +
                "' is signed: it cannot be sealed for the new package without breaking its signature, and kept "
                "it would refuse the new package; give the unsigned Setup.exe with --setup-exe and sign it "
                "with --sign-cmd (or keep it as it is with --no-seal)");
            return {};
        }
        return {BootstrapperOrigin::Resealed, kept, {}};
    }
    // --no-setup-exe is only consulted when OUT has no Setup.exe of its own.
    if (parsed.NoSetupExe) return {};
    const std::optional<fs::path> shipped = FindShippedBootstrapper();
    if (!shipped) {
        // Only a warning, which --strict turns into a refusal.
        checker.Warnings.push_back("no Setup.exe goes onto the medium: none was given (--setup-exe), '" +
                                   Utf8Of(outputDir) + "' holds none, and none ships with this vxpack (" +
                                   ShippedPlacesText() + "); --no-setup-exe leaves it out on purpose");
        return {};
    }
    const std::string path = Utf8Of(*shipped);
    CheckExtra("the shipped Setup.exe", path, checker, CheckBootstrapper);
    if (!parsed.NoSeal) CheckSealable("the shipped Setup.exe", path, checker);
    return {BootstrapperOrigin::Shipped, path, {}};
}


// Everything is looked at before the first byte is compressed: refused
// input raises InputError or ProblemsFound, having written nothing; the
// warnings are said here.
MediumPlan CheckCreate(const CreateOptions& parsed) {
    // Title problems are recorded rather than thrown, but a missing input folder or an OUT that is
    // a file throws at once, because nothing else can be checked then.
    const fs::path inputDir = PathOf(parsed.InputDir);
    const fs::path outputDir = PathOf(parsed.OutputDir);
    InputChecker checker;
    const auto title = ToPackageText(parsed.Title);
    if (!title)
        checker.Problems.push_back("the title cannot be written in code page 936: " + UnwritableBecause(parsed.Title));
    else if (title->size() > kTitleFieldSize)
        checker.Problems.push_back("the title is " + std::to_string(title->size()) +
                                   " bytes in code page 936, more than " + std::to_string(kTitleFieldSize));
    CheckTitle(parsed.Title, checker.Warnings);
    std::error_code status;
    if (!fs::is_directory(inputDir, status))
        throw InputError("'" + Utf8Of(inputDir) + "' is not a folder" +
                         (fs::exists(inputDir, status) ? "" : ": it does not exist"));
    if (fs::exists(outputDir, status) && !fs::is_directory(outputDir, status))
        throw InputError("'" + Utf8Of(outputDir) +
                         "' already exists and is not a folder: OUT is the folder of the medium");
    // Testing both directions tells the two cases apart: each folder inside the other means they
    // are the same folder.
    if (IsInside(outputDir, inputDir))
        checker.Problems.push_back(
            "the output folder '" + Utf8Of(outputDir) + "' is " +
            (IsInside(inputDir, outputDir) ? "the input folder itself" : "inside the input folder") +
            ": a second run would pack the package into itself; choose a folder outside '" + Utf8Of(inputDir) + "'");
    std::vector<PackInput> inputs = checker.Collect(inputDir);
    std::vector<ExtraFile> extras;
    BootstrapperPlan bootstrapper = PlanBootstrapper(parsed, outputDir, checker);
    // Each splash option given is checked and planned under its medium name, Setup.bmp for
    // --splash and Setup16.bmp for --splash16.
    for (const bool lowColour : {false, true}) {
        const std::string option = lowColour ? "--splash16" : "--splash";
        if (const auto& picture = lowColour ? parsed.Splash16 : parsed.Splash) {
            CheckExtra(option, *picture, checker, [lowColour](const std::vector<std::uint8_t>& bytes) {
                return CheckSplashBitmap(bytes, lowColour);
            });
            extras.push_back({*picture, lowColour ? kLowColourSplashName : kSplashName});
        }
    }
    // Uses inputs that passed their checks, so a refused setup.exe also draws this warning.
    const bool hasSecondStage = std::any_of(
        inputs.begin(), inputs.end(), [](const PackInput& input) { return IsSecondStageName(input.Name); });
    if (!hasSecondStage)
        checker.Warnings.push_back("'" + Utf8Of(inputDir) +
                                   "' holds no setup.exe: the bootstrapper will have nothing to start");
    // With --strict every warning refuses the input, as test counts it as damage.
    if (parsed.Strict)
        checker.Problems.insert(checker.Problems.end(), checker.Warnings.begin(), checker.Warnings.end());
    else
        for (const std::string& warning : checker.Warnings) Warn(warning);
    // Throwing here writes nothing, because WriteMedium is never reached.
    if (!checker.Problems.empty()) throw ProblemsFound(checker.Problems, kUsage);
    // title is non-empty here: a failed conversion would have added a problem and the throw above
    // would have been taken.
    return MediumPlan{outputDir, *title, std::move(inputs), std::move(extras), std::move(bootstrapper)};
}

// Writes the checked plan into its folder: every file under a temporary
// name first, then all of them take their names.
void WriteMedium(const MediumPlan& plan, const CreateOptions& parsed) {
    // Without -j the value comes from DefaultJobs; EffectiveJobs then settles the count used and
    // reported in the summary.
    const unsigned jobs = EffectiveJobs(parsed.Jobs.value_or(DefaultJobs()));
    const bool quiet = parsed.Quiet;
    const fs::path& outputDir = plan.OutputDir;
    const std::vector<PackInput>& inputs = plan.Inputs;
    const std::vector<ExtraFile>& extras = plan.Extras;

    // Every name the medium may hold (Setup.exe, both pictures and the package files) is given to
    // StagedOutput when it opens the folder.
    std::vector<std::string> mediumNames = {kBootstrapperName, kSplashName, kLowColourSplashName};
    for (const PackageFileName& own : kPackageFileNames) mediumNames.push_back(own.Checked);
    // The folder is opened before the first file is written to it; a
    // refusal reads as one of that first file.
    std::optional<StagedOutput> opened;
    try {
        opened.emplace(outputDir, mediumNames);
    } catch (const OsError& error) {
        throw ToolIoError(std::string("cannot write ") + kDataFileName.Checked + " into '" + Utf8Of(outputDir) +
                          "': " + ReasonOf(error));
    }
    StagedOutput& staged = *opened;
    // The progress total is the sizes seen at check time; totalInput below counts the bytes
    // actually read.
    std::uint64_t checkedInput = 0;
    for (const PackInput& input : inputs) checkedInput += input.Size;
    ProgressBar progress(!quiet && ErrorStreamIsTerminal(), "packing");
    progress.SetTotal(checkedInput);
    PackOptions options;
    options.Jobs = jobs;
    options.Fast = parsed.Fast;
    options.Progress = &progress;
    // With -v each input is named through the progress bar as it is packed.
    if (parsed.Verbose) options.Packed = [&](const PackInput& input) { progress.Note(input.Shown); };
    // The seal's digest of the data file, taken from the bytes written:
    // the staged files are not opened again.
    Sha256 dataHash;
    std::uint64_t dataWritten = 0;
    // Sees every byte written to the data file, giving the seal its digest and size without the
    // staged file being opened again.
    options.Wrote = [&](const std::uint8_t* bytes, std::size_t n) {
        dataHash.Update(bytes, n);
        dataWritten += n;
    };

    File data = CreateStaged(staged, kDataFileName.Checked, outputDir);
    // The loop below reads packed[i] for each input, in the inputs' order.
    const std::vector<PackedStream> packed = PackStreams(inputs, options, data);
    Finish(data);
    std::vector<std::uint8_t> list;
    std::uint64_t dataSize = 0;
    std::uint64_t totalInput = 0;  // the bytes read and packed
    EndUserWait wait;
    // Builds _SETUP.LST: one record per input in package order, then the count field at the end.
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        totalInput += packed[i].InputSize;
        const auto record = EncodeListEntry(ListEntry{inputs[i].Name, packed[i].CompressedSize, packed[i].Checksum});
        list.insert(list.end(), record.begin(), record.end());
        dataSize += static_cast<std::uint64_t>(packed[i].CompressedSize);
        // The end-user wait estimate grows with each stream's compressed size.
        wait.Add(packed[i].CompressedSize);
    }
    const auto count = static_cast<std::uint32_t>(inputs.size());
    const auto countField = EncodeListCount(count);
    list.insert(list.end(), countField.begin(), countField.end());
    WriteInto(CreateStaged(staged, kListFileName.Checked, outputDir), list.data(), list.size());
    const auto library = EncodeLibraryFile(plan.Title);
    WriteInto(CreateStaged(staged, kLibraryFileName.Checked, outputDir), library.data(), library.size());
    // The seal's digests in the order list, data, library: the list and library from their
    // buffers, the data from the bytes written.
    const SealedPackage files{DigestOfBytes(list.data(), list.size()), SealedFile{dataWritten, dataHash.Finish()},
                              DigestOfBytes(library.data(), library.size())};
    // The pictures before the bootstrapper, whose seal covers them too, each
    // digested as it is written: no staged file is opened again.
    SealedSplash splash;
    // A picture that is not given leaves its slot in splash as default-constructed.
    for (const ExtraFile& extra : extras) {
        const SealedFile written = CopyInto(extra.Source, CreateStaged(staged, extra.FinalName, outputDir));
        for (std::size_t i = 0; i < splash.size(); ++i)
            if (extra.FinalName == kSealedSplashNames[i]) splash[i] = written;
    }
    const BootstrapperPlan& bootstrapper = plan.Bootstrapper;
    // An empty Source (None, or Kept) stages no Setup.exe. A plain copy happens only with
    // --no-seal and no --sign-cmd; sealing or signing goes through StageBootstrapper.
    if (!bootstrapper.Source.empty()) {
        if (!parsed.NoSeal || parsed.SignCmd)
            StageBootstrapper(bootstrapper.Source, staged, files, splash, parsed);
        else
            CopyInto(bootstrapper.Source, CreateStaged(staged, kBootstrapperName, outputDir));
    }
    // The splash of an earlier build must not ship with this one.
    for (const char* picture : {kSplashName, kLowColourSplashName}) {
        // A picture of an earlier build is retired only when this run made no file of that name.
        const bool made = std::any_of(extras.begin(), extras.end(),
                                      [&](const ExtraFile& extra) { return extra.FinalName == picture; });
        if (!made) staged.Retire(picture);
    }
    // The last chance to stop: once Commit runs, the staged files take their names. An interrupt
    // before this point leaves OUT as it was.
    ThrowIfInterrupted();
    // Commit reports the names it removed, which the summary lists as left by an earlier build.
    const std::vector<std::string> removed = staged.Commit();
    progress.Finish();
    if (!quiet) {
        // A Compressor of DefaultCodec is built here only to name its engine and level in the
        // summary.
        Printf(stderr, "packed %u files, %llu bytes into %llu bytes (%s, %u jobs)\n", count,
                     static_cast<unsigned long long>(totalInput), static_cast<unsigned long long>(dataSize),
                     Compressor(DefaultCodec(), options.Fast).Description(), jobs);
        Printf(stderr, "%s\n", WaitSentence(wait.Milliseconds()).c_str());
        if (const std::string said = BootstrapperSentence(bootstrapper, parsed); !said.empty())
            Printf(stderr, "%s\n", said.c_str());
        for (const std::string& name : removed)
            Printf(stderr, "removed '%s', left by an earlier build\n", name.c_str());
        if (!staged.StaleRemoved().empty())
            Printf(stderr, "removed %zu temporary files that an earlier, killed run left\n",
                         staged.StaleRemoved().size());
    }
}

}  // namespace

// --help prints and returns at once without checking anything. Otherwise every check runs before
// any write, and failures are raised to the caller, which maps them to exit codes.
int RunCreate(const CreateOptions& parsed) {
    if (parsed.Help) {
        Print(stdout, CreateHelp());
        return kSuccess;
    }
    WriteMedium(CheckCreate(parsed), parsed);
    return kSuccess;
}

}  // namespace vx::tool
