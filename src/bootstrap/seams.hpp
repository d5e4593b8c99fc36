#pragma once
// The narrow seams through which the bootstrap sequence reaches the
// machine. Setup.exe fills them with Win32 and its windows; the host tests
// fill them with fakes, so every path of the sequence can be driven
// without Windows. All texts and paths are code-page-936 byte strings.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "file/path.hpp"

namespace vx {

class ExtractionHost;
struct ExtractionJob;

// An open file that the sequence reads the package title from.
class ReadOnlyFile {
public:
    virtual ~ReadOnlyFile() = default;
    virtual void Seek(std::int64_t position) = 0;             // raises on failure
    virtual void ReadExact(void* buffer, std::size_t count) = 0;  // raises when short
    virtual void Close() = 0;                                  // raises on failure
};

class FileSystem {
public:
    virtual ~FileSystem() = default;
    // The running executable's full path.
    virtual std::string ExecutablePath() = 0;
    // The code page the system's paths are written in (its ANSI code
    // page): where a path is cut or closed, it is read by characters.
    virtual const CodePage& PathCodePage() = 0;
    // GetTempPathW: the user's temporary path as the system holds it, in
    // UTF-16, whatever its length; empty when there is none.
    virtual std::u16string TemporaryPath() = 0;
    // GetShortPathNameW: the short (8.3) form of an existing path; empty
    // when the system gives none.
    virtual std::u16string ShortPath(const std::u16string& path) = 0;
    // GetWindowsDirectoryW; empty on failure.
    virtual std::u16string WindowsDirectory() = 0;
    // The path in the system's ANSI code page, only when it converts there
    // and back to the same UTF-16 text: a character the code page lacks
    // would come out as '?' or a look-alike and name another file.
    virtual std::optional<std::string> AnsiExactly(const std::u16string& path) = 0;
    // The length in bytes of the longest name the package list holds; 0
    // when the list cannot be read (the extraction then says why).
    virtual std::size_t LongestListedName(const std::string& listPath) = 0;
    // True for an existing entry that is not a directory.
    virtual bool IsPlainFile(const std::string& path) = 0;
    // Creates the directory; the creation is the test. True when it was
    // made, false when the name is taken by a directory or a file; raises
    // on any other failure. The creation opens it in the same call and the
    // directory stays held from then on, so that no other folder can take
    // its place and nobody can rename or remove it, until RemoveEmptyDirectory
    // has removed it or the process ends. Its access list is for SYSTEM and
    // the Administrators only when the process is elevated, for the user,
    // SYSTEM and the Administrators otherwise.
    virtual bool ClaimDirectory(const std::string& path) = 0;
    // Removes the directory through its handle (the claimed one, or one
    // opened now for any other); raises when it cannot be removed (not
    // empty, in use), and the directory then stays held.
    virtual void RemoveEmptyDirectory(const std::string& path) = 0;
    // Queues what is left in the held directory, its plain files first and
    // the directory last, for deletion when the system next starts, but
    // only where nobody without elevation could redirect those paths
    // before then; otherwise queues nothing. Reports nothing.
    virtual void DeleteAtRestart(const std::string& directory) = 0;
    virtual bool DeletePlainFile(const std::string& path) = 0;  // result only
    // Deletes every plain file directly in directory (hidden and system
    // ones too; sub-directories stay), listed by the names the system keeps
    // (UTF-16) and each opened relative to the directory's handle, as
    // itself: what is deleted is exactly what was listed, inside the
    // directory, and a link is deleted, never followed. Reports nothing.
    virtual void DeleteFilesIn(const std::string& directory) = 0;
    virtual std::unique_ptr<ReadOnlyFile> OpenForReading(const std::string& path) = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    // GetTickCount: milliseconds, wrapping after 2^32 - 1.
    virtual std::uint32_t TickCount() = 0;
    // Sleep: gives the processor up for the given milliseconds.
    virtual void Sleep(std::uint32_t milliseconds) = 0;
};

class RandomSource {
public:
    virtual ~RandomSource() = default;
    // Seeds from the time of day at millisecond resolution.
    virtual void SeedFromClock() = 0;
    // A whole number from 0 to range - 1.
    virtual std::int32_t Next(std::int32_t range) = 0;
};

// How the medium stands against the seal the program carries.
enum class SealCheck {
    Unsealed,  // the program carries no seal: the package is read as always
    Matches,   // every file is the one sealed; they are held until the extraction ends
    Broken,    // a file differs from the seal, or the seal cannot be trusted
};

// The splash pictures beside the program as they were read, in the order
// of kSealedSplashNames: none for one that is not there as a plain file,
// no bytes for one that could not be read. Sealed, they are the bytes the
// seal vouched for.
using SplashPictures = std::array<std::optional<std::vector<std::uint8_t>>, 2>;

// The two windows and the application's message box.
class BootstrapWindows {
public:
    virtual ~BootstrapWindows() = default;
    // The splash step: shows the splash picture that suits the display,
    // from the pictures as read (Extractor::HoldSplash), and returns
    // whether it was found, which places the main window. Absorbs its own
    // failures except the creation of its bitmap.
    virtual bool ShowSplash(const SplashPictures& pictures) = 0;
    // Places the main window by the splash rule and shows it.
    virtual void PlaceAndShowMain(bool splashFound) = 0;
    // Sets the main window's message, the package's title followed by the
    // starting sentence (texts::kStartingMessage), and repaints it
    // synchronously; the title also names the splash.
    virtual void ShowStartingMessage(const std::string& title) = 0;
    // Destroys the splash (if any), then the main window.
    virtual void DestroyWindows() = 0;
    // The application's modal error box: caption texts::kErrorCaption,
    // MB_ICONERROR, OK.
    virtual void ErrorBox(const std::string& text) = 0;
    // The gauge, as the extraction loop drives it through PacedGaugeHost
    // (bootstrap/paced_extraction.hpp), which owns the pacing:
    // Lets queued window messages be handled.
    virtual void DispatchMessages() = 0;
    // The gauge's MaxValue; raises when the gauge refuses it.
    virtual void SetGaugeMaximum(std::int32_t total) = 0;
    // The gauge's Progress plus n, clamped into its range; drawn at once.
    virtual void AdvanceGauge(std::int32_t n) = 0;
    // Paints whatever of the progress window is invalid, at once.
    virtual void UpdateGauge() = 0;
};

// Runs the extraction loop (the real one, or a fake in tests).
class Extractor {
public:
    virtual ~Extractor() = default;
    // Reads each splash picture that lies in sourceDir as a plain file
    // whole, through a handle that keeps anyone from changing, renaming or
    // deleting it until the program ends, and keeps its bytes for the
    // splash (SplashPictures), which parses nothing else. When the program
    // carries a seal each picture is compared with it: one sealed as
    // present must be there with its digest, one sealed as absent must not
    // be there; one that cannot be opened or read counts as changed.
    // Raises only when out of memory.
    virtual SealCheck HoldSplash(const std::string& sourceDir) = 0;
    virtual const SplashPictures& HeldSplash() = 0;
    // When the program carries a seal: opens the package's three files in
    // sourceDir so that no one may change, rename or delete them, reads
    // each whole and compares it with the seal. On a match they stay held,
    // and the title and the extraction read only through them, until
    // Extract returns. Without a seal it touches nothing. A file that
    // cannot be opened or read raises.
    virtual SealCheck HoldPackage(const std::string& sourceDir) = 0;
    // The held library file, after a match: the title is read from it.
    virtual std::unique_ptr<ReadOnlyFile> HeldLibrary() = 0;
    virtual void Extract(const ExtractionJob& job, ExtractionHost& host) = 0;
};

// How a start of the second stage came out: the program ran and ended,
// or it could not be started at all (no such file, a path too long for
// the system, a start the system refused). Its exit code is its own
// affair: only its marker speaks to us.
enum class LaunchOutcome { Ended, NotStarted };

// The show state the second stage is started with, SW_SHOW: its window is
// shown and activated at the size and place it is created with, not put in
// its normal state (SW_SHOWNORMAL, 1).
inline constexpr std::uint16_t kShowAsCreated = 5;

// One attempt to start a program: started, refused because another
// process holds the program file (an on-access scanner looking at a new
// program: worth trying again), or refused for any other reason.
enum class StartOutcome { Started, ProgramHeld, Refused };

// Where a running process's program file lies, seen from the working
// directory (compared as the system compares paths); unknown when the
// system does not tell.
enum class ProgramPlace { Inside, Outside, Unknown };

// A process running on the machine, other than this one.
struct RunningProcess {
    // Started by the second stage or by its children, and still in their
    // group (a child that asked to leave it is not).
    bool InTree = false;
    ProgramPlace Program = ProgramPlace::Unknown;
    // It runs at least at this process's integrity level (elevated when
    // this one is); false when the system does not tell.
    bool AsHighAsThisOne = false;
};

class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;
    // Starts program with the command line and current directory, in a
    // group of its own that its children join (a job object) where the
    // system allows. A start that fails is a result, not a failure; only
    // running out of memory raises.
    virtual StartOutcome Start(const std::string& program, const std::string& commandLine, std::uint16_t showState,
                               const std::string& directory) = 0;
    // Waits without limit for the end of the started process, answering
    // the messages other programs send meanwhile.
    virtual void WaitForStarted() = 0;
    // The processes running now, this one aside, with their place in the
    // started process's tree and of their program against the working
    // directory given to Start.
    virtual std::vector<RunningProcess> RunningProcesses() = 0;
    // Lets the given milliseconds pass, answering sent messages.
    virtual void Pause(std::uint32_t milliseconds) = 0;
    // Enables the shutdown privilege of the process token, without which
    // Windows NT refuses the restart. Best effort: the result is not used.
    virtual void EnableShutdownPrivilege() = 0;
    // ExitWindowsEx(EWX_REBOOT, reason); the result is not looked at.
    virtual void RequestRestart(std::uint32_t reason) = 0;
};

// The reason a restart is recorded with in the system's event log: a
// planned restart that an application's installation asked for
// (SHTDN_REASON_MAJOR_APPLICATION | SHTDN_REASON_MINOR_INSTALLATION |
// SHTDN_REASON_FLAG_PLANNED), rather than an unplanned one with no reason.
inline constexpr std::uint32_t kRestartReasonMajorApplication = 0x00040000;
inline constexpr std::uint32_t kRestartReasonMinorInstallation = 0x00000002;
inline constexpr std::uint32_t kRestartReasonFlagPlanned = 0x80000000;
inline constexpr std::uint32_t kInstallationRestartReason =
    kRestartReasonMajorApplication | kRestartReasonMinorInstallation | kRestartReasonFlagPlanned;

// Each field is named after its seam's type, so the types are written
// qualified: inside the struct a plain `Clock` would name the field.
struct BootstrapSeams {
    vx::FileSystem& Files;
    vx::Clock& Clock;
    vx::RandomSource& Random;
    vx::BootstrapWindows& Windows;
    vx::Extractor& Extractor;
    vx::ProcessLauncher& Launcher;
};

}  // namespace vx
