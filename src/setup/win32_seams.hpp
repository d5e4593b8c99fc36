#pragma once
// The bootstrap's seams filled with the real Win32 calls.

#include <random>

#include "bootstrap/seams.hpp"

namespace vx {

class Win32FileSystem : public FileSystem {
public:
    std::string executablePath() override;
    const CodePage& pathCodePage() override;
    std::uint32_t tempPath(char* buffer, std::uint32_t size) override;
    bool isPlainFile(const std::string& path) override;
    bool claimDirectory(const std::string& path) override;
    void removeDirectory(const std::string& path) override;
    bool deleteFile(const std::string& path) override;
    void deleteFilesIn(const std::string& directory) override;
    void enumerate(const std::string& pattern,
                   const std::function<void(const std::string&)>& visit) override;
    std::unique_ptr<ReadOnlyFile> openForReading(const std::string& path) override;
};

class TickClock : public Clock {
public:
    std::uint32_t tickCount() override;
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
    std::int32_t ExecuteAndWait(const std::string& program, const std::string& commandLine,
                                std::uint16_t showState, const std::string& directory) override;
    void enableShutdownPrivilege() override;
    void requestRestart(std::uint32_t reason) override;
};

}  // namespace vx
