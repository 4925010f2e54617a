#pragma once
// Reading a statement's operands: expressions and variable letters, each passed over together
// with the comma, colon, AT, SIZE or TO that follows it.

#include <cstddef>
#include <cstdint>

#include "language/codes.h"
#include "language/expressions.h"
#include "language/variables.h"

namespace korvand::execution::detail {

// The variable index 0 to 25 a letter token names; 0 for any other token (the syntax check has
// refused those).
constexpr std::int16_t letter_index(std::uint8_t code) {
  return language::is_letter_code(code) ? static_cast<std::int16_t>(code - 'A') : 0;
}

class Operands {
 public:
  Operands(language::LineRef line, language::VariableSet& set, std::size_t index)
      : line_(line), set_(set), next_(index) {}

  float number() {
    next_ = language::evaluate_expression(line_, next_, set_);
    skip_separator();
    return set_.value;
  }
  // A variable letter: its index 0 to 25.
  std::int16_t letter() {
    const std::int16_t index = letter_index(line_.code(next_));
    pass();
    return index;
  }
  void pass() {
    if (line_.code(next_) != language::code::end) ++next_;
    skip_separator();
  }
  std::uint8_t peek() const { return line_.code(next_); }
  std::size_t position() const { return next_; }

 private:
  void skip_separator() {
    switch (line_.code(next_)) {
      case language::symbol::comma:
      case language::symbol::colon:
      case language::keyword::at:
      case language::keyword::size:
      case language::keyword::to:
        ++next_;
        break;
      default:
        break;
    }
  }

  language::LineRef line_;
  language::VariableSet& set_;
  std::size_t next_;
};

}  // namespace korvand::execution::detail
