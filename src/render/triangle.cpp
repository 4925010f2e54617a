// The filled triangle: near-plane clipping, scan lines, perspective-correct depth.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include "render/detail/camera_space.h"
#include "render/raster.h"

namespace korvand::render {
namespace {

using detail::Projected;
using detail::Vertex;

// A vertex as one end of one edge: after clipping, vertex i has a copy for each of its two
// edges, moved to the near plane when i lies behind it.
struct Corner {
  Vertex v;
  Projected s;
};

// corners[i][j] is vertex i as the i-end of edge (i, j); corners[i][i] is unused.
using Corners = std::array<std::array<Corner, 3>, 3>;

constexpr int third(int i, int j) {
  return 3 - i - j;
}

// False when all three vertices lie behind the near plane.
bool clip_corners(const std::array<Vertex, 3>& p, Corners& corners) {
  std::array<bool, 3> behind{};
  int behind_count = 0;
  for (int i = 0; i < 3; ++i) {
    behind[i] = p[i].z < detail::near_plane;
    behind_count += behind[i] ? 1 : 0;
  }
  if (behind_count == 3) return false;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) corners[i][j].v = p[i];
  }
  for (int i = 0; i < 3; ++i) {
    if (!behind[i]) continue;
    for (int j = 0; j < 3; ++j) {
      if (j != i && !behind[j]) corners[i][j].v = detail::clip_to_near_plane(p[i], p[j]);
    }
    // With the other behind vertex, the edge between the two becomes the triangle's edge on the
    // near plane: both its ends take their copies towards the vertex in front.
    for (int j = 0; j < 3; ++j) {
      if (j != i && behind[j]) corners[i][j].v = corners[i][third(i, j)].v;
    }
  }
  return true;
}

struct Bounds {
  double x_min = 1e15;
  double x_max = -1e15;
  double y_min = 1e15;
  double y_max = -1e15;
};

Bounds project_corners(Corners& corners, const ViewParams& view) {
  Bounds b;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      if (i == j) continue;
      Corner& c = corners[i][j];
      c.s = detail::project_vertex(c.v, view);
      if (c.s.sx < b.x_min) b.x_min = c.s.sx;
      if (c.s.sx > b.x_max) b.x_max = c.s.sx;
      if (c.s.sy < b.y_min) b.y_min = c.s.sy;
      if (c.s.sy > b.y_max) b.y_max = c.s.sy;
    }
  }
  return b;
}

// Where a scan line meets the triangle's outline: the leftmost and rightmost crossings.
struct Span {
  int crossings = 0;
  double x_min = 0.0;
  double depth_left = 0.0;
  double x_max = 0.0;
  double depth_right = 0.0;

  void add(double x, double depth) {
    if (crossings++ == 0) {
      x_min = x_max = x;
      depth_left = depth_right = depth;
    } else if (x < x_min) {
      x_min = x;
      depth_left = depth;
    } else if (x > x_max) {
      x_max = x;
      depth_right = depth;
    }
  }
};

// One edge from a to b with what its crossings share, worked out once for the triangle. The
// crossing with the scan line at height y is x = a.sx + slope (y - a.sy), and its depth is exact:
// where the edge meets the plane through the eye and the scan line (y = e z), numerator /
// (rise + run e). The same sums as at every scan line, so the same values.
struct EdgeLine {
  double a_sx = 0.0, a_sy = 0.0;
  // The heights the edge spans, lower first; none (low above high) when an end is no number.
  double y_low = 1.0, y_high = 0.0;
  double slope = 0.0;
  double level_depth = 0.0;  // the depth at a, taken where the edge lies along the scan line
  double numerator = 0.0, rise = 0.0, run = 0.0;
  bool level = false;

  EdgeLine() = default;
  EdgeLine(const Corner& a, const Corner& b)
      : a_sx(a.s.sx),
        a_sy(a.s.sy),
        level_depth(a.v.z),
        numerator(b.v.z * a.v.y - b.v.y * a.v.z),
        rise(a.v.y - b.v.y),
        run(b.v.z - a.v.z),
        level(a.s.sy == b.s.sy) {
    if (!level) slope = (a.s.sx - b.s.sx) / (a.s.sy - b.s.sy);
    if (a.s.sy <= b.s.sy) {
      y_low = a.s.sy;
      y_high = b.s.sy;
    } else if (b.s.sy <= a.s.sy) {
      y_low = b.s.sy;
      y_high = a.s.sy;
    }
  }

  // The crossing with the scan line at height y, e = y / scale y, if it has one.
  void cross(double y, double e, Span& span) const {
    if (!(y_low <= y && y <= y_high)) return;
    if (level) {
      span.add(a_sx, level_depth);
      return;
    }
    span.add(a_sx + slope * (y - a_sy), numerator / (rise + run * e));
  }
};

// The outline as the scan lines meet it. The segment between the two copies of a vertex has a
// length only when the vertex was clipped, and then it is the triangle's edge on the near plane;
// it is tried on every scan line, since a line cutting a corner of the clipped shape can cross
// it and the edge beside it both.
struct Outline {
  std::array<EdgeLine, 6> edges;
  int count = 0;

  Outline(const Corners& corners, const std::array<bool, 3>& clipped) {
    static constexpr std::array<std::array<int, 2>, 3> pairs{{{0, 1}, {1, 2}, {2, 0}}};
    for (const auto& [i, j] : pairs) {
      edges[static_cast<std::size_t>(count++)] = EdgeLine(corners[i][j], corners[j][i]);
      if (clipped[i]) {
        edges[static_cast<std::size_t>(count++)] = EdgeLine(corners[i][third(i, j)], corners[i][j]);
      }
    }
  }

  Span span(double y, const ViewParams& view) const {
    const double e = y / view.scale_y;
    Span span;
    for (int k = 0; k < count; ++k) edges[static_cast<std::size_t>(k)].cross(y, e, span);
    return span;
  }
};

// The first value of a run of unit (or scan) steps that starts at low and must begin within one
// step of the window's edge: low + floor(-low - inset), which keeps low's fraction. Far from the
// window that sum loses its fraction to rounding; any start within the step then does.
double advance_to_window(double low, double inset, double edge) {
  const double start = low + std::floor(-low - inset);
  if (start > edge && start <= -inset) return start;
  return -inset - 0.5;
}

// How many of x, x + 1, ... lie at or before x_max and before the window's right edge: an
// estimate, then corrected by the very test the pixels must pass.
int span_length(double x, double x_max) {
  const auto inside = [&](int n) { return x + n <= x_max && x + n < detail::window_half_width; };
  const double room = std::min(x_max - x, detail::window_half_width - x);
  int n = room >= 0.0 ? static_cast<int>(std::min(room, 2.0 * screen_width)) + 1 : 0;
  while (n > 0 && !inside(n - 1)) --n;
  while (inside(n)) ++n;
  return n;
}

// floor and ceil of a coordinate already held within the window, by truncation: one instruction
// where the library's are a dozen.
int floor_within_window(double v) {
  const auto i = static_cast<int>(v);
  return static_cast<double>(i) > v ? i - 1 : i;
}

int ceil_within_window(double v) {
  const auto i = static_cast<int>(v);
  return static_cast<double>(i) < v ? i + 1 : i;
}

void fill_span(RenderTarget& target, const Span& span, double y, Ink ink) {
  if (!(span.x_min <= span.x_max)) return;  // also when an end is not a number
  double x = span.x_min;
  if (x <= -detail::window_half_width) x = advance_to_window(x, 159.0, -160.0);
  if (!(x < detail::window_half_width)) return;
  const int count = span_length(x, span.x_max);
  if (count == 0) return;
  target.last_plotted = {static_cast<float>(x + (count - 1)), static_cast<float>(y)};
  // The first scan line can fall on row 200, below the last one: plotted there, nothing shows.
  const int row = 100 - ceil_within_window(y);
  if (row < 0 || row >= screen_height || ink.colour == 0) return;
  // x >= -160 and x + count - 1 < 160, so every column lies on the screen.
  const int first = row * screen_width + 160 + floor_within_window(x);
  const double width = span.x_max - span.x_min;
  const double dl = span.depth_left;
  const double dr = span.depth_right;
  if (width == 0.0 || (dl == 0.0 && dr == 0.0)) {
    // A span of zero width (a tip) takes its left end's depth rather than 0 / 0.
    const float depth = width == 0.0 ? static_cast<float>(dl) : 0.0f;
    for (int n = 0; n < count; ++n) detail::plot_drawing_pixel(target, first + n, depth, ink);
    return;
  }
  // Depth is not linear across the screen but its reciprocal is: the perspective-correct mean
  // of the two ends' depths.
  const double numerator = width * dl * dr;
  for (int n = 0; n < count; ++n) {
    const double at = x + n;
    const double depth = numerator / (dl * (at - span.x_min) + dr * (span.x_max - at));
    detail::plot_drawing_pixel(target, first + n, static_cast<float>(depth), ink);
  }
}

}  // namespace

void fill_triangle(RenderTarget& target, const Point3& p0, const Point3& p1, const Point3& p2,
                   Ink ink, const ViewParams& view) {
  const std::array<Vertex, 3> p{detail::vertex_of(p0), detail::vertex_of(p1),
                                detail::vertex_of(p2)};
  Corners corners{};
  if (!clip_corners(p, corners)) return;
  const std::array<bool, 3> clipped{p[0].z < detail::near_plane, p[1].z < detail::near_plane,
                                    p[2].z < detail::near_plane};
  const Bounds b = project_corners(corners, view);
  if (b.x_min >= detail::window_half_width || b.x_max <= -detail::window_half_width ||
      b.y_min >= detail::window_half_height || b.y_max <= -detail::window_half_height) {
    return;
  }
  const double step = detail::safe_scan_step(view);
  double y = b.y_min;
  if (y <= -detail::window_half_height) y = advance_to_window(y, 99.9, -100.9);
  const Outline outline(corners, clipped);
  for (; y <= b.y_max && y < detail::window_half_height; y += step) {
    const Span span = outline.span(y, view);
    if (span.crossings >= 2) fill_span(target, span, y, ink);
  }
}

}  // namespace korvand::render
