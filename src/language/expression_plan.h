#pragma once
// An expression's evaluation worked out once from its tokens: the loads of its operands in token
// order, then the operations the reduction makes, pass by pass, each pass opened by the test of
// the error count that would stop the reduction there. The order of the reduction depends on the
// kinds of its items only, never on their values, so one plan serves every evaluation of the
// line. Evaluating the plan makes the same operations on the same values in the same order as
// reducing the tokens: the same value, the same rounding, the same errors and messages, the same
// random numbers drawn.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "language/tokens.h"
#include "language/variables.h"

namespace korvand::language {

// One operation of a plan, on a file of float registers (one per item of the work list).
struct PlanStep {
  enum Op : std::uint8_t {
    load_number,  // target = number
    load_letter,  // target = the variable `detail`
    load_time,
    load_increment,
    load_count,
    load_random,  // the next RND
    load_global,  // the global named by token `token`
    array_one,    // target = element left of the array `detail`
    array_two,    // target = element (left, right)
    negate,       // target = -left
    power,        // target = left ^ right
    function,     // target = the function `detail` of left
    product,      // target = left * or / right, `detail` the operator
    sum,          // target = left + or - right, `detail` the operator
    pass,         // with an error counted, stop: the value is register target (none: 0)
  };

  Op op = load_number;
  std::uint8_t target = 0;
  std::uint8_t left = 0;
  std::uint8_t right = 0;
  std::uint8_t detail = 0;
  std::uint16_t token = 0;  // of a power or a costly function: its memo, or no_memo
  float number = 0.0f;
};

inline constexpr std::uint8_t no_register = 0xFF;
inline constexpr std::uint16_t no_memo = 0xFFFF;

// The last values a power or a costly function gave for its operands, kept only when it counted
// no error and raised no code (every such way gives 0 or counts): those depend on the operands
// alone. Two places, as a line evaluated in two sets alternates between their operands.
struct StepMemo {
  struct Entry {
    std::uint32_t left = 0;  // the operands' bits
    std::uint32_t right = 0;
    float value = 0.0f;
    bool valid = false;
  };
  std::array<Entry, 2> entries{};
  std::uint8_t next = 0;
};

struct ExpressionPlan {
  std::size_t start = 0;
  std::size_t next = 0;  // the first token after the expression
  std::vector<PlanStep> steps;
  std::uint8_t result = no_register;  // none: the expression has the value 0
  // Numbers, signs, sums and products only, none of which can overflow: the value is known and
  // evaluating the steps again would change nothing but the time.
  bool constant = false;
  float value = 0.0f;
  // 1 + the letter's index when the plan is that one letter and nothing else, else 0.
  std::uint8_t letter = 0;
  mutable std::vector<StepMemo> memos;  // of the steps that name one
};

// The plan of the expression at start, built by reducing the kinds of its items.
ExpressionPlan make_expression_plan(LineRef line, std::size_t start);

// The plan's value into set.value, as evaluate_expression leaves it. Allocates nothing.
void run_expression_plan(const ExpressionPlan& plan, const LineRef& line, VariableSet& set);

// The plans of one line's expressions, each made the first time it is asked for.
class ExpressionPlans {
 public:
  const ExpressionPlan& plan(const LineRef& line, std::size_t start) {
    if (start < by_start_.size() && by_start_[start].made) return by_start_[start].plan;
    return add(line, start);
  }

 private:
  struct Place {
    bool made = false;
    ExpressionPlan plan;
  };
  const ExpressionPlan& add(const LineRef& line, std::size_t start);

  std::vector<Place> by_start_;  // per token index, so that a plan is one look away
};

}  // namespace korvand::language
