#include "vxpack/medium_seal.hpp"

#include <limits>

#include "file/file.hpp"
#include "file/os_error.hpp"
#include "file/system_text.hpp"
#include "package/facts.hpp"
#include "package/pe_seal.hpp"
#include "vxpack/medium_check.hpp"
#include "vxpack/staged_output.hpp"
#include "vxpack/text_encoding.hpp"
#include "vxpack/tool_error.hpp"

namespace vx::tool {

SealedPackage DigestsOfPackage(const PackagePaths& paths) {
    SealedPackage files;
    const std::string* const inOrder[] = {&paths.List, &paths.Data, &paths.Library};
    for (std::size_t i = 0; i < files.size(); ++i) {
        File file = File::OpenForReading(*inOrder[i]);
        files[i] = DigestOfOpenFile(file);
        file.Close();
    }
    return files;
}

SealFindings InspectSeal(const std::vector<std::uint8_t>& image, const PackagePaths& paths) {
    SealFindings found;
    const PeSealRoom place = FindSealRoom(image);
    found.Signed = place.Signed;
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
    SealedPackage actual;
    try {
        actual = DigestsOfPackage(paths);
    } catch (const OsError& error) {
        found.Status = SealStatus::NotMatching;
        found.Detail = std::string("a package file cannot be read: ") + error.what();
        return found;
    }
    found.Status = SealStatus::Matching;
    for (std::size_t i = 0; i < actual.size(); ++i) {
        if (actual[i] == seal.Files[i]) continue;
        found.Status = SealStatus::NotMatching;
        found.Detail += std::string(found.Detail.empty() ? "" : ", ") + kPackageFileNames[i].Checked +
                        (actual[i].Size != seal.Files[i].Size ? " (size " + std::to_string(actual[i].Size) +
                                                                    ", sealed " + std::to_string(seal.Files[i].Size) + ")"
                                                              : " (content)");
    }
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

const char* SealStatusCode(SealStatus status) {
    switch (status) {
    case SealStatus::Matching:
        return "matching";
    case SealStatus::NotMatching:
        return "not_matching";
    case SealStatus::Unusable:
        return "unusable";
    case SealStatus::NotSealed:
        break;
    }
    return "not_sealed";
}

const char* SignatureStatusCode(SignatureStatus status) {
    return status == SignatureStatus::CertificateTable ? "certificate_table" : "unsigned";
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
