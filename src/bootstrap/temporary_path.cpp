#include "bootstrap/temporary_path.hpp"

#include "file/path.hpp"

namespace vx {
namespace {

// The room GetTempPathA was always given: 259 characters and the NUL.
constexpr std::size_t kLongestTemporaryPath = 259;

std::optional<std::string> AnsiForm(FileSystem& files, const std::u16string& temp) {
    if (std::optional<std::string> exact = files.AnsiExactly(temp)) return exact;
    const std::u16string shortForm = files.ShortPath(temp);
    if (!shortForm.empty()) {
        if (std::optional<std::string> exact = files.AnsiExactly(shortForm)) return exact;
    }
    const std::u16string windows = files.WindowsDirectory();
    if (windows.empty()) return std::nullopt;
    return files.AnsiExactly(WideWithClosingSeparator(WideWithClosingSeparator(windows) + u"Temp"));
}

}  // namespace

std::optional<std::string> TemporaryFolder(FileSystem& files) {
    const std::u16string temp = files.TemporaryPath();
    if (temp.empty() || temp.size() > kLongestTemporaryPath) return std::nullopt;
    std::optional<std::string> folder = AnsiForm(files, temp);
    if (!folder || folder->empty() || folder->size() > kLongestTemporaryPath) return std::nullopt;
    return folder;
}

}  // namespace vx
