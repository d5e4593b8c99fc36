#include "bootstrap/temporary_path.hpp"

#include "file/path.hpp"

namespace vx {
namespace {

// The room GetTempPathA was always given: 259 characters and the NUL.
constexpr std::size_t kLongestTemporaryPath = 259;

std::optional<std::string> AnsiForm(FileSystem& files, const std::u16string& temp) {
    if (std::optional<std::string> exact = files.ansiExactly(temp)) return exact;
    const std::u16string shortForm = files.shortPath(temp);
    if (!shortForm.empty()) {
        if (std::optional<std::string> exact = files.ansiExactly(shortForm)) return exact;
    }
    const std::u16string windows = files.windowsDirectory();
    if (windows.empty()) return std::nullopt;
    return files.ansiExactly(WideWithClosingSeparator(WideWithClosingSeparator(windows) + u"Temp"));
}

}  // namespace

std::optional<std::string> TemporaryFolder(FileSystem& files) {
    const std::u16string temp = files.temporaryPath();
    if (temp.empty() || temp.size() > kLongestTemporaryPath) return std::nullopt;
    std::optional<std::string> folder = AnsiForm(files, temp);
    if (!folder || folder->empty() || folder->size() > kLongestTemporaryPath) return std::nullopt;
    return folder;
}

}  // namespace vx
