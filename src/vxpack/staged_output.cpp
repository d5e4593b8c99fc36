#include "vxpack/staged_output.hpp"

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

#include "package/ascii.hpp"
#include "vxpack/text_encoding.hpp"

namespace vx::tool {

namespace fs = std::filesystem;

StagedOutput::StagedOutput(fs::path dir) : dir_(std::move(dir)) {
    std::error_code status;
    if (!fs::exists(dir_, status)) madeDir_ = fs::create_directories(dir_);
}

StagedOutput::~StagedOutput() {
    if (committed_) return;
    std::error_code ignored;
    for (const Staged& staged : staged_) fs::remove(staged.temporary, ignored);
    if (madeDir_ && fs::is_empty(dir_, ignored)) fs::remove(dir_, ignored);
}

std::string StagedOutput::temporaryFor(const std::string& finalName) {
#ifdef _WIN32
    const long long pid = _getpid();
#else
    const long long pid = getpid();
#endif
    // Hidden, and named after the run, so that no other file is taken.
    const fs::path temporary = dir_ / PathOf("." + finalName + ".vxpack-" + std::to_string(pid) + ".tmp");
    staged_.push_back(Staged{temporary, finalName});
    return Utf8Of(temporary);
}

void StagedOutput::commit() {
    // A package left under other letter cases would be found instead of
    // the new one on a file system that tells case apart.
    for (const fs::directory_entry& item : fs::directory_iterator(dir_)) {
        const std::string name = Utf8Of(item.path().filename());
        for (const Staged& staged : staged_) {
            if (name != staged.finalName && AsciiUpper(name) == AsciiUpper(staged.finalName)) fs::remove(item.path());
        }
    }
    for (const Staged& staged : staged_) fs::rename(staged.temporary, dir_ / PathOf(staged.finalName));
    committed_ = true;
}

}  // namespace vx::tool
