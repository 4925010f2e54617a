/*
 * Converts between decimal text and double through the C library. Parsing first scans the number
 * by hand to find its end, then gives strtod just those characters; printing formats into a local
 * buffer and copies out only what fits.
 */
#include "platform/portable.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace korvand::portable {
namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

std::from_chars_result decimal_from_chars(const char* first, const char* last, double& value) {
  const char* at = first;
  if (at != last && *at == '-') ++at;
  bool any_digit = false, nonzero_digit = false;
  // Runs before and after the point with shared flags, so "5." and ".5" pass while "-" and "."
  // fail.
  const auto digits = [&] {
    for (; at != last && is_digit(*at); ++at) {
      any_digit = true;
      nonzero_digit = nonzero_digit || *at != '0';
    }
  };
  digits();
  if (at != last && *at == '.') {
    ++at;
    digits();
  }
  if (!any_digit) return {first, std::errc::invalid_argument};
  // An exponent counts only with a digit in it: "1e" and "1e+" end before the "e".
  if (at != last && (*at == 'e' || *at == 'E')) {
    const char* exponent = at + 1;
    if (exponent != last && (*exponent == '+' || *exponent == '-')) ++exponent;
    if (exponent != last && is_digit(*exponent)) {
      at = exponent;
      while (at != last && is_digit(*at)) ++at;
    }
  }
  // strtod reads a terminated copy, so nothing after the number can extend it.
  const std::string text(first, at);
  const double result = std::strtod(text.c_str(), nullptr);
  // Zero from a nonzero mantissa is underflow: "1e-999" is out of range, but "0e5" is a plain
  // zero.
  if (std::isinf(result) || (result == 0.0 && nonzero_digit)) {
    return {at, std::errc::result_out_of_range};
  }
  value = result;
  return {at, std::errc{}};
}

std::to_chars_result scientific_to_chars_fallback(char* first, char* last, double value,
                                                  int precision) {
  char text[512];
  const int length = std::snprintf(text, sizeof text, "%.*e", precision, value);
  // snprintf's length omits the terminator, so the output may fill the caller's range exactly; on
  // failure nothing is written there.
  if (length < 0 || length >= static_cast<int>(sizeof text) || length > last - first) {
    return {last, std::errc::value_too_large};
  }
  std::memcpy(first, text, static_cast<std::size_t>(length));
  return {first + length, std::errc{}};
}

}  // namespace korvand::portable
