#pragma once
// The compiled form of a form text, which the executables carry as their
// form resources: the text stays the source, and the build turns it into
// this with vxformc, so that a program reads its forms without a text
// parser. All numbers little-endian:
//
//   form      := "VXF1" object
//   object    := string name, string class, u16 count, property*,
//                u16 count, object* (components)
//   property  := string name, u32 line in the text, u8 kind, value
//   value     := i32 (kind 0) | string (1 word, 2 text) | u16 count, string* (3 set)
//   string    := u16 length, bytes
//
// The line numbers travel along so that a property a form rejects is still
// reported by its line in the source text.

#include <string>
#include <string_view>

#include "window/form_text.hpp"

namespace vx::window {

inline constexpr std::string_view kCompiledFormMagic{"VXF1", 4};

// Raises FormResourceError when a name, text or list is too long for the format.
std::string compileForm(const FormObject& form);

// Raises FormResourceError when data is not a whole compiled form.
FormObject readCompiledForm(std::string_view data);

}  // namespace vx::window
