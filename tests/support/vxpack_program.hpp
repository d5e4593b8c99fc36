#pragma once
// The vxpack program (build/host/vxpack, VXPACK_PROGRAM) run as a user runs
// it, its output captured through files; and what the tests ask of the
// folders it reads and writes.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "support/package_fixture.hpp"
#include "support/temp_dir.hpp"

extern char** environ;

namespace vx::testing {

// The tool reads and prints UTF-8, while plain literals here are held in
// code page 936 like every text of the program.
inline std::string Utf8(std::u8string_view text) { return std::string(text.begin(), text.end()); }

struct Outcome {
    int Code = -1;
    std::string Out;
    std::string Err;
};

inline std::string ReadText(const std::filesystem::path& path) {
    const Bytes bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// A program started with args (vxpack unless another is named); its
// output goes through files.
class Running {
public:
    explicit Running(const std::vector<std::string>& args, const std::string& program = VXPACK_PROGRAM) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, OutPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, ErrPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<std::string> all = {program};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& arg : all) argv.push_back(arg.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Running() {
        if (pid_ > 0) Finish();
    }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;
    pid_t Pid() const { return pid_; }
    Outcome Finish() {
        Outcome outcome;
        if (pid_ > 0) {
            int status = 0;
            waitpid(pid_, &status, 0);
            outcome.Code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            pid_ = -1;
        }
        outcome.Out = ReadText(OutPath());
        outcome.Err = ReadText(ErrPath());
        return outcome;
    }

private:
    std::string OutPath() const { return (capture_.Path() / "out").string(); }
    std::string ErrPath() const { return (capture_.Path() / "err").string(); }
    TempDir capture_;
    pid_t pid_ = -1;
};

inline Outcome Vxpack(const std::vector<std::string>& args) { return Running(args).Finish(); }

// A shell script run with sh -c; $1, $2, ... are args.
inline Outcome Shell(const std::string& script, const std::vector<std::string>& args = {}) {
    std::vector<std::string> all = {"-c", script, "sh"};
    all.insert(all.end(), args.begin(), args.end());
    return Running(all, "/bin/sh").Finish();
}

inline bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Every file of a folder with its bytes (a folder inside counts as empty).
inline std::map<std::string, Bytes> Snapshot(const std::filesystem::path& dir) {
    std::map<std::string, Bytes> files;
    if (!std::filesystem::exists(dir)) return files;
    for (const auto& item : std::filesystem::directory_iterator(dir))
        files[item.path().filename().string()] =
            item.is_regular_file() ? ReadBytes(item.path()) : Bytes{};
    return files;
}

}  // namespace vx::testing
