#include "platform/portable.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace korvand::portable {
namespace {

// The stand-ins are what the browser build runs; the native library is the reference.
TEST(Portable, DecimalReadingMatchesTheLibrary) {
  // 9007199254740993 is 2^53 + 1, halfway between two doubles: the tie goes to the even one,
  // ending in 992, while the added 0.0000000001 tips it to 994.
  const std::vector<std::string> texts = {
      "0", "-0", "5.", ".5", "0.1", "3.14159", "1e10", "1E-5", "2.5e+3", "1e", "1e+", "1e-x", "1x",
      "-", ".", "", "-.", "e5", "00012.3400", "0.000", "0e999999", "123456789012345678901",
      // halfway and near-halfway cases that a naive reader rounds wrongly
      "9007199254740993", "9007199254740993.0000000001", "2.2250738585072011e-308",
      "2.2250738585072014e-308", "0.1000000000000000055511151231257827",
      // subnormal, below the smallest subnormal, and beyond the largest double
      "1e-310", "4.9e-324", "2.5e-324", "2.4e-324", "1e-400", "1.7976931348623157e308",
      "1.7976931348623159e308", "1e309", "-1e309", "1.5 2", "7,5"};
  for (const std::string& text : texts) {
    double expected = 42.0, got = 42.0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    const auto want = std::from_chars(first, last, expected);
    const auto have = decimal_from_chars(first, last, got);
    EXPECT_EQ(have.ec, want.ec) << text;
    // The end pointer matters on success as well: "1e+" reads as 1 and stops before the "e".
    EXPECT_EQ(have.ptr - first, want.ptr - first) << text;
    // Comparing bytes tells -0 from 0, which == would not.
    EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0)
        << text << ": " << got << " vs " << expected;
  }
}

TEST(Portable, DecimalReadingRoundTripsRandomDoubles) {
  std::mt19937_64 random(7);
  for (int i = 0; i < 20000; ++i) {
    const std::uint64_t bits = random();
    const double value = bit_cast<double>(bits);
    if (!std::isfinite(value)) continue;
    std::array<char, 64> text{};
    // Seventeen significant digits are enough to identify any finite double, so the bits must come
    // back exactly.
    const int length = std::snprintf(text.data(), text.size(), "%.17g", value);
    double got = 0.0;
    const auto result = decimal_from_chars(text.data(), text.data() + length, got);
    ASSERT_EQ(result.ec, std::errc{}) << text.data();
    ASSERT_EQ(bit_cast<std::uint64_t>(got), bits) << text.data();
  }
}

TEST(Portable, ScientificTextMatchesTheLibrary) {
  std::mt19937_64 random(11);
  // 9.9999996 at precision 6 rounds up to 1.000000e+01, carrying into the exponent.
  std::vector<double> values = {
      0.0, 1.0, 9.9999996, 0.5, 1e100, 1.2345675e-7, 123456.5, 5e-324, 1.7976931348623157e308};
  for (int i = 0; i < 5000; ++i) {
    const double value = bit_cast<double>(random());
    if (std::isfinite(value)) values.push_back(std::fabs(value));
  }
  for (const double value : values) {
    for (const int precision : {0, 6, 16}) {
      std::array<char, 64> want{}, have{};
      const auto w = std::to_chars(want.data(), want.data() + want.size(), value,
                                   std::chars_format::scientific, precision);
      const auto h =
          scientific_to_chars_fallback(have.data(), have.data() + have.size(), value, precision);
      ASSERT_EQ(std::string(have.data(), h.ptr), std::string(want.data(), w.ptr))
          << value << " precision " << precision;
    }
  }
  // "1.500000e+00" needs 12 characters, so 4 must be refused.
  std::array<char, 4> small{};
  EXPECT_EQ(scientific_to_chars_fallback(small.data(), small.data() + small.size(), 1.5, 6).ec,
            std::errc::value_too_large);
}

TEST(Portable, SharedArraysStartZeroed) {
  const auto floats = make_shared_array<float>(1000);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(floats[i], 0.0f);
}

}  // namespace
}  // namespace korvand::portable
