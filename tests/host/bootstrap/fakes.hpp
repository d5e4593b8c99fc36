#pragma once
// In-memory stand-ins for the bootstrap's seams. Every call that matters is
// written to one shared event log, so tests can check what happened and in
// which order.

#include <cstring>
#include <deque>
#include <map>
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
        bool directory = false;
        std::string bytes;
        bool readOnly = false;
    };

    explicit FakeFileSystem(EventLog& log) : log_(log) {}

    void addDirectory(const std::string& path) { nodes_[key(path)] = Node{true, {}, false}; }
    void addFile(const std::string& path, std::string bytes = {}, bool readOnly = false) {
        nodes_[key(path)] = Node{false, std::move(bytes), readOnly};
    }
    bool exists(const std::string& path) const { return nodes_.count(key(path)) != 0; }
    std::vector<std::string> directoriesUnder(const std::string& dir) const {
        std::vector<std::string> found;
        for (const auto& [k, node] : nodes_) {
            if (node.directory && parentOf(k) == key(dir)) found.push_back(k);
        }
        return found;
    }

    std::string exePath = "D:\\DIST\\SETUP.EXE";
    // The system's ANSI code page: a Chinese Windows unless a test says.
    const CodePage* codePage = &kCodePage936;
    // What GetTempPathA would report; nullopt for a failure (0).
    std::optional<std::string> temp = std::string("C:\\TEMP\\");
    bool failTitleOpen = false;
    int tempPathCalls = 0;

    std::string executablePath() override { return exePath; }
    const CodePage& pathCodePage() override { return *codePage; }
    std::uint32_t tempPath(char* buffer, std::uint32_t size) override {
        ++tempPathCalls;
        if (!temp) return 0;
        const auto length = static_cast<std::uint32_t>(temp->size());
        if (length + 1 > size) return length + 1;
        std::memcpy(buffer, temp->c_str(), length + 1);
        return length;
    }
    bool isPlainFile(const std::string& path) override {
        auto it = nodes_.find(key(path));
        return it != nodes_.end() && !it->second.directory;
    }
    bool isDirectory(const std::string& path) const {
        auto it = nodes_.find(key(path));
        return it != nodes_.end() && it->second.directory;
    }
    // CreateDirectoryA: a name taken by a directory or a file reports
    // ERROR_ALREADY_EXISTS (false here); a missing parent and a refused
    // name are other failures, raised with their codes.
    std::set<std::string> refusedNames;  // ERROR_ACCESS_DENIED
    bool claimDirectory(const std::string& path) override {
        log_.push_back("mkdir " + path);
        if (exists(path)) return false;
        if (!isDirectory(parentOf(key(path)))) throw OsError("mkdir", 3);
        if (refusedNames.count(path) != 0) throw OsError("mkdir", 5);
        addDirectory(path);
        return true;
    }
    void removeDirectory(const std::string& path) override {
        log_.push_back("rmdir " + path);
        const std::string k = key(stripSlash(path));
        if (!isDirectory(k)) throw OsError("rmdir", 2);
        for (const auto& [other, node] : nodes_) {
            if (parentOf(other) == k) throw OsError("rmdir", 145);
        }
        nodes_.erase(k);
    }
    bool deleteFile(const std::string& path) override {
        log_.push_back("del " + path);
        auto it = nodes_.find(key(path));
        if (it == nodes_.end() || it->second.directory || it->second.readOnly) return false;
        nodes_.erase(it);
        return true;
    }
    void deleteFilesIn(const std::string& directory) override {
        const std::string dir = key(directory);
        if (!isDirectory(dir)) return;
        std::vector<std::string> children;
        for (const auto& [k, node] : nodes_) {
            if (parentOf(k) == dir) children.push_back(k);
        }
        for (const auto& child : children) deleteFile(child);
    }
    void enumerate(const std::string& pattern,
                   const std::function<void(const std::string&)>& visit) override {
        const std::string dir = key(stripSlash(pattern.substr(0, pattern.size() - 3)));
        if (!isDirectory(dir)) return;
        std::vector<std::string> names{".", ".."};
        for (const auto& [k, node] : nodes_) {
            if (parentOf(k) == dir) names.push_back(k.substr(dir.size() + 1));
        }
        for (const auto& name : names) visit(name);
    }
    std::unique_ptr<ReadOnlyFile> openForReading(const std::string& path) override;

private:
    std::string key(const std::string& path) const { return AsciiUpper(stripSlash(path)); }
    std::string stripSlash(std::string path) const {
        while (path.size() > 1 && EndsWithSeparator(path, *codePage)) path.pop_back();
        return path;
    }
    std::string parentOf(const std::string& k) const { return stripSlash(std::string(DirectoryPart(k, *codePage))); }

    EventLog& log_;
    std::map<std::string, Node> nodes_;
};

class FakeReadOnlyFile : public ReadOnlyFile {
public:
    explicit FakeReadOnlyFile(std::string bytes) : bytes_(std::move(bytes)) {}
    void seek(std::int64_t position) override { position_ = static_cast<std::size_t>(position); }
    void readExact(void* buffer, std::size_t count) override {
        if (position_ + count > bytes_.size()) throw ShortTransferError("short read");
        std::memcpy(buffer, bytes_.data() + position_, count);
        position_ += count;
    }
    void close() override {}

private:
    std::string bytes_;
    std::size_t position_ = 0;
};

inline std::unique_ptr<ReadOnlyFile> FakeFileSystem::openForReading(const std::string& path) {
    if (failTitleOpen || !isPlainFile(path)) throw OsError("open " + path, 5);
    return std::make_unique<FakeReadOnlyFile>(nodes_[key(path)].bytes);
}

// Ticks come from a script; past its end the counter advances by one.
class FakeClock : public Clock {
public:
    explicit FakeClock(std::uint32_t start = 0) : now_(start) {}
    std::uint32_t tickCount() override {
        ++reads;
        return now_++;
    }
    std::uint32_t now() const { return now_; }
    int reads = 0;

private:
    std::uint32_t now_;
};

class FakeRandom : public RandomSource {
public:
    explicit FakeRandom(EventLog& log) : log_(log) {}
    std::deque<std::int32_t> script;  // values to hand out, then 417 forever
    void seedFromClock() override { log_.push_back("seed"); }
    std::int32_t next(std::int32_t range) override {
        if (range != 999) throw std::logic_error("unexpected range");
        if (script.empty()) return 417;
        const std::int32_t value = script.front();
        script.pop_front();
        return value;
    }

private:
    EventLog& log_;
};

class FakeHost : public ExtractionHost {
public:
    void DispatchMessages() override {}
    void SetProgressMaximum(std::int32_t) override {}
    void ChunkRead(std::int32_t) override {}
};

class FakeWindows : public BootstrapWindows {
public:
    explicit FakeWindows(EventLog& log) : log_(log) {}
    bool splashFile = false;
    bool splashRunsOutOfMemory = false;
    std::vector<std::string> boxes;
    std::string message;

    bool showSplash(const std::string& sourceDir) override {
        log_.push_back("splash " + sourceDir);
        if (splashRunsOutOfMemory) throw std::bad_alloc();
        return splashFile;
    }
    void placeAndShowMain(bool splashFound) override {
        log_.push_back(std::string("show main") + (splashFound ? " bottom-right" : " centred"));
    }
    void showMessage(const std::string& text) override {
        log_.push_back("message");
        message = text;
    }
    void destroyWindows() override { log_.push_back("destroy windows"); }
    void errorBox(const std::string& text) override {
        log_.push_back("box");
        boxes.push_back(text);
    }
    ExtractionHost& extractionHost() override { return host_; }

private:
    EventLog& log_;
    FakeHost host_;
};

class FakeExtractor : public Extractor {
public:
    FakeExtractor(EventLog& log, FakeFileSystem& files) : log_(log), files_(files) {}
    bool fail = false;
    // Files the "extraction" writes into the working directory.
    std::vector<std::string> names{"setup.exe", "readme.txt"};
    void extract(const ExtractionJob& job, ExtractionHost&) override {
        log_.push_back("extract into " + job.workDir + (job.silentMode ? " silent" : ""));
        std::string dir = job.workDir;
        if (dir.back() != '\\') dir += '\\';
        for (const auto& name : names) files_.addFile(dir + name, "x");
        if (fail) throw std::runtime_error("corrupt stream");
    }

private:
    EventLog& log_;
    FakeFileSystem& files_;
};

class FakeLauncher : public ProcessLauncher {
public:
    FakeLauncher(EventLog& log, FakeFileSystem& files) : log_(log), files_(files) {}
    std::int32_t exitCode = 0;
    bool leaveMarker = false;
    bool markerAsDirectory = false;
    bool throwOnStart = false;
    std::string program, commandLine, directory;
    std::uint16_t showState = 0;

    std::int32_t ExecuteAndWait(const std::string& programFile, const std::string& line,
                                std::uint16_t show, const std::string& dir) override {
        log_.push_back("execute");
        if (throwOnStart) throw std::runtime_error("launch");
        program = programFile;
        commandLine = line;
        showState = show;
        directory = dir;
        if (!files_.isPlainFile(programFile)) return -1;
        if (leaveMarker) files_.addFile(dir + "~~~~~~~~.~~~");
        if (markerAsDirectory) files_.addDirectory(dir + "~~~~~~~~.~~~");
        return exitCode;
    }
    void enableShutdownPrivilege() override { log_.push_back("privilege"); }
    std::uint32_t restartReason = 0;
    void requestRestart(std::uint32_t reason) override {
        log_.push_back("restart");
        restartReason = reason;
    }

private:
    EventLog& log_;
    FakeFileSystem& files_;
};

}  // namespace vx::testing
