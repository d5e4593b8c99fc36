#pragma once
// A fresh directory under the system's temporary path, removed with all it
// holds when the test is done.

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace vx::testing {

class TempDir {
public:
    TempDir() {
        std::random_device entropy;
        const auto base = std::filesystem::temp_directory_path();
        for (;;) {
            path_ = base / ("vx-test-" + std::to_string(entropy()));
            if (std::filesystem::create_directory(path_)) break;
        }
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& Path() const { return path_; }
    // The path as the file layer takes it, with a trailing separator.
    std::string WithSeparator() const { return (path_ / "").string(); }

private:
    std::filesystem::path path_;
};

}  // namespace vx::testing
