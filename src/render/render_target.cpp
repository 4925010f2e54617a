// The frame's stores and the depth-tested plot.

#include "render/render_target.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

namespace korvand::render {

// Creates, recycles and resets a frame's stores, and plots into them through the depth test, with
// helpers that pack and unpack two-bit lusters. New and reused targets both go through
// reset_depth_memory, so a frame starts alike either way.
std::unique_ptr<RenderTarget> make_render_target() {
  std::unique_ptr<RenderTarget> target(new (std::nothrow) RenderTarget);
  if (target) reset_depth_memory(*target);
  return target;
}

namespace {

// The target as make_render_target leaves it, for the next frame to reuse its memory.
void clear_render_target(RenderTarget& target) {
  // Breaks the build when a new member changes the size, as a reused target would otherwise carry
  // that member's old value into the next frame.
  static_assert(sizeof(RenderTarget) ==
                    sizeof(Screen) + sizeof(DepthBuffer) + sizeof(LusterMap) + sizeof(PlottedPoint),
                "a new member is cleared here too");
  target.screen.fill(0);
  reset_depth_memory(target);
  target.last_plotted = {};
}

}  // namespace

bool renew_render_target(std::unique_ptr<RenderTarget>& target) {
  if (target) {
    clear_render_target(*target);
  } else {
    target = make_render_target();
  }
  return target != nullptr;
}

void reset_depth_memory(RenderTarget& target) {
  target.depth.fill(far_depth);
  target.luster.fill(0);
}

void plot_depth_tested(RenderTarget& target, float sx, float sy, float z, Ink ink) {
  // Recorded before the index test, so even a point off the screen becomes the last one.
  target.last_plotted = {sx, sy};
  const int k = centred_pixel(sx, sy);
  if (k < 0) return;
  detail::plot_pixel(target, k, z, ink);
}

std::uint8_t luster_at(const LusterMap& luster, int pixel) {
  if (pixel < 0 || pixel >= screen_size) return 0;
  return static_cast<std::uint8_t>(
      (luster[static_cast<std::size_t>(pixel >> 2)] >> (2 * (pixel & 3))) & 3);
}

void set_luster(LusterMap& luster, int pixel, std::uint8_t value) {
  if (pixel < 0 || pixel >= screen_size) return;
  const int shift = 2 * (pixel & 3);
  std::uint8_t& bits = luster[static_cast<std::size_t>(pixel >> 2)];
  // Only this pixel's field changes: for pixel 6 and value 2, shift is 4, so 0x30 is cleared and
  // 0x20 set.
  bits = static_cast<std::uint8_t>((bits & ~(3 << shift)) | ((value & 3) << shift));
}

void luster_copy(LusterMap& luster, int target, int source) {
  // Without this test an outside source would read as 0 and wipe the target's luster; set_luster
  // checks the target itself.
  if (source < 0 || source >= screen_size) return;
  set_luster(luster, target, luster_at(luster, source));
}

}  // namespace korvand::render
