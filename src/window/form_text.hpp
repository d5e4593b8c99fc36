#pragma once
// The text format of our form resources: one object per block, its
// properties one per line, its components as nested blocks.
//
//   # a comment
//   form MainForm TMainForm
//     Caption "text in UTF-8"
//     ClientWidth 306
//     BorderStyle bsDialog
//     Font.Style [bold]
//     component IcoImage TImage
//       Left 12
//     end
//   end
//
// A value is a whole number, a word, a quoted text (\" and \\ escape) or
// a set of words in brackets. The parser knows nothing of the classes; the
// forms and controls that receive the properties decide what they accept.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vx::window {

struct FormText {
    std::string text;  // UTF-8
    friend bool operator==(const FormText&, const FormText&) = default;
};
struct FormWord {
    std::string word;
    friend bool operator==(const FormWord&, const FormWord&) = default;
};
struct FormSet {
    std::vector<std::string> words;
    friend bool operator==(const FormSet&, const FormSet&) = default;
};

using FormValue = std::variant<std::int32_t, FormWord, FormText, FormSet>;

struct FormProperty {
    std::string name;
    FormValue value;
    int line = 0;
    friend bool operator==(const FormProperty&, const FormProperty&) = default;
};

struct FormObject {
    std::string name;
    std::string className;
    std::vector<FormProperty> properties;
    std::vector<FormObject> components;
    friend bool operator==(const FormObject&, const FormObject&) = default;
};

// Raises FormResourceError, naming the line, on anything that does not
// follow the format.
FormObject parseFormText(std::string_view text);

// Readers for a property's value; each raises FormResourceError naming
// the property when the value is of another kind.
std::int32_t formInteger(const FormProperty& property);
const std::string& formWord(const FormProperty& property);
const std::string& formTextValue(const FormProperty& property);
const std::vector<std::string>& formSet(const FormProperty& property);
bool formBoolean(const FormProperty& property);

}  // namespace vx::window
