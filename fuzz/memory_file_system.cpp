// vx::File over the in-memory tree: the fuzz tree's back end of the file
// layer. Failures carry the errno values and texts of the POSIX back end.

#include "memory_file_system.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "file/file.hpp"
#include "file/os_error.hpp"

namespace vx {
namespace fuzz::memory {
namespace {

// One entry of the tree. Directory decides whether Contents or Children is used. Children are
// owned through shared_ptr and the parent is held weakly, so the links hold no ownership cycle and
// replacing the root frees the whole tree.
struct MemoryNode {
    bool Directory = false;
    std::string Contents;
    std::map<std::string, std::shared_ptr<MemoryNode>> Children;
    std::weak_ptr<MemoryNode> Parent;  // empty for the root
};

// One open descriptor. Position is the byte offset that both reads and writes advance. Writable is
// false for OpenForReading and true for CreateForWriting. ReadSome refuses writable handles and
// WriteSome refuses the rest, both with EBADF.
struct OpenFile {
    std::shared_ptr<MemoryNode> Node;
    std::uint64_t Position = 0;
    bool Writable = false;
};

// The longest name of one path component, as on Linux.
constexpr std::size_t kNameMax = 255;

struct State {
    std::shared_ptr<MemoryNode> Root = std::make_shared<MemoryNode>(MemoryNode{true, {}, {}, {}});
    // Indexed by handle; the lowest free slot is reused, as descriptors are.
    std::vector<std::optional<OpenFile>> Open;
    // Empty means writes are unlimited. Otherwise it counts the bytes still allowed across all
    // files, and WriteSome lowers it.
    std::optional<std::uint64_t> WritesLeft;
};

// A function-local static, built on the first call. Reset replaces its contents wholesale rather
// than rebuilding the object.
State& Memory() {
    static State instance;
    return instance;
}

[[noreturn]] void Raise(const std::string& what, const std::string& path, int code) {
    throw OsError(what, path, static_cast<std::uint32_t>(code));
}

// Set-up errors abort instead of throwing, so no fuzz target can catch them as if the code under
// test had failed.
[[noreturn]] void SetupFailed(const std::string& what) {
    std::fprintf(stderr, "memory file system: %s\n", what.c_str());
    std::abort();
}

// Where a path leads. error is an errno value, or 0; then node is the
// entry named, or null when only the last component is missing, and
// parent and leaf say where it would be created.
struct Resolved {
    int Error = 0;
    std::shared_ptr<MemoryNode> Node;
    std::shared_ptr<MemoryNode> Parent;
    std::string Leaf;
    // Kept so that creating a plain file at a name ending in '/' can be refused.
    bool TrailingSlash = false;
};

// Empty pieces are dropped, so "/a//b/" splits into {"a","b"} with TrailingSlash set. A leading
// '/' is therefore ignored, and "/x" and "x" name the same entry.
Resolved Resolve(const std::string& path) {
    Resolved result;
    if (path.empty()) {
        result.Error = ENOENT;
        return result;
    }
    std::vector<std::string> parts;
    // A missing '/' makes find return npos, which min turns into size(). Then at becomes size()+1
    // and the loop ends.
    for (std::size_t at = 0; at <= path.size();) {
        const std::size_t end = std::min(path.find('/', at), path.size());
        if (end > at) parts.push_back(path.substr(at, end - at));
        at = end + 1;
    }
    // back() is valid here because the empty path returned above.
    result.TrailingSlash = path.back() == '/';
    // Relative paths start at the root: the fuzzers' working folder.
    std::shared_ptr<MemoryNode> dir = Memory().Root;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        const bool last = i + 1 == parts.size();
        // The length limit applies to every component, including intermediate ones, before "." or
        // ".." are looked at.
        if (part.size() > kNameMax) {
            result.Error = ENAMETOOLONG;
            return result;
        }
        if (part == ".") continue;
        if (part == "..") {
            // At the root Parent is empty and lock() yields null, so ".." stays at the root.
            if (auto up = dir->Parent.lock()) dir = std::move(up);
            continue;
        }
        const auto child = dir->Children.find(part);
        if (child == dir->Children.end()) {
            // Only a missing last component succeeds with a null Node. Any earlier missing folder
            // is ENOENT.
            if (!last) {
                result.Error = ENOENT;
                return result;
            }
            result.Parent = dir;
            result.Leaf = part;
            return result;
        }
        if (last) {
            result.Node = child->second;
            // Node stays set even when ENOTDIR is reported, so callers check Error before using
            // Node.
            if (result.TrailingSlash && !result.Node->Directory) result.Error = ENOTDIR;
            return result;
        }
        if (!child->second->Directory) {
            result.Error = ENOTDIR;
            return result;
        }
        dir = child->second;
    }
    // The path ended at a folder: "/", ".", "..", "a/.".
    result.Node = dir;
    return result;
}

// Callers reach this only with Error 0 and Node null, so Parent is set and Leaf is not yet a
// child. emplace would not overwrite an existing entry.
std::shared_ptr<MemoryNode> CreateIn(const Resolved& where, bool directory) {
    auto node = std::make_shared<MemoryNode>(MemoryNode{directory, {}, {}, where.Parent});
    where.Parent->Children.emplace(where.Leaf, node);
    return node;
}

// Reuses the lowest empty slot. With slots {open, empty, open} it returns 1. With no empty slot it
// appends and returns the old size.
std::intptr_t AddOpenFile(std::shared_ptr<MemoryNode> node, bool writable) {
    auto& open = Memory().Open;
    auto slot = std::find_if(open.begin(), open.end(), [](const auto& file) { return !file.has_value(); });
    if (slot == open.end()) slot = open.insert(open.end(), std::nullopt);
    slot->emplace(OpenFile{std::move(node), 0, writable});
    return slot - open.begin();
}

// Negative, out-of-range and released handles all raise EBADF. The returned reference points into
// the vector and is valid only until AddOpenFile grows it.
OpenFile& OpenFileAt(std::intptr_t handle, const std::string& path) {
    auto& open = Memory().Open;
    if (handle < 0 || static_cast<std::size_t>(handle) >= open.size() || !open[static_cast<std::size_t>(handle)])
        Raise("no open file for", path, EBADF);
    return *open[static_cast<std::size_t>(handle)];
}

// Out-of-range handles are ignored. The vector never shrinks, so other open handles keep their
// numbers.
void Release(std::intptr_t handle) {
    auto& open = Memory().Open;
    if (handle >= 0 && static_cast<std::size_t>(handle) < open.size()) open[static_cast<std::size_t>(handle)].reset();
}

// Walks depth-first, extending prefix by "name/" for each folder. A root holding folder a with
// file b gives "a" and "a/b". The root itself has no entry.
void SnapshotInto(Snapshot& snapshot, const MemoryNode& dir, const std::string& prefix) {
    for (const auto& [name, child] : dir.Children) {
        const std::string path = prefix + name;
        snapshot.emplace(path, Node{child->Directory ? Node::Kind::Directory : Node::Kind::File, child->Contents});
        if (child->Directory) SnapshotInto(snapshot, *child, path + "/");
    }
}

}  // namespace

// Assigning a fresh State gives a new empty root, drops every Open slot and clears WritesLeft.
void Reset() { Memory() = State{}; }

// The parent must already exist, and an existing entry of any kind is refused.
void MakeDirectory(const std::string& path) {
    const Resolved where = Resolve(path);
    if (where.Error != 0 || where.Node) SetupFailed("cannot make the folder " + path);
    CreateIn(where, true);
}

// Replaces an existing file's contents or creates the file. WritesLeft is not consulted.
void WriteFile(const std::string& path, const std::string& bytes) {
    const Resolved where = Resolve(path);
    if (where.Error != 0 || where.TrailingSlash || (where.Node && where.Node->Directory))
        SetupFailed("cannot write the file " + path);
    (where.Node ? where.Node : CreateIn(where, false))->Contents = bytes;
}

Snapshot TakeSnapshot() {
    Snapshot snapshot;
    SnapshotInto(snapshot, *Memory().Root, "");
    return snapshot;
}

void LimitWrites(std::uint64_t bytes) { Memory().WritesLeft = bytes; }

std::size_t OpenFileCount() {
    const auto& open = Memory().Open;
    return static_cast<std::size_t>(std::count_if(open.begin(), open.end(), [](const auto& f) { return f.has_value(); }));
}

}  // namespace fuzz::memory

using fuzz::memory::Resolved;

namespace {

// open(2) with O_CREAT and O_TRUNC.
std::shared_ptr<fuzz::memory::MemoryNode> NodeForWriting(const std::string& path) {
    // Checked in this order: a resolution error, an existing folder (EISDIR), an existing file
    // (emptied and reused), and then a missing name with a trailing slash (EISDIR).
    const Resolved where = fuzz::memory::Resolve(path);
    if (where.Error != 0) fuzz::memory::Raise("cannot create", path, where.Error);
    if (where.Node) {
        if (where.Node->Directory) fuzz::memory::Raise("cannot create", path, EISDIR);
        where.Node->Contents.clear();
        return where.Node;
    }
    if (where.TrailingSlash) fuzz::memory::Raise("cannot create", path, EISDIR);
    return fuzz::memory::CreateIn(where, false);
}

}  // namespace

File File::OpenForReading(const std::string& path) {
    const Resolved where = fuzz::memory::Resolve(path);
    if (where.Error != 0) fuzz::memory::Raise("cannot open", path, where.Error);
    // A null Node with no error means only the last component is missing.
    if (!where.Node) fuzz::memory::Raise("cannot open", path, ENOENT);
    if (where.Node->Directory) fuzz::memory::Raise("cannot open", path, EISDIR);
    return File(fuzz::memory::AddOpenFile(where.Node, false), path);
}

File File::CreateForWriting(const std::string& path) {
    return File(fuzz::memory::AddOpenFile(NodeForWriting(path), true), path);
}

// Release never throws and ignores unknown handles, which keeps this noexcept.
void SystemHandle::CloseQuietly(Value value) noexcept { fuzz::memory::Release(value); }

// Reads the node's current length, so it includes writes made through any handle on the same node.
std::uint64_t File::size() const { return fuzz::memory::OpenFileAt(handle_.get(), path_).Node->Contents.size(); }

void File::Seek(std::int64_t position) {
    fuzz::memory::OpenFile& file = fuzz::memory::OpenFileAt(handle_.get(), path_);
    // Positions past the end are accepted. A later read there returns 0, and a later write fills
    // the gap with NULs.
    if (position < 0) fuzz::memory::Raise("cannot position before the start of", path_, EINVAL);
    file.Position = static_cast<std::uint64_t>(position);
}

std::size_t File::ReadSome(void* buffer, std::size_t count) {
    fuzz::memory::OpenFile& file = fuzz::memory::OpenFileAt(handle_.get(), path_);
    if (file.Writable) fuzz::memory::Raise("cannot read", path_, EBADF);
    const std::string& contents = file.Node->Contents;
    if (file.Position >= contents.size()) return 0;
    // With 10 bytes of contents, Position 8 and count 5, got is 2 and Position becomes 10. The
    // next call returns 0.
    const std::size_t got = std::min<std::size_t>(count, contents.size() - file.Position);
    std::memcpy(buffer, contents.data() + file.Position, got);
    file.Position += got;
    return got;
}

// What fits of the disk's room; a full disk, as the system says it.
std::size_t File::WriteSome(const void* buffer, std::size_t count) {
    fuzz::memory::OpenFile& file = fuzz::memory::OpenFileAt(handle_.get(), path_);
    if (!file.Writable) fuzz::memory::Raise("cannot write", path_, EBADF);
    std::optional<std::uint64_t>& left = fuzz::memory::Memory().WritesLeft;
    // With 3 bytes left and count 5, fits is 3 and left drops to 0. The next non-empty write
    // raises ENOSPC. A zero-byte write never raises.
    const std::size_t fits = left ? static_cast<std::size_t>(std::min<std::uint64_t>(count, *left)) : count;
    if (fits == 0 && count > 0) fuzz::memory::Raise("cannot write", path_, ENOSPC);
    std::string& contents = file.Node->Contents;
    if (contents.size() < file.Position + fits) contents.resize(file.Position + fits, '\0');
    std::memcpy(contents.data() + file.Position, buffer, fits);
    file.Position += fits;
    if (left) *left -= fits;
    return fits;
}

void File::Close() {
    // Returns early when the handle is not open.
    if (!handle_.IsOpen()) return;
    fuzz::memory::Release(handle_.release());
}

// Compares entries by identity, so "a/../b" and "b" match. A missing last component leaves Node
// null, and the result is false.
bool NameTheSameFile(const std::string& first, const std::string& second) {
    const Resolved a = fuzz::memory::Resolve(first);
    const Resolved b = fuzz::memory::Resolve(second);
    return a.Error == 0 && b.Error == 0 && a.Node && a.Node == b.Node;
}

std::vector<std::string> DirectoryEntryNames(const std::string& dir) {
    std::vector<std::string> names;
    // An empty name means the root, through ".". Names come back in the map's sorted order, and
    // any failure gives an empty list.
    const Resolved where = fuzz::memory::Resolve(dir.empty() ? "." : dir);
    if (where.Error != 0 || !where.Node || !where.Node->Directory) return names;
    for (const auto& [name, child] : where.Node->Children) names.push_back(name);
    return names;
}

}  // namespace vx
