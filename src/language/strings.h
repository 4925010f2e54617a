#pragma once
// Texts of the detail language: string lists (TEXT, PRINT, DIAGNOSE, L$ = and file names) and
// the text of a number.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "language/variables.h"

namespace korvand::language {

// A number as text, at most 13 characters ("-1.234567e-45").
struct NumberText {
  std::array<char, 16> chars{};
  std::uint8_t length = 0;

  std::string_view view() const { return {chars.data(), length}; }
};

// 7 significant digits, no trailing zeros: 0.5 -> "0.5", 100 -> "100", 12.5 -> "12.5",
// 0.0123 -> "1.23e-2", 2.5e8 -> "2.5e8", 0 -> "0".
NumberText format_number(float value);

struct BuiltString {
  std::size_t next = 0;    // the first token after the list
  std::size_t length = 0;  // characters written, before the terminating zero
};

// Writes the string list that starts at index into destination, at most destination.size() - 1
// characters followed by a zero (nothing at all into an empty destination). Items: a string
// literal; L$, the text of L's CHAR array; anything else an expression, written as
// format_number writes it. After an item the list ends at the terminator or a keyword; a comma
// between items is skipped. Characters beyond the capacity are dropped, but the list is read to
// its end, so that what follows it (AT x, y) is found.
BuiltString build_string(LineRef line, std::size_t index, VariableSet& set,
                         std::span<char> destination);

}  // namespace korvand::language
