// The evaluator: the tokens of an expression become items of a fixed work list, which is reduced
// pass by pass in its innermost bracket window until one value is left.

#include "language/expressions.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "language/codes.h"
#include "language/detail/arithmetic.h"
#include "language/expression_plan.h"
#include "language/random.h"
#include "language/variables.h"

namespace korvand::language {
namespace {

// An item's code: 0 for a value, else the operator or bracket code, the function code, or the
// letter of an array name. The code ranges do not overlap.
constexpr std::uint8_t value_item = 0;

struct Item {
  std::uint8_t code;
  float value;
};

constexpr double random_scale = 1.0 / 32768.0;

// Which reduction steps a window needs; a pass skips the others, as they could change nothing.
enum Step : unsigned {
  array_step = 1u << 0,
  negate_step = 1u << 1,
  power_step = 1u << 2,
  function_step = 1u << 3,
  product_step = 1u << 4,
  sum_step = 1u << 5,
};

consteval std::array<unsigned, 256> make_step_table() {
  std::array<unsigned, 256> table{};
  for (int c = 'A'; c <= 'Z'; ++c) table[c] = array_step;
  for (int c = 10; c <= 31; ++c) table[c] = function_step;
  table[symbol::minus] = negate_step | sum_step;
  table[symbol::plus] = sum_step;
  table[symbol::power] = power_step;
  table[symbol::times] = product_step;
  table[symbol::divide] = product_step;
  return table;
}
constexpr std::array<unsigned, 256> step_table = make_step_table();

constexpr bool is_opener(std::uint8_t code) {
  return code == symbol::open || code == symbol::open_bracket;
}
constexpr bool is_closer(std::uint8_t code) {
  return code == symbol::close || code == symbol::close_bracket;
}

}  // namespace

namespace detail {

float out_of_range(VariableSet& set) {
  if (set.run != nullptr) set.run->channel.raise(platform::error_code::math_error);
  return 0.0f;
}

float domain_error(VariableSet& set, std::string_view message, float argument) {
  count_error(set, message);
  return argument;
}

float array_element(VariableSet& set, std::uint8_t letter, float first, float second,
                    bool two_indices) {
  const ArrayVariable& array = set.arrays[letter - 'A'];
  if (!array.allocated()) {
    count_error(set, "Array not dimensioned");
    return 0.0f;
  }
  const std::optional<std::size_t> position =
      two_indices ? element_position(array, first, second) : element_position(array, first);
  if (!position) {
    count_error(set, "Array index out of range");
    return 0.0f;
  }
  if (array.type == ArrayType::char_array) {
    return static_cast<unsigned char>(array.chars[*position]);
  }
  return array.floats[*position];
}

float random_fraction(VariableSet& set) {
  if (set.run == nullptr) return 0.0f;
  return static_cast<float>(next_random(set.run->random) * random_scale);
}

float global_value(LineRef line, std::size_t index, VariableSet& set) {
  AnimationGlobals* globals = set.globals;
  if (globals == nullptr) {
    count_error(set, "Cannot use global variable");
    return 0.0f;
  }
  const std::span<char> name = token_text(line, index);
  const int defined = std::clamp<int>(globals->global_count, 0, static_cast<int>(max_globals));
  for (int slot = 0; slot < defined; ++slot) {
    if (match_name(name, globals->global_names[slot])) return globals->global_values[slot];
  }
  count_error(set, "Variable ");
  const auto letters = std::find_if_not(name.begin(), name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
  });
  set.message.append(std::string_view(name.data(), letters - name.begin()));
  set.message.append(" undefined");
  return 0.0f;
}

}  // namespace detail

namespace {

class Evaluation {
 public:
  Evaluation(LineRef line, VariableSet& set) : line_(line), set_(set) {}

  // One item per token, from index up to the first token that ends the expression.
  std::size_t collect(std::size_t index) {
    int depth = 0;  // of [ only: a ] at depth 0 belongs to the statement
    for (; count_ < max_items; ++index) {
      const std::uint8_t c = line_.code(index);
      Item item{value_item, 0.0f};
      if (c == code::number) {
        item.value = line_.tokens[index].number();
      } else if (is_letter_code(c)) {
        if (line_.code(index + 1) == symbol::open_bracket) {
          item.code = c;
        } else {
          item.value = set_.letters[c - 'A'];
        }
      } else if (is_operator_code(c) || is_function_code(c)) {
        item.code = c;
      } else if (c == code::time) {
        item.value = set_.time;
      } else if (c == code::inc) {
        item.value = set_.increment;
      } else if (c == code::count) {
        item.value = set_.count;
      } else if (c == code::rnd) {
        item.value = detail::random_fraction(set_);
      } else if (c == code::name) {
        item.value = detail::global_value(line_, index, set_);
      } else if (c == symbol::open_bracket) {
        item.code = c;
        ++depth;
      } else if (c == symbol::close_bracket && depth > 0) {
        item.code = c;
        --depth;
      } else {
        break;
      }
      items_[count_++] = item;
    }
    return index;
  }

  // Reduction passes until one value is left. A pass that removes nothing would repeat
  // unchanged for ever: only lines the syntax check refuses get there, and they stop with what
  // is left.
  void reduce() {
    while (count_ > 1 && set_.errors == 0) {
      const std::size_t before = count_;
      reduce_window();
      if (count_ == before) return;
    }
  }

  float result() const {
    return count_ > 0 && items_[0].code == value_item ? items_[0].value : 0.0f;
  }

 private:
  bool is_value(std::size_t i) const { return items_[i].code == value_item; }
  bool is_value_at(std::size_t i, std::size_t end) const { return i < end && is_value(i); }

  // The window ends at the first closing bracket and starts at the nearest opening one before
  // it; sweeps cover [start, end).
  void reduce_window() {
    std::size_t end = 0;
    while (end < count_ && !is_closer(items_[end].code)) ++end;
    std::size_t start = end;
    while (start > 0 && !is_opener(items_[start - 1].code)) --start;
    if (start > 0) --start;

    unsigned steps = 0;
    for (std::size_t i = start; i < end; ++i) steps |= step_table[items_[i].code];
    if (steps & array_step) access_arrays(start, end);
    if (steps & negate_step) negate(start, end);
    if (steps & power_step) raise_powers(start, end);
    if (steps & function_step) apply_functions(start, end);
    if (steps & product_step) multiply(start, end);
    if (steps & sum_step) add(start, end);
    remove_brackets(start, symbol::open, symbol::close);
    remove_brackets(start, symbol::open_bracket, symbol::close_bracket);
  }

  // Replaces the width items at `at` by one value.
  void collapse(std::size_t at, std::size_t width, float value, std::size_t& end) {
    items_[at] = Item{value_item, value};
    std::copy(items_.begin() + at + width, items_.begin() + count_, items_.begin() + at + 1);
    count_ -= width - 1;
    end -= width - 1;
  }

  // A name, then one value; a second value right after it is the second index (both bracket
  // pairs are gone by then).
  void access_arrays(std::size_t start, std::size_t& end) {
    for (std::size_t i = start; i + 1 < end; ++i) {
      if (!is_letter_code(items_[i].code) || !is_value(i + 1)) continue;
      const bool two_indices = is_value_at(i + 2, end);
      const float element =
          detail::array_element(set_, items_[i].code, items_[i + 1].value,
                                two_indices ? items_[i + 2].value : 0.0f, two_indices);
      collapse(i, two_indices ? 3 : 2, element, end);
    }
  }

  // A minus is unary where no value (or closing bracket) stands before it.
  void negate(std::size_t start, std::size_t& end) {
    for (std::size_t i = start; i + 1 < end; ++i) {
      if (items_[i].code != symbol::minus || !is_value(i + 1)) continue;
      if (i > 0 && (is_value(i - 1) || items_[i - 1].code == symbol::close)) continue;
      collapse(i, 2, -items_[i + 1].value, end);
    }
  }

  // Sweeps value op value left to right, staying in place after each replacement so that a run
  // of equal operators associates to the left.
  template <typename Operation>
  void sweep_binary(std::size_t start, std::size_t& end, std::uint8_t op1, std::uint8_t op2,
                    Operation operation) {
    std::size_t i = start;
    while (i + 2 < end) {
      const std::uint8_t op = items_[i + 1].code;
      if (is_value(i) && (op == op1 || op == op2) && is_value(i + 2)) {
        collapse(i, 3, operation(op, items_[i].value, items_[i + 2].value), end);
      } else {
        ++i;
      }
    }
  }

  void raise_powers(std::size_t start, std::size_t& end) {
    sweep_binary(
        start, end, symbol::power, symbol::power,
        [this](std::uint8_t, float left, float right) { return detail::power(set_, left, right); });
  }

  void multiply(std::size_t start, std::size_t& end) {
    sweep_binary(start, end, symbol::times, symbol::divide,
                 [this](std::uint8_t op, float left, float right) {
                   return detail::product(set_, op, left, right);
                 });
  }

  void add(std::size_t start, std::size_t& end) {
    sweep_binary(start, end, symbol::plus, symbol::minus,
                 [this](std::uint8_t op, float left, float right) {
                   return detail::sum(set_, op, left, right);
                 });
  }

  void apply_functions(std::size_t start, std::size_t& end) {
    for (std::size_t i = start; i + 1 < end; ++i) {
      if (!is_function_code(items_[i].code) || !is_value(i + 1)) continue;
      collapse(i, 2, detail::function_value(set_, items_[i].code, items_[i + 1].value), end);
    }
  }

  void remove_brackets(std::size_t start, std::uint8_t opener, std::uint8_t closer) {
    if (start + 2 >= count_) return;
    if (items_[start].code != opener || items_[start + 2].code != closer) return;
    items_[start] = items_[start + 1];
    std::copy(items_.begin() + start + 3, items_.begin() + count_, items_.begin() + start + 1);
    count_ -= 2;
  }

  LineRef line_;
  VariableSet& set_;
  std::array<Item, max_items> items_;  // written before read: left uninitialised on purpose
  std::size_t count_ = 0;
};

bool compare(std::uint8_t comparison, float left, float right) {
  switch (comparison) {
    case symbol::equal:
      return left == right;
    case symbol::not_equal:
      return left != right;
    case symbol::less:
      return left < right;
    case symbol::greater:
      return left > right;
    case symbol::less_equal:
      return left <= right;
    case symbol::greater_equal:
      return left >= right;
    default:
      return true;  // the token after a chain's first expression is not tested
  }
}

// chain := expression comparison expression { comparison expression }
// The walks keep their place in a local: through a reference it would be stored and read back
// around every evaluation.
bool evaluate_chain(const LineRef& line, std::size_t& index, VariableSet& set) {
  std::size_t i = evaluate_expression(line, index, set);
  float left = set.value;
  // Nothing to compare with: the line ends here, and reading on would run past its end.
  if (line.code(i) == code::end) {
    index = i;
    return left != 0.0f;
  }
  bool all = true;
  do {
    const std::uint8_t comparison = line.code(i++);
    i = evaluate_expression(line, i, set);
    all = compare(comparison, left, set.value) && all;
    left = set.value;
  } while (is_comparison_code(line.code(i)));
  index = i;
  return all;
}

// group := chain { AND chain }
bool evaluate_group(const LineRef& line, std::size_t& index, VariableSet& set) {
  std::size_t i = index;
  bool all = evaluate_chain(line, i, set);
  while (line.code(i) == keyword::and_) {
    ++i;
    all = evaluate_chain(line, i, set) && all;  // no short-circuit
  }
  index = i;
  return all;
}

// Reduces a value to 16 or 8 bits the way an integer conversion of the language does.
int truncate_modulo(float value, double modulus) {
  // Within the modulus the remainder is the truncated value itself.
  if (std::fabs(double{value}) < modulus) return static_cast<int>(value);
  if (!std::isfinite(value)) return 0;
  return static_cast<int>(std::fmod(std::trunc(double{value}), modulus));
}

}  // namespace

std::size_t reduce_expression(LineRef line, std::size_t index, VariableSet& set) {
  if (set.errors != 0) return index;
  Evaluation evaluation(line, set);
  const std::size_t next = evaluation.collect(index);
  evaluation.reduce();
  set.value = evaluation.result();
  return next;
}

// condition := group { OR group }
std::size_t evaluate_condition(const LineRef& line, std::size_t index, VariableSet& set) {
  ++index;  // the IF or WHILE
  bool any = evaluate_group(line, index, set);
  while (line.code(index) == keyword::or_) {
    ++index;
    any = evaluate_group(line, index, set) || any;
  }
  set.condition = any ? 1 : 0;
  return index;
}

float vector_length(float x, float y, float z) {
  const double dx = x;
  const double dy = y;
  const double dz = z;
  return static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
}

bool lies_between(float a, float b, float c) {
  return (a <= b && b <= c) || (c <= b && b <= a);
}

std::int16_t to_int16(float value) {
  return static_cast<std::int16_t>(
      static_cast<std::uint16_t>(truncate_modulo(value, 65536.0) & 0xFFFF));
}

std::uint8_t to_byte(float value) {
  return static_cast<std::uint8_t>(truncate_modulo(value, 256.0) & 0xFF);
}

}  // namespace korvand::language
