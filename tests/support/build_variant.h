#pragma once
// What the two builds answer differently: tests of drawing mode 0 expect each build's own answer.

#include "language/draw_state.h"

namespace korvand::testing {

inline constexpr const char* mode_range_message =
    language::has_point_mode ? "Drawing mode 0 to 99" : "Drawing mode 1 to 99";
inline constexpr const char* no_point_mode = "the software floating-point build has no mode 0";

}  // namespace korvand::testing
