// The readers of a property's value, apart from the text parser: a program
// that reads compiled forms needs these and not the parser.
#include "window/errors.hpp"
#include "window/form_text.hpp"

namespace vx::window {
namespace {

[[noreturn]] void wrongKind(const FormProperty& property, const char* wanted) {
    failAtLine(property.line, property.name + " needs " + wanted);
}

}  // namespace

std::int32_t formInteger(const FormProperty& property) {
    if (const auto* number = std::get_if<std::int32_t>(&property.value)) return *number;
    wrongKind(property, "a whole number");
}

const std::string& formWord(const FormProperty& property) {
    if (const auto* word = std::get_if<FormWord>(&property.value)) return word->word;
    wrongKind(property, "a word");
}

const std::string& formTextValue(const FormProperty& property) {
    if (const auto* text = std::get_if<FormText>(&property.value)) return text->text;
    wrongKind(property, "a quoted text");
}

const std::vector<std::string>& formSet(const FormProperty& property) {
    if (const auto* set = std::get_if<FormSet>(&property.value)) return set->words;
    wrongKind(property, "a set");
}

bool formBoolean(const FormProperty& property) {
    const std::string& word = formWord(property);
    if (word == "true") return true;
    if (word == "false") return false;
    wrongKind(property, "true or false");
}

}  // namespace vx::window
