#pragma once
// Evaluation of expressions and conditions over a token line.
//
// Binding, from tightest: array access, unary minus, ^, functions, * /, + -; runs of equal
// operators associate to the left. Because a function applies after the power of the same
// reduction pass, SIN(X)^2 is the sine of X squared, and -2^2 is 4.
//
// Each operation is computed in double and stored back as float. A result that overflows the
// float range or is not a number becomes 0.0 and raises code 18 on the run's channel.

#include <cstddef>
#include <cstdint>

#include "language/expression_plan.h"
#include "language/variables.h"

namespace korvand::language {

// The work list of one evaluation; the syntax check refuses expressions of this many items.
inline constexpr std::size_t max_items = 100;

// The expression reduced from its tokens, pass by pass, as evaluate_expression defines it.
std::size_t reduce_expression(LineRef line, std::size_t index, VariableSet& set);

// evaluate_expression with the expression's plan already looked up (none: the line keeps no
// plans), for a statement that evaluates one expression in several sets.
inline void evaluate_planned(const ExpressionPlan* plan, const LineRef& line, std::size_t index,
                             VariableSet& set) {
  if (set.errors != 0) return;
  if (plan == nullptr) {
    reduce_expression(line, index, set);
  } else if (!plan->constant && plan->letter == 0) {
    run_expression_plan(*plan, line, set);
  } else if (plan->constant) {
    set.value = plan->value;
  } else {
    set.value = set.letters[plan->letter - 1u];
  }
}

// Evaluates the expression that starts at index and leaves its value in set.value; returns the
// index of the first token after it. The expression ends before the first token that is no
// operand, operator or bracket, and before a `]` that closes no `[` of its own. With set.errors
// not zero on entry nothing is evaluated and index is returned. An expression with no operand
// at all has the value 0. Allocates nothing.
// A line that keeps plans (LineRef::plans) is evaluated from the plan of the expression, made
// the first time; any other is reduced from its tokens (reduce_expression). Both give the same.
// Inline: most statements evaluate a few short expressions, many of them plain numbers.
inline std::size_t evaluate_expression(const LineRef& line, std::size_t index, VariableSet& set) {
  if (set.errors != 0) return index;
  if (line.plans == nullptr) return reduce_expression(line, index, set);
  const ExpressionPlan& plan = line.plans->plan(line, index);
  evaluate_planned(&plan, line, index, set);
  return plan.next;
}

// condition := group { OR group }; group := chain { AND chain };
// chain := expression comparison expression { comparison expression }
// From the IF or WHILE at index; leaves 1 or 0 in set.condition and returns the index after the
// condition. Every expression is evaluated (no short-circuit). The token after a chain's first
// expression is its comparison untested: one that is no comparison counts as true. A chain
// whose first expression is followed by the end of the line is true when its value is not 0.
std::size_t evaluate_condition(const LineRef& line, std::size_t index, VariableSet& set);

// sqrt(x^2 + y^2 + z^2), computed in double.
float vector_length(float x, float y, float z);

// True when b lies between a and c, both included, whichever of a and c is the larger.
bool lies_between(float a, float b, float c);

// The language's integers: the value truncated toward zero, then reduced to 16 bits.
std::int16_t to_int16(float value);
// The low 8 bits of the value truncated toward zero: 300 is 44, -1 is 255.
std::uint8_t to_byte(float value);

}  // namespace korvand::language
