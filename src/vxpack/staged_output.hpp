#pragma once
// The files of a medium written under temporary names in the output
// folder and renamed into place only when every one is complete. Until
// then the folder holds what it held before; a failure or an interruption
// removes the temporary files again (and the folder, when this run made it
// and it is left empty).

#include <filesystem>
#include <string>
#include <vector>

#include "file/file.hpp"
#include "file/folder.hpp"

namespace vx::tool {

// The hidden name under which this process writes the file that becomes
// finalName: "." + finalName + ".vxpack-" + the process id (+ "-" + attempt
// when attempt is not 0) + ".tmp".
std::string TemporaryNameFor(const std::string& finalName, unsigned attempt = 0);
// Whether name has that shape; finalName, when given, receives the name it
// was to become.
bool IsTemporaryName(const std::string& name, std::string* finalName = nullptr);

class StagedOutput {
public:
    // Creates the folder when missing. Temporary files that a run killed
    // before it could clean up left for one of mediumNames are removed:
    // only names exactly as this class makes them (the spelling of the
    // medium's name, a process id, no attempt number) and only when no
    // process holds the file any more (Folder::RemoveIfUnheld). A running
    // create's files, held until they take their names, and a user's file
    // of another shape stay.
    StagedOutput(std::filesystem::path dir, const std::vector<std::string>& mediumNames);
    ~StagedOutput();
    StagedOutput(const StagedOutput&) = delete;
    StagedOutput& operator=(const StagedOutput&) = delete;

    // A new file that becomes finalName at the commit. The caller writes
    // it and closes it with File::sync first.
    File Create(const std::string& finalName);
    // Where the file staged for finalName lies until the commit (for a
    // command that works on it by its path).
    std::filesystem::path TemporaryPathOf(const std::string& finalName) const;
    // A file of the medium that this run does not make: whatever spelling
    // of it the folder holds goes at the commit.
    void Retire(const std::string& finalName);
    // Every target is checked before the first rename (a folder in the
    // way fails the run with nothing changed); then every temporary file
    // takes its final name through the handle that held it, replacing the
    // file of that name, and last the
    // other letter-case spellings of those names and the retired files are
    // removed. Returns the names removed that way.
    std::vector<std::string> Commit();
    // The temporary files of earlier runs removed at the start.
    const std::vector<std::string>& StaleRemoved() const noexcept { return staleRemoved_; }

private:
    struct Staged {
        std::string Temporary;
        std::string FinalName;
        File Hold;  // open until the file has its name, so that it is seen in use
    };
    std::filesystem::path dir_;
    bool madeDir_ = false;
    bool committed_ = false;
    Folder folder_;
    std::vector<Staged> staged_;
    std::vector<std::string> retired_;
    std::vector<std::string> staleRemoved_;
};

}  // namespace vx::tool
