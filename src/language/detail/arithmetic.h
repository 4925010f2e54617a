#pragma once
// Inside the evaluator: the operations of an expression on their values, shared by the
// reduction and by the evaluation from a plan, so that both round and fail alike.

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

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
// A domain error keeps the argument; the set's value is of no use then anyway.
float domain_error(VariableSet& set, std::string_view message, float argument);

inline constexpr double half_pi = 1.5707963267948966;

// The built-in function of that code; a domain error keeps the argument.
inline float function_value(VariableSet& set, std::uint8_t function, float argument) {
  const double x = argument;
  switch (function) {
    case function::sin:
      return checked(set, std::sin(x));
    case function::cos:
      return checked(set, std::cos(x));
    case function::tan:
      if (!(x > -half_pi && x < half_pi)) {
        return domain_error(set, "-90\xF8 < tan < 90\xF8", argument);
      }
      return checked(set, std::tan(x));
    case function::asin:
      if (!(x >= -1.0 && x <= 1.0)) return domain_error(set, "-1 < asin < 1", argument);
      return checked(set, std::asin(x));
    case function::acos:
      if (!(x >= -1.0 && x <= 1.0)) return domain_error(set, "-1 < acos < 1", argument);
      return checked(set, std::acos(x));
    case function::atan:
      return checked(set, std::atan(x));
    case function::hsin:
      return checked(set, std::sinh(x));
    case function::hcos:
      return checked(set, std::cosh(x));
    case function::htan:
      return checked(set, std::tanh(x));
    case function::sqrt:
      if (x < 0.0) return domain_error(set, "Square root negative", argument);
      return checked(set, std::sqrt(x));
    case function::loge:
      if (x <= 0.0) return domain_error(set, "Log zero or negative", argument);
      return checked(set, std::log(x));
    case function::log:
      if (x <= 0.0) return domain_error(set, "Log zero or negative", argument);
      return checked(set, std::log10(x));
    case function::abs:
      return checked(set, std::fabs(x));
    case function::int_:
      return checked(set, std::floor(x));
    case function::group:
      return checked(set, std::floor(x / 16.0));
    case function::shade:
      return checked(set, std::floor(x) - 16.0 * std::floor(x / 16.0));
    case function::frac:
      return checked(set, x - std::floor(x));
    case function::mod:
      return x > 0.0 ? 1.0f : (x < 0.0 ? -1.0f : 0.0f);
    default:
      return argument;  // codes the tokenizer never produces
  }
}

// The element of the letter's array at first, or at (first, second); 0 with an error when there
// is none.
float array_element(VariableSet& set, std::uint8_t letter, float first, float second,
                    bool two_indices);
// The next RND: 0 <= value < 1 (0 without a run context).
float random_fraction(VariableSet& set);
// The global of the name token at index; 0 with an error when there is none.
float global_value(LineRef line, std::size_t index, VariableSet& set);

}  // namespace korvand::language::detail
