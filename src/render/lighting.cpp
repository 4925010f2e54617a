// Lighting of finished pictures. The light is that of rotating the light into the frame of the
// pixel's ray and then of its surface by angles, with every angle replaced by its cosine and
// sine: the rotations, the normal's angle and its cosine then need no trigonometric call. The
// highlight, a function of an angle itself, takes it from a polynomial arctangent; for a light
// at the camera the rotations cancel and only the surface's steepness is left.

#include "render/lighting.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "render/detail/arctangent.h"
#include "render/detail/surroundings.h"
#include "render/transform.h"

namespace korvand::render {
namespace {

using detail::Neighbour;
using detail::Surroundings;

AxisRay axis_ray(double offset, double scale) {
  const double r = std::sqrt(offset * offset + scale * scale);
  if (r == 0.0) return {};
  return {scale / r, offset / r, offset / scale};
}

// Beyond this the surface's angle lies within 1.3e-6 of a right angle, where its tangent is
// unbounded: a steep wall of slope 1e6 stands in for it.
constexpr double steep = 753000.0;

// The tangent of the surface's angle along one screen axis, measured from the plane facing the
// viewing ray: a is the neighbours' distance along the axis, b their difference in depth, and
// turn the tangent of the angle the ray adds (negative for the horizontal axis). The tangent of
// a sum of two angles, so no angle is formed.
float slope_of(float a, float b, double turn) {
  if (a == 0.0f && b == 0.0f) return 0.0f;
  const double slope = (double{b} + turn * a) / (double{a} - turn * b);
  if (!(std::fabs(slope) < steep)) return 1e6f;
  return static_cast<float>(slope);
}

struct Slopes {
  float horizontal = 0.0f;
  float vertical = 0.0f;
};

[[gnu::always_inline]] inline Slopes slopes_of(int pixel, const RenderTarget& target,
                                               const PixelRays& rays) {
  const AxisRay& column_ray = rays.column(pixel % screen_width);
  const AxisRay& row_ray = rays.row(pixel / screen_width);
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

  // Camera-space x of the neighbours is depth * column offset / scale: a is their x distance
  // times the scale, b their depth difference.
  Slopes slopes;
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
  a = static_cast<float>(a / double{rays.scale_x()});
  slopes.horizontal = slope_of(a, b, -column_ray.tangent);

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
  a = static_cast<float>(a / double{rays.scale_y()});
  slopes.vertical = slope_of(a, b, row_ray.tangent);
  return slopes;
}

// The polar rotation of the position lists in the plane (a, b), by the angle whose cosine and
// sine are given: measured from b towards a.
void rotate(double& a, double& b, double cosine, double sine) {
  const double turned_a = a * cosine + b * sine;
  b = b * cosine - a * sine;
  a = turned_a;
}

// 1 / base^exponent; small whole exponents, the usual ones, by multiplication.
double inverse_power(double base, double exponent) {
  if (exponent >= 0.0 && exponent <= 64.0 && exponent == std::floor(exponent)) {
    double result = 1.0, factor = base;
    for (auto n = static_cast<unsigned>(exponent); n != 0; n >>= 1) {
      if ((n & 1u) != 0) result *= factor;
      factor *= factor;
    }
    return 1.0 / result;
  }
  return 1.0 / std::pow(base, exponent);
}

}  // namespace

PixelRays::PixelRays(const CameraView& view) : scale_x_(view.scale_x), scale_y_(view.scale_y) {
  for (int c = 0; c < screen_width; ++c) {
    columns_[static_cast<std::size_t>(c)] = axis_ray(c - 160, view.scale_x);
  }
  for (int r = 0; r < screen_height; ++r) {
    rows_[static_cast<std::size_t>(r)] = axis_ray(100 - r, view.scale_y);
  }
}

LightSource light_position(const render::Point3& world, const CameraView& view, float specular) {
  render::Point3 point = world;
  apply_list_inverse(point, view.camera);
  return {point.x, point.y, point.z, specular};
}

SurfaceSlopes surface_slopes(int pixel, const RenderTarget& target, const CameraView& view) {
  const Slopes s = slopes_of(pixel, target, PixelRays(view));
  return {s.horizontal, s.vertical,
          static_cast<float>(std::atan2(double(pixel % screen_width - 160), double{view.scale_x})),
          static_cast<float>(std::atan2(double(100 - pixel / screen_width), double{view.scale_y}))};
}

SurfaceFrame surface_frame(int pixel, const RenderTarget& target, const PixelRays& rays) {
  const AxisRay& column = rays.column(pixel % screen_width);
  const AxisRay& row = rays.row(pixel / screen_width);
  SurfaceFrame frame;
  frame.horizontal = column;
  frame.vertical = row;
  const Slopes s = slopes_of(pixel, target, rays);
  const double sh = s.horizontal, sv = s.vertical;
  const double steepness = std::sqrt(sh * sh + sv * sv);
  frame.steepness = steepness;
  if (steepness != 0.0) {
    // phi = atan2(sh, sv), psi = atan(steepness)
    frame.cos_phi = sv / steepness;
    frame.sin_phi = sh / steepness;
    const double hypotenuse = std::sqrt(1.0 + steepness * steepness);
    frame.cos_psi = 1.0 / hypotenuse;
    frame.sin_psi = steepness / hypotenuse;
  }
  // The surface point lies on the pixel's ray (X / scale x, Y / scale y, 1) at its depth.
  const double z = target.depth[static_cast<std::size_t>(pixel)];
  frame.distance =
      std::fabs(z) * std::sqrt(1.0 + column.tangent * column.tangent + row.tangent * row.tangent);
  return frame;
}

namespace {

bool at_camera(const LightSource& light) {
  return light.x == 0.0f && light.y == 0.0f && light.z == 0.0f;
}

// A light at the camera lies on the pixel's ray: turned into the ray's frame it stays on the
// axis, at the surface point's distance, and only the surface's steepness psi turns it. The
// cosine is cos psi and the highlight's angle 2 psi.
float camera_light_contribution(const SurfaceFrame& s, int luster, const LightSource& light,
                                float radial) {
  double c = s.cos_psi;
  if (luster == 2) {
    const double beta = 2.0 * detail::polynomial_atan(s.steepness);
    c = static_cast<float>(c + inverse_power(beta + 1.0, double{light.specular}));
  }
  if (radial > 0.0f) {
    const double ratio = double{radial} / static_cast<float>(s.distance);
    c = static_cast<float>(c * (ratio * ratio));
  }
  return static_cast<float>(c);
}

}  // namespace

float light_contribution(const SurfaceFrame& s, int luster, const LightSource& light,
                         float radial) {
  if (at_camera(light) && s.distance > 0.0) {
    return camera_light_contribution(s, luster, light, radial);
  }
  double x = light.x, y = light.y, z = light.z;
  // Into the frame of the viewing ray through the pixel: turned back by its two angles.
  rotate(x, z, s.horizontal.cosine, -s.horizontal.sine);
  rotate(y, z, s.vertical.cosine, -s.vertical.sine);
  // From the surface point on that ray to the light.
  z -= s.distance;
  const double distance = std::sqrt(x * x + y * y + z * z);
  // Into the frame of the surface, whose normal points along -z.
  rotate(x, y, s.cos_phi, s.sin_phi);
  rotate(y, z, s.cos_psi, s.sin_psi);
  // The cosine of the light's angle to the normal, 0 from behind; a light on the surface point
  // itself lies behind it unless its z is a negative zero.
  double c = 0.0;
  if (distance > 0.0) {
    if (z < 0.0) c = -z / distance;
  } else if (std::signbit(z)) {
    c = 1.0;
  }
  if (luster == 2) {
    // Tilted once more by the surface's angle, the light's angle from the normal stands for the
    // angle between its mirror image and the viewer (exactly so for a light beside the viewer).
    rotate(y, z, s.cos_psi, s.sin_psi);
    const double beta = detail::polynomial_atan2(std::sqrt(x * x + y * y), -z);
    c = static_cast<float>(c + inverse_power(beta + 1.0, double{light.specular}));
  }
  if (radial > 0.0f && distance > 0.0) {
    const double ratio = double{radial} / static_cast<float>(distance);
    c = static_cast<float>(c * (ratio * ratio));
  }
  return static_cast<float>(c);
}

float light_contribution(int pixel, int luster, const LightSource& light, float radial,
                         const CameraView& view, const RenderTarget& target) {
  return light_contribution(surface_frame(pixel, target, PixelRays(view)), luster, light, radial);
}

namespace {

// The total when every light is at the camera without fall-off: of the surface frame only the
// steepness counts.
std::optional<float> camera_light_total(std::span<const LightTerm> terms, int pixel, int luster,
                                        const RenderTarget& target, const PixelRays& rays) {
  if (!(std::fabs(target.depth[static_cast<std::size_t>(pixel)]) > 0.0f)) return std::nullopt;
  const Slopes s = slopes_of(pixel, target, rays);
  const double sh = s.horizontal, sv = s.vertical;
  const double steepness = std::sqrt(sh * sh + sv * sv);
  const double cos_psi = steepness == 0.0 ? 1.0 : 1.0 / std::sqrt(1.0 + steepness * steepness);
  // The atan only when some highlight may reach this far.
  double beta = 0.0;
  if (luster == 2) {
    for (const LightTerm& term : terms) {
      if (!term.ambience && steepness <= term.highlight_reach) {
        beta = 2.0 * detail::polynomial_atan(steepness);
        break;
      }
    }
  }
  float total = 0.0f;
  for (const LightTerm& term : terms) {
    if (term.ambience) {
      total += term.value;
      continue;
    }
    double c = cos_psi;
    if (luster == 2 && steepness <= term.highlight_reach) {
      c = static_cast<float>(c + inverse_power(beta + 1.0, double{term.source.specular}));
    }
    total += term.value * static_cast<float>(c);
  }
  return total;
}

}  // namespace

double highlight_reach(float specular) {
  if (!(specular > 0.0f)) return std::numeric_limits<double>::infinity();
  const double psi = (std::exp2(40.0 / specular) - 1.0) / 2.0;
  if (!(psi < std::numbers::pi / 2)) return std::numeric_limits<double>::infinity();
  return std::tan(psi);
}

bool only_camera_lights(std::span<const LightTerm> terms) {
  return std::all_of(terms.begin(), terms.end(), [](const LightTerm& term) {
    return term.ambience || (at_camera(term.source) && !(term.radial > 0.0f));
  });
}

float light_total(std::span<const LightTerm> terms, int pixel, int luster,
                  const RenderTarget& target, const PixelRays& rays) {
  return light_total(terms, only_camera_lights(terms), pixel, luster, target, rays);
}

float light_total(std::span<const LightTerm> terms, bool camera_only, int pixel, int luster,
                  const RenderTarget& target, const PixelRays& rays) {
  if (camera_only) {
    if (const std::optional<float> total = camera_light_total(terms, pixel, luster, target, rays)) {
      return *total;
    }
  }
  float total = 0.0f;
  std::optional<SurfaceFrame> surface;
  for (const LightTerm& term : terms) {
    if (term.ambience) {
      total += term.value;
      continue;
    }
    if (!surface) surface = surface_frame(pixel, target, rays);
    total += term.value * light_contribution(*surface, luster, term.source, term.radial);
  }
  return total;
}

void apply_light_total(Screen& screen, int pixel, float total) {
  std::uint8_t& colour = screen[static_cast<std::size_t>(pixel)];
  const int shade = colour & 15;
  const double t = total;
  const auto moved = static_cast<float>(t < 1.0 ? shade * t : (t - 1.0) * (15 - shade) + shade);
  // Rounded up and held to 0 to 15; no light, or a total that is no number, gives 0. Between 0
  // and 15 by truncation, which the baseline instruction set does in one step and ceil does not.
  int v = 0;
  if (moved >= 15.0f) {
    v = 15;
  } else if (moved > 0.0f) {
    v = static_cast<int>(moved);
    if (static_cast<float>(v) < moved) ++v;
  }
  colour = static_cast<std::uint8_t>((colour & 0xF0) | v);
}

}  // namespace korvand::render
