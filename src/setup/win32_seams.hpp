#pragma once
// The bootstrap's seams filled with the real Win32 calls.

#include <random>

#include "bootstrap/seams.hpp"
#include "setup/scoped_handle.hpp"

namespace vx {

class Win32FileSystem : public FileSystem {
public:
    std::string executablePath() override;
    const CodePage& pathCodePage() override;
    std::u16string temporaryPath() override;
    std::u16string shortPath(const std::u16string& path) override;
    std::u16string windowsDirectory() override;
    std::optional<std::string> ansiExactly(const std::u16string& path) override;
    bool isPlainFile(const std::string& path) override;
    bool claimDirectory(const std::string& path) override;
    void removeDirectory(const std::string& path) override;
    bool isDirectory(const std::string& path) override;
    void deleteAtRestart(const std::string& directory) override;
    bool deleteFile(const std::string& path) override;
    void deleteFilesIn(const std::string& directory) override;
    std::unique_ptr<ReadOnlyFile> openForReading(const std::string& path) override;

private:
    void holdDirectory(const std::string& path);

    // The working directory made by claimDirectory, open until its removal.
    ScopedHandle heldDirectory_;
    std::string heldPath_;
};

class TickClock : public Clock {
public:
    std::uint32_t tickCount() override;
    void sleep(std::uint32_t milliseconds) override;
};

// Seeded from the milliseconds since midnight (UTC), so two runs started
// in different milliseconds draw different names.
class TimeSeededRandom : public RandomSource {
public:
    void seedFromClock() override;
    std::int32_t next(std::int32_t range) override;

private:
    std::minstd_rand generator_;
};

class Win32ProcessLauncher : public ProcessLauncher {
public:
    LaunchResult ExecuteAndWait(const std::string& program, const std::string& commandLine,
                                std::uint16_t showState, const std::string& directory) override;
    void enableShutdownPrivilege() override;
    void requestRestart(std::uint32_t reason) override;
};

}  // namespace vx
