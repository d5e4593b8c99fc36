/*
 * Stages the files of a medium under hidden temporary names and then renames them all into place.
 * The constructor removes stale temporaries left by earlier runs, Create opens each new file and
 * keeps a handle to it, and Retire marks files to drop. Commit checks every target, does the
 * renames, then removes other spellings and retired files; a StagedOutput destroyed without a
 * commit deletes what it staged. TemporaryNameFor builds the temporary names, and IsTemporaryName
 * and IsStagedNameOf recognise them, so the three have to agree on that shape.
 */
#include "vxpack/staged_output.hpp"

#include <algorithm>

#include "file/this_process.hpp"
#include "package/ascii.hpp"
#include "vxpack/text_encoding.hpp"
#include "vxpack/tool_error.hpp"

namespace vx::tool {

namespace fs = std::filesystem;

namespace {

// sizeof counts the terminating zero of each constant, hence the "- 1" wherever its length is
// needed below.
constexpr char kTag[] = ".vxpack-";
constexpr char kSuffix[] = ".tmp";

bool AllDigits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The process id as TemporaryNameFor writes it: digits, with no leading zero.
bool NoLeadingZero(const std::string& digits) { return AllDigits(digits) && digits[0] != '0'; }

// Whether name is what TemporaryNameFor(medium) makes in some process:
// the medium's name as it is spelt, and no attempt number.
bool IsStagedNameOf(const std::string& name, const std::string& medium) {
    const std::string head = "." + medium + kTag;
    const std::size_t suffixLength = sizeof kSuffix - 1;
    // The middle must be non-empty and digits only: for the medium Setup.exe,
    // ".Setup.exe.vxpack-4242.tmp" matches, but ".Setup.exe.vxpack-4242-1.tmp" (an attempt) and
    // ".setup.exe.vxpack-4242.tmp" (another spelling) do not.
    if (name.size() <= head.size() + suffixLength || name.compare(0, head.size(), head) != 0 ||
        name.compare(name.size() - suffixLength, suffixLength, kSuffix) != 0)
        return false;
    return NoLeadingZero(name.substr(head.size(), name.size() - suffixLength - head.size()));
}

}  // namespace

std::string TemporaryNameFor(const std::string& finalName, unsigned attempt) {
    // Hidden, and named after the run, so that no other file is taken.
    std::string name = "." + finalName + kTag + std::to_string(ProcessId());
    // For Setup.exe in process 4242, attempt 0 gives ".Setup.exe.vxpack-4242.tmp" and attempt 2
    // gives ".Setup.exe.vxpack-4242-2.tmp".
    if (attempt != 0) name += "-" + std::to_string(attempt);
    return name + kSuffix;
}

bool IsTemporaryName(const std::string& name, std::string* finalName) {
    const std::size_t suffixLength = sizeof kSuffix - 1;
    if (name.size() < 1 + suffixLength || name[0] != '.' ||
        name.compare(name.size() - suffixLength, suffixLength, kSuffix) != 0)
        return false;
    // The last tag is taken, so a final name that itself holds ".vxpack-" still parses; a tag
    // below offset 2 would leave the final name empty.
    const std::size_t tag = name.rfind(kTag);
    if (tag == std::string::npos || tag < 2) return false;
    std::string run = name.substr(tag + sizeof kTag - 1, name.size() - suffixLength - (tag + sizeof kTag - 1));
    // An attempt after the first '-' must be digits and is then dropped; unlike IsStagedNameOf,
    // leading zeros pass here.
    if (const std::size_t dash = run.find('-'); dash != std::string::npos) {
        if (!AllDigits(run.substr(dash + 1))) return false;
        run.resize(dash);
    }
    if (!AllDigits(run)) return false;
    // The final name lies between the leading '.' and the tag.
    if (finalName) *finalName = name.substr(1, tag - 1);
    return true;
}

StagedOutput::StagedOutput(fs::path dir, const std::vector<std::string>& mediumNames) : dir_(std::move(dir)) {
    std::error_code status;
    // madeDir_ records that this run made the folder, so that the destructor may remove it again
    // when it is left empty.
    if (!fs::exists(dir_, status)) madeDir_ = fs::create_directories(dir_);
    folder_ = Folder::Open(Utf8Of(dir_));
    // A folder made just now holds no stale files to look for.
    if (madeDir_) return;
    for (const std::string& name : folder_.Names()) {
        const bool ours = std::any_of(mediumNames.begin(), mediumNames.end(),
                                      [&](const std::string& medium) { return IsStagedNameOf(name, medium); });
        // Only names in the exact staged shape of one of the medium's files are tried, and
        // RemoveIfUnheld leaves any file that a process still holds.
        if (ours && folder_.RemoveIfUnheld(name)) staleRemoved_.push_back(name);
    }
}

StagedOutput::~StagedOutput() {
    // After a commit the temporaries already carry their final names, so nothing is removed.
    if (committed_) return;
    // Each temporary is removed through the handle that held it.
    for (const Staged& staged : staged_) folder_.RemoveQuietly(staged.Hold, staged.Temporary);
    staged_.clear();
    folder_ = Folder();
    std::error_code ignored;
    // The folder is removed only when this run made it and it is empty; errors are ignored, since
    // the destructor must not throw.
    if (madeDir_ && fs::is_empty(dir_, ignored)) fs::remove(dir_, ignored);
}

std::filesystem::path StagedOutput::TemporaryPathOf(const std::string& finalName) const {
    // Returns the first entry staged under finalName, or an empty path when there is none.
    for (const Staged& staged : staged_)
        if (staged.FinalName == finalName) return dir_ / PathOf(staged.Temporary);
    return {};
}

File StagedOutput::Create(const std::string& finalName) {
    const std::string temporary = TemporaryNameFor(finalName);
    File file = folder_.CreateNew(temporary);
    // The entry is recorded only after CreateNew returns, so a failed create leaves nothing for
    // the destructor to remove.
    staged_.push_back(Staged{temporary, finalName, folder_.Hold(file)});
    return file;
}

// This only records the name; at the commit it is matched against the folder's names ignoring
// ASCII case.
void StagedOutput::Retire(const std::string& finalName) { retired_.push_back(finalName); }

std::vector<std::string> StagedOutput::Commit() {
    // What goes after the renames: a package left under other letter cases
    // would be found instead of the new one on a file system that tells
    // case apart, and a retired file would ship with the new package.
    std::vector<std::string> leaving;
    for (const std::string& name : folder_.Names()) {
        // Temporaries, whether this run's or another's, are never put on the removal list.
        if (IsTemporaryName(name)) continue;
        const bool otherSpelling = std::any_of(staged_.begin(), staged_.end(), [&](const Staged& staged) {
            // The exact spelling is left out, because the rename replaces that file: with
            // _SETUP.LST staged, an old _setup.lst is removed.
            return name != staged.FinalName && EqualIgnoringAsciiCase(name, staged.FinalName);
        });
        const bool retired = std::any_of(retired_.begin(), retired_.end(),
                                         [&](const std::string& gone) { return EqualIgnoringAsciiCase(name, gone); });
        if (otherSpelling || retired) leaving.push_back(name);
    }
    // Every target checked before the first rename: a folder at a final
    // name, or at a name to remove, stops the run with nothing changed.
    const auto refuseFolder = [&](const std::string& name) {
        const Folder::Kind kind = folder_.KindOf(name);
        if (kind == Folder::Kind::Directory || kind == Folder::Kind::Other)
            throw ToolIoError("'" + Utf8Of(dir_ / PathOf(name)) + "' is " +
                              (kind == Folder::Kind::Directory ? "a folder" : "not a plain file") +
                              ": the medium's " + name + " cannot take its place; nothing was changed");
    };
    // Staged names are checked first, then the names to remove; a throw here comes before any
    // rename.
    for (const Staged& staged : staged_) refuseFolder(staged.FinalName);
    for (const std::string& name : leaving) refuseFolder(name);
    folder_.Sync();
    for (const Staged& staged : staged_) folder_.Rename(staged.Hold, staged.Temporary, staged.FinalName, true);
    // This is set right after the renames, so that a throw from a removal below does not make the
    // destructor remove files that no longer stand under their temporary names.
    committed_ = true;
    // The handles are closed only once every file has its final name.
    for (Staged& staged : staged_) staged.Hold = File();
    for (const std::string& name : leaving) folder_.Remove(name);
    folder_.Sync();
    return leaving;
}

}  // namespace vx::tool
