#pragma once
// Per-pixel lighting of a finished picture. Objects are drawn in flat colours; afterwards every
// drawn pixel with a luster is re-shaded within its colour group (index = group * 16 + shade,
// shade 0 darkest) by the total of the lights that reach it. No normals are stored: the surface
// orientation is rebuilt from the depths around the pixel.
//
// Pixel k lies at column c = k mod 320, row r = k div 320; the lighting works in the centred
// coordinates X = c - 160, Y = 100 - r of the pixel's top-left corner.

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <span>

#include "render/camera.h"
#include "render/geometry.h"
#include "render/render_target.h"
#include "render/screen.h"

namespace korvand::render {

// A light in camera space, with the specular exponent it shines with.
struct LightSource {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float specular = 4.0f;
};

// The surface's tangents along the screen axes, relative to the viewing ray through the pixel,
// and the angles of that ray. Slopes of 0 face the viewer.
struct SurfaceSlopes {
  float horizontal = 0.0f;
  float vertical = 0.0f;
  float horizontal_angle = 0.0f;  // atan2(X, scale x)
  float vertical_angle = 0.0f;    // atan2(Y, scale y)
};

// A point of the world carried into camera space through the inverse of the camera list; the
// light at the camera itself is (0, 0, 0).
LightSource light_position(const render::Point3& world, const CameraView& view, float specular);

// Orientation from the four neighbours' depths. A neighbour does not count when it lies off the
// screen, or when it belongs to another surface: its colour group differs from the pixel's, is
// not group 0, while the opposite neighbour's group is the pixel's own.
SurfaceSlopes surface_slopes(int pixel, const RenderTarget& target, const CameraView& view);

// The light's share at the pixel: the cosine of its angle to the surface normal (0 from
// behind), plus for luster 2 a highlight 1 / (beta + 1)^specular around the mirror direction;
// with radial > 0 scaled by (radial / distance)^2. For one pixel alone: a pass makes its
// PixelRays once and each pixel's SurfaceFrame once for all its lights, below.
float light_contribution(int pixel, int luster, const LightSource& light, float radial,
                         const CameraView& view, const RenderTarget& target);

// The view angle of one column (atan2(X, scale x)) or row (atan2(Y, scale y)) as its cosine,
// sine and tangent.
struct AxisRay {
  double cosine = 1.0;
  double sine = 0.0;
  double tangent = 0.0;
};

// The rays of every column and row, fixed by the camera's scales: a light pass computes them
// once instead of at every pixel.
class PixelRays {
 public:
  explicit PixelRays(const CameraView& view);
  const AxisRay& column(int c) const { return columns_[static_cast<std::size_t>(c)]; }
  const AxisRay& row(int r) const { return rows_[static_cast<std::size_t>(r)]; }
  float scale_x() const { return scale_x_; }
  float scale_y() const { return scale_y_; }

 private:
  float scale_x_ = 0.0f;
  float scale_y_ = 0.0f;
  std::array<AxisRay, screen_width> columns_{};
  std::array<AxisRay, screen_height> rows_{};
};

// One pixel's surface as every light sees it: the rotations from camera space into the frame of
// the pixel's ray and on into the frame of the surface, as cosines and sines, and the distance
// of the surface point from the camera. The same light as the angles would give, without them.
struct SurfaceFrame {
  AxisRay horizontal;                   // the ray's angle in the plane (X, Z)
  AxisRay vertical;                     // and in the plane (Y, Z)
  double cos_phi = 1.0, sin_phi = 0.0;  // the slope's direction, in the plane (X, Y)
  double cos_psi = 1.0, sin_psi = 0.0;  // the slope's steepness, in the plane (Y, Z)
  double steepness = 0.0;               // tan psi
  double distance = 0.0;                // from the camera to the surface point
};

SurfaceFrame surface_frame(int pixel, const RenderTarget& target, const PixelRays& rays);
float light_contribution(const SurfaceFrame& surface, int luster, const LightSource& light,
                         float radial);

// One term of a pixel's light total, in the order the light details gave them: an ambience
// added as it is, or a light scaled by the intensity it shines with.
struct LightTerm {
  bool ambience = false;
  float value = 0.0f;  // the ambience, or the light's intensity
  LightSource source;
  float radial = 0.0f;
  // For a light at the camera: the surface's steepness beyond which its highlight is below
  // 2^-40 and can change no float total (highlight_reach); the highlight is worked out always
  // when left infinite.
  double highlight_reach = std::numeric_limits<double>::infinity();
};

// The steepness tan psi beyond which 1 / (2 psi + 1)^specular < 2^-40; infinite when the
// highlight is larger than that even at a right angle.
double highlight_reach(float specular);

// The total of the terms at one pixel, summed in float in their order as the light details
// would sum them.
float light_total(std::span<const LightTerm> terms, int pixel, int luster,
                  const RenderTarget& target, const PixelRays& rays);
// Whether every term is an ambience or a light at the camera without fall-off, asked once for a
// pass and handed to the form below, which then skips asking it at every pixel.
bool only_camera_lights(std::span<const LightTerm> terms);
float light_total(std::span<const LightTerm> terms, bool camera_only, int pixel, int luster,
                  const RenderTarget& target, const PixelRays& rays);

// The pass of one list of terms over the lit pixels from pixel from on, in screen order, each
// lit by light_total: a few pixels are worked out side by side. keep_going is asked every few
// hundred pixels, when all before are lit; false ends the pass there, leaving the rest as
// drawn. The totals read groups and depths alone.
void terms_light_pass(RenderTarget& target, std::span<const LightTerm> terms, const PixelRays& rays,
                      int from, const std::function<bool()>& keep_going);

// Moves the pixel's shade by the total: below 1 towards shade 0 (0 gives 0), above 1 towards
// 15 (2 and more give 15), exactly 1 leaves it; rounded up. The group never changes.
void apply_light_total(Screen& screen, int pixel, float total);

// Pixels that the light pass visits: drawn (colour not 0) and with a luster.
inline bool is_lit(const RenderTarget& target, int pixel) {
  return target.screen[static_cast<std::size_t>(pixel)] != 0 &&
         luster_at(target.luster, pixel) != 0;
}

// The lusters of 32 pixels from word * 32 on, two bits each, the first pixel lowest.
inline std::uint64_t luster_word(const RenderTarget& target, int word) {
  std::uint64_t bits = 0;
  for (int b = 7; b >= 0; --b) {
    bits = bits << 8 | target.luster[static_cast<std::size_t>(word * 8 + b)];
  }
  return bits;
}

// Every lit pixel from pixel from on, in screen order: visit(pixel, luster, colour) until it
// returns false, and then false. The luster map is read eight bytes (32 pixels) at a time, so
// that the stretches no surface with a luster reached cost one test each; each colour is read
// when its pixel comes, so a visit sees the shades the visits before it changed.
template <typename Visit>
bool visit_lit_pixels(const RenderTarget& target, int from, Visit&& visit) {
  constexpr int pixels_a_word = 32;
  for (int word = std::max(from, 0) / pixels_a_word; word < screen_size / pixels_a_word; ++word) {
    std::uint64_t bits = luster_word(target, word);
    int k = word * pixels_a_word;
    if (k < from) {
      bits >>= 2 * (from - k);
      k = from;
    }
    for (; bits != 0; ++k, bits >>= 2) {
      const auto luster = static_cast<int>(bits & 3);
      const std::uint8_t colour = target.screen[static_cast<std::size_t>(k)];
      if (luster == 0 || colour == 0) continue;
      if (!visit(k, luster, colour)) return false;
    }
  }
  return true;
}

// The light pass: every lit pixel in screen order gets total_of(pixel, luster), a float, or
// nothing to end the pass there, leaving that pixel and the rest as drawn. The colour tests see
// the shades already changed; groups never change, so neither do the slopes.
template <typename TotalOf>
void light_pass(RenderTarget& target, TotalOf&& total_of) {
  visit_lit_pixels(target, 0, [&](int k, int luster, std::uint8_t) {
    const std::optional<float> total = total_of(k, luster);
    if (!total) return false;
    apply_light_total(target.screen, k, *total);
    return true;
  });
}

// The same pass for totals that read of the screen only groups, never shades (with depths and
// lusters): each pixel's shade is changed once the next pixel's total is worked out. The next
// pixel reads its neighbours' colours, and would otherwise wait for the store of a total it
// does not depend on.
template <typename TotalOf>
void light_pass_by_groups(RenderTarget& target, TotalOf&& total_of) {
  int held = -1;
  float held_total = 0.0f;
  const bool finished = visit_lit_pixels(target, 0, [&](int k, int luster, std::uint8_t) {
    const std::optional<float> total = total_of(k, luster);
    if (held >= 0) apply_light_total(target.screen, held, held_total);
    if (!total) return false;
    held = k;
    held_total = *total;
    return true;
  });
  if (finished && held >= 0) apply_light_total(target.screen, held, held_total);
}

}  // namespace korvand::render
