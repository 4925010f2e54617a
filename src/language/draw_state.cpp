// Loading the drawing state from the configuration texts.

#include "language/draw_state.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace korvand::language {
namespace {

// The C reading of a number's text: strtol and strtod stop at the first character that cannot
// continue the number and give 0 for a text without one. The program never changes the locale,
// so the decimal point is ".".
std::int16_t integer_value(std::string_view text) {
  const std::string copy(text);
  // strtol saturates instead of overflowing; the int16 field then keeps the low 16 bits.
  return static_cast<std::int16_t>(std::strtol(copy.c_str(), nullptr, 10));
}

float decimal_value(std::string_view text) {
  const std::string copy(text);
  return static_cast<float>(std::strtod(copy.c_str(), nullptr));
}

std::int16_t switch_value(std::string_view text) {
  return !text.empty() && text.front() == 'Y' ? 1 : 0;
}

}  // namespace

void load_draw_state(DrawState& draw_state, const DrawSettings& settings) {
  draw_state.colour = integer_value(settings.colour);
  draw_state.luster = integer_value(settings.luster);
  draw_state.quality = decimal_value(settings.quality);
  draw_state.mode = integer_value(settings.mode);
  draw_state.wire = switch_value(settings.wire);
  draw_state.fast = switch_value(settings.fast);
}

}  // namespace korvand::language
