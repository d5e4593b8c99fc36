#pragma once
// Colours as 32-bit values: an RGB colour is 0x00BBGGRR; a value with the
// top bit set names a system colour by its index (resolved when drawing).

#include <cstdint>

namespace vx::window {

using Color = std::uint32_t;

inline constexpr Color kBlack = 0x00000000;
inline constexpr Color kNavy = 0x00800000;
inline constexpr Color kWhite = 0x00FFFFFF;
inline constexpr Color kSystemColorFlag = 0x80000000;
inline constexpr Color kWindowText = kSystemColorFlag | 8;  // COLOR_WINDOWTEXT
inline constexpr Color kBtnFace = kSystemColorFlag | 15;    // COLOR_BTNFACE

// The RGB value to hand to GDI.
std::uint32_t ColorToRgb(Color color);

}  // namespace vx::window
