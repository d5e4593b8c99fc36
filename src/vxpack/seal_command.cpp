// vxpack seal PKG [--sign-cmd COMMAND]
#include <filesystem>
#include <limits>
#include <utility>

#include "file/file.hpp"
#include "package/facts.hpp"
#include "package/pe_seal.hpp"
#include "vxpack/commands.hpp"
#include "vxpack/console_output.hpp"
#include "vxpack/medium_check.hpp"
#include "vxpack/medium_seal.hpp"
#include "vxpack/package_check.hpp"
#include "vxpack/signature_verification.hpp"
#include "vxpack/staged_output.hpp"
#include "vxpack/text_encoding.hpp"
#include "vxpack/tool_error.hpp"

namespace vx::tool {
namespace {

// This text is printed unchanged for -h; the exit codes it lists are ExitCode's kSuccess, kUsage
// and kIoError.
constexpr const char* kSealHelp =
    "usage: vxpack seal PKG [--sign-cmd COMMAND] [-q] [-v]\n"
    "\n"
    "Seals the Setup.exe of the medium PKG for its package: the size and\n"
    "SHA-256 of _SETUP.LST, _SETUP.z and _SETUP.LIB, and of Setup.bmp and\n"
    "Setup16.bmp or that they are absent, go into a section of Setup.exe\n"
    "that its signature covers, and its header's checksum is set again. A\n"
    "sealed Setup.exe runs only this package with these splash pictures; a\n"
    "picture changed, added or removed later makes it refuse the medium.\n"
    "Seal after the last change to the medium, then sign:\n"
    "a Setup.exe that is signed already is refused, unchanged. The new\n"
    "Setup.exe is written under a temporary name and takes its name last.\n"
    "\n"
    "  --sign-cmd COMMAND  after sealing, run COMMAND through the shell (sh -c,\n"
    "                      cmd /c), each {} (or \"{}\", '{}') replaced by the\n"
    "                      quoted path of the sealed Setup.exe, also in\n"
    "                      VXPACK_SIGN_FILE; it must leave a signature over the\n"
    "                      file itself; if not, nothing changes\n"
    "  -q, --quiet         no summary\n"
    "  -v, --verbose       print the signing command as it is run\n"
    "  -h, --help          this text\n"
    "\n"
    "Exit codes: 0 sealed, 1 usage or refused input (not a package, no\n"
    "Setup.exe, one that cannot be sealed, a signing command that failed;\n"
    "nothing changed), 3 system or I/O error, or a signing command that\n"
    "signed nothing or something else (nothing changed).\n";

}  // namespace

// Works in steps that change nothing on disk until the commit: it finds Setup.exe, reads it whole,
// digests the medium's files, seals the image in memory, stages the result (signing it when asked)
// and renames it into place.
int RunSeal(const SealOptions& parsed) {
    if (parsed.Help) {
        Print(stdout, kSealHelp);
        return kSuccess;
    }
    const PackagePaths paths = LocatePackageIn(parsed.Package);
    const std::string setupExe = FindIgnoringCase(AsSourceDir(parsed.Package), kBootstrapperName);
    std::error_code status;
    // A status that cannot be read counts as no file: the run ends with an InputError, and nothing
    // is written.
    if (!std::filesystem::is_regular_file(PathOf(setupExe), status))
        throw InputError("'" + parsed.Package + "' holds no Setup.exe to seal");
    // The limit is the largest size_t, so the whole file is read.
    std::vector<std::uint8_t> image = ReadFileStart(setupExe, std::numeric_limits<std::size_t>::max());
    // The name is kept as it is spelt on disk, so that the commit replaces that very file.
    const std::string finalName = Utf8Of(PathOf(setupExe).filename());
    // The digests are taken before the image is touched and record the medium as it stands now,
    // which is why sealing must follow the last change to the medium.
    const SealedContents contents = DigestsOfMedium(paths, SplashPathsIn(AsSourceDir(parsed.Package)));
    // SealImage changes image in memory and returns a reason, which is empty when sealing worked.
    if (const std::string problem = SealImage(image, contents); !problem.empty())
        throw InputError("cannot seal '" + finalName + "': " + problem);
    // Only Setup.exe is named, so only stale temporaries of that file are cleared.
    StagedOutput staged(PathOf(parsed.Package), {finalName});
    StageSealedBootstrapper(staged, finalName, std::move(image), EncodeSeal(contents), parsed.SignCmd, parsed.Verbose);
    // A throw before this point leaves the staged file to StagedOutput's destructor, which removes
    // it.
    staged.Commit();
    // The summary goes to stderr and names the signature checks only when a signing command ran.
    if (!parsed.Quiet)
        Printf(stderr, "sealed %s for this package%s%s\n", finalName.c_str(), parsed.SignCmd ? " and signed it; checked: " : "",
               parsed.SignCmd ? SignatureChecksRun() : "");
    return kSuccess;
}

}  // namespace vx::tool
