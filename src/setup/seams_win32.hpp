#pragma once
// The bootstrap's seams filled with the real Win32 calls.

#include <random>
#include <string>
#include <vector>

#include "bootstrap/seams.hpp"
#include "file/handle_owners_win32.hpp"
#include "setup/held_directory.hpp"

namespace vx {

class Win32FileSystem : public FileSystem {
public:
    std::string ExecutablePath() override;
    const CodePage& PathCodePage() override;
    std::u16string TemporaryPath() override;
    std::u16string ShortPath(const std::u16string& path) override;
    std::u16string WindowsDirectory() override;
    std::optional<std::string> AnsiExactly(const std::u16string& path) override;
    std::size_t LongestListedName(const std::string& listPath) override;
    bool IsPlainFile(const std::string& path) override;
    bool ClaimDirectory(const std::string& path) override;
    void RemoveEmptyDirectory(const std::string& path) override;
    void DeleteAtRestart(const std::string& directory) override;
    bool DeletePlainFile(const std::string& path) override;
    void DeleteFilesIn(const std::string& directory) override;
    std::unique_ptr<ReadOnlyFile> OpenForReading(const std::string& path) override;

private:
    // The directory at path, held from now on if nothing is held yet;
    // nothing when another one is held or there is none to hold.
    HeldDirectory* Held(const std::string& path);

    // The working directory made by ClaimDirectory (or the D command's),
    // held until it is gone.
    std::optional<HeldDirectory> held_;
    std::string heldPath_;
};

class TickClock : public Clock {
public:
    std::uint32_t TickCount() override;
    void Sleep(std::uint32_t milliseconds) override;
};

// Seeded from the milliseconds since midnight (UTC), so two runs started
// in different milliseconds draw different names.
class TimeSeededRandom : public RandomSource {
public:
    void SeedFromClock() override;
    std::int32_t Next(std::int32_t range) override;

private:
    std::minstd_rand generator_;
};

// How a start the system refused with error comes out: a program file
// another process holds (worth trying again), or any other refusal.
StartOutcome RefusedStartOutcome(std::uint32_t error);

class Win32ProcessLauncher : public ProcessLauncher {
public:
    StartOutcome Start(const std::string& program, const std::string& commandLine, std::uint16_t showState,
                       const std::string& directory) override;
    void WaitForStarted() override;
    std::vector<RunningProcess> RunningProcesses() override;
    void Pause(std::uint32_t milliseconds) override;
    void EnableShutdownPrivilege() override;
    void RequestRestart(std::uint32_t reason) override;

private:
    ProgramPlace PlaceOf(HANDLE process) const;

    // The second stage's job: every process it starts joins it, unless it
    // could not be made or joined (then the program-path rule alone).
    // Closing it ends nothing.
    OwnedHandle job_;
    OwnedHandle process_;
    // The working directory in its long form, with its closing backslash.
    std::wstring directory_;
};

}  // namespace vx
