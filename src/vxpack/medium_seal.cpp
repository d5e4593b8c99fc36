#include "vxpack/medium_seal.hpp"

#include <filesystem>
#include <limits>

#include "file/file.hpp"
#include "file/os_error.hpp"
#include "file/system_text.hpp"
#include "package/facts.hpp"
#include "package/little_endian.hpp"
#include "package/pe_seal.hpp"
#include "vxpack/medium_check.hpp"
#include "vxpack/staged_output.hpp"
#include "vxpack/text_encoding.hpp"
#include "vxpack/tool_error.hpp"

namespace vx::tool {

namespace {

SealedFile DigestOf(const std::string& path) {
    File file = File::OpenForReading(path);
    const SealedFile sealed = DigestOfOpenFile(file);
    file.Close();
    return sealed;
}

// How one file differs from its seal: "" when it does not.
std::string Difference(const std::optional<SealedFile>& actual, const std::optional<SealedFile>& sealed) {
    if (actual == sealed) return {};
    if (!actual) return " (missing)";
    if (!sealed) return " (added)";
    if (actual->Size != sealed->Size)
        return " (size " + std::to_string(actual->Size) + ", sealed " + std::to_string(sealed->Size) + ")";
    return " (content)";
}

}  // namespace

SplashPaths SplashPathsIn(const std::string& dir) {
    SplashPaths paths;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        std::string path = FindIgnoringCase(dir, kSealedSplashNames[i]);
        std::error_code status;
        if (std::filesystem::is_regular_file(PathOf(path), status)) paths[i] = std::move(path);
    }
    return paths;
}

SealedContents DigestsOfMedium(const PackagePaths& paths, const SplashPaths& splash) {
    SealedContents contents;
    const std::string* const inOrder[] = {&paths.List, &paths.Data, &paths.Library};
    for (std::size_t i = 0; i < contents.Package.size(); ++i) contents.Package[i] = DigestOf(*inOrder[i]);
    for (std::size_t i = 0; i < contents.Splash.size(); ++i)
        if (splash[i]) contents.Splash[i] = DigestOf(*splash[i]);
    return contents;
}

SealFindings InspectSeal(const std::vector<std::uint8_t>& image, const PackagePaths& paths, const SplashPaths& splash) {
    SealFindings found;
    const PeSealRoom place = FindSealRoom(image);
    found.Signed = place.Signed;
    if (place.EarlierFormat && place.RoomAt + 12 <= image.size() &&
        ReadLittleEndian(image.data() + place.RoomAt + 8, 4) != 0) {
        // It still checks the package, but not the pictures it parses
        // elevated: such a seal no longer vouches for the medium.
        found.Status = SealStatus::Unusable;
        found.Detail = "it is sealed in an earlier format, which leaves the splash pictures unchecked; seal the "
                       "medium again with a Setup.exe of this release";
        return found;
    }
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
    SealedContents actual;
    try {
        actual = DigestsOfMedium(paths, splash);
    } catch (const OsError& error) {
        found.Status = SealStatus::NotMatching;
        found.Detail = std::string("a file of the medium cannot be read: ") + error.what();
        return found;
    }
    found.Status = SealStatus::Matching;
    const auto note = [&](const char* name, const std::string& difference) {
        if (difference.empty()) return;
        found.Status = SealStatus::NotMatching;
        found.Detail += std::string(found.Detail.empty() ? "" : ", ") + name + difference;
    };
    for (std::size_t i = 0; i < actual.Package.size(); ++i)
        note(kPackageFileNames[i].Checked, Difference(actual.Package[i], seal.Contents.Package[i]));
    for (std::size_t i = 0; i < actual.Splash.size(); ++i)
        note(kSealedSplashNames[i], Difference(actual.Splash[i], seal.Contents.Splash[i]));
    if (found.Status == SealStatus::NotMatching) found.Detail = "differs from the seal: " + found.Detail;
    return found;
}

const char* SealStatusText(SealStatus status) {
    switch (status) {
    case SealStatus::Matching:
        return "sealed and matching";
    case SealStatus::NotMatching:
        return "sealed, not matching";
    case SealStatus::Unusable:
        return "unusable seal";
    case SealStatus::NotSealed:
        break;
    }
    return "not sealed";
}

std::string SignCommandFor(const std::string& command, const std::string& path) {
#ifdef _WIN32
    // A Windows path holds no double quote.
    const std::string quoted = "\"" + path + "\"";
#else
    std::string quoted = "'";
    for (const char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    quoted += "'";
#endif
    std::string line;
    for (std::size_t i = 0; i < command.size(); ++i) {
        if (command.compare(i, 2, "{}") == 0) {
            line += quoted;
            ++i;
        } else {
            line += command[i];
        }
    }
    return line;
}

void StageSealedBootstrapper(StagedOutput& staged, const std::string& finalName,
                             const std::vector<std::uint8_t>& image, const std::optional<SealRoom>& seal,
                             const std::optional<std::string>& signCommand) {
    File out = staged.Create(finalName);
    out.WriteExact(image.data(), image.size());
    out.Sync();
    out.Close();
    if (!signCommand) return;
    const std::string stagedPath = Utf8Of(staged.TemporaryPathOf(finalName));
    const int status = RunThroughShell(SignCommandFor(*signCommand, stagedPath));
    if (status != 0)
        throw InputError("the signing command failed (exit status " + std::to_string(status) +
                         "); the medium is unchanged");
    // The command may have replaced the file: what takes the name must
    // still be a Setup.exe with this seal.
    const std::vector<std::uint8_t> signedImage =
        ReadFileStart(stagedPath, std::numeric_limits<std::size_t>::max());
    const PeSealRoom place = FindSealRoom(signedImage);
    if (seal && (!place.Problem.empty() || ReadSealRoom(signedImage, place) != *seal))
        throw InputError("the signing command left no Setup.exe with the seal just written" +
                         (place.Problem.empty() ? std::string() : " (" + place.Problem + ")") +
                         "; the medium is unchanged");
}

}  // namespace vx::tool
