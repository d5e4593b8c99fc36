#pragma once
// The seal of a medium as vxpack makes and reports it: the medium's
// Setup.exe sealed for its package (package/pe_seal.hpp), then, when the
// publisher gives a command for it, signed; and an existing medium's
// Setup.exe held against its package.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "package/package_files.hpp"
#include "package/seal.hpp"

namespace vx::tool {

class StagedOutput;

// Where the splash pictures lie, in the order of kSealedSplashNames; none
// for one that is absent.
using SplashPaths = std::array<std::optional<std::string>, 2>;
// The pictures beside the package in dir as Setup.exe finds them: a plain
// file of the name, letter case aside.
SplashPaths SplashPathsIn(const std::string& dir);

// What a seal records of these files, each read whole.
SealedContents DigestsOfMedium(const PackagePaths& paths, const SplashPaths& splash);

enum class SealStatus {
    NotSealed,    // an empty room, or no room at all (Detail says which)
    Matching,     // sealed for exactly these files, pictures present and absent alike
    NotMatching,  // sealed for others: Setup.exe refuses this package
    Unusable,     // a room this tool cannot read: counts as broken
    EarlierFormat,  // sealed by a release that left the splash pictures unchecked: counts as broken
};
struct SealFindings {
    SealStatus Status = SealStatus::NotSealed;
    bool Signed = false;  // it carries a certificate table (the chain is not checked)
    std::string Detail;   // what differs, or why it is not sealed
    std::vector<std::string> Differing;  // NotMatching: the files, pictures included, that differ
};
SealFindings InspectSeal(const std::vector<std::uint8_t>& image, const PackagePaths& paths, const SplashPaths& splash);
// "sealed and matching", "sealed, not matching", "not sealed", "unusable seal",
// "sealed in an earlier format".
const char* SealStatusText(SealStatus status);
// Its stable code for scripts: "not_sealed", "matching", "not_matching",
// "unusable", "earlier_format".
const char* SealStatusCode(SealStatus status);

// The variable that holds the path of the file to sign while the signing
// command runs.
inline constexpr char kSignFileVariable[] = "VXPACK_SIGN_FILE";

// The signing command as it is run: each {}, "{}" or '{}' replaced by the
// path quoted once for sh; on Windows by "%VXPACK_SIGN_FILE%", so that the
// path itself never passes through cmd's expansion.
std::string SignCommandFor(const std::string& command, const std::string& path);
// Why a path cannot be handed to a signing command (on Windows: it holds
// % or !, which cmd would expand even from the variable), or empty.
std::string UnsignablePathReason(const std::string& path);

// Writes image as finalName into the staged output. With a signing command,
// first runs it (printing it with verbose) on a copy in a folder of this
// run's own, then checks that the result still holds the seal (when one was
// given) and carries a signature over itself (authenticode.hpp), verified
// where this build can: a command that fails raises InputError, one that
// signed nothing or something else ToolIoError; the medium stays as it was.
void StageSealedBootstrapper(StagedOutput& staged, const std::string& finalName, std::vector<std::uint8_t> image,
                             const std::optional<SealRoom>& seal, const std::optional<std::string>& signCommand,
                             bool verbose);

}  // namespace vx::tool
