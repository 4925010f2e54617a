#pragma once
// The colour chart as the video code and the graphics mode see it.

#include <array>

#include "platform/platform.h"

namespace korvand::video {

// Entry n is the colour of pixel value n: red, green, blue, 0 to 63 each.
using Palette = std::array<platform::Rgb6, 256>;

}  // namespace korvand::video
