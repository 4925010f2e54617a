// The quality-derived drawing parameters.

#include "render/view_params.h"

#include <cmath>

#include "language/draw_state.h"

namespace korvand::render {
namespace {

// Kept in double so that both callers round to float once, and only after adding the 0.01 where it
// applies.
struct Spreads {
  double near_spread;
  double far_spread;
  double spread_offset;  // without the part-start 0.01
};

// Expects a quality already checked by the caller. Quality 0 gives spreads 0.5 and 0.5 with offset
// 0; quality 5 gives t = 0.5, p about 0.40, so about 0.90, 0.10 and 0.19; quality 10 gives 1, 0
// and 1.
Spreads spreads_for(float quality) {
  const double t = double{quality} * 0.1;
  const double p = 0.5 * std::pow(t, 0.32);
  return {p + 0.5, 0.5 - p, std::pow(t, 2.4)};
}

}  // namespace

ViewParams make_view_params(float scale_x, float scale_y, float quality) {
  if (!language::quality_in_range(quality)) quality = 0.0f;
  const Spreads spreads = spreads_for(quality);
  ViewParams view;
  view.scale_x = scale_x;
  view.scale_y = scale_y;
  view.near_spread = static_cast<float>(spreads.near_spread);
  view.far_spread = static_cast<float>(spreads.far_spread);
  view.spread_offset = static_cast<float>(spreads.spread_offset + 0.01);
  // Falls from 1 at quality 0 to 0.25 at quality 10, so it stays above 0.
  view.scan_step = static_cast<float>(1.0 - 0.075 * double{quality});
  return view;
}

void requalify_view_params(ViewParams& view, float quality) {
  if (!language::quality_in_range(quality)) return;
  const Spreads spreads = spreads_for(quality);
  view.near_spread = static_cast<float>(spreads.near_spread);
  view.far_spread = static_cast<float>(spreads.far_spread);
  view.spread_offset = static_cast<float>(spreads.spread_offset);
}

}  // namespace korvand::render
