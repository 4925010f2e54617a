#pragma once
// The drawing settings of the object being drawn and the report values of the error channel.
//
// Kept free of other module headers: the language module's declarations take a DrawState, and
// this header must not pull the language back in.

#include <cstdint>
#include <string>
#include <string_view>

namespace korvand::language {

struct DrawState {
  std::int16_t colour = 0;         // 0 to 255
  std::int16_t luster = 0;         // 0 to 2
  float quality = 0.0f;            // 0 <= quality < 10
  std::int16_t wire = 0;           // 1: draw loops draw edges only
  std::int16_t fast = 0;           // 1: no keyboard poll between statements
  std::int16_t mode = 0;           // steps of every draw loop; 0 = adaptive points
  std::string run_message;         // what was running, e.g. "Error in object part " and its name
  std::string line_message;        // the particular error
  std::int16_t current_line = -1;  // index of the line being executed
  std::int16_t current_part = -1;  // index of the object part being run, for messages
};

inline constexpr int max_colour = 255;
inline constexpr int max_luster = 2;
inline constexpr float quality_limit = 10.0f;  // itself out of range
inline constexpr int max_mode = 99;

// Written so that a quality that is not a number is out of range too.
constexpr bool colour_in_range(int colour) {
  return colour >= 0 && colour <= max_colour;
}
constexpr bool luster_in_range(int luster) {
  return luster >= 0 && luster <= max_luster;
}
constexpr bool quality_in_range(float quality) {
  return quality >= 0.0f && quality < quality_limit;
}
// The software floating-point build has no point mode: its drawing modes start at 1.
#ifdef KORVAND_SOFT_FLOAT
inline constexpr bool has_point_mode = false;
#else
inline constexpr bool has_point_mode = true;
#endif
inline constexpr int min_mode = has_point_mode ? 0 : 1;
constexpr bool mode_in_range(int mode) {
  return mode >= min_mode && mode <= max_mode;
}

// The six configuration texts the drawing state is loaded from ("Object color", "Object luster",
// "Object quality", "System draw mode", "System wire mode", "System fast mode"). The caller,
// which holds the configuration, passes them in; the views need live only for the call.
struct DrawSettings {
  std::string_view colour;
  std::string_view luster;
  std::string_view quality;
  std::string_view mode;
  std::string_view wire;
  std::string_view fast;
};

// Colour, luster and mode take the integer value of their texts (leading blanks, a sign, digits;
// a text without digits is 0), quality the decimal value, wire and fast 1 when their text
// begins with "Y". Touches neither the messages nor the current line: the runner sets those
// before it validates.
void load_draw_state(DrawState& draw_state, const DrawSettings& settings);

}  // namespace korvand::language
