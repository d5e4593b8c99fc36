/*
 * Writes a FormObject tree depth first in the compiled format: the object's name and class, then
 * each property with its source line and kind byte, then each component in turn. Each count and
 * string length must fit in 16 bits before it is written; a longer one raises FormResourceError
 * naming what overflowed.
 */
#include <cstdint>
#include <limits>

#include "window/errors.hpp"
#include "window/form_binary.hpp"

namespace vx::window {
namespace {

void put(std::string& out, std::uint32_t value, int size) {
    // Low byte first: 0x1234 with size 2 appends 34 and then 12, which the reader puts back
    // together.
    for (int i = 0; i < size; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

void putCount(std::string& out, std::size_t count, const std::string& what) {
    if (count > std::numeric_limits<std::uint16_t>::max()) throw FormResourceError(what + " is too long for a compiled form");
    put(out, static_cast<std::uint32_t>(count), 2);
}

void putString(std::string& out, const std::string& text) {
    // Only the first 20 characters are quoted, so a huge text does not flood the message.
    putCount(out, text.size(), "the text '" + text.substr(0, 20) + "'");
    out += text;
}

enum Kind : std::uint8_t { kInteger = 0, kWord = 1, kText = 2, kSet = 3 };

void putObject(std::string& out, const FormObject& object) {
    putString(out, object.name);
    putString(out, object.className);
    putCount(out, object.properties.size(), "the property list of " + object.name);
    for (const FormProperty& property : object.properties) {
        putString(out, property.name);
        put(out, static_cast<std::uint32_t>(property.line), 4);
        if (const auto* number = std::get_if<std::int32_t>(&property.value)) {
            put(out, kInteger, 1);
            // The unsigned cast keeps the bits, so -1 is written FF FF FF FF and the reader turns
            // it back into -1.
            put(out, static_cast<std::uint32_t>(*number), 4);
        } else if (const auto* word = std::get_if<FormWord>(&property.value)) {
            put(out, kWord, 1);
            putString(out, word->word);
        } else if (const auto* text = std::get_if<FormText>(&property.value)) {
            put(out, kText, 1);
            putString(out, text->text);
        } else {
            // The variant has four alternatives, so once the other three are ruled out it holds a
            // FormSet.
            const auto& words = std::get<FormSet>(property.value).words;
            put(out, kSet, 1);
            putCount(out, words.size(), "the set " + property.name);
            for (const std::string& member : words) putString(out, member);
        }
    }
    putCount(out, object.components.size(), "the component list of " + object.name);
    for (const FormObject& component : object.components) putObject(out, component);
}

}  // namespace

std::string compileForm(const FormObject& form) {
    std::string out(kCompiledFormMagic);
    putObject(out, form);
    return out;
}

}  // namespace vx::window
