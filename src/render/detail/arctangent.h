#pragma once
// Arctangents by polynomial for the light pass, where a call into the maths library at every
// pixel costs more than the rest of the pixel's light. The argument is brought into 0 <= t <= 1
// by atan x = pi / 2 - atan(1 / x); there atan t = t p(t^2) with p of degree 9, fitted at the
// Chebyshev points, stays within 2e-9 of the true angle: a highlight of exponent 64 then moves
// by less than 1e-5 of a shade. Not numbers stay not numbers.

#include <cmath>
#include <numbers>

namespace korvand::render::detail {

// atan t for 0 <= t <= 1. The polynomial is summed in pairs (Estrin's scheme): the pixel's light
// waits on its result, and pairs make a shorter chain of dependent steps than Horner's rule.
inline double unit_arctangent(double t) {
  const double u = t * t, u2 = u * u, u4 = u2 * u2, u8 = u4 * u4;
  const double p01 = 0.9999999975460191 - 0.33333282295507893 * u;
  const double p23 = 0.19998230640344428 - 0.1426157368018346 * u;
  const double p45 = 0.10940198964981818 - 0.08372063947827524 * u;
  const double p67 = 0.05746355784340551 - 0.030717508895818924 * u;
  const double p89 = 0.010680719439278619 - 0.00174370114177691 * u;
  const double p03 = p01 + p23 * u2, p47 = p45 + p67 * u2;
  return t * (p03 + p47 * u4 + p89 * u8);
}

// atan2(y, x) for y >= 0 (a length), including atan2(0, -0) = pi.
inline double polynomial_atan2(double y, double x) {
  const double ax = std::fabs(x);
  double angle;
  if (ax >= y) {
    angle = ax == 0.0 ? 0.0 : unit_arctangent(y / ax);
  } else {
    angle = std::numbers::pi / 2 - unit_arctangent(ax / y);
  }
  return std::signbit(x) ? std::numbers::pi - angle : angle;
}

// atan s for s >= 0.
inline double polynomial_atan(double s) {
  return s <= 1.0 ? unit_arctangent(s) : std::numbers::pi / 2 - unit_arctangent(1.0 / s);
}

}  // namespace korvand::render::detail
