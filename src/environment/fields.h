#pragma once
// Fixed-width text fields of the program's files and documents: NUL-terminated within their
// width; a field read from a file may lack the terminator and then fills its width.

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace korvand::environment {

// The text of a field up to its terminator (or its whole width).
template <std::size_t N>
std::string field_text(const std::array<char, N>& field) {
  const auto end = std::find(field.begin(), field.end(), '\0');
  return std::string(field.begin(), end);
}

// Sets the field to text, cut to leave room for the terminator, and clears the rest.
template <std::size_t N>
void set_field(std::array<char, N>& field, std::string_view text) {
  field.fill('\0');
  text.copy(field.data(), std::min(text.size(), N - 1));
}

}  // namespace korvand::environment
