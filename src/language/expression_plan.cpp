// Plans of expressions: the reduction of expressions.cpp made once on the kinds of the items,
// each item carrying the register its value lives in instead of the value.

#include "language/expression_plan.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>

#include "language/codes.h"
#include "language/detail/arithmetic.h"
#include "language/expressions.h"
#include "language/variables.h"
#include "platform/portable.h"

namespace korvand::language {
namespace {

constexpr std::uint8_t value_item = 0;

// An item of the work list: its code as the reduction has it (0 for a value) and its register.
struct Slot {
  std::uint8_t code;
  std::uint8_t reg;
};

constexpr bool is_opener(std::uint8_t code) {
  return code == symbol::open || code == symbol::open_bracket;
}
constexpr bool is_closer(std::uint8_t code) {
  return code == symbol::close || code == symbol::close_bracket;
}

class PlanBuilder {
 public:
  PlanBuilder(LineRef line, ExpressionPlan& plan) : line_(line), plan_(plan) {}

  // One item per token, as the reduction collects them; a value item's load is a step.
  void collect() {
    std::size_t index = plan_.start;
    int depth = 0;  // of [ only: a ] at depth 0 belongs to the statement
    for (; count_ < max_items; ++index) {
      const std::uint8_t c = line_.code(index);
      PlanStep load;
      load.target = reg();
      std::uint8_t code = value_item;
      if (c == code::number) {
        load.op = PlanStep::load_number;
        load.number = line_.tokens[index].number();
      } else if (is_letter_code(c)) {
        if (line_.code(index + 1) == symbol::open_bracket) {
          code = c;
        } else {
          load.op = PlanStep::load_letter;
          load.detail = c;
        }
      } else if (is_operator_code(c) || is_function_code(c)) {
        code = c;
      } else if (c == code::time) {
        load.op = PlanStep::load_time;
      } else if (c == code::inc) {
        load.op = PlanStep::load_increment;
      } else if (c == code::count) {
        load.op = PlanStep::load_count;
      } else if (c == code::rnd) {
        load.op = PlanStep::load_random;
      } else if (c == code::name) {
        load.op = PlanStep::load_global;
        load.token = static_cast<std::uint16_t>(index);
      } else if (c == symbol::open_bracket) {
        code = c;
        ++depth;
      } else if (c == symbol::close_bracket && depth > 0) {
        code = c;
        --depth;
      } else {
        break;
      }
      if (code == value_item) plan_.steps.push_back(load);
      if (load.op == PlanStep::load_global && code == value_item) may_fail_ = true;
      items_[count_] = Slot{code, reg()};
      ++count_;
    }
    plan_.next = index;
  }

  // The passes of the reduction, each opened by its error test; a pass that removes nothing
  // ends it, as it ends the reduction. The count is 0 on entry and only steps that can count an
  // error raise it: a test before the first of them could never stop anything and is left out.
  void reduce() {
    while (count_ > 1) {
      if (may_fail_) {
        PlanStep test;
        test.op = PlanStep::pass;
        test.target = first_value();
        plan_.steps.push_back(test);
      }
      const std::size_t before = count_;
      reduce_window();
      if (count_ == before) break;
    }
    plan_.result = first_value();
  }

 private:
  std::uint8_t reg() const { return static_cast<std::uint8_t>(count_); }
  bool is_value(std::size_t i) const { return items_[i].code == value_item; }
  bool is_value_at(std::size_t i, std::size_t end) const { return i < end && is_value(i); }
  std::uint8_t first_value() const {
    return count_ > 0 && is_value(0) ? items_[0].reg : no_register;
  }

  void reduce_window() {
    std::size_t end = 0;
    while (end < count_ && !is_closer(items_[end].code)) ++end;
    std::size_t start = end;
    while (start > 0 && !is_opener(items_[start - 1].code)) --start;
    if (start > 0) --start;

    access_arrays(start, end);
    negate(start, end);
    sweep_binary(start, end, symbol::power, symbol::power, PlanStep::power);
    apply_functions(start, end);
    sweep_binary(start, end, symbol::times, symbol::divide, PlanStep::product);
    sweep_binary(start, end, symbol::plus, symbol::minus, PlanStep::sum);
    remove_brackets(start, symbol::open, symbol::close);
    remove_brackets(start, symbol::open_bracket, symbol::close_bracket);
  }

  // The step writes the register of the item at `at`, which becomes a value; width - 1 items
  // after it go.
  void collapse(std::size_t at, std::size_t width, PlanStep step, std::size_t& end) {
    if (can_fail(step)) may_fail_ = true;
    step.target = items_[at].reg;
    plan_.steps.push_back(step);
    items_[at].code = value_item;
    std::copy(items_.begin() + at + width, items_.begin() + count_, items_.begin() + at + 1);
    count_ -= width - 1;
    end -= width - 1;
  }

  void access_arrays(std::size_t start, std::size_t& end) {
    for (std::size_t i = start; i + 1 < end; ++i) {
      if (!is_letter_code(items_[i].code) || !is_value(i + 1)) continue;
      const bool two_indices = is_value_at(i + 2, end);
      PlanStep step;
      step.op = two_indices ? PlanStep::array_two : PlanStep::array_one;
      step.detail = items_[i].code;
      step.left = items_[i + 1].reg;
      if (two_indices) step.right = items_[i + 2].reg;
      collapse(i, two_indices ? 3 : 2, step, end);
    }
  }

  void negate(std::size_t start, std::size_t& end) {
    for (std::size_t i = start; i + 1 < end; ++i) {
      if (items_[i].code != symbol::minus || !is_value(i + 1)) continue;
      if (i > 0 && (is_value(i - 1) || items_[i - 1].code == symbol::close)) continue;
      PlanStep step;
      step.op = PlanStep::negate;
      step.left = items_[i + 1].reg;
      collapse(i, 2, step, end);
    }
  }

  void sweep_binary(std::size_t start, std::size_t& end, std::uint8_t op1, std::uint8_t op2,
                    PlanStep::Op kind) {
    std::size_t i = start;
    while (i + 2 < end) {
      const std::uint8_t op = items_[i + 1].code;
      if (is_value(i) && (op == op1 || op == op2) && is_value(i + 2)) {
        PlanStep step;
        step.op = kind;
        step.detail = op;
        step.left = items_[i].reg;
        step.right = items_[i + 2].reg;
        collapse(i, 3, step, end);
      } else {
        ++i;
      }
    }
  }

  void apply_functions(std::size_t start, std::size_t& end) {
    for (std::size_t i = start; i + 1 < end; ++i) {
      if (!is_function_code(items_[i].code) || !is_value(i + 1)) continue;
      PlanStep step;
      step.op = PlanStep::function;
      step.detail = items_[i].code;
      step.left = items_[i + 1].reg;
      collapse(i, 2, step, end);
    }
  }

  void remove_brackets(std::size_t start, std::uint8_t opener, std::uint8_t closer) {
    if (start + 2 >= count_) return;
    if (items_[start].code != opener || items_[start + 2].code != closer) return;
    items_[start] = items_[start + 1];
    std::copy(items_.begin() + start + 3, items_.begin() + count_, items_.begin() + start + 1);
    count_ -= 2;
  }

  // Whether the step can count an error (an overflow only raises code 18, which stops nothing
  // here).
  static bool can_fail(const PlanStep& step) {
    switch (step.op) {
      case PlanStep::array_one:
      case PlanStep::array_two:
      case PlanStep::power:
        return true;
      case PlanStep::product:
        return step.detail == symbol::divide;
      case PlanStep::function:
        return step.detail == function::tan || step.detail == function::asin ||
               step.detail == function::acos || step.detail == function::sqrt ||
               step.detail == function::loge || step.detail == function::log;
      default:
        return false;
    }
  }

  LineRef line_;
  ExpressionPlan& plan_;
  std::array<Slot, max_items> items_{};
  std::size_t count_ = 0;
  bool may_fail_ = false;  // a step so far can count an error
};

// Works the steps out now when they read no variable and none can count an error or overflow
// (which would raise a code each time); the plan keeps its steps all the same.
void fold_constant(ExpressionPlan& plan) {
  std::array<float, max_items> r{};
  for (const PlanStep& s : plan.steps) {
    double result = 0.0;
    switch (s.op) {
      case PlanStep::load_number:
        result = s.number;
        break;
      case PlanStep::negate:
        result = -r[s.left];
        break;
      case PlanStep::product:
        if (s.detail != symbol::times) return;
        result = double{r[s.left]} * r[s.right];
        break;
      case PlanStep::sum:
        result = s.detail == symbol::plus ? double{r[s.left]} + r[s.right]
                                          : double{r[s.left]} - r[s.right];
        break;
      default:
        return;
    }
    if (!(std::fabs(result) <= FLT_MAX)) return;
    r[s.target] = static_cast<float>(result);
  }
  plan.constant = true;
  plan.value = plan.result == no_register ? 0.0f : r[plan.result];
}

// The functions whose call costs more than looking its value up.
constexpr bool costly(std::uint8_t function) {
  switch (function) {
    case function::sin:
    case function::cos:
    case function::tan:
    case function::asin:
    case function::acos:
    case function::atan:
    case function::hsin:
    case function::hcos:
    case function::htan:
    case function::loge:
    case function::log:
      return true;
    default:
      return false;
  }
}

void give_memos(ExpressionPlan& plan) {
  for (PlanStep& step : plan.steps) {
    if (step.op != PlanStep::power && step.op != PlanStep::function) continue;
    step.token = no_memo;
    if (step.op == PlanStep::power || costly(step.detail)) {
      step.token = static_cast<std::uint16_t>(plan.memos.size());
      plan.memos.emplace_back();
    }
  }
}

// The step's value as compute() gives it, or as it gave it before for the same operands.
template <typename Compute>
float remembered(StepMemo& memo, const VariableSet& set, float left, float right, Compute compute) {
  const auto l = portable::bit_cast<std::uint32_t>(left);
  const auto r = portable::bit_cast<std::uint32_t>(right);
  for (const StepMemo::Entry& entry : memo.entries) {
    if (entry.valid && entry.left == l && entry.right == r) return entry.value;
  }
  const float value = compute();
  if (set.errors == 0 && value != 0.0f) {
    memo.entries[memo.next] = {l, r, value, true};
    memo.next = static_cast<std::uint8_t>(memo.next ^ 1u);
  }
  return value;
}

}  // namespace

ExpressionPlan make_expression_plan(LineRef line, std::size_t start) {
  ExpressionPlan plan;
  plan.start = start;
  PlanBuilder builder(line, plan);
  builder.collect();
  builder.reduce();
  fold_constant(plan);
  give_memos(plan);
  if (plan.steps.size() == 1 && plan.steps[0].op == PlanStep::load_letter &&
      plan.result == plan.steps[0].target) {
    plan.letter = static_cast<std::uint8_t>(plan.steps[0].detail - 'A' + 1);
  }
  return plan;
}

void run_expression_plan(const ExpressionPlan& plan, const LineRef& line, VariableSet& set) {
  std::array<float, max_items> r;  // each register is written before it is read
  for (const PlanStep& s : plan.steps) {
    switch (s.op) {
      case PlanStep::load_number:
        r[s.target] = s.number;
        break;
      case PlanStep::load_letter:
        r[s.target] = set.letters[s.detail - 'A'];
        break;
      case PlanStep::load_time:
        r[s.target] = set.time;
        break;
      case PlanStep::load_increment:
        r[s.target] = set.increment;
        break;
      case PlanStep::load_count:
        r[s.target] = set.count;
        break;
      case PlanStep::load_random:
        r[s.target] = detail::random_fraction(set);
        break;
      case PlanStep::load_global:
        r[s.target] = detail::global_value(line, s.token, set);
        break;
      case PlanStep::array_one:
        r[s.target] = detail::array_element(set, s.detail, r[s.left], 0.0f, false);
        break;
      case PlanStep::array_two:
        r[s.target] = detail::array_element(set, s.detail, r[s.left], r[s.right], true);
        break;
      case PlanStep::negate:
        r[s.target] = -r[s.left];
        break;
      case PlanStep::power:
        r[s.target] = remembered(plan.memos[s.token], set, r[s.left], r[s.right],
                                 [&] { return detail::power(set, r[s.left], r[s.right]); });
        break;
      case PlanStep::function:
        if (s.token == no_memo) {
          r[s.target] = detail::function_value(set, s.detail, r[s.left]);
        } else {
          r[s.target] = remembered(plan.memos[s.token], set, r[s.left], 0.0f, [&] {
            return detail::function_value(set, s.detail, r[s.left]);
          });
        }
        break;
      case PlanStep::product:
        r[s.target] = detail::product(set, s.detail, r[s.left], r[s.right]);
        break;
      case PlanStep::sum:
        r[s.target] = detail::sum(set, s.detail, r[s.left], r[s.right]);
        break;
      case PlanStep::pass:
        if (set.errors != 0) {
          set.value = s.target == no_register ? 0.0f : r[s.target];
          return;
        }
        break;
    }
  }
  set.value = plan.result == no_register ? 0.0f : r[plan.result];
}

const ExpressionPlan& ExpressionPlans::add(const LineRef& line, std::size_t start) {
  if (start >= by_start_.size()) by_start_.resize(std::max(start + 1, line.tokens.size() + 1));
  Place& place = by_start_[start];
  if (!place.made) {
    place.plan = make_expression_plan(line, start);
    place.made = true;
  }
  return place.plan;
}

}  // namespace korvand::language
