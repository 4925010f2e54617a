#pragma once
// What one frame is drawn into: the screen, the depth of every pixel, the luster of every pixel
// and the last point given to the depth-tested plot. One record per frame, so that frames can be
// drawn side by side.
//
// Pixel k (0 to 63999) is screen byte k, row by row from the top. Its depth is depth[k], the
// camera-space z of what was drawn there (larger is farther). Its luster (0 to 2) is bits
// 2 * (k mod 4) and 2 * (k mod 4) + 1 of luster byte k div 4.
//
// Centred coordinates (sx right, sy up from the screen centre) address pixel
//   (100 - ceil(sy)) * 320 + 160 + floor(sx).

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

#include "render/screen.h"

namespace korvand::render {

inline constexpr int luster_map_size = screen_size / 4;
// Every frame starts at this depth: the float nearest 1e15.
inline constexpr float far_depth = 1e15f;

using DepthBuffer = std::array<float, screen_size>;
using LusterMap = std::array<std::uint8_t, luster_map_size>;

struct PlottedPoint {
  float sx = 0.0f;
  float sy = 0.0f;
};

// The colour and luster a primitive draws with.
struct Ink {
  std::uint8_t colour = 0;  // 0 is the background and is never drawn
  std::uint8_t luster = 0;  // 0 to 2
};

struct RenderTarget {
  Screen screen{};
  DepthBuffer depth{};
  LusterMap luster{};
  PlottedPoint last_plotted;  // of the latest plot_depth_tested, whether it wrote or not
};

// A frame's target with every depth far and every luster 0 and a clear screen; empty when the
// memory cannot be had (the caller raises "Out of memory").
std::unique_ptr<RenderTarget> make_render_target();
// The next frame's target: the one held, cleared as make_render_target leaves a new one, or a
// new one when none is held yet; false, holding none, when the memory cannot be had.
bool renew_render_target(std::unique_ptr<RenderTarget>& target);
// What the camera runner does to the depth memory at the start of every frame.
void reset_depth_memory(RenderTarget& target);

// The one way a drawing statement or primitive puts a pixel on the screen. Only the pixel index
// is tested: callers clip to the window first. Colour 0 writes nothing; otherwise the pixel is
// drawn when its stored depth is >= z, so of two equal depths the later drawing wins (and a z
// that is not a number never is).
void plot_depth_tested(RenderTarget& target, float sx, float sy, float z, Ink ink);

std::uint8_t luster_at(const LusterMap& luster, int pixel);
void set_luster(LusterMap& luster, int pixel, std::uint8_t value);
// Copies the two luster bits of source to target; pixels outside the screen are left alone.
void luster_copy(LusterMap& luster, int target, int source);

// The pixel index of centred coordinates, or -1 when it lies outside 0 to 63999 (whatever the
// coordinates: huge, infinite or not a number). Inline: lines and points ask it at every sample.
inline int centred_pixel(double sx, double sy) {
  // Within this the sum below is exact in double and in 64-bit integers alike, and truncation,
  // one instruction where floor and ceil are a dozen, gives the same pixel.
  constexpr double exact = 1e12;
  if (std::fabs(sx) < exact && std::fabs(sy) < exact) {
    auto column = static_cast<std::int64_t>(sx);
    if (static_cast<double>(column) > sx) --column;
    auto up = static_cast<std::int64_t>(sy);
    if (static_cast<double>(up) < sy) ++up;
    const std::int64_t k = (100 - up) * screen_width + 160 + column;
    if (k < 0 || k >= screen_size) return -1;
    return static_cast<int>(k);
  }
  const double k = (100.0 - std::ceil(sy)) * screen_width + 160.0 + std::floor(sx);
  if (!(k >= 0.0 && k < screen_size)) return -1;  // a NaN fails too
  return static_cast<int>(k);
}

namespace detail {

// The plot's write, given the index: the part that runs for every pixel of every surface.
// The write for an ink known to draw (colour not 0): spans test their ink once. By masks rather
// than a branch: where a line runs along a surface at the surface's own depth the test goes
// either way at random.
inline void plot_drawing_pixel(RenderTarget& target, int k, float z, Ink ink) {
  const auto index = static_cast<std::size_t>(k);
  const float old = target.depth[index];
  // Discard what lies behind the surface already there; a z that is no number is discarded too.
  const std::uint32_t drawn = 0u - static_cast<std::uint32_t>(old >= z);
  std::uint32_t old_bits;
  std::memcpy(&old_bits, &old, sizeof old_bits);
  std::uint32_t z_bits;
  std::memcpy(&z_bits, &z, sizeof z_bits);
  const std::uint32_t depth_bits = (old_bits & ~drawn) | (z_bits & drawn);
  std::memcpy(&target.depth[index], &depth_bits, sizeof depth_bits);
  target.screen[index] =
      static_cast<std::uint8_t>((target.screen[index] & ~drawn) | (ink.colour & drawn));
  const std::uint32_t shift = 2 * (index & 3);
  const std::uint32_t mask = (3u << shift) & drawn;
  std::uint8_t& bits = target.luster[index >> 2];
  bits = static_cast<std::uint8_t>((bits & ~mask) | (((ink.luster & 3u) << shift) & mask));
}

inline void plot_pixel(RenderTarget& target, int k, float z, Ink ink) {
  if (ink.colour != 0) plot_drawing_pixel(target, k, z, ink);
}

}  // namespace detail

}  // namespace korvand::render
