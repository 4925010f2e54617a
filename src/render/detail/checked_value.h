#pragma once
// How a statement of this module stores a computed number into a variable: as the evaluator
// does, a result beyond the float range or not a number becomes 0 and raises code 18, so that no
// variable ever holds an infinity.

#include <cfloat>
#include <cmath>

#include "language/variables.h"

namespace korvand::render::detail {

inline float checked_value(language::VariableSet& set, double value) {
  if (std::fabs(value) <= FLT_MAX) return static_cast<float>(value);
  if (set.run != nullptr) set.run->channel.raise(platform::error_code::math_error);
  return 0.0f;
}

// Letter tokens name the variables A to Z; anything else names none.
inline float* letter_variable(language::VariableSet& set, std::uint8_t code) {
  if (code < 'A' || code > 'Z') return nullptr;
  return &set.letters[static_cast<std::size_t>(code - 'A')];
}

inline void store_letter(language::VariableSet& set, std::uint8_t code, double value) {
  if (float* variable = letter_variable(set, code)) *variable = checked_value(set, value);
}

}  // namespace korvand::render::detail
