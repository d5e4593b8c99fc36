#pragma once
// The directories a fuzzer works in: made once per process under the
// temporary path, emptied for every input, and compared before and after
// so that a file written anywhere but where it belongs is seen.

#include <filesystem>
#include <map>
#include <string>

namespace vx::fuzz {

// A name of a package holds at most 80 bytes, so at most 27 ".." steps:
// a working directory this deep inside the root keeps every escape by a
// relative name inside the root, where the comparison sees it.
inline constexpr int kNestingDepth = 28;

struct Node {
    enum class Kind { File, Directory, Other } kind;
    std::string contents;  // files only
    bool operator==(const Node&) const = default;
};

// Every path below a root (relative, '/'-separated), symbolic links not
// followed.
using Snapshot = std::map<std::string, Node>;
Snapshot TakeSnapshot(const std::filesystem::path& root);

class ScratchTree {
public:
    ScratchTree();
    ~ScratchTree();
    ScratchTree(const ScratchTree&) = delete;
    ScratchTree& operator=(const ScratchTree&) = delete;

    const std::filesystem::path& root() const { return root_; }
    // root/source: where the package lies.
    const std::filesystem::path& source() const { return source_; }
    // root/n/n/.../work, kNestingDepth levels down.
    const std::filesystem::path& work() const { return work_; }
    // work relative to root, as TakeSnapshot spells it.
    const std::string& workKey() const { return workKey_; }

    // Empties source and work again.
    void reset();

private:
    std::filesystem::path root_;
    std::filesystem::path source_;
    std::filesystem::path work_;
    std::string workKey_;
};

void WriteWholeFile(const std::filesystem::path& path, const std::string& bytes);
std::string ReadWholeFile(const std::filesystem::path& path);

}  // namespace vx::fuzz
