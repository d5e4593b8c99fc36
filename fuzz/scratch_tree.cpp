/*
 * Makes one temporary root per process holding a source directory and a work directory nested
 * kNestingDepth levels of "n" below it, and snapshots every path under a root with each regular
 * file's bytes. reset empties source and work between inputs. Snapshot keys are spelled like
 * workKey, so entries under work can be told from everything else. Any filesystem failure, except
 * in the destructor, prints to stderr and aborts.
 */
#include "scratch_tree.hpp"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

namespace vx::fuzz {
namespace fs = std::filesystem;

namespace {

// Aborts instead of throwing, so no caller can catch a broken scratch tree and carry on.
[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "scratch tree: %s\n", what.c_str());
    std::abort();
}

void emptyDirectory(const fs::path& dir) {
    std::error_code error;
    // A failed listing yields the end iterator and is reported after the loop; a failed removal
    // aborts inside it.
    for (const auto& item : fs::directory_iterator(dir, error)) {
        fs::remove_all(item.path(), error);
        if (error) fail("cannot remove " + item.path().string() + ": " + error.message());
    }
    if (error) fail("cannot list " + dir.string() + ": " + error.message());
}

}  // namespace

Snapshot TakeSnapshot(const fs::path& root) {
    Snapshot snapshot;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(root, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        // symlink_status describes the link itself, so a link is recorded as Other with no
        // contents.
        const fs::file_status status = it->symlink_status(error);
        if (error) break;
        Node node{Node::Kind::Other, {}};
        if (fs::is_regular_file(status)) {
            node.kind = Node::Kind::File;
            node.contents = ReadWholeFile(it->path());
        } else if (fs::is_directory(status)) {
            node.kind = Node::Kind::Directory;
        }
        // For example, root/source/a.txt is keyed "source/a.txt".
        snapshot.emplace(it->path().lexically_relative(root).generic_string(), std::move(node));
    }
    if (error) fail("cannot walk " + root.string() + ": " + error.message());
    return snapshot;
}

ScratchTree::ScratchTree() {
    // mkdtemp overwrites the XXXXXX in place while creating the directory, so pattern then holds
    // that directory's path.
    std::string pattern = (fs::temp_directory_path() / "vx-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) fail("cannot make a temporary directory");
    root_ = pattern;
    source_ = root_ / "source";
    fs::path nest = root_;
    for (int level = 0; level < kNestingDepth; ++level) nest /= "n";
    work_ = nest / "work";
    workKey_ = work_.lexically_relative(root_).generic_string();
    fs::create_directories(source_);
    fs::create_directories(work_);
}

ScratchTree::~ScratchTree() {
    std::error_code error;
    fs::remove_all(root_, error);
}

void ScratchTree::reset() {
    emptyDirectory(source_);
    emptyDirectory(work_);
}

void WriteWholeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) fail("cannot write " + path.string());
}

std::string ReadWholeFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail("cannot read " + path.string());
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace vx::fuzz
