// The light pass's polynomial arctangents against the maths library's.

#include "render/detail/arctangent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace korvand::render::detail {
namespace {

TEST(Arctangent, KeepsWithinTwoBillionthsOfTheLibrary) {
  double worst = 0.0;
  for (int i = 0; i <= 20000; ++i) {
    // The samples are spaced evenly in the exponent, from 1e-6 at i = 0 through 1 at i = 10000 to
    // 1e6 at i = 20000, so tiny and huge slopes get as many tests as those near 1.
    const double s = std::pow(10.0, -6.0 + 12.0 * i / 20000.0);
    worst = std::max(worst, std::fabs(polynomial_atan(s) - std::atan(s)));
    // The ratios s / x come out as 1, -1, s, -s and s squared, and the negative x put the angle
    // between pi / 2 and pi.
    for (const double x : {s, -s, 1.0, -1.0, 1.0 / s}) {
      worst = std::max(worst, std::fabs(polynomial_atan2(s, x) - std::atan2(s, x)));
    }
  }
  EXPECT_LT(worst, 2e-9);
}

TEST(Arctangent, EdgesAsTheLibraryGivesThem) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  constexpr double pi = std::numbers::pi;
  struct Case {
    double y, x, angle;
  };
  // With y at zero the sign of x alone picks 0 or pi, and -0.0 counts as negative there.
  for (const Case& c :
       {Case{0.0, 0.0, 0.0}, Case{0.0, -0.0, pi}, Case{0.0, 3.0, 0.0}, Case{0.0, -3.0, pi},
        Case{2.0, 0.0, pi / 2}, Case{inf, 1.0, pi / 2}, Case{1.0, inf, 0.0}, Case{1.0, -inf, pi}}) {
    EXPECT_NEAR(polynomial_atan2(c.y, c.x), c.angle, 1e-12) << c.y << " " << c.x;
  }
  EXPECT_EQ(polynomial_atan(0.0), 0.0);
  EXPECT_NEAR(polynomial_atan(inf), pi / 2, 1e-12);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(std::isnan(polynomial_atan(nan)));
  EXPECT_TRUE(std::isnan(polynomial_atan2(nan, 1.0)));
  EXPECT_TRUE(std::isnan(polynomial_atan2(1.0, nan)));
}

}  // namespace
}  // namespace korvand::render::detail
