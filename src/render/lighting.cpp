// Lighting of finished pictures. The light is that of rotating the light into the frame of the
// pixel's ray and then of its surface by angles, with every angle replaced by its cosine and
// sine: the rotations, the normal's angle and its cosine then need no trigonometric call. The
// highlight, a function of an angle itself, takes it from a polynomial arctangent; for a light
// at the camera the rotations cancel and only the surface's steepness is left.

#include "render/lighting.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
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
// Without a branch, so that a batch of pixels takes it side by side.
inline float slope_of(float a, float b, double turn) {
  const double slope = (double{b} + turn * a) / (double{a} - turn * b);
  const float held = std::fabs(slope) < steep ? static_cast<float>(slope) : 1e6f;
  return a == 0.0f && b == 0.0f ? 0.0f : held;
}

struct Slopes {
  float horizontal = 0.0f;
  float vertical = 0.0f;
};

// What a slope is made of along each axis, before the division by the camera's scale: a the
// neighbours' distance along the axis times the scale, b their depth difference.
struct SlopeSides {
  float ah = 0.0f, bh = 0.0f;
  float av = 0.0f, bv = 0.0f;
};

[[gnu::always_inline]] inline SlopeSides sides_of(int pixel, const RenderTarget& target) {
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

  // Camera-space x of the neighbours is depth * column offset / scale.
  SlopeSides sides;
  const double zl = left.depth, zr = right.depth;
  if (left.present && right.present) {
    sides.ah = static_cast<float>((1 + x) * zr - (x - 1) * zl);
    sides.bh = static_cast<float>(zl - zr);
  } else if (right.present) {
    sides.ah = static_cast<float>((1 + x) * zr - x * z);
    sides.bh = static_cast<float>(z - zr);
  } else if (left.present) {
    sides.ah = static_cast<float>(x * z - (x - 1) * zl);
    sides.bh = static_cast<float>(zl - z);
  }
  const double zu = up.depth, zd = down.depth;
  if (up.present && down.present) {
    sides.av = static_cast<float>((1 + y) * zu - (y - 1) * zd);
    sides.bv = static_cast<float>(zu - zd);
  } else if (down.present) {
    sides.av = static_cast<float>(y * z - (y - 1) * zd);
    sides.bv = static_cast<float>(z - zd);
  } else if (up.present) {
    sides.av = static_cast<float>((1 + y) * zu - y * z);
    sides.bv = static_cast<float>(zu - z);
  }
  return sides;
}

[[gnu::always_inline]] inline Slopes slopes_of(int pixel, const RenderTarget& target,
                                               const PixelRays& rays) {
  const SlopeSides sides = sides_of(pixel, target);
  Slopes slopes;
  float a = static_cast<float>(sides.ah / double{rays.scale_x()});
  slopes.horizontal = slope_of(a, sides.bh, -rays.column(pixel % screen_width).tangent);
  a = static_cast<float>(sides.av / double{rays.scale_y()});
  slopes.vertical = slope_of(a, sides.bv, rays.row(pixel / screen_width).tangent);
  return slopes;
}

// The polar rotation of the position lists in the plane (a, b), by the angle whose cosine and
// sine are given: measured from b towards a.
inline void rotate(double& a, double& b, double cosine, double sine) {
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

// A pixel's colour moved by its light total (apply_light_total), without a branch: both ways
// worked out, so that the camera pass takes its pixels side by side.
inline int shaded(int colour, float total) {
  const int shade = colour & 15;
  const double t = total;
  const double darker = shade * t, brighter = (t - 1.0) * (15 - shade) + shade;
  const auto moved = static_cast<float>(t < 1.0 ? darker : brighter);
  // Rounded up and held to 0 to 15; no light, or a total that is no number, gives 0. Rounded
  // up by truncation, which the baseline instruction set does in one step and ceil does not.
  const float held = moved > 0.0f ? std::min(moved, 15.0f) : 0.0f;
  int v = static_cast<int>(held);
  v += static_cast<int>(static_cast<float>(v) < held);
  return (colour & 0xF0) | v;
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
  colour = static_cast<std::uint8_t>(shaded(colour, total));
}

namespace {

// The pass of terms lights its pixels 32 at a time, step by step across them: one pixel's
// divisions and roots wait on each other, a batch's overlap and share the vector lanes. Fewer
// leave the steps' own overhead to count, more gain nothing.
constexpr int lanes = 32;

template <typename T>
using Lanes = std::array<T, lanes>;

// On x86-64 with the GNU C library the batch has forms for processors with 512-bit and with
// 256-bit vectors, chosen once as the program starts: the same operations, so the same bits.
#if defined(__x86_64__) && defined(__GLIBC__)
#define KORVAND_WIDE_LANES [[gnu::target_clones("arch=x86-64-v4", "avx2", "default")]]
#else
#define KORVAND_WIDE_LANES
#endif

// What every batch of a pass uses.
struct BatchPass {
  std::span<const LightTerm> terms;
  const PixelRays& rays;
  bool camera_only = false;  // only_camera_lights
  double reach = 0.0;        // the farthest highlight_reach of its lights
};

// 1 / base^exponent in every lane, as inverse_power gives it.
[[gnu::always_inline]] inline void inverse_powers(const Lanes<double>& base, double exponent,
                                                  Lanes<double>& out) {
  if (exponent >= 0.0 && exponent <= 64.0 && exponent == std::floor(exponent)) {
    Lanes<double> result, factor = base;
    result.fill(1.0);
    for (auto n = static_cast<unsigned>(exponent); n != 0; n >>= 1) {
      if ((n & 1u) != 0) {
        for (int i = 0; i < lanes; ++i) result[i] *= factor[i];
      }
      for (int i = 0; i < lanes; ++i) factor[i] *= factor[i];
    }
    for (int i = 0; i < lanes; ++i) out[i] = 1.0 / result[i];
    return;
  }
  for (int i = 0; i < lanes; ++i) out[i] = 1.0 / std::pow(base[i], exponent);
}

// A batch of lit pixels in screen order, lane by lane: the slopes' sides (sides_of) and what
// else their light needs. Lanes from count on hold stale pixels that are worked out and dropped.
struct LightBatch {
  int count = 0;
  Lanes<int> pixel{};
  Lanes<double> ah{}, bh{}, av{}, bv{};  // floats
  Lanes<double> turn_h{}, turn_v{};      // the rays' tangents as slope_of takes them
  Lanes<std::int64_t> luster{};
  Lanes<int> colour{};
  // For lights elsewhere than at the camera alone: the depth, and the rays' cosines and sines.
  Lanes<double> z{};
  Lanes<double> h_cos{}, h_sin{}, v_cos{}, v_sin{};
};

// The sides a divided by the camera's scales, as slopes_of divides them: there in double and
// rounded to float, here in float. Both operands are floats, and a double holds more than
// twice a float's digits, so the double quotient rounded to float is the float quotient itself
// (double rounding is innocuous for division at that width), at half the divisions' cost.
[[gnu::always_inline]] inline void scaled_sides(const LightBatch& batch, const BatchPass& pass,
                                                Lanes<float>& a_h, Lanes<float>& a_v) {
  const float scale_x = pass.rays.scale_x(), scale_y = pass.rays.scale_y();
  for (int i = 0; i < lanes; ++i) {
    a_h[i] = static_cast<float>(batch.ah[i]) / scale_x;
    a_v[i] = static_cast<float>(batch.av[i]) / scale_y;
  }
}

// std::signbit as the lanes take it: a test of the bits, which the compilers turn into vector
// steps where they leave std::signbit a call or a branch.
[[gnu::always_inline]] inline bool sign_bit(double v) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  return (bits >> 63) != 0;
}

// 2 * polynomial_atan + 1 without its branch.
[[gnu::always_inline]] inline void highlight_angles(const Lanes<double>& steepness,
                                                    Lanes<double>& beta_1) {
  for (int i = 0; i < lanes; ++i) {
    const double s = steepness[i], inverse = 1.0 / s;
    const bool within = s <= 1.0;
    const double angle = detail::unit_arctangent(within ? s : inverse);
    beta_1[i] = 2.0 * (within ? angle : std::numbers::pi / 2 - angle) + 1.0;
  }
}

// polynomial_atan2(y, x) + 1 without its branches: one division, of the smaller by the larger.
[[gnu::always_inline]] inline double lane_atan2_1(double y, double x) {
  const double ax = std::fabs(x);
  const bool wide = ax >= y;
  const double ratio = (wide ? y : ax) / (wide ? ax : y);
  const double unit = detail::unit_arctangent(ratio);
  const double within = ax == 0.0 ? 0.0 : unit;
  const double angle = wide ? within : std::numbers::pi / 2 - unit;
  const bool negative = sign_bit(x);
  return (negative ? std::numbers::pi - angle : angle) + 1.0;
}

// camera_light_total for every pixel of the batch, step by step across the lanes, and its
// colour (shaded).
KORVAND_WIDE_LANES void camera_batch(LightBatch& batch, const BatchPass& pass) {
  Lanes<float> a_h, a_v;
  scaled_sides(batch, pass, a_h, a_v);
  Lanes<double> steepness, cos_psi;
  for (int i = 0; i < lanes; ++i) {
    const double sh = slope_of(a_h[i], static_cast<float>(batch.bh[i]), batch.turn_h[i]);
    const double sv = slope_of(a_v[i], static_cast<float>(batch.bv[i]), batch.turn_v[i]);
    const double s = std::sqrt(sh * sh + sv * sv);
    steepness[i] = s;
    const double cosine = 1.0 / std::sqrt(1.0 + s * s);
    cos_psi[i] = s == 0.0 ? 1.0 : cosine;
  }
  // Conditions as whole numbers, combined by bits: no branch, so the lanes are taken together.
  Lanes<std::int64_t> shiny;
  std::int64_t highlights = 0;
  for (int i = 0; i < lanes; ++i) {
    shiny[i] = std::int64_t{batch.luster[i] == 2} & std::int64_t{steepness[i] <= pass.reach};
    highlights |= shiny[i];
  }
  Lanes<double> beta_1{};  // beta + 1
  if (highlights != 0) highlight_angles(steepness, beta_1);
  Lanes<float> total{};
  Lanes<double> highlight;
  for (const LightTerm& term : pass.terms) {
    if (term.ambience) {
      for (int i = 0; i < lanes; ++i) total[i] += term.value;
      continue;
    }
    if (highlights != 0) {
      inverse_powers(beta_1, double{term.source.specular}, highlight);
      for (int i = 0; i < lanes; ++i) {
        const std::int64_t shines = shiny[i] & std::int64_t{steepness[i] <= term.highlight_reach};
        const double lit = static_cast<float>(cos_psi[i] + highlight[i]);
        const double c = shines != 0 ? lit : cos_psi[i];
        total[i] += term.value * static_cast<float>(c);
      }
    } else {
      for (int i = 0; i < lanes; ++i) total[i] += term.value * static_cast<float>(cos_psi[i]);
    }
  }
  for (int i = 0; i < lanes; ++i) {
    batch.colour[i] = shaded(batch.colour[i], total[i]);
  }
}

// light_total's general form (surface_frame, then light_contribution for each light) for every
// pixel of the batch, and its colour.
KORVAND_WIDE_LANES void general_batch(LightBatch& batch, const BatchPass& pass) {
  Lanes<float> a_h, a_v;
  scaled_sides(batch, pass, a_h, a_v);
  Lanes<double> steepness, cos_phi, sin_phi, cos_psi, sin_psi, distance;
  for (int i = 0; i < lanes; ++i) {
    const double sh = slope_of(a_h[i], static_cast<float>(batch.bh[i]), batch.turn_h[i]);
    const double sv = slope_of(a_v[i], static_cast<float>(batch.bv[i]), batch.turn_v[i]);
    const double s = std::sqrt(sh * sh + sv * sv);
    const bool flat = s == 0.0;
    const double hypotenuse = std::sqrt(1.0 + s * s);
    const double c_phi = sv / s, s_phi = sh / s, c_psi = 1.0 / hypotenuse, s_psi = s / hypotenuse;
    steepness[i] = s;
    cos_phi[i] = flat ? 1.0 : c_phi;
    sin_phi[i] = flat ? 0.0 : s_phi;
    cos_psi[i] = flat ? 1.0 : c_psi;
    sin_psi[i] = flat ? 0.0 : s_psi;
    // The rays' tangents only turned their sign.
    const double th = batch.turn_h[i], tv = batch.turn_v[i];
    distance[i] = std::fabs(batch.z[i]) * std::sqrt(1.0 + th * th + tv * tv);
  }
  std::int64_t shiny = 0;
  for (int i = 0; i < lanes; ++i) shiny |= std::int64_t{batch.luster[i] == 2};
  Lanes<float> total{};
  Lanes<double> c, to_light, beta_1, highlight, camera_beta_1;
  bool camera_angles = false;
  for (const LightTerm& term : pass.terms) {
    if (term.ambience) {
      for (int i = 0; i < lanes; ++i) total[i] += term.value;
      continue;
    }
    const LightSource& light = term.source;
    const bool camera = at_camera(light);
    if (camera) {
      // camera_light_contribution: the batch's pixels all lie at a distance
      c = cos_psi;
      if (shiny != 0 && !camera_angles) {
        highlight_angles(steepness, camera_beta_1);
        camera_angles = true;
      }
    } else {
      for (int i = 0; i < lanes; ++i) {
        double x = light.x, y = light.y, z = light.z;
        rotate(x, z, batch.h_cos[i], -batch.h_sin[i]);
        rotate(y, z, batch.v_cos[i], -batch.v_sin[i]);
        z -= distance[i];
        const double d = std::sqrt(x * x + y * y + z * z);
        rotate(x, y, cos_phi[i], sin_phi[i]);
        rotate(y, z, cos_psi[i], sin_psi[i]);
        const double facing = z < 0.0 ? -z / d : 0.0;
        const double on_point = sign_bit(z) ? 1.0 : 0.0;
        c[i] = d > 0.0 ? facing : on_point;
        to_light[i] = d;
        rotate(y, z, cos_psi[i], sin_psi[i]);
        beta_1[i] = lane_atan2_1(std::sqrt(x * x + y * y), -z);
      }
    }
    if (shiny != 0) {
      inverse_powers(camera ? camera_beta_1 : beta_1, double{light.specular}, highlight);
      for (int i = 0; i < lanes; ++i) {
        const double lit = static_cast<float>(c[i] + highlight[i]);
        c[i] = batch.luster[i] == 2 ? lit : c[i];
      }
    }
    if (term.radial > 0.0f) {
      const Lanes<double>& away = camera ? distance : to_light;
      for (int i = 0; i < lanes; ++i) {
        const double ratio = double{term.radial} / static_cast<float>(away[i]);
        const double faded = static_cast<float>(c[i] * (ratio * ratio));
        c[i] = camera || away[i] > 0.0 ? faded : c[i];
      }
    }
    for (int i = 0; i < lanes; ++i) total[i] += term.value * static_cast<float>(c[i]);
  }
  for (int i = 0; i < lanes; ++i) {
    batch.colour[i] = shaded(batch.colour[i], total[i]);
  }
}

}  // namespace

void terms_light_pass(RenderTarget& target, std::span<const LightTerm> terms, const PixelRays& rays,
                      int from, const std::function<bool()>& keep_going) {
  BatchPass pass{terms, rays, only_camera_lights(terms)};
  pass.reach = -std::numeric_limits<double>::infinity();
  for (const LightTerm& term : terms) {
    if (!term.ambience) pass.reach = std::max(pass.reach, term.highlight_reach);
  }
  // Asked after a batch, when every pixel visited is lit.
  constexpr int pixels_a_question = 256;
  LightBatch batch;
  const auto light = [&] {
    if (pass.camera_only) {
      camera_batch(batch, pass);
    } else {
      general_batch(batch, pass);
    }
    for (int i = 0; i < batch.count; ++i) {
      target.screen[static_cast<std::size_t>(batch.pixel[i])] =
          static_cast<std::uint8_t>(batch.colour[i]);
    }
    batch.count = 0;
  };
  int unasked = 0;
  const bool finished = visit_lit_pixels(target, from, [&](int k, int luster, std::uint8_t colour) {
    if (!(std::fabs(target.depth[static_cast<std::size_t>(k)]) > 0.0f)) {
      // No distance to be lit from: the general form decides.
      apply_light_total(target.screen, k, light_total(terms, false, k, luster, target, rays));
      return true;
    }
    const SlopeSides sides = sides_of(k, target);
    const int n = batch.count++;
    batch.pixel[n] = k;
    batch.ah[n] = sides.ah;
    batch.bh[n] = sides.bh;
    batch.av[n] = sides.av;
    batch.bv[n] = sides.bv;
    const AxisRay& column = rays.column(k % screen_width);
    const AxisRay& row = rays.row(k / screen_width);
    batch.turn_h[n] = -column.tangent;
    batch.turn_v[n] = row.tangent;
    batch.luster[n] = luster;
    batch.colour[n] = colour;
    if (!pass.camera_only) {
      batch.z[n] = target.depth[static_cast<std::size_t>(k)];
      batch.h_cos[n] = column.cosine;
      batch.h_sin[n] = column.sine;
      batch.v_cos[n] = row.cosine;
      batch.v_sin[n] = row.sine;
    }
    if (batch.count < lanes) return true;
    light();
    unasked += lanes;
    if (unasked < pixels_a_question) return true;
    unasked = 0;
    return keep_going();
  });
  if (!finished) return;
  if (batch.count > 0) light();
}

}  // namespace korvand::render
