// Variable sets, assignments, array declarations, global variables and the pixel read.

#include "language/variables.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string_view>

#include "language/codes.h"
#include "language/expressions.h"
#include "language/strings.h"
#include "platform/portable.h"

namespace korvand::language {
namespace {

constexpr bool is_alnum(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}
constexpr char to_upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

void add_one(std::int16_t& counter) {
  if (counter < std::numeric_limits<std::int16_t>::max()) ++counter;
}

// The next token, never past the terminator.
std::size_t skip(LineRef line, std::size_t index) {
  return line.code(index) == code::end ? index : index + 1;
}

std::size_t end_of_statement(LineRef line, std::size_t index) {
  while (line.code(index) != code::end) ++index;
  return index;
}

// An index of an array access: truncated toward zero, and a whole number 0 to 65535.
std::optional<std::size_t> whole_index(float value) {
  const double index = std::trunc(double{value});
  if (!(index >= 0.0 && index <= 65535.0)) return std::nullopt;
  return static_cast<std::size_t>(index);
}

std::optional<std::size_t> below_elements(const ArrayVariable& array, std::size_t position) {
  if (position >= array.elements) return std::nullopt;
  return position;
}

void statement_error(VariableSet& set, language::DrawState& draw_state, std::string_view message) {
  draw_state.line_message = message;
  // Counted too, so that the executor stops after this statement even when it does not poll
  // the channel (fast mode); the check after the statement then keeps the same message.
  count_error(set, message);
  if (set.run != nullptr) set.run->channel.raise(platform::error_code::statement_error);
}

// The right-hand side of an assignment: PIXEL x, y or an expression.
std::size_t right_hand_side(LineRef line, std::size_t index, VariableSet& set) {
  if (line.code(index) == keyword::pixel) return read_pixel_value(line, index + 1, set);
  return evaluate_expression(line, index, set);
}

// L$ = string list; L$ is at index.
std::size_t assign_string(LineRef line, std::size_t index, VariableSet& set) {
  const std::span<char> storage = set.arrays[line.code(index) - 'A'].char_data();
  if (storage.empty()) {
    count_string_error(set, "String has not been allocated");
    return end_of_statement(line, index);
  }
  return build_string(line, index + 3, set, storage).next;
}

// L[i] = ... | L[i][j] = ...; L is at index.
std::size_t assign_element(LineRef line, std::size_t index, VariableSet& set) {
  ArrayVariable& array = set.arrays[line.code(index) - 'A'];
  if (!array.allocated()) count_error(set, "Array not dimensioned");
  std::size_t next = evaluate_expression(line, index + 2, set);
  const float first = set.value;
  next = skip(line, next);  // its ]
  std::optional<std::size_t> position;
  if (line.code(next) == symbol::open_bracket) {
    next = evaluate_expression(line, next + 1, set);
    position = element_position(array, first, set.value);
    next = skip(line, next);
  } else {
    position = element_position(array, first);
  }
  if (set.errors != 0) return end_of_statement(line, next);
  if (!position) {
    count_error(set, "Array index out of range");
    return end_of_statement(line, next);
  }
  next = right_hand_side(line, skip(line, next), set);  // after the =
  if (set.errors != 0) return next;
  if (array.type == ArrayType::char_array) {
    array.chars[*position] = static_cast<char>(to_byte(set.value));
  } else {
    array.floats[*position] = set.value;
  }
  return next;
}

// The slot of the name among the defined globals; on a match the name is upper-cased in place.
std::optional<std::size_t> find_global(AnimationGlobals& globals, std::span<char> name) {
  const int defined = std::clamp<int>(globals.global_count, 0, static_cast<int>(max_globals));
  for (int slot = 0; slot < defined; ++slot) {
    if (match_name(name, globals.global_names[slot])) return static_cast<std::size_t>(slot);
  }
  return std::nullopt;
}

// Copies the name, upper case, into the next slot and upper-cases it in the line; none when
// the table is already full (the 100th definition was reported, and a further one would write
// past the table).
std::optional<std::size_t> new_global(AnimationGlobals& globals, std::span<char> name,
                                      VariableSet& set) {
  if (globals.global_count < 0 || static_cast<std::size_t>(globals.global_count) >= max_globals) {
    count_error(set, "Global variable overflow");
    return std::nullopt;
  }
  const auto slot = static_cast<std::size_t>(globals.global_count);
  auto& stored = globals.global_names[slot];
  stored.fill('\0');
  for (std::size_t i = 0; i < name.size() && is_alnum(name[i]); ++i) {
    name[i] = to_upper(name[i]);
    if (i + 1 < global_name_size) stored[i] = name[i];
  }
  return slot;
}

void count_new_global(AnimationGlobals& globals, VariableSet& set) {
  ++globals.global_count;
  if (static_cast<std::size_t>(globals.global_count) == max_globals) {
    count_error(set, "Global variable overflow");
  }
}

}  // namespace

std::span<char> token_text(LineRef line, std::size_t index) {
  if (index >= line.tokens.size()) return {};
  const std::uint32_t offset = line.tokens[index].offset();
  if (offset >= line.text.size()) return {};
  return {line.text.data() + offset, line.text.size() - offset};
}

std::optional<std::size_t> element_position(const ArrayVariable& array, float first) {
  const std::optional<std::size_t> index = whole_index(first);
  if (!index) return std::nullopt;
  return below_elements(array, *index);
}

// Computed in full rather than in 16 bits, so that no large index wraps into the storage.
std::optional<std::size_t> element_position(const ArrayVariable& array, float first, float second) {
  const std::optional<std::size_t> row = whole_index(first);
  const std::optional<std::size_t> column = whole_index(second);
  if (!row || !column) return std::nullopt;
  return below_elements(array, *row * array.columns + *column);
}

VariableSet create_variable_set(AnimationGlobals* globals, RunContext& run) {
  VariableSet set;
  set.globals = globals;
  set.run = &run;
  if (globals != nullptr) {
    set.time = globals->time;
    set.increment = globals->increment;
    set.count = globals->count;
  }
  return set;
}

void count_error(VariableSet& set, std::string_view message) {
  set.message.assign(message);
  add_one(set.errors);
}

void count_string_error(VariableSet& set, std::string_view message) {
  set.message.assign(message);
  add_one(set.string_errors);
}

std::size_t assign_statement(LineRef line, std::size_t index, VariableSet& set) {
  const std::uint8_t letter = line.code(index);
  if (!is_letter_code(letter)) return end_of_statement(line, index);
  switch (line.code(index + 1)) {
    case symbol::dollar:
      return assign_string(line, index, set);
    case symbol::open_bracket:
      return assign_element(line, index, set);
    default: {
      const std::size_t next = right_hand_side(line, index + 2, set);
      if (set.errors == 0) set.letters[letter - 'A'] = set.value;
      return next;
    }
  }
}

bool declare_array(LineRef line, std::size_t index, VariableSet& set,
                   language::DrawState& draw_state) {
  const std::uint8_t type_word = line.code(index);
  const std::uint8_t letter = line.code(index + 1);
  const bool floats = type_word == keyword::float_;
  if ((!floats && type_word != keyword::char_) || !is_letter_code(letter)) return false;
  ArrayVariable& array = set.arrays[letter - 'A'];
  if (array.type != ArrayType::none) {
    statement_error(set, draw_state, "Variable array cannot be allocated");
    return false;
  }
  array.type = floats ? ArrayType::float_array : ArrayType::char_array;

  std::size_t next = skip(line, evaluate_expression(line, index + 3, set));
  const double rows = std::trunc(double{set.value});
  double columns = 1.0;
  if (line.code(next) == symbol::open_bracket) {
    evaluate_expression(line, next + 1, set);
    columns = std::trunc(double{set.value});
  }
  // A size that could not be evaluated is the evaluation's error, reported after the statement.
  if (set.errors != 0) return false;

  const double limit = floats ? max_float_elements : max_char_elements;
  // Sizes are not reduced to 16 bits, and each must be at least 1: -1 by -1 is no array.
  if (!(rows >= 1.0 && columns >= 1.0 && rows * columns <= limit)) {
    statement_error(set, draw_state,
                    floats ? "Float 1 to 16000 elements" : "Char 1 to 64000 elements");
    return false;
  }
  const auto elements = static_cast<std::size_t>(rows * columns);
  try {
    if (floats) {
      array.floats = portable::make_shared_array<float>(elements);
    } else {
      array.chars = portable::make_shared_array<char>(elements);
    }
  } catch (const std::bad_alloc&) {
    if (set.run != nullptr) set.run->channel.raise(platform::error_code::no_memory);
    return false;
  }
  array.rows = static_cast<std::uint16_t>(rows);
  array.columns = static_cast<std::uint16_t>(columns);
  array.elements = static_cast<std::uint16_t>(elements);
  return true;
}

// SET name = expression
void set_global(LineRef line, VariableSet& set) {
  if (set.globals == nullptr) {
    count_error(set, "Cannot use global variable");
    return;
  }
  AnimationGlobals& globals = *set.globals;
  const std::span<char> name = token_text(line, 1);
  if (find_global(globals, name)) return;  // the expression is not even evaluated
  const std::optional<std::size_t> slot = new_global(globals, name, set);
  if (!slot) return;
  evaluate_expression(line, 3, set);
  if (set.errors != 0) return;  // the slot stays free
  globals.global_values[*slot] = set.value;
  count_new_global(globals, set);
}

// name = expression
// Globals outlive the execution (and are saved with the compile state), so a value that could
// not be evaluated is not stored.
void assign_global(LineRef line, VariableSet& set) {
  evaluate_expression(line, 2, set);
  if (set.globals == nullptr) {
    count_error(set, "Cannot use global variable");
    return;
  }
  if (set.errors != 0) return;
  AnimationGlobals& globals = *set.globals;
  const std::span<char> name = token_text(line, 0);
  if (const std::optional<std::size_t> slot = find_global(globals, name)) {
    globals.global_values[*slot] = set.value;
    return;
  }
  const std::optional<std::size_t> slot = new_global(globals, name, set);
  if (!slot) return;
  globals.global_values[*slot] = set.value;
  count_new_global(globals, set);
}

std::size_t read_pixel_value(LineRef line, std::size_t index, VariableSet& set) {
  std::size_t next = evaluate_expression(line, index, set);
  const double x = std::trunc(double{set.value});
  next = evaluate_expression(line, skip(line, next), set);  // after the comma
  const double y = std::trunc(double{set.value});
  if (set.errors != 0) return next;
  const std::span<const std::uint8_t> picture =
      set.run != nullptr ? set.run->picture : std::span<const std::uint8_t>{};
  const bool inside = x >= 0.0 && x < picture_width && y >= 0.0 && y < picture_height;
  if (picture.size() != std::size_t{picture_width} * picture_height || !inside) {
    count_error(set, "Pixel position");
    return next;
  }
  // Rows count up from the bottom line; the screen's first row is the top one.
  const auto column = static_cast<std::size_t>(x);
  const auto row = static_cast<std::size_t>(picture_height - 1 - static_cast<int>(y));
  set.value = picture[row * picture_width + column];
  return next;
}

bool match_name(std::span<char> first, std::span<char> second) {
  std::size_t length = 0;
  while (length < first.size() && length < second.size() && is_alnum(first[length]) &&
         to_upper(first[length]) == to_upper(second[length])) {
    ++length;
  }
  const bool first_ends = length == first.size() || !is_alnum(first[length]);
  const bool second_ends = length == second.size() || !is_alnum(second[length]);
  if (!first_ends || !second_ends) return false;
  for (std::size_t i = 0; i < length; ++i) {
    first[i] = to_upper(first[i]);
    second[i] = to_upper(second[i]);
  }
  return true;
}

}  // namespace korvand::language
