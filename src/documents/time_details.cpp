/*
 * Judges the text of one time detail and returns nothing when it is acceptable, or a fault with
 * the column where the value begins. Blanks around the value are cut off first. A frame count then
 * has to be plain digits, while the two times go through a grammar check and after it a conversion
 * to float.
 */
#include "documents/time_details.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace korvand::documents {
namespace {

bool digit(char c) {
  return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// Digits with at most one point and at least one digit, then an optional exponent; a sign
// before each.
bool real_number(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = 0;
  bool point = false;
  for (; i < text.size(); ++i) {
    if (digit(text[i])) {
      ++digits;
    } else if (text[i] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  // Refuses a lone sign or point: "-." reaches this line with no digit counted, while "5." and
  // ".5" pass with one.
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    // An exponent needs a digit, so "2E" and "2E-" end here.
    if (i == text.size()) return false;
    while (i < text.size() && digit(text[i])) ++i;
  }
  return i == text.size();
}

std::string quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

}  // namespace

std::optional<TimeFault> time_detail_fault(TimeDetail field, std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  // Columns count from 1: "  x" has its first non-blank at index 2, which gives column 3. An
  // all-blank field reports column 1.
  const std::size_t column = first == std::string_view::npos ? 1 : first + 1;
  const std::size_t last = text.find_last_not_of(' ');
  const std::string_view value =
      first == std::string_view::npos ? std::string_view() : text.substr(first, last - first + 1);
  if (field == TimeDetail::frame_count) {
    // The cap of four characters keeps the value at 9999 or less, so atoi cannot overflow; "0000"
    // passes here and fails the test for at least 1.
    bool whole = !value.empty() && value.size() <= 4;
    for (const char c : value) whole &= digit(c);
    if (whole && std::atoi(std::string(value).c_str()) >= 1) return std::nullopt;
    return TimeFault{
        column,
        quoted(value) + " is not a whole number from 1 to " + std::to_string(max_frame_count), ""};
  }
  if (value.empty()) return std::nullopt;
  if (!real_number(value)) {
    return TimeFault{column, quoted(value) + " is not a number",
                     " (such as 0, 0.25, -1.5 or 2E-3)"};
  }
  // The grammar check has passed, so what is left to catch is range: "1E39" converts to infinity
  // and is refused below.
  const float number = std::strtof(std::string(value).c_str(), nullptr);
  if (!std::isfinite(number)) {
    return TimeFault{column, quoted(value) + " is too large: at most 3.4E38", ""};
  }
  return std::nullopt;
}

}  // namespace korvand::documents
