#include "bootstrap/temporary_path.hpp"

#include "file/path.hpp"

namespace vx {
namespace {

// The room GetTempPathA was always given: 259 characters and the NUL.
constexpr std::size_t kLongestTemporaryPath = 259;
// The longest path the ANSI file calls take (MAX_PATH with its NUL).
constexpr std::size_t kLongestAnsiPath = 259;
// "~vx998.dir", the longest name a working directory is given.
constexpr std::size_t kLongestWorkDirName = 10;

// Whether the working directory made in folder can hold every file of the
// list and still be a current directory: the folder with its closing
// backslash, the longest directory name, a backslash and the longest
// listed name (at least one character, so that the directory with its
// closing backslash also fits the launch's limit). Bytes are counted, which
// is never less than what the system counts in a double-byte code page.
bool Fits(const std::string& folder, std::size_t longestName, const CodePage& codePage) {
    const std::size_t closed = WithClosingSeparator(folder, codePage).size();
    return closed + kLongestWorkDirName + 1 + (longestName == 0 ? 1 : longestName) <= kLongestAnsiPath;
}

std::optional<std::string> Usable(FileSystem& files, const std::u16string& path, std::size_t longestName) {
    std::optional<std::string> ansi = files.AnsiExactly(path);
    if (!ansi || ansi->empty() || !Fits(*ansi, longestName, files.PathCodePage())) return std::nullopt;
    return ansi;
}

}  // namespace

std::optional<std::string> TemporaryFolder(FileSystem& files, std::size_t longestName) {
    const std::u16string temp = files.TemporaryPath();
    if (temp.empty() || temp.size() > kLongestTemporaryPath) return std::nullopt;
    if (std::optional<std::string> folder = Usable(files, temp, longestName)) return folder;
    const std::u16string shortForm = files.ShortPath(temp);
    if (!shortForm.empty()) {
        if (std::optional<std::string> folder = Usable(files, shortForm, longestName)) return folder;
    }
    const std::u16string windows = files.WindowsDirectory();
    if (windows.empty()) return std::nullopt;
    return Usable(files, WideWithClosingSeparator(WideWithClosingSeparator(windows) + u"Temp"), longestName);
}

}  // namespace vx
