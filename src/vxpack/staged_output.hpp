#pragma once
// The files of a medium written under temporary names in the output
// folder and renamed into place only when every one is complete. Until
// then the folder holds what it held before; a failure or an interruption
// removes the temporary files again (and the folder, when this run made it
// and it is left empty).

#include <filesystem>
#include <string>
#include <vector>

namespace vx::tool {

class StagedOutput {
public:
    explicit StagedOutput(std::filesystem::path dir);
    ~StagedOutput();
    StagedOutput(const StagedOutput&) = delete;
    StagedOutput& operator=(const StagedOutput&) = delete;

    // Where the file that becomes finalName is to be written now.
    std::string temporaryFor(const std::string& finalName);
    // Every temporary file takes its final name, replacing the file of that
    // name and removing spellings of it that differ only in letter case.
    void commit();

private:
    struct Staged {
        std::filesystem::path temporary;
        std::string finalName;
    };
    std::filesystem::path dir_;
    bool madeDir_ = false;
    bool committed_ = false;
    std::vector<Staged> staged_;
};

}  // namespace vx::tool
