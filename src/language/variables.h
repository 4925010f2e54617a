#pragma once
// The variables of the detail language: the evaluation context of one execution of details
// (VariableSet), the global variables of a compile (AnimationGlobals), and the statements that
// write them: assignments, array declarations and global definitions.
//
// Errors never leave these functions as return values. Evaluation errors are counted in the
// set with their message (the runner's check after the statement turns them into code 23 or
// 28); declaration errors raise code 24 at once with the DrawState line message.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "language/draw_state.h"
#include "language/random.h"
#include "language/tokens.h"
#include "platform/break_channel.h"

namespace korvand::language {

class ExpressionPlans;

// A tokenised line and the text its string, name and label tokens refer into. Evaluation may
// upper-case a global's name in that text, as the tokenizer upper-cases letters.
struct LineRef {
  const TokenLine& tokens;
  std::string& text;
  // Where the line keeps the plans of its expressions (expression_plan.h); without it each
  // expression is reduced from its tokens.
  ExpressionPlans* plans = nullptr;

  // The terminator past the last token, so that no reader runs off the line.
  std::uint8_t code(std::size_t index) const {
    return index < tokens.size() ? tokens[index].code : code::end;
  }
};

// The text from where token index refers (a string, name or label token) to the end of the
// line; empty when the token refers outside the text.
std::span<char> token_text(LineRef line, std::size_t index);

// The message of the last counted error. Held by value: a set owns its message text, built or
// fixed, and a copy of the set carries its own.
class MessageText {
 public:
  static constexpr std::size_t capacity = 63;

  void assign(std::string_view text) {
    length_ = 0;
    append(text);
  }
  void append(std::string_view text) {
    for (char c : text) {
      if (length_ == capacity) return;  // cut, never overrun
      chars_[length_++] = c;
    }
  }
  std::string_view view() const { return {chars_.data(), length_}; }
  bool empty() const { return length_ == 0; }

 private:
  std::array<char, capacity> chars_{};
  std::uint8_t length_ = 0;
};

enum class ArrayType : std::uint8_t { none = 0, float_array = 2, char_array = 3 };

inline constexpr std::size_t max_float_elements = 16000;
inline constexpr std::size_t max_char_elements = 64000;

// One letter's array. Element (i, j) is stored at i * columns + j; columns is 1 for a one-index
// array. A failed declaration leaves the type set and no storage. The storage is shared by copies
// of the set and freed with the last of them.
struct ArrayVariable {
  ArrayType type = ArrayType::none;
  std::uint16_t rows = 0;
  std::uint16_t columns = 0;
  std::uint16_t elements = 0;       // 0 until storage is made
  std::shared_ptr<float[]> floats;  // FLOAT: elements values, zero-filled when made
  std::shared_ptr<char[]> chars;    // CHAR: elements bytes, zero-filled when made

  // The storage, empty when this is no array of that type.
  std::span<float> float_data() const {
    if (type != ArrayType::float_array || !floats) return {};
    return {floats.get(), elements};
  }
  std::span<char> char_data() const {
    if (type != ArrayType::char_array || !chars) return {};
    return {chars.get(), elements};
  }
  bool allocated() const { return elements != 0 && (floats || chars); }
};

// The storage position of element first, or (first, second) = first * columns + second, each
// index truncated toward zero; none when an index is negative or the position is not below the
// element count.
std::optional<std::size_t> element_position(const ArrayVariable& array, float first);
std::optional<std::size_t> element_position(const ArrayVariable& array, float first, float second);

inline constexpr std::size_t max_globals = 100;      // defining the 100th is reported
inline constexpr std::size_t global_name_size = 13;  // 12 letters or digits and a zero

// The per-compile time values and global variables, kept for all frames of one compile or
// object display (the stored form of the compile state is these fields in order).
struct AnimationGlobals {
  float time = 0.0f;
  float increment = 0.0f;
  std::int16_t count = 0;
  std::int16_t global_count = 0;
  std::array<std::array<char, global_name_size>, max_globals> global_names{};  // upper case
  std::array<float, max_globals> global_values{};
};
static_assert(sizeof(AnimationGlobals) == 1712);

// What the variable sets of one display, compile or run of frame details share. Its owner
// seeds the generator with 1 when the run starts.
// The picture PIXEL reads: 320 x 200 colour indexes, row by row from the top row. The render
// module's Screen is one; the language sees only its bytes.
inline constexpr int picture_width = 320;
inline constexpr int picture_height = 200;

struct RunContext {
  platform::BreakChannel& channel;          // receives codes 18, 19 and 24
  std::span<const std::uint8_t> picture{};  // what PIXEL reads; empty: "Pixel position"
  RandomGenerator random;
};

inline constexpr int letter_count = 26;

// The evaluation context of one execution of one set of details. A default-made set (no run
// context: RND reads 0 and code 18 goes nowhere) serves the syntax checks for their counters.
struct VariableSet {
  std::int16_t condition = 0;           // result of the last condition: 1 true, 0 false
  float value = 0.0f;                   // result of the last expression
  AnimationGlobals* globals = nullptr;  // none without a compile
  RunContext* run = nullptr;
  std::int16_t errors = 0;         // evaluation errors; not zero means an error is pending
  std::int16_t string_errors = 0;  // string and data-file errors
  MessageText message;             // of the last error counted in either counter
  float time = 0.0f;  // TIME, INC and COUNT, copied from the globals when the set is made
  float increment = 0.0f;
  std::int16_t count = 0;
  std::array<float, letter_count> letters{};  // A to Z
  std::array<ArrayVariable, letter_count> arrays{};
};

// Letters 0.0, no arrays, no errors; time, increment and count from globals (zero without).
// Allocates nothing, so it cannot fail.
VariableSet create_variable_set(AnimationGlobals* globals, RunContext& run);

// An error replaces the message and adds one to its counter (saturating, never wrapping).
void count_error(VariableSet& set, std::string_view message);
void count_string_error(VariableSet& set, std::string_view message);

// Assignment, from the letter at index; the `=` is not tested (the syntax check guarantees it):
//   L = expression | L = PIXEL x, y
//   L[i] = ... | L[i][j] = ...       either right-hand side; FLOAT as is, CHAR its low 8 bits
//   L$ = string list                 into L's CHAR array, at most elements - 1 characters
// Returns the index after the statement.
std::size_t assign_statement(LineRef line, std::size_t index, VariableSet& set);

// FLOAT L[rows] | FLOAT L[rows][columns], likewise CHAR, from the FLOAT or CHAR at index.
// On failure the line message is set and code 24 raised (19 when storage cannot be had).
// True when the array was made.
bool declare_array(LineRef line, std::size_t index, VariableSet& set,
                   language::DrawState& draw_state);

// SET name = expression: defines a global with its first value, once per compile.
void set_global(LineRef line, VariableSet& set);
// name = expression: replaces the global's value, defining it when new.
void assign_global(LineRef line, VariableSet& set);

// PIXEL x, y from the x expression at index: the colour number of the screen pixel at column x
// and row y counted up from the bottom, left in the set's value. Returns the index after y.
std::size_t read_pixel_value(LineRef line, std::size_t index, VariableSet& set);

// True when both texts begin with the same name: letters and digits compared without regard to
// case, both ending at the first other character (or the end of the span). On a match both are
// upper-cased in place over the compared length.
bool match_name(std::span<char> first, std::span<char> second);

}  // namespace korvand::language
