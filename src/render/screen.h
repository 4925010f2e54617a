#pragma once
// The picture a frame is drawn into: one colour-chart index per pixel.

#include <array>
#include <cstdint>

#include "language/variables.h"

namespace korvand::render {

inline constexpr int screen_width = 320;
inline constexpr int screen_height = 200;
inline constexpr int screen_size = screen_width * screen_height;

// Row by row from the top row, 320 pixels a row; pixel (column c, row r) is byte r * 320 + c.
// Colour 0 is the background.
using Screen = std::array<std::uint8_t, screen_size>;
static_assert(screen_width == language::picture_width && screen_height == language::picture_height);

}  // namespace korvand::render
