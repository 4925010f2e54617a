#pragma once
// What the tokenizer and the token-column scanner must agree on: the character classes, the
// longest word and the code page 437 signs that join a number.

#include <cstddef>

namespace korvand::language::scan {

inline constexpr std::size_t max_word_length = 12;

namespace glyph {
inline constexpr unsigned char pi = 227;
inline constexpr unsigned char degree = 248;
inline constexpr unsigned char superscript_two = 253;
}  // namespace glyph

// Plain ASCII classes: characters above 127 are never letters or digits.
constexpr bool is_letter(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
constexpr bool is_digit(unsigned char c) {
  return c >= '0' && c <= '9';
}
constexpr bool is_alnum(unsigned char c) {
  return is_letter(c) || is_digit(c);
}

}  // namespace korvand::language::scan
