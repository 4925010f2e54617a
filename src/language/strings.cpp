// String lists and the text of numbers.

#include "language/strings.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "language/codes.h"
#include "language/expressions.h"
#include "language/variables.h"
#include "platform/portable.h"

namespace korvand::language {
namespace {

// Sizes the digit array, sets the precision asked of the conversion and fixes the text positions
// in to_decimal, so these move together.
constexpr int significant_digits = 7;
// At point 7 all seven digits stand before the decimal point: 9999999 is written whole, while
// 10000000 has point 8 and becomes "1e7".
constexpr int widest_plain_point = 7;  // from 10 000 000 on numbers take an exponent

// Appends to a fixed text, dropping what does not fit.
template <typename Text>
void put(Text& text, std::string_view part, std::size_t capacity) {
  for (char c : part) {
    if (text.length == capacity) return;
    text.chars[text.length++] = c;
  }
}

// Trailing "0" and "." go from the end of the whole text, never its first character.
void trim_zeros_and_point(NumberText& text) {
  // Call this only on a text with a single digit before its point: "0.5000000" becomes "0.5" and
  // "1.000000" becomes "1", but a plain "100" would shrink to "1".
  while (text.length > 1 &&
         (text.chars[text.length - 1] == '0' || text.chars[text.length - 1] == '.')) {
    --text.length;
  }
}

// The 7 significant digits of |value| and the position of the decimal point: value is
// 0.d1d2...d7 x 10^point. Zero has the point at 0.
struct Decimal {
  std::array<char, significant_digits> digits{};
  int point = 0;
};

Decimal to_decimal(double magnitude) {
  Decimal decimal;
  decimal.digits.fill('0');
  if (magnitude == 0.0) return decimal;
  // d.dddddde+XX, rounded to nearest: a carry moves the exponent (9.9999996 gives 1.000000e+01).
  std::array<char, 32> text{};
  const auto written = portable::scientific_to_chars(text.data(), text.data() + text.size(),
                                                     magnitude, significant_digits - 1);
  decimal.digits[0] = text[0];
  // The six digits after the point sit at positions 2 to 7 and the 'e' at 8, so the exponent
  // starts at 9.
  std::copy(text.begin() + 2, text.begin() + 1 + significant_digits, decimal.digits.begin() + 1);
  const char* exponent_start = text.data() + 2 + significant_digits;  // after the 'e'
  // std::from_chars accepts a minus sign but no plus sign.
  if (*exponent_start == '+') ++exponent_start;
  int exponent = 0;
  std::from_chars(exponent_start, written.ptr, exponent);
  // The scientific form has one digit before the point and Decimal has none: 12.5 is 1.250000e+01,
  // so its point is 2.
  decimal.point = exponent + 1;
  return decimal;
}

// Digits from up to but not including to; the view points into decimal, which must outlive it.
std::string_view digits_of(const Decimal& decimal, int from, int to) {
  return {decimal.digits.data() + from, static_cast<std::size_t>(to - from)};
}

std::string_view literal_text(LineRef line, std::size_t index) {
  const std::span<char> text = token_text(line, index);
  std::size_t length = 0;
  while (length < text.size() && text[length] != '"' && text[length] != '\0') ++length;
  return {text.data(), length};
}

std::string_view array_text(std::span<const char> storage) {
  std::size_t length = 0;
  while (length < storage.size() && storage[length] != '\0') ++length;
  return {storage.data(), length};
}

// Its members carry the same names as those of NumberText, so put serves both.
struct Writer {
  std::span<char> chars;
  std::size_t length = 0;
};

void put_text(Writer& writer, std::string_view part) {
  if (writer.chars.empty()) return;
  // One place stays free for the terminating zero; the empty check above keeps this subtraction
  // from wrapping.
  put(writer, part, writer.chars.size() - 1);
}

}  // namespace

NumberText format_number(float value) {
  NumberText text;
  constexpr std::size_t capacity = sizeof text.chars;
  if (!std::isfinite(value)) {
    put(text, "0", capacity);
    return text;
  }
  // Negative zero is not below zero, so it is written as "0" without a sign.
  if (value < 0.0f) put(text, "-", capacity);
  const Decimal decimal = to_decimal(std::fabs(double{value}));
  const int point = decimal.point;
  if (point == 0) {  // 0.1 <= |x| < 1, and zero
    put(text, "0.", capacity);
    put(text, digits_of(decimal, 0, significant_digits), capacity);
    trim_zeros_and_point(text);
  } else if (point >= 1 && point <= widest_plain_point) {
    put(text, digits_of(decimal, 0, point), capacity);
    // Only zeros of the fraction are dropped: 12.5 stops at last = 3 and adds ".5", while 100
    // stops at last = point = 3 and gets no point.
    int last = significant_digits;
    while (last > point && decimal.digits[last - 1] == '0') --last;
    if (last > point) {
      put(text, ".", capacity);
      put(text, digits_of(decimal, point, last), capacity);
    }
  } else {
    // 0.0123 has digits 1230000 and point -1, which gives "1.23" and then the exponent point - 1 =
    // -2.
    put(text, digits_of(decimal, 0, 1), capacity);
    put(text, ".", capacity);
    put(text, digits_of(decimal, 1, significant_digits), capacity);
    trim_zeros_and_point(text);
    std::array<char, 8> exponent{};
    const auto written =
        std::to_chars(exponent.data(), exponent.data() + exponent.size(), point - 1);
    put(text, "e", capacity);
    put(text, std::string_view(exponent.data(), written.ptr - exponent.data()), capacity);
  }
  return text;
}

BuiltString build_string(LineRef line, std::size_t index, VariableSet& set,
                         std::span<char> destination) {
  Writer writer{destination};
  for (;;) {
    const std::uint8_t c = line.code(index);
    if (c == code::string) {
      put_text(writer, literal_text(line, index));
      ++index;
    } else if (is_letter_code(c) && line.code(index + 1) == symbol::dollar) {
      const std::span<const char> storage = set.arrays[c - 'A'].char_data();
      if (storage.empty()) {
        count_string_error(set, "String has not been allocated");
      } else {
        put_text(writer, array_text(storage));
      }
      // The letter and its $ are stepped over even after an error, so reading goes on behind them.
      index += 2;
    } else {
      // An unchanged index means that no token was taken, either because no expression starts here
      // or because set.errors was already set.
      const std::size_t next = evaluate_expression(line, index, set);
      if (next != index) {
        put_text(writer, format_number(set.value).view());
        index = next;
      } else if (c == code::end || is_keyword_code(c)) {
        break;  // an empty list
      } else {
        // Stepping on is what ends the loop: with an error pending, every expression returns its
        // own index.
        ++index;  // a token that is no item (or an error is pending): nothing to write
      }
    }
    const std::uint8_t after = line.code(index);
    // Tested before the comma, so a keyword directly after an item is left for the caller at the
    // returned index.
    if (after == code::end || is_keyword_code(after)) break;
    if (after == symbol::comma) ++index;
  }
  // put_text stops at size - 1, so this index is always inside the destination.
  if (!destination.empty()) destination[writer.length] = '\0';
  return {index, writer.length};
}

}  // namespace korvand::language
