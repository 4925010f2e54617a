// The filled triangle: near-plane clipping, scan lines, perspective-correct depth.

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "render/detail/camera_space.h"
#include "render/detail/triangle_paths.h"
#include "render/raster.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace korvand::render {
namespace {

using detail::Projected;
using detail::Vertex;

// Generic vectors: each lane is the scalar arithmetic, so the values are the same on every
// machine, and one without vector registers works the lanes one by one.
using Doubles2 = double __attribute__((vector_size(16)));
using Doubles4 = double __attribute__((vector_size(32)));
using Floats4 = float __attribute__((vector_size(16)));
using Ints4 = std::int32_t __attribute__((vector_size(16)));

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

  void add(const Projected& s) {
    if (s.sx < x_min) x_min = s.sx;
    if (s.sx > x_max) x_max = s.sx;
    if (s.sy < y_min) y_min = s.sy;
    if (s.sy > y_max) y_max = s.sy;
  }
};

Bounds project_corners(Corners& corners, const ViewParams& view) {
  Bounds b;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      if (i == j) continue;
      Corner& c = corners[i][j];
      c.s = detail::project_vertex(c.v, view);
      b.add(c.s);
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

  bool meets(double y) const { return y_low <= y && y <= y_high; }

  // Where the edge's line meets two scan lines at heights y (e = y / scale y), whether the edge
  // reaches them or not.
  void cross(Doubles2 y, Doubles2 e, double* x, double* depth) const {
    const Doubles2 cx = level ? Doubles2{} + a_sx : a_sx + slope * (y - a_sy);
    const Doubles2 cd = level ? Doubles2{} + level_depth : numerator / (rise + run * e);
    std::memcpy(x, &cx, sizeof cx);
    std::memcpy(depth, &cd, sizeof cd);
  }
};

// The outline as the scan lines meet it. The segment between the two copies of a vertex has a
// length only when the vertex was clipped, and then it is the triangle's edge on the near plane;
// it is tried on every scan line, since a line cutting a corner of the clipped shape can cross
// it and the edge beside it both. Up to Size edges: three when nothing was clipped.
template <int Size>
struct Outline {
  std::array<EdgeLine, Size> edges;
  int count = 0;

  void add(const Corner& a, const Corner& b) { edges[static_cast<std::size_t>(count++)] = {a, b}; }
  int size() const {
    if constexpr (Size == 3) return 3;  // known to the compiler: the loops over the edges unroll
    return count;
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

// span_length where x and x_max lie within the window by a pixel: x_max alone ends the run.
int length_inside(double x, double x_max) {
  int n = static_cast<int>(x_max - x) + 1;
  while (n > 0 && !(x + (n - 1) <= x_max)) --n;
  while (x + n <= x_max) ++n;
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

// Bit i set when lane i is.
int lane_mask(Ints4 lanes) {
#if defined(__SSE2__)
  return _mm_movemask_ps(reinterpret_cast<__m128>(lanes));
#else
  return (lanes[0] & 1) | (lanes[1] & 2) | (lanes[2] & 4) | (lanes[3] & 8);
#endif
}

// For each set of lanes (a lane_mask), the bytes of four pixels and their luster bits.
constexpr std::array<std::uint32_t, 16> lane_table(std::uint32_t lane_bits, int width) {
  std::array<std::uint32_t, 16> table{};
  for (int lanes = 0; lanes < 16; ++lanes) {
    for (int i = 0; i < 4; ++i) {
      if ((lanes >> i & 1) != 0) table[static_cast<std::size_t>(lanes)] |= lane_bits << (width * i);
    }
  }
  return table;
}
static_assert(std::endian::native == std::endian::little, "the pixel bytes as one word");
constexpr std::array<std::uint32_t, 16> byte_lanes = lane_table(0xFF, 8);
constexpr std::array<std::uint32_t, 16> luster_lanes = lane_table(3, 2);

// The pixels first + n, 0 <= n < count, of one row, each drawn where its depth passes the test,
// four at a time in the groups that share a luster byte. Every group is read and written whole: a
// pixel outside the span or behind the surface keeps the bytes it had.
template <typename DepthOf>
void plot_run(RenderTarget& target, int first, int count, Ink ink, const DepthOf& depth_of) {
  const Ints4 lane{0, 1, 2, 3};
  const std::uint32_t luster = (ink.luster & 3u) * 0x55u;
  const std::uint32_t colour = ink.colour * 0x01010101u;
  for (int k = first & ~3; k < first + count; k += 4) {
    const Ints4 n = lane + (k - first);
    const Floats4 z = depth_of(n);
    const auto at = static_cast<std::size_t>(k);
    Floats4 depth;
    std::memcpy(&depth, &target.depth[at], sizeof depth);
    // A z that is no number fails the test and is discarded.
    const Ints4 drawn = (n >= 0) & (n < count) & (depth >= z);
    const Floats4 new_depth = drawn ? z : depth;
    std::memcpy(&target.depth[at], &new_depth, sizeof new_depth);
    const int lanes = lane_mask(drawn);
    std::uint32_t screen;
    std::memcpy(&screen, &target.screen[at], sizeof screen);
    const std::uint32_t bytes = byte_lanes[static_cast<std::size_t>(lanes)];
    screen = (screen & ~bytes) | (colour & bytes);
    std::memcpy(&target.screen[at], &screen, sizeof screen);
    const std::uint32_t mask = luster_lanes[static_cast<std::size_t>(lanes)];
    std::uint8_t& byte = target.luster[at >> 2];
    byte = static_cast<std::uint8_t>((byte & ~mask) | (luster & mask));
  }
}

// Inside: the triangle's corners lie a pixel or more inside the window and its ink draws. Every
// span then lies within the window too, ends that are numbers, rows on the screen, and the
// tests that keep the others there are left out: they would all pass. Out of line: inlined into
// the scan loop, it runs slower.
template <bool Inside>
[[gnu::noinline]] void fill_span(RenderTarget& target, const Span& span, double y, Ink ink) {
  double x = span.x_min;
  int count = 0;
  if constexpr (Inside) {
    count = length_inside(x, span.x_max);
  } else {
    if (!(span.x_min <= span.x_max)) return;  // also when an end is not a number
    if (x <= -detail::window_half_width) x = advance_to_window(x, 159.0, -160.0);
    if (!(x < detail::window_half_width)) return;
    count = span_length(x, span.x_max);
  }
  if (count == 0) return;
  target.last_plotted = {static_cast<float>(x + (count - 1)), static_cast<float>(y)};
  // The first scan line can fall on row 200, below the last one: plotted there, nothing shows.
  const int row = 100 - ceil_within_window(y);
  if (!Inside && (row < 0 || row >= screen_height || ink.colour == 0)) return;
  // x >= -160 and x + count - 1 < 160, so every column lies on the screen.
  const int first = row * screen_width + 160 + floor_within_window(x);
  const double width = span.x_max - span.x_min;
  const double dl = span.depth_left;
  const double dr = span.depth_right;
  if (width == 0.0 || (dl == 0.0 && dr == 0.0)) {
    // A span of zero width (a tip) takes its left end's depth rather than 0 / 0.
    const float depth = width == 0.0 ? static_cast<float>(dl) : 0.0f;
    plot_run(target, first, count, ink, [&](Ints4) { return Floats4{} + depth; });
    return;
  }
  // Depth is not linear across the screen but its reciprocal is: the perspective-correct mean
  // of the two ends' depths.
  const double numerator = width * dl * dr;
  plot_run(target, first, count, ink, [&](Ints4 n) {
    const Doubles4 at = x + __builtin_convertvector(n, Doubles4);
    const Doubles4 depth = numerator / (dl * (at - span.x_min) + dr * (span.x_max - at));
    return __builtin_convertvector(depth, Floats4);
  });
}

// Scan lines a step apart from the lowest corner, each filled between its outermost crossings.
// They are worked a batch at a time, the divisions of a batch in loops of their own, where one
// need not wait for the last.
template <bool Inside, int Size>
void fill_outline(RenderTarget& target, const Outline<Size>& outline, const Bounds& b, Ink ink,
                  const ViewParams& view) {
  if (b.x_min >= detail::window_half_width || b.x_max <= -detail::window_half_width ||
      b.y_min >= detail::window_half_height || b.y_max <= -detail::window_half_height) {
    return;
  }
  const double step = detail::safe_scan_step(view);
  double y = b.y_min;
  if (y <= -detail::window_half_height) y = advance_to_window(y, 99.9, -100.9);
  constexpr int batch = 32;  // even
  std::array<double, batch> heights;
  std::array<std::array<double, batch>, Size> xs;
  std::array<std::array<double, batch>, Size> depths;
  for (;;) {
    // Two lines at a time; the second may lie beyond the last, and is then not counted.
    int lines = 0;
    while (lines < batch && y <= b.y_max && y < detail::window_half_height) {
      const double low = y;
      y += step;
      const double high = y;
      const bool both = high <= b.y_max && high < detail::window_half_height;
      if (both) y += step;
      const auto line = static_cast<std::size_t>(lines);
      heights[line] = low;
      heights[line + 1] = high;
      const Doubles2 at{low, high};
      const Doubles2 e = at / view.scale_y;
      for (int k = 0; k < outline.size(); ++k) {
        const auto edge = static_cast<std::size_t>(k);
        outline.edges[edge].cross(at, e, &xs[edge][line], &depths[edge][line]);
      }
      lines += both ? 2 : 1;
      if (!both) break;
    }
    if (lines == 0) return;
    for (int i = 0; i < lines; ++i) {
      const auto line = static_cast<std::size_t>(i);
      Span span;
      for (int k = 0; k < outline.size(); ++k) {
        const auto edge = static_cast<std::size_t>(k);
        if (outline.edges[edge].meets(heights[line])) span.add(xs[edge][line], depths[edge][line]);
      }
      if (span.crossings >= 2) fill_span<Inside>(target, span, heights[line], ink);
    }
    if (lines < batch) return;
  }
}

// With no vertex behind the near plane (nearly every triangle) each vertex is its own two
// corners: projected once, the same values as the general path's six.
void fill_unclipped(RenderTarget& target, const std::array<Vertex, 3>& p, Ink ink,
                    const ViewParams& view) {
  std::array<Corner, 3> c;
  Bounds b;
  bool inside = ink.colour != 0;
  for (std::size_t i = 0; i < 3; ++i) {
    c[i] = {p[i], detail::project_vertex(p[i], view)};
    b.add(c[i].s);
    // Not a number fails too.
    inside = inside && std::fabs(c[i].s.sx) < detail::window_half_width - 1.0 &&
             std::fabs(c[i].s.sy) < detail::window_half_height - 1.0;
  }
  Outline<3> outline;
  outline.add(c[0], c[1]);
  outline.add(c[1], c[2]);
  outline.add(c[2], c[0]);
  if (inside) {
    fill_outline<true>(target, outline, b, ink, view);
  } else {
    fill_outline<false>(target, outline, b, ink, view);
  }
}

}  // namespace

void fill_triangle(RenderTarget& target, const Point3& p0, const Point3& p1, const Point3& p2,
                   Ink ink, const ViewParams& view) {
  const std::array<Vertex, 3> p{detail::vertex_of(p0), detail::vertex_of(p1),
                                detail::vertex_of(p2)};
  if (p[0].z >= detail::near_plane && p[1].z >= detail::near_plane &&
      p[2].z >= detail::near_plane) {
    fill_unclipped(target, p, ink, view);
    return;
  }
  detail::fill_triangle_clipping(target, p0, p1, p2, ink, view);
}

namespace detail {

void fill_triangle_clipping(RenderTarget& target, const Point3& p0, const Point3& p1,
                            const Point3& p2, Ink ink, const ViewParams& view) {
  const std::array<Vertex, 3> p{vertex_of(p0), vertex_of(p1), vertex_of(p2)};
  const std::array<bool, 3> clipped{p[0].z < near_plane, p[1].z < near_plane, p[2].z < near_plane};
  Corners corners;
  if (!clip_corners(p, corners)) return;
  const Bounds b = project_corners(corners, view);
  Outline<6> outline;
  static constexpr std::array<std::array<int, 2>, 3> pairs{{{0, 1}, {1, 2}, {2, 0}}};
  for (const auto& [i, j] : pairs) {
    outline.add(corners[i][j], corners[j][i]);
    if (clipped[i]) outline.add(corners[i][third(i, j)], corners[i][j]);
  }
  fill_outline<false>(target, outline, b, ink, view);
}

}  // namespace detail

}  // namespace korvand::render
