/*
 * Parses form text one line at a time into a FormObject tree. parseFormText splits the text at
 * each newline, and a LineReader reads the line's first name and then either object names or one
 * value. A stack of open blocks takes the properties; at each end the finished block is handed to
 * its parent or becomes the root. Any deviation calls failAtLine with the line's number, counted
 * from 1.
 */
#include "window/form_text.hpp"

#include <cctype>
#include <charconv>

#include "window/errors.hpp"

namespace vx::window {
namespace {

bool isNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Reads the text of one line, word by word.
class LineReader {
public:
    LineReader(std::string_view line, int number) : line_(line), number_(number) {}

    // A '#' ends the part of a line that counts, so a comment may stand alone or follow a value.
    bool atEnd() {
        skipBlanks();
        return pos_ >= line_.size() || line_[pos_] == '#';
    }

    // An identifier; dots join parts when allowDots is set (Font.Name).
    std::string name(bool allowDots, const char* what) {
        skipBlanks();
        const std::size_t start = pos_;
        if (pos_ >= line_.size() || !isNameStart(line_[pos_])) failAtLine(number_, std::string("expected ") + what);
        while (pos_ < line_.size()) {
            if (isNameChar(line_[pos_])) {
                ++pos_;
            } else if (allowDots && line_[pos_] == '.' && pos_ + 1 < line_.size() && isNameStart(line_[pos_ + 1])) {
                ++pos_;
            } else {
                break;
            }
        }
        return std::string(line_.substr(start, pos_ - start));
    }

    FormValue value() {
        skipBlanks();
        if (pos_ >= line_.size()) failAtLine(number_, "a property without a value");
        const char c = line_[pos_];
        if (c == '"') return text();
        if (c == '[') return set();
        if (c == '-' || std::isdigit(static_cast<unsigned char>(c))) return integer();
        if (isNameStart(c)) return FormWord{name(false, "a value")};
        failAtLine(number_, std::string("unexpected character '") + c + "'");
    }

private:
    // Carriage returns count as blanks, so text with CR LF line ends parses the same.
    void skipBlanks() {
        while (pos_ < line_.size() && (line_[pos_] == ' ' || line_[pos_] == '\t' || line_[pos_] == '\r')) ++pos_;
    }

    std::int32_t integer() {
        const std::size_t start = pos_;
        if (line_[pos_] == '-') ++pos_;
        while (pos_ < line_.size() && std::isdigit(static_cast<unsigned char>(line_[pos_]))) ++pos_;
        std::int32_t number = 0;
        const char* first = line_.data() + start;
        const char* last = line_.data() + pos_;
        const auto [end, error] = std::from_chars(first, last, number);
        // from_chars rejects a lone minus and anything outside 32 bits, such as 3000000000.
        if (error != std::errc() || end != last) failAtLine(number_, "not a 32-bit whole number");
        // A number joined to a name character, as in 12px, is rejected rather than split into a
        // number and leftover text.
        if (pos_ < line_.size() && isNameChar(line_[pos_])) failAtLine(number_, "not a 32-bit whole number");
        return number;
    }

    FormText text() {
        ++pos_;  // opening quote
        std::string result;
        while (true) {
            if (pos_ >= line_.size()) failAtLine(number_, "a text without its closing quote");
            const char c = line_[pos_++];
            if (c == '"') break;
            if (c == '\\') {
                if (pos_ >= line_.size() || (line_[pos_] != '"' && line_[pos_] != '\\'))
                    failAtLine(number_, "an unknown escape in a text");
                result += line_[pos_++];
            } else {
                result += c;
            }
        }
        return FormText{std::move(result)};
    }

    FormSet set() {
        ++pos_;  // '['
        FormSet result;
        skipBlanks();
        // Empty brackets give an empty set; otherwise each word must be followed by a comma or the
        // closing bracket, so a trailing comma fails when no word follows it.
        if (pos_ < line_.size() && line_[pos_] == ']') {
            ++pos_;
            return result;
        }
        while (true) {
            result.words.push_back(name(false, "a word in a set"));
            skipBlanks();
            if (pos_ >= line_.size()) failAtLine(number_, "a set without its closing bracket");
            const char c = line_[pos_++];
            if (c == ']') return result;
            if (c != ',') failAtLine(number_, "expected ',' or ']' in a set");
        }
    }

    std::string_view line_;
    int number_;
    std::size_t pos_ = 0;
};

}  // namespace

FormObject parseFormText(std::string_view text) {
    std::vector<FormObject> open;  // the chain of blocks not yet ended
    FormObject root;
    bool rootDone = false;
    int number = 0;
    std::size_t start = 0;
    // The <= makes the text after the last newline a line of its own; an empty text becomes one
    // blank line and ends in 'no form'.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        LineReader line(text.substr(start, end - start), ++number);
        start = end + 1;
        if (line.atEnd()) continue;
        if (rootDone) failAtLine(number, "text after the form's end");
        const std::string word = line.name(true, "a keyword or property name");
        if (word == "form" || word == "component") {
            // A form may only open the outermost block and a component only a nested one;
            // comparing the two conditions checks both rules at once.
            if ((word == "form") != open.empty())
                failAtLine(number, word == "form" ? "a second form" : "a component outside the form");
            FormObject object;
            object.name = line.name(false, "an object name");
            object.className = line.name(false, "a class name");
            open.push_back(std::move(object));
        } else if (word == "end") {
            if (open.empty()) failAtLine(number, "'end' without a block");
            FormObject done = std::move(open.back());
            open.pop_back();
            if (open.empty()) {
                root = std::move(done);
                rootDone = true;
            } else {
                open.back().components.push_back(std::move(done));
            }
        } else {
            if (open.empty()) failAtLine(number, "a property outside the form");
            FormProperty property{word, line.value(), number};
            open.back().properties.push_back(std::move(property));
        }
        // Every statement, 'end' included, may leave only blanks or a comment on its line.
        if (!line.atEnd()) failAtLine(number, "unexpected text at the end of the line");
    }
    // number is then the last line read, so the error names the end of the text.
    if (!rootDone) failAtLine(number, open.empty() ? "no form" : "a block without its 'end'");
    return root;
}

}  // namespace vx::window
