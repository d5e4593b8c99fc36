#pragma once
// What a control's font is made of; a canvas creates the GDI font from it.
// A literal type, so the windows' layout tables can hold fonts.

#include <cstdint>
#include <string_view>

#include "window/color.hpp"

namespace vx::window {

struct FontStyle {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    friend bool operator==(const FontStyle&, const FontStyle&) = default;
};

struct FontSpec {
    std::string_view name = "MS Sans Serif";  // code page 936 bytes, a literal
    int height = -11;                          // negative: character height without leading
    FontStyle style;
    std::uint8_t charset = 1;  // DEFAULT_CHARSET
    Color color = clWindowText;
    friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

}  // namespace vx::window
