#pragma once
// What a control's font is made of; a canvas creates the GDI font from it.
// A literal type, so the windows' layout tables can hold fonts.

#include <cstdint>
#include <string_view>

#include "window/color.hpp"

namespace vx::window {

struct FontStyle {
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    friend bool operator==(const FontStyle&, const FontStyle&) = default;
};

struct FontSpec {
    std::string_view Name = "MS Sans Serif";  // code page 936 bytes, a literal
    int Height = -11;                          // negative: character height without leading
    FontStyle Style;
    std::uint8_t Charset = 1;  // DEFAULT_CHARSET
    window::Color Color = kWindowText;
    friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

}  // namespace vx::window
