#pragma once
// Inside the evaluator: the operations of an expression on their values, shared by the
// reduction and by the evaluation from a plan, so that both round and fail alike.

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "language/codes.h"
#include "language/variables.h"

namespace korvand::language::detail {

// The rare way out of checked, kept out of line.
float out_of_range(VariableSet& set);

// A result beyond the float range, or not a number, becomes 0 with code 18.
inline float checked(VariableSet& set, double result) {
  if (std::fabs(result) <= FLT_MAX) return static_cast<float>(result);
  return out_of_range(set);
}

// left ^ right; an error keeps the left value.
inline float power(VariableSet& set, float left, float right) {
  const double base = left;
  const double exponent = right;
  if (base == 0.0 && exponent <= 0.0) {
    count_error(set, "zero or negative ^ zero");
    return left;
  }
  if (base < 0.0 && exponent != std::floor(exponent)) {
    count_error(set, "negative ^ fractional");
    return left;
  }
  return checked(set, std::pow(base, exponent));
}

// left * right or left / right (op the operator's code); division by zero keeps the left value.
inline float product(VariableSet& set, std::uint8_t op, float left, float right) {
  if (op == symbol::times) return checked(set, double{left} * right);
  if (right == 0.0f) {
    count_error(set, "Divide by zero");
    return left;
  }
  return checked(set, double{left} / right);
}

// left + right or left - right.
inline float sum(VariableSet& set, std::uint8_t op, float left, float right) {
  return checked(set, op == symbol::plus ? double{left} + right : double{left} - right);
}
// The built-in function of that code; a domain error keeps the argument.
float function_value(VariableSet& set, std::uint8_t function, float argument);
// The element of the letter's array at first, or at (first, second); 0 with an error when there
// is none.
float array_element(VariableSet& set, std::uint8_t letter, float first, float second,
                    bool two_indices);
// The next RND: 0 <= value < 1 (0 without a run context).
float random_fraction(VariableSet& set);
// The global of the name token at index; 0 with an error when there is none.
float global_value(LineRef line, std::size_t index, VariableSet& set);

}  // namespace korvand::language::detail
