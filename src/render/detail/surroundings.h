#pragma once
// Which neighbours of a pixel its surface's slope is taken from: both the lighting and the tests'
// reference form of it use this one rule.

#include <cstddef>
#include <cstdint>

#include "render/render_target.h"

namespace korvand::render::detail {

inline int group_of(std::uint8_t colour) {
  return colour >> 4;
}

// One neighbour as the slope sees it: its depth, or none when it does not count.
struct Neighbour {
  bool present = false;
  float depth = 0.0f;
};

class Surroundings {
 public:
  Surroundings(const RenderTarget& target, int pixel)
      : target_(target), pixel_(pixel), group_(group_of(colour(pixel))) {}

  // The neighbour at pixel + step, whose opposite is pixel - step; on_screen tells whether each
  // of them exists.
  Neighbour at(int step, bool on_screen, bool opposite_on_screen) const {
    if (!on_screen) return {};
    const int n = pixel_ + step;
    const int g = group_of(colour(n));
    // Another surface meets this one here when the far side continues this one.
    const bool other_surface =
        g != group_ && g != 0 && opposite_on_screen && group_of(colour(pixel_ - step)) == group_;
    if (other_surface) return {};
    return {true, target_.depth[static_cast<std::size_t>(n)]};
  }

 private:
  std::uint8_t colour(int k) const { return target_.screen[static_cast<std::size_t>(k)]; }

  const RenderTarget& target_;
  int pixel_;
  int group_;
};

}  // namespace korvand::render::detail
