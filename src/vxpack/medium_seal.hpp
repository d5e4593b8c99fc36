#pragma once
// The seal of a medium as vxpack makes and reports it: the medium's
// Setup.exe sealed for its package (package/pe_seal.hpp), then, when the
// publisher gives a command for it, signed; and an existing medium's
// Setup.exe held against its package.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "package/package_files.hpp"
#include "package/seal.hpp"

namespace vx::tool {

class StagedOutput;

// The package files as a seal records them, each read whole.
SealedPackage DigestsOfPackage(const PackagePaths& paths);

enum class SealStatus {
    NotSealed,    // an empty room, or no room at all (Detail says which)
    Matching,     // sealed for exactly these three files
    NotMatching,  // sealed for others: Setup.exe refuses this package
    Unusable,     // a room this tool cannot read: Setup.exe refuses every package
};
struct SealFindings {
    SealStatus Status = SealStatus::NotSealed;
    bool Signed = false;  // it carries a certificate table (the chain is not checked)
    std::string Detail;   // what differs, or why it is not sealed
};
SealFindings InspectSeal(const std::vector<std::uint8_t>& image, const PackagePaths& paths);
// "sealed and matching", "sealed, not matching", "not sealed", "unusable seal".
const char* SealStatusText(SealStatus status);
// Its stable code for scripts: "not_sealed", "matching", "not_matching",
// "unusable".
const char* SealStatusCode(SealStatus status);

// Whether the medium's Setup.exe is signed, as far as this tool checks it.
enum class SignatureStatus {
    Unsigned,
    CertificateTable,  // it carries a certificate table; nothing of it is verified here
};
// "unsigned", "certificate_table".
const char* SignatureStatusCode(SignatureStatus status);

// The signing command with each {} replaced by path quoted for the
// system's shell.
std::string SignCommandFor(const std::string& command, const std::string& path);

// Writes the sealed image as finalName into the staged output, on the
// disk; with a signing command, runs it on the staged file and checks that
// the file is still a Setup.exe holding the same seal (when one was given). A command that
// fails raises InputError: the staged files go, the medium stays as it was.
void StageSealedBootstrapper(StagedOutput& staged, const std::string& finalName,
                             const std::vector<std::uint8_t>& image, const std::optional<SealRoom>& seal,
                             const std::optional<std::string>& signCommand);

}  // namespace vx::tool
