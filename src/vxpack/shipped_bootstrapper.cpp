/*
 * Lists the places where a vxpack's companion Setup.exe may lie, relative to the program's folder,
 * and returns the first of them that is a regular file; when no folder is given, the folder of the
 * running program is used.
 */
#include "vxpack/shipped_bootstrapper.hpp"

#include "file/this_process.hpp"
#include "vxpack/text_encoding.hpp"

namespace vx::tool {

namespace fs = std::filesystem;

std::vector<fs::path> ShippedBootstrapperPlaces(const fs::path& programDir) {
    // lexically_normal folds the ".." away without touching the disk: /usr/local/bin gives
    // /usr/local/share/vxpack/Setup.exe.
    const fs::path up = programDir / "..";
    return {(up / "share" / "vxpack" / "Setup.exe").lexically_normal(), (up / "win32" / "Setup.exe").lexically_normal(),
            programDir / "Setup.exe"};
}

std::optional<fs::path> FindShippedBootstrapper(const fs::path& programDir) {
    for (const fs::path& place : ShippedBootstrapperPlaces(programDir)) {
        std::error_code status;
        // An error while reading a place's status counts as the file not being there, and the
        // search goes on.
        if (fs::is_regular_file(place, status)) return place;
    }
    return std::nullopt;
}

std::optional<fs::path> FindShippedBootstrapper() {
    const std::string program = ThisProgramPath();
    if (program.empty()) return std::nullopt;
    return FindShippedBootstrapper(PathOf(program).parent_path());
}

}  // namespace vx::tool
