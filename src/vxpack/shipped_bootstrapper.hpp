#pragma once
// The Setup.exe that ships with vxpack, which create puts on a medium when
// it is given none: beside an installed vxpack at
// <prefix>/share/vxpack/Setup.exe (the program in <prefix>/bin), and in
// the build trees at build/win32/Setup.exe, the i686 release build, for the
// vxpack of build/host or build/win64; and beside the program itself, as
// the Windows download and build/win32 hold them.

#include <filesystem>
#include <optional>
#include <vector>

namespace vx::tool {

// Where a vxpack in programDir looks, in that order.
std::vector<std::filesystem::path> ShippedBootstrapperPlaces(const std::filesystem::path& programDir);

// The first of those places that holds a file, for this running vxpack;
// none when there is none (or the program's own path is unknown).
std::optional<std::filesystem::path> FindShippedBootstrapper();
std::optional<std::filesystem::path> FindShippedBootstrapper(const std::filesystem::path& programDir);

}  // namespace vx::tool
