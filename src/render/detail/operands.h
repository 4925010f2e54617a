#pragma once
// Reading a statement's operands: expressions separated by commas, evaluated in one set.

#include <cstddef>
#include <cstdint>

#include "language/codes.h"
#include "language/expressions.h"
#include "language/variables.h"

namespace korvand::render::detail {

class OperandReader {
 public:
  OperandReader(language::LineRef line, language::VariableSet& set, std::size_t index)
      : line_(line), set_(set), next_(index) {}

  // The next expression's value; the comma or colon after it is passed over.
  float number() {
    next_ = language::evaluate_expression(line_, next_, set_);
    const float value = set_.value;
    skip_separator();
    return value;
  }
  // The token code at the reading position (an axis or a variable letter, TO), passed over
  // with the separator after it.
  std::uint8_t word() {
    const std::uint8_t code = line_.code(next_);
    if (code != language::code::end) ++next_;
    skip_separator();
    return code;
  }
  std::uint8_t peek() const { return line_.code(next_); }
  std::size_t position() const { return next_; }
  // No evaluation error so far: the statement may take effect.
  bool ok() const { return set_.errors == 0; }

 private:
  void skip_separator() {
    const std::uint8_t code = line_.code(next_);
    if (code == language::symbol::comma || code == language::symbol::colon) ++next_;
  }

  language::LineRef line_;
  language::VariableSet& set_;
  std::size_t next_;
};

// The axis an X, Y or Z token names, or -1.
constexpr int axis_of(std::uint8_t code) {
  return code >= 'X' && code <= 'Z' ? code - 'X' : -1;
}

}  // namespace korvand::render::detail
