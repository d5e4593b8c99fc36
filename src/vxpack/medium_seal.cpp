/*
 * Computes digests of a medium's package files and splash pictures and compares them with the seal
 * decoded from a Setup.exe image, reporting the result as a status with text and code. InspectSeal
 * finds the seal room and decodes it, then reads the files through DigestsOfMedium and DigestOf
 * and compares each with Difference, collecting the names that differ. StageSealedBootstrapper
 * writes a sealed image into the staged output. When a signing command is given, it first runs the
 * command on a copy in a per-process temporary folder, using a line built by SignCommandFor. It
 * then reads the copy back and requires that the seal survived and that a matching signature
 * covers the file.
 */
#include "vxpack/medium_seal.hpp"

#include <filesystem>
#include <limits>
#include <string>

#include "file/file.hpp"
#include "file/os_error.hpp"
#include "file/system_text.hpp"
#include "file/this_process.hpp"
#include "package/facts.hpp"
#include "package/little_endian.hpp"
#include "package/pe_seal.hpp"
#include "vxpack/authenticode.hpp"
#include "vxpack/console_output.hpp"
#include "vxpack/medium_check.hpp"
#include "vxpack/signature_verification.hpp"
#include "vxpack/staged_output.hpp"
#include "vxpack/text_encoding.hpp"
#include "vxpack/tool_error.hpp"

namespace vx::tool {

namespace {

// Closes the file explicitly before returning. An OsError from opening or reading passes to the
// caller, and InspectSeal reports it as NotMatching.
SealedFile DigestOf(const std::string& path) {
    File file = File::OpenForReading(path);
    const SealedFile sealed = DigestOfOpenFile(file);
    file.Close();
    return sealed;
}

// How one file differs from its seal: "" when it does not.
std::string Difference(const std::optional<SealedFile>& actual, const std::optional<SealedFile>& sealed) {
    // Equal optionals mean no difference: both absent, or both present with equal digests. A
    // picture that was absent when the medium was sealed and is still absent therefore matches.
    // The cases are tried in order: missing, then added, then size, and content only when the
    // sizes agree. Example: actual size 10 and sealed size 12 give " (size 10, sealed 12)".
    if (actual == sealed) return {};
    if (!actual) return " (missing)";
    if (!sealed) return " (added)";
    if (actual->Size != sealed->Size)
        return " (size " + std::to_string(actual->Size) + ", sealed " + std::to_string(sealed->Size) + ")";
    return " (content)";
}

}  // namespace

// Each slot i is looked up under kSealedSplashNames[i]. It stays empty unless is_regular_file
// reports a regular file. The error_code overload returns false on a failed check instead of
// throwing.
SplashPaths SplashPathsIn(const std::string& dir) {
    SplashPaths paths;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        std::string path = FindIgnoringCase(dir, kSealedSplashNames[i]);
        std::error_code status;
        if (std::filesystem::is_regular_file(PathOf(path), status)) paths[i] = std::move(path);
    }
    return paths;
}

// Package digests are taken in the order list, data, library. This order must line up with
// contents.Package and with kPackageFileNames in InspectSeal. Absent splash slots stay empty,
// matching a seal recorded without those pictures.
SealedContents DigestsOfMedium(const PackagePaths& paths, const SplashPaths& splash) {
    SealedContents contents;
    const std::string* const inOrder[] = {&paths.List, &paths.Data, &paths.Library};
    for (std::size_t i = 0; i < contents.Package.size(); ++i) contents.Package[i] = DigestOf(*inOrder[i]);
    for (std::size_t i = 0; i < contents.Splash.size(); ++i)
        if (splash[i]) contents.Splash[i] = DigestOf(*splash[i]);
    return contents;
}

// Checks run from format to contents. An earlier-format room is reported before any room problem,
// then an empty or unusable state is reported, and only the Sealed state leads to reading the
// files. Each early return leaves Status at NotSealed unless it sets another.
SealFindings InspectSeal(const std::vector<std::uint8_t>& image, const PackagePaths& paths, const SplashPaths& splash) {
    SealFindings found;
    const PeSealRoom place = FindSealRoom(image);
    found.Signed = place.Signed;
    // The bound RoomAt + 12 <= image.size() keeps the four-byte read at RoomAt + 8 inside the
    // image. An earlier-format room whose word there is zero falls through to the ordinary checks.
    if (place.EarlierFormat && place.RoomAt + 12 <= image.size() &&
        ReadLittleEndian(image.data() + place.RoomAt + 8, 4) != 0) {
        // It still checks the package, but not the pictures it parses
        // elevated: such a seal no longer vouches for the medium.
        found.Status = SealStatus::EarlierFormat;
        found.Detail = "it is sealed in an earlier format, which leaves the splash pictures unchecked; seal the "
                       "medium again with a Setup.exe of this release";
        return found;
    }
    // A room problem leaves Status at NotSealed, with the problem as Detail.
    if (!place.Problem.empty()) {
        found.Detail = place.Problem;
        return found;
    }
    const ReadSeal seal = DecodeSeal(ReadSealRoom(image, place));
    switch (seal.State) {
    case SealState::Empty:
        found.Detail = "its seal room is empty";
        return found;
    case SealState::Unusable:
        found.Status = SealStatus::Unusable;
        found.Detail = "its seal room holds a state this vxpack does not know; Setup.exe refuses every package";
        return found;
    case SealState::Sealed:
        break;
    }
    // A read failure of any medium file becomes a NotMatching report rather than an exception. One
    // unreadable file therefore still yields findings.
    SealedContents actual;
    try {
        actual = DigestsOfMedium(paths, splash);
    } catch (const OsError& error) {
        found.Status = SealStatus::NotMatching;
        found.Detail = std::string("a file of the medium cannot be read: ") + error.what();
        return found;
    }
    // Status starts as Matching, and note lowers it on the first difference. Detail joins "name
    // difference" pieces with ", ". Example: the data size differs and a picture was added, giving
    // "differs from the seal: <data name> (size 10, sealed 12), <picture name> (added)".
    found.Status = SealStatus::Matching;
    const auto note = [&](const char* name, const std::string& difference) {
        if (difference.empty()) return;
        found.Status = SealStatus::NotMatching;
        found.Differing.emplace_back(name);
        found.Detail += std::string(found.Detail.empty() ? "" : ", ") + name + difference;
    };
    for (std::size_t i = 0; i < actual.Package.size(); ++i)
        note(kPackageFileNames[i].Checked, Difference(actual.Package[i], seal.Contents.Package[i]));
    for (std::size_t i = 0; i < actual.Splash.size(); ++i)
        note(kSealedSplashNames[i], Difference(actual.Splash[i], seal.Contents.Splash[i]));
    if (found.Status == SealStatus::NotMatching) found.Detail = "differs from the seal: " + found.Detail;
    return found;
}

// NotSealed breaks out to the shared fallback, so any value not listed also reads "not sealed".
const char* SealStatusText(SealStatus status) {
    switch (status) {
    case SealStatus::Matching:
        return "sealed and matching";
    case SealStatus::NotMatching:
        return "sealed, not matching";
    case SealStatus::Unusable:
        return "unusable seal";
    case SealStatus::EarlierFormat:
        return "sealed in an earlier format";
    case SealStatus::NotSealed:
        break;
    }
    return "not sealed";
}

// Uses the same fallback as SealStatusText: anything not listed maps to "not_sealed".
const char* SealStatusCode(SealStatus status) {
    switch (status) {
    case SealStatus::Matching:
        return "matching";
    case SealStatus::NotMatching:
        return "not_matching";
    case SealStatus::Unusable:
        return "unusable";
    case SealStatus::EarlierFormat:
        return "earlier_format";
    case SealStatus::NotSealed:
        break;
    }
    return "not_sealed";
}

// On Windows the path argument is unused. The line names the variable instead, so the caller must
// set that variable before running it. Elsewhere the path is wrapped in single quotes, and each '
// becomes '\''; for example, a'b becomes 'a'\''b'.
std::string SignCommandFor(const std::string& command, const std::string& path) {
#ifdef _WIN32
    // cmd expands %...% (and !...!) even inside quotes: the path reaches
    // the command through a variable, which cmd expands once and never
    // reads again.
    (void)path;
    const std::string quoted = std::string("\"%") + kSignFileVariable + "%\"";
#else
    std::string quoted = "'";
    for (const char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    quoted += "'";
#endif
    // {} in the user's own quotes is the same placeholder: the path is
    // quoted once, by this tool.
    std::string line;
    // Scans left to right and tries the quoted forms before the bare {}. This way "{}" and '{}'
    // are consumed whole rather than leaving the user's quotes around this tool's. Example: sign
    // '{}' with path /t/a becomes sign '/t/a'. Other text is copied unchanged.
    for (std::size_t i = 0; i < command.size();) {
        bool replaced = false;
        for (const char* placeholder : {"\"{}\"", "'{}'", "{}"}) {
            const std::size_t length = std::char_traits<char>::length(placeholder);
            if (command.compare(i, length, placeholder) == 0) {
                line += quoted;
                i += length;
                replaced = true;
                break;
            }
        }
        if (!replaced) line += command[i++];
    }
    return line;
}

// On other systems every path is accepted, because SignCommandFor quotes it for sh.
std::string UnsignablePathReason(const std::string& path) {
#ifdef _WIN32
    if (path.find_first_of("%!") != std::string::npos)
        return "its path '" + path + "' holds % or !, which cmd would expand";
#else
    (void)path;
#endif
    return {};
}

namespace {

namespace fs = std::filesystem;

// A folder of this run's own for the file a signing command works on: the
// staged files are held without write sharing until they take their
// names, so a signing tool could not open them on Windows.
class SigningFolder {
public:
    // The folder name carries the process id, and a leftover folder of that name is removed first.
    // create_directory throws on failure here, so signing stops before anything is written. The
    // destructor removes the folder and whatever the command left in it, ignoring errors.
    SigningFolder() {
        dir_ = fs::temp_directory_path() / PathOf("vxpack-sign-" + std::to_string(ProcessId()));
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
        fs::create_directory(dir_);
    }
    ~SigningFolder() {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    SigningFolder(const SigningFolder&) = delete;
    SigningFolder& operator=(const SigningFolder&) = delete;
    const fs::path& Dir() const noexcept { return dir_; }

private:
    fs::path dir_;
};

// What the command made must be signed, and signed over this very file.
void CheckSigned(const std::vector<std::uint8_t>& image) {
    const AuthenticodeFindings found = InspectAuthenticode(image);
    switch (found.State) {
    case DigestState::Unsigned:
        throw ToolIoError("the signing command signed nothing: Setup.exe carries no certificate table; "
                          "the medium is unchanged",
                          "signing_signed_nothing");
    case DigestState::NotMatching:
        throw ToolIoError("the signing command signed something else: " + found.Detail + "; the medium is unchanged",
                          "signing_signed_other");
    case DigestState::Unreadable:
    case DigestState::Unchecked:
        throw ToolIoError("the signing command left a signature this vxpack cannot check: " + found.Detail +
                          " (sign with a SHA-256 digest); the medium is unchanged",
                          "signing_unchecked");
    case DigestState::Matching:
        break;
    }
    if (const SignatureVerification verified = VerifySignature(found); verified.State == SignatureCheck::Failed)
        throw ToolIoError("the signing command left a broken signature: " + verified.Detail +
                          "; the medium is unchanged",
                          "signing_not_verified");
}

}  // namespace

// image is taken by value so it can be replaced by the signed bytes read back. The folder lives
// through the whole if block, so the copy is read back before it is removed.
void StageSealedBootstrapper(StagedOutput& staged, const std::string& finalName, std::vector<std::uint8_t> image,
                             const std::optional<SealRoom>& seal, const std::optional<std::string>& signCommand,
                             bool verbose) {
    if (signCommand) {
        const SigningFolder folder;
        const std::string path = Utf8Of(folder.Dir() / PathOf(finalName));
        if (const std::string reason = UnsignablePathReason(path); !reason.empty())
            throw InputError("cannot sign Setup.exe: " + reason + "; set TEMP to a folder without them",
                             "signing_path_unusable");
        {
            // The copy is written, synced and closed in its own scope before the command runs. The
            // file is then complete, and this process holds no handle on it.
            File out = File::CreateForWriting(path);
            out.WriteExact(image.data(), image.size());
            out.Sync();
            out.Close();
        }
        // On Windows the command line refers to this variable rather than to the path, so it must
        // be set before the command runs.
        SetProcessEnvironment(kSignFileVariable, path);
        const std::string line = SignCommandFor(*signCommand, path);
        if (verbose) Printf(stderr, "running: %s\n", line.c_str());
        const int status = RunThroughShell(line);
        if (status != 0)
            throw InputError("the signing command failed (exit status " + std::to_string(status) +
                             "); the medium is unchanged",
                             "signing_failed");
        // The command may have replaced the file: what takes the name must
        // still be a Setup.exe with this seal, signed over itself.
        image = ReadFileStart(path, std::numeric_limits<std::size_t>::max());
        const PeSealRoom place = FindSealRoom(image);
        if (seal && (!place.Problem.empty() || ReadSealRoom(image, place) != *seal))
            throw InputError("the signing command left no Setup.exe with the seal just written" +
                             (place.Problem.empty() ? std::string() : " (" + place.Problem + ")") +
                             "; the medium is unchanged",
                             "signing_lost_seal");
        CheckSigned(image);
    }
    // Only an unsigned image or a checked signed one reaches this point. Any failure above raises
    // first, so the staged output gets no file of this name.
    File out = staged.Create(finalName);
    out.WriteExact(image.data(), image.size());
    out.Sync();
    out.Close();
}

}  // namespace vx::tool
