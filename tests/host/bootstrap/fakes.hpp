#pragma once
// In-memory stand-ins for the bootstrap's seams. Every call that matters is
// written to one shared event log, so tests can check what happened and in
// which order.

#include <cstring>
#include <deque>
#include <map>
#include <new>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "bootstrap/seams.hpp"
#include "file/os_error.hpp"
#include "package/ascii.hpp"
#include "package/extraction.hpp"

namespace vx::testing {

using EventLog = std::vector<std::string>;

// A Windows-like file system: backslash paths read by characters of the
// system's code page, letter case ignored.
class FakeFileSystem : public FileSystem {
public:
    struct Node {
        bool Directory = false;
        std::string Content;
        bool ReadOnly = false;
    };

    explicit FakeFileSystem(EventLog& log) : log_(log) {}

    void AddDirectory(const std::string& path) { nodes_[Key(path)] = Node{true, {}, false}; }
    void AddFile(const std::string& path, std::string bytes = {}, bool readOnly = false) {
        nodes_[Key(path)] = Node{false, std::move(bytes), readOnly};
    }
    bool Exists(const std::string& path) const { return nodes_.count(Key(path)) != 0; }
    std::vector<std::string> DirectoriesUnder(const std::string& dir) const {
        std::vector<std::string> found;
        for (const auto& [k, node] : nodes_) {
            if (node.Directory && ParentOf(k) == Key(dir)) found.push_back(k);
        }
        return found;
    }

    std::string ExePath = "D:\\DIST\\SETUP.EXE";
    // The system's ANSI code page: a Chinese Windows unless a test says.
    const CodePage* SystemCodePage = &kCodePage936;
    // What GetTempPathW would report, in ASCII; nullopt for a failure.
    std::optional<std::string> Temp = std::string("C:\\TEMP\\");
    // A temporary path outside ASCII, reported in place of Temp.
    std::optional<std::u16string> WideTemp;
    // The short forms the system gives; other paths have none.
    std::map<std::u16string, std::u16string> ShortForms;
    std::u16string WindowsDir = u"C:\\WINDOWS";
    // The ANSI forms of the non-ASCII paths the code page can hold; ASCII
    // converts as it is, everything else does not convert exactly.
    std::map<std::u16string, std::string> AnsiForms;
    static constexpr char16_t kAnsiByteCharacters = 0xF000;
    bool FailTitleOpen = false;
    int TempPathCalls = 0;

    std::string ExecutablePath() override { return ExePath; }
    const CodePage& PathCodePage() override { return *SystemCodePage; }
    std::u16string TemporaryPath() override {
        ++TempPathCalls;
        if (WideTemp) return *WideTemp;
        if (!Temp) return {};
        // Temp is ANSI text the code page holds: its bytes above ASCII stand
        // for characters in a private range that converts back to them.
        std::u16string wide;
        for (char byte : *Temp) {
            const auto value = static_cast<unsigned char>(byte);
            wide += static_cast<char16_t>(value < 0x80 ? value : kAnsiByteCharacters + value);
        }
        return wide;
    }
    std::u16string ShortPath(const std::u16string& path) override {
        log_.push_back("short path");
        auto it = ShortForms.find(path);
        return it == ShortForms.end() ? std::u16string() : it->second;
    }
    std::u16string WindowsDirectory() override { return WindowsDir; }
    std::optional<std::string> AnsiExactly(const std::u16string& path) override {
        auto it = AnsiForms.find(path);
        if (it != AnsiForms.end()) return it->second;
        std::string ansi;
        for (char16_t c : path) {
            if (c >= kAnsiByteCharacters + 0x80 && c <= kAnsiByteCharacters + 0xFF)
                ansi += static_cast<char>(c - kAnsiByteCharacters);
            else if (c < 0x80)
                ansi += static_cast<char>(c);
            else
                return std::nullopt;
        }
        return ansi;
    }
    // What LongestListedName reports, whatever the list.
    std::size_t LongestName = 12;
    std::size_t LongestListedName(const std::string&) override { return LongestName; }
    bool IsPlainFile(const std::string& path) override {
        auto it = nodes_.find(Key(path));
        return it != nodes_.end() && !it->second.Directory;
    }
    bool IsDirectory(const std::string& path) const {
        auto it = nodes_.find(Key(path));
        return it != nodes_.end() && it->second.Directory;
    }
    // Files held open by another process: each deletion of one fails and
    // counts down its entry; -1 holds it for good.
    void Hold(const std::string& path, int deletions) { HeldFiles[Key(path)] = deletions; }
    std::map<std::string, int> HeldFiles;
    std::vector<std::string> QueuedForRestart;
    void DeleteAtRestart(const std::string& directory) override {
        const std::string dir = Key(directory);
        if (!IsDirectory(dir)) return;
        std::vector<std::string> queued;
        for (const auto& [k, node] : nodes_) {
            if (ParentOf(k) == dir && !node.Directory) queued.push_back(k);
        }
        queued.push_back(StripSlash(directory));
        for (const auto& path : queued) {
            log_.push_back("queue " + path);
            QueuedForRestart.push_back(path);
        }
    }
    // CreateDirectoryA: a name taken by a directory or a file reports
    // ERROR_ALREADY_EXISTS (false here); a missing parent and a refused
    // name are other failures, raised with their codes.
    std::set<std::string> RefusedNames;  // ERROR_ACCESS_DENIED
    bool ClaimDirectory(const std::string& path) override {
        log_.push_back("mkdir " + path);
        if (Exists(path)) return false;
        if (!IsDirectory(ParentOf(Key(path)))) throw OsError("mkdir", 3);
        if (RefusedNames.count(path) != 0) throw OsError("mkdir", 5);
        AddDirectory(path);
        return true;
    }
    void RemoveEmptyDirectory(const std::string& path) override {
        log_.push_back("rmdir " + path);
        const std::string k = Key(StripSlash(path));
        if (!IsDirectory(k)) throw OsError("rmdir", 2);
        for (const auto& [other, node] : nodes_) {
            if (ParentOf(other) == k) throw OsError("rmdir", 145);
        }
        nodes_.erase(k);
    }
    bool DeletePlainFile(const std::string& path) override {
        log_.push_back("del " + path);
        auto held = HeldFiles.find(Key(path));
        if (held != HeldFiles.end() && held->second != 0) {
            if (held->second > 0) --held->second;
            return false;
        }
        auto it = nodes_.find(Key(path));
        if (it == nodes_.end() || it->second.Directory || it->second.ReadOnly) return false;
        nodes_.erase(it);
        return true;
    }
    void DeleteFilesIn(const std::string& directory) override {
        const std::string dir = Key(directory);
        if (!IsDirectory(dir)) return;
        std::vector<std::string> children;
        for (const auto& [k, node] : nodes_) {
            if (ParentOf(k) == dir) children.push_back(k);
        }
        for (const auto& child : children) DeletePlainFile(child);
    }
    std::unique_ptr<ReadOnlyFile> OpenForReading(const std::string& path) override;

private:
    std::string Key(const std::string& path) const { return AsciiUpper(StripSlash(path)); }
    std::string StripSlash(std::string path) const {
        while (path.size() > 1 && EndsWithSeparator(path, *SystemCodePage)) path.pop_back();
        return path;
    }
    std::string ParentOf(const std::string& k) const { return StripSlash(std::string(DirectoryPart(k, *SystemCodePage))); }

    EventLog& log_;
    std::map<std::string, Node> nodes_;
};

class FakeReadOnlyFile : public ReadOnlyFile {
public:
    explicit FakeReadOnlyFile(std::string bytes) : bytes_(std::move(bytes)) {}
    void Seek(std::int64_t position) override { position_ = static_cast<std::size_t>(position); }
    void ReadExact(void* buffer, std::size_t count) override {
        if (position_ + count > bytes_.size()) throw ShortTransferError("short read");
        std::memcpy(buffer, bytes_.data() + position_, count);
        position_ += count;
    }
    void Close() override {}

private:
    std::string bytes_;
    std::size_t position_ = 0;
};

inline std::unique_ptr<ReadOnlyFile> FakeFileSystem::OpenForReading(const std::string& path) {
    if (FailTitleOpen || !IsPlainFile(path)) throw OsError("open " + path, 5);
    return std::make_unique<FakeReadOnlyFile>(nodes_[Key(path)].Content);
}

// Each read of the tick count advances it by one, each sleep by its length.
class FakeClock : public Clock {
public:
    explicit FakeClock(std::uint32_t start = 0) : now_(start) {}
    std::uint32_t TickCount() override {
        ++Reads;
        return now_++;
    }
    std::uint32_t Now() const { return now_; }
    void Sleep(std::uint32_t milliseconds) override {
        Slept += milliseconds;
        now_ += milliseconds;
    }
    int Reads = 0;
    std::uint32_t Slept = 0;

private:
    std::uint32_t now_;
};

class FakeRandom : public RandomSource {
public:
    explicit FakeRandom(EventLog& log) : log_(log) {}
    std::deque<std::int32_t> Script;  // values to hand out, then 417 forever
    void SeedFromClock() override { log_.push_back("seed"); }
    std::int32_t Next(std::int32_t range) override {
        if (range != 999) throw std::logic_error("unexpected range");
        if (Script.empty()) return 417;
        const std::int32_t value = Script.front();
        Script.pop_front();
        return value;
    }

private:
    EventLog& log_;
};

class FakeWindows : public BootstrapWindows {
public:
    explicit FakeWindows(EventLog& log) : log_(log) {}
    bool SplashFile = false;
    bool SplashRunsOutOfMemory = false;
    std::vector<std::string> Boxes;
    std::string Title;  // the title the starting message was shown with

    // The pictures the splash was given.
    const SplashPictures* SplashGiven = nullptr;
    bool ShowSplash(const SplashPictures& pictures) override {
        log_.push_back("splash");
        SplashGiven = &pictures;
        if (SplashRunsOutOfMemory) throw std::bad_alloc();
        return SplashFile;
    }
    void PlaceAndShowMain(bool splashFound) override {
        log_.push_back(std::string("show main") + (splashFound ? " bottom-right" : " centred"));
    }
    void ShowStartingMessage(const std::string& title) override {
        log_.push_back("message");
        Title = title;
    }
    void DestroyWindows() override { log_.push_back("destroy windows"); }
    void ErrorBox(const std::string& text) override {
        log_.push_back("box");
        Boxes.push_back(text);
    }
    // The gauge's calls, in order ("dispatch", "maximum N", "advance N",
    // "update"); kept apart from the run's log.
    std::vector<std::string> GaugeCalls;
    void DispatchMessages() override { GaugeCalls.push_back("dispatch"); }
    void SetGaugeMaximum(std::int32_t total) override { GaugeCalls.push_back("maximum " + std::to_string(total)); }
    void AdvanceGauge(std::int32_t n) override { GaugeCalls.push_back("advance " + std::to_string(n)); }
    void UpdateGauge() override { GaugeCalls.push_back("update"); }

private:
    EventLog& log_;
};

class FakeExtractor : public Extractor {
public:
    FakeExtractor(EventLog& log, FakeFileSystem& files) : log_(log), files_(files) {}
    bool Fail = false;
    // What the seal check finds; the held library's bytes after a match.
    SealCheck Seal = SealCheck::Unsealed;
    std::string HeldLibraryBytes;
    // What the check of the splash pictures finds, and the pictures read.
    SealCheck SplashSeal = SealCheck::Unsealed;
    SplashPictures Splash;
    SealCheck HoldSplash(const std::string& sourceDir) override {
        log_.push_back("hold splash in " + sourceDir);
        return SplashSeal;
    }
    const SplashPictures& HeldSplash() override { return Splash; }
    SealCheck HoldPackage(const std::string& sourceDir) override {
        if (Seal != SealCheck::Unsealed) log_.push_back("hold package in " + sourceDir);
        return Seal;
    }
    std::unique_ptr<ReadOnlyFile> HeldLibrary() override {
        log_.push_back("read the held library");
        return std::make_unique<FakeReadOnlyFile>(HeldLibraryBytes);
    }
    // Files the "extraction" writes into the working directory.
    std::vector<std::string> Names{"setup.exe", "readme.txt"};
    void Extract(const ExtractionJob& job, ExtractionHost&) override {
        log_.push_back("extract into " + job.WorkDir + (job.SilentMode ? " silent" : ""));
        for (const auto& name : Names) files_.AddFile(JoinPath(job.WorkDir, name, files_.PathCodePage()), "x");
        if (Fail) throw std::runtime_error("corrupt stream");
    }

private:
    EventLog& log_;
    FakeFileSystem& files_;
};

class FakeLauncher : public ProcessLauncher {
public:
    FakeLauncher(EventLog& log, FakeFileSystem& files, Clock& clock) : log_(log), files_(files), clock_(clock) {}
    bool LeaveMarker = false;
    bool MarkerAsDirectory = false;
    // The system refuses the start though the program is there.
    bool RefuseStart = false;
    bool RunOutOfMemory = false;
    // Starts refused because the program is held, before one is let
    // through; -1 holds it for good.
    int HeldStarts = 0;
    // What RunningProcesses reports after the started process has ended,
    // one list per call; past the end, nothing runs.
    std::deque<std::vector<RunningProcess>> Running;
    std::string Program, CommandLine, Directory;
    std::uint16_t ShowState = 0;
    std::vector<std::uint32_t> StartsAt;  // the clock at each attempt
    std::vector<std::uint32_t> Pauses;
    int Snapshots = 0;

    StartOutcome Start(const std::string& programFile, const std::string& line, std::uint16_t show,
                       const std::string& dir) override {
        log_.push_back("execute");
        if (RunOutOfMemory) throw std::bad_alloc();
        StartsAt.push_back(clock_.TickCount());
        Program = programFile;
        CommandLine = line;
        ShowState = show;
        Directory = dir;
        if (HeldStarts != 0) {
            if (HeldStarts > 0) --HeldStarts;
            return StartOutcome::ProgramHeld;
        }
        if (RefuseStart || !files_.IsPlainFile(programFile)) return StartOutcome::Refused;
        return StartOutcome::Started;
    }
    void WaitForStarted() override {
        log_.push_back("second stage ended");
        if (LeaveMarker) files_.AddFile(Directory + "~~~~~~~~.~~~");
        if (MarkerAsDirectory) files_.AddDirectory(Directory + "~~~~~~~~.~~~");
    }
    std::vector<RunningProcess> RunningProcesses() override {
        ++Snapshots;
        if (Running.empty()) return {};
        std::vector<RunningProcess> now = Running.front();
        Running.pop_front();
        return now;
    }
    void Pause(std::uint32_t milliseconds) override {
        Pauses.push_back(milliseconds);
        clock_.Sleep(milliseconds);
    }
    void EnableShutdownPrivilege() override { log_.push_back("privilege"); }
    std::uint32_t RestartReason = 0;
    void RequestRestart(std::uint32_t reason) override {
        log_.push_back("restart");
        RestartReason = reason;
    }

private:
    EventLog& log_;
    FakeFileSystem& files_;
    Clock& clock_;
};

}  // namespace vx::testing
