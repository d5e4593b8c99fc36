/*
 * Turns a command line into words and picks the run mode from them. SplitCommandLine does the
 * splitting, Argument reads one word and gives an empty one when it is absent, and ChooseMode
 * selects the purge when argument 1 is D.
 */
#include "bootstrap/command_line.hpp"

#include "package/ascii.hpp"

namespace vx {

std::vector<std::string> SplitCommandLine(std::string_view commandLine) {
    std::vector<std::string> words;
    std::size_t i = 0;
    const std::size_t n = commandLine.size();
    auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    while (true) {
        while (i < n && isBlank(commandLine[i])) ++i;
        if (i >= n) break;
        std::string word;
        bool quoted = false;
        // Quotes toggle a state instead of closing a word, so a"b c"d yields the single word ab
        // cd, and "" yields an empty word.
        for (; i < n && (quoted || !isBlank(commandLine[i])); ++i) {
            if (commandLine[i] == '"') {
                quoted = !quoted;
            } else {
                word += commandLine[i];
            }
        }
        words.push_back(std::move(word));
    }
    return words;
}

std::string Argument(const std::vector<std::string>& words, std::size_t n) {
    return n < words.size() ? words[n] : std::string();
}

ModeChoice ChooseMode(const std::vector<std::string>& words) {
    ModeChoice choice;
    if (words.size() > 1 && AsciiUpper(words[1]) == "D") {
        choice.Mode = RunMode::Purge;
        choice.PurgeTarget = Argument(words, 2);
    }
    return choice;
}

}  // namespace vx
