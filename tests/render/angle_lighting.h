#pragma once
// The light as angles: each pixel's geometry turned into angles and rotated back through
// sines and cosines, step by step as the lighting was first written. The lighting now does the
// same with vectors; this form is kept to hold it to the same pixels.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <span>

#include "render/detail/surroundings.h"
#include "render/lighting.h"

namespace korvand::render::testing {
namespace angle_form {

inline constexpr double half_pi = std::numbers::pi / 2.0;

struct Vector {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
};

// The polar rotation of the position lists in the plane (a, b): the angle is measured from b
// towards a.
inline void rotate(float& a, float& b, double angle) {
  if (angle == 0.0 || (a == 0.0f && b == 0.0f)) return;
  const double r = std::hypot(double{a}, double{b});
  const double theta = std::atan2(double{a}, double{b}) + angle;
  a = static_cast<float>(r * std::sin(theta));
  b = static_cast<float>(r * std::cos(theta));
}

inline float length(const Vector& v) {
  return static_cast<float>(std::sqrt(double{v.x} * v.x + double{v.y} * v.y + double{v.z} * v.z));
}

// Angle between v and -z: the direction the surface faces after the rotations into its frame.
inline double angle_from_normal(const Vector& v) {
  return std::atan2(std::hypot(double{v.x}, double{v.y}), -double{v.z});
}

using render::detail::Neighbour;
using render::detail::Surroundings;

// The tangent of the surface's angle along one screen axis, measured from the plane facing the
// viewing ray: a is the neighbours' distance along the axis, b their difference in depth.
inline float slope_of(double a, double b, double ray_angle) {
  const auto theta = static_cast<float>(a == 0.0 && b == 0.0 ? 0.0 : std::atan2(b, a) + ray_angle);
  // tan would be unbounded at a right angle: a steep wall stands in for it.
  if (std::fabs(theta) > 1.570795f && std::fabs(theta) < 1.570797f) return 1e6f;
  return static_cast<float>(std::tan(theta));
}

inline SurfaceSlopes angle_surface_slopes(int pixel, const RenderTarget& target,
                                          const CameraView& view) {
  const int column = pixel % screen_width;
  const int row = pixel / screen_width;
  const double x = column - 160;
  const double y = 100 - row;
  const double z = target.depth[static_cast<std::size_t>(pixel)];
  const Surroundings around(target, pixel);
  const bool has_left = column > 0, has_right = column < screen_width - 1;
  const bool has_up = row > 0, has_down = row < screen_height - 1;
  const Neighbour left = around.at(-1, has_left, has_right);
  const Neighbour right = around.at(1, has_right, has_left);
  const Neighbour up = around.at(-screen_width, has_up, has_down);
  const Neighbour down = around.at(screen_width, has_down, has_up);

  SurfaceSlopes slopes;
  slopes.horizontal_angle = static_cast<float>(std::atan2(x, double{view.scale_x}));
  slopes.vertical_angle = static_cast<float>(std::atan2(y, double{view.scale_y}));

  // Camera-space x of the neighbours is depth * column offset / scale: a is their x distance
  // times the scale, b their depth difference.
  float a = 0.0f, b = 0.0f;
  const double zl = left.depth, zr = right.depth;
  if (left.present && right.present) {
    a = static_cast<float>((1 + x) * zr - (x - 1) * zl);
    b = static_cast<float>(zl - zr);
  } else if (right.present) {
    a = static_cast<float>((1 + x) * zr - x * z);
    b = static_cast<float>(z - zr);
  } else if (left.present) {
    a = static_cast<float>(x * z - (x - 1) * zl);
    b = static_cast<float>(zl - z);
  }
  a = static_cast<float>(a / double{view.scale_x});
  slopes.horizontal = slope_of(a, b, -double{slopes.horizontal_angle});

  a = 0.0f;
  b = 0.0f;
  const double zu = up.depth, zd = down.depth;
  if (up.present && down.present) {
    a = static_cast<float>((1 + y) * zu - (y - 1) * zd);
    b = static_cast<float>(zu - zd);
  } else if (down.present) {
    a = static_cast<float>(y * z - (y - 1) * zd);
    b = static_cast<float>(z - zd);
  } else if (up.present) {
    a = static_cast<float>((1 + y) * zu - y * z);
    b = static_cast<float>(zu - z);
  }
  a = static_cast<float>(a / double{view.scale_y});
  slopes.vertical = slope_of(a, b, double{slopes.vertical_angle});
  return slopes;
}

inline float angle_light_contribution(int pixel, int luster, const LightSource& light, float radial,
                                      const CameraView& view, const RenderTarget& target) {
  const SurfaceSlopes s = angle_surface_slopes(pixel, target, view);
  const double sh = s.horizontal, sv = s.vertical;
  const double phi = (sh == 0.0 && sv == 0.0) ? 0.0 : std::atan2(sh, sv);
  const double psi = std::atan(std::hypot(sh, sv));

  // Into the frame of the viewing ray through the pixel.
  Vector l{light.x, light.y, light.z};
  rotate(l.x, l.z, -double{s.horizontal_angle});
  rotate(l.y, l.z, -double{s.vertical_angle});
  // The surface point lies on that ray at its distance from the camera; l then runs from the
  // surface point to the light.
  const double x = pixel % screen_width - 160;
  const double y = 100 - pixel / screen_width;
  const double z = target.depth[static_cast<std::size_t>(pixel)];
  const Vector point{static_cast<float>(z / view.scale_x * x),
                     static_cast<float>(z / view.scale_y * y), static_cast<float>(z)};
  l.z = static_cast<float>(double{l.z} - length(point));
  const float distance = length(l);

  // Into the frame of the surface, whose normal points along -z.
  rotate(l.x, l.y, phi);
  rotate(l.y, l.z, psi);
  const double alpha = angle_from_normal(l);
  double c = alpha < half_pi ? std::cos(alpha) : 0.0;
  if (luster == 2) {
    // Tilted once more by the surface's angle, the light's angle from the normal stands for the
    // angle between its mirror image and the viewer (exactly so for a light beside the viewer).
    rotate(l.y, l.z, psi);
    const double beta = angle_from_normal(l);
    c = static_cast<float>(c + 1.0 / std::pow(beta + 1.0, double{light.specular}));
  }
  if (radial > 0.0f && distance > 0.0f) {
    const double ratio = double{radial} / distance;
    c = static_cast<float>(c * (ratio * ratio));
  }
  return static_cast<float>(c);
}

}  // namespace angle_form

using angle_form::angle_light_contribution;
using angle_form::angle_surface_slopes;

// The total of the terms at one pixel in the angle form, summed as the light details sum them.
inline float angle_light_total(std::span<const LightTerm> terms, int pixel, int luster,
                               const CameraView& view, const RenderTarget& target) {
  float total = 0.0f;
  for (const LightTerm& term : terms) {
    total += term.ambience ? term.value
                           : term.value * angle_light_contribution(pixel, luster, term.source,
                                                                   term.radial, view, target);
  }
  return total;
}

// How far two lit pictures of the same drawing are apart.
struct ShadeDifference {
  int lit = 0;        // pixels the pass lit
  int differing = 0;  // of which the two shades differ
  int largest = 0;    // in shades
};

inline ShadeDifference& operator+=(ShadeDifference& sum, const ShadeDifference& more) {
  sum.lit += more.lit;
  sum.differing += more.differing;
  sum.largest = std::max(sum.largest, more.largest);
  return sum;
}

// Compares two pictures lit from the same drawing, before: every pixel lit in it.
inline ShadeDifference shade_difference(const RenderTarget& before, const Screen& one,
                                        const Screen& other) {
  ShadeDifference d;
  for (int k = 0; k < screen_size; ++k) {
    if (!is_lit(before, k)) continue;
    ++d.lit;
    const auto i = static_cast<std::size_t>(k);
    const int apart = std::abs((one[i] & 15) - (other[i] & 15));
    if (apart == 0) continue;
    ++d.differing;
    d.largest = std::max(d.largest, apart);
  }
  return d;
}

// The bound the lighting keeps to the angle form: at most one lit pixel in a thousand differs,
// by one shade at most.
inline ::testing::AssertionResult within_a_shade(const ShadeDifference& d) {
  if (d.largest <= 1 && d.differing * 1000 <= d.lit) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << d.differing << " of " << d.lit << " lit pixels differ, by up to " << d.largest;
}

}  // namespace korvand::render::testing
