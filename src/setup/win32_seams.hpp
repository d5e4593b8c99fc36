#pragma once
// The bootstrap's seams filled with the real Win32 calls.

#include <random>

#include "bootstrap/seams.hpp"
#include "setup/scoped_handle.hpp"

namespace vx {

class Win32FileSystem : public FileSystem {
public:
    std::string ExecutablePath() override;
    const CodePage& PathCodePage() override;
    std::u16string TemporaryPath() override;
    std::u16string ShortPath(const std::u16string& path) override;
    std::u16string WindowsDirectory() override;
    std::optional<std::string> AnsiExactly(const std::u16string& path) override;
    bool IsPlainFile(const std::string& path) override;
    bool ClaimDirectory(const std::string& path) override;
    void RemoveEmptyDirectory(const std::string& path) override;
    bool IsDirectory(const std::string& path) override;
    void DeleteAtRestart(const std::string& directory) override;
    bool DeletePlainFile(const std::string& path) override;
    void DeleteFilesIn(const std::string& directory) override;
    std::unique_ptr<ReadOnlyFile> OpenForReading(const std::string& path) override;

private:
    void HoldDirectory(const std::string& path);

    // The working directory made by ClaimDirectory, open until its removal.
    ScopedHandle heldDirectory_;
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

class Win32ProcessLauncher : public ProcessLauncher {
public:
    LaunchResult ExecuteAndWait(const std::string& program, const std::string& commandLine,
                                std::uint16_t showState, const std::string& directory) override;
    void EnableShutdownPrivilege() override;
    void RequestRestart(std::uint32_t reason) override;
};

}  // namespace vx
