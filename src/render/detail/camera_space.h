#pragma once
// What the primitives share: points in double while they are worked on, the near plane and the
// window.

#include <cmath>

#include "render/geometry.h"
#include "render/view_params.h"

namespace korvand::render::detail {

inline constexpr double near_plane = 1.0;
inline constexpr double window_half_width = 160.0;
inline constexpr double window_half_height = 100.0;

struct Vertex {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};

inline Vertex vertex_of(const render::Point3& point) {
  return {point.x, point.y, point.z};
}

// A vertex behind the near plane moved along its edge towards the vertex in front until it lies
// on the plane: t = (1 - z_behind) / (z_behind - z_front).
inline Vertex clip_to_near_plane(const Vertex& behind, const Vertex& front) {
  const double t = (near_plane - behind.z) / (behind.z - front.z);
  return {behind.x + t * (behind.x - front.x), behind.y + t * (behind.y - front.y), near_plane};
}

struct Projected {
  double sx = 0.0;
  double sy = 0.0;
};

inline Projected project_vertex(const Vertex& v, const render::ViewParams& view) {
  return {v.x / v.z * view.scale_x, v.y / v.z * view.scale_y};
}

inline bool strictly_inside_window(double sx, double sy) {
  // Two tests instead of four; a coordinate that is no number fails either way.
  return std::fabs(sx) < window_half_width && std::fabs(sy) < window_half_height;
}

// The scan step as a loop may use it: steps below a quarter pixel (quality 10, itself refused)
// or not a number would let a loop run far longer than the window needs.
inline double safe_scan_step(const render::ViewParams& view) {
  const double step = view.scan_step;
  if (!(step >= 0.25)) return step < 0.25 ? 0.25 : 1.0;  // a NaN gets the quality-0 step
  return step > 1.0 ? 1.0 : step;
}

}  // namespace korvand::render::detail
