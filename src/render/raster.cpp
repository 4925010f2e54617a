// Lines, adaptive points and POLYGON.

#include "render/raster.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "render/detail/camera_space.h"
#include "render/detail/operands.h"

namespace korvand::render {
namespace {

using detail::Projected;
using detail::Vertex;
using Doubles2 = double __attribute__((vector_size(16)));
using Floats2 = float __attribute__((vector_size(8)));
using Ints2 = std::int32_t __attribute__((vector_size(8)));

// More passes than any line strictly inside the window can take at the finest scan step (its
// diagonal, 377 pixels, at 4 samples a pixel): a guard, should rounding ever stop the samples
// from moving.
constexpr int max_line_passes = 4096;
constexpr std::size_t max_polygon_points = 16;

// The parameter at which a line from a to b (d = b - a) enters the band -edge < s < edge, placed
// one pixel inside it; false when the line lies wholly on the outer side of the band's edge.
bool entry_parameter(double a, double b, double d, double edge, double target, double& t) {
  t = 0.0;
  if (a >= edge) {
    if (!(b < edge)) return false;
    t = (target - a) / d;
  } else if (a <= -edge) {
    if (!(b > -edge)) return false;
    t = (-target - a) / d;
  }
  return true;
}

// A plot at centred coordinates held in double: the pixel is found before the coordinates are
// rounded to float, which could carry 159.99999 onto the column after the last.
void plot_centred(RenderTarget& target, double sx, double sy, double z, Ink ink) {
  target.last_plotted = {static_cast<float>(sx), static_cast<float>(sy)};
  const int k = centred_pixel(sx, sy);
  if (k >= 0) detail::plot_pixel(target, k, static_cast<float>(z), ink);
}

double screen_distance(const RenderTarget& target, double sx, double sy) {
  const double dx = sx - target.last_plotted.sx;
  const double dy = sy - target.last_plotted.sy;
  return std::sqrt(dx * dx + dy * dy);
}

// The larger of distance and the screen distance to the point, plus the spread offset; a
// distance that is not a number is passed over.
void measure_distance(const RenderTarget& target, const Point3& point, const ViewParams& view,
                      float& distance) {
  const Projected s = detail::project_vertex(detail::vertex_of(point), view);
  const double d = screen_distance(target, s.sx, s.sy) + view.spread_offset;
  if (d > distance) distance = static_cast<float>(d);
}

// How far, in camera-space units at depth z, a point off the window lies from one pixel inside
// it; 0 along an axis on which it is within the window.
struct Outside {
  bool horizontal = false;
  bool vertical = false;
  double dx = 0.0;
  double dy = 0.0;
};

Outside outside_window(double sx, double sy, double z, const ViewParams& view) {
  Outside o;
  if (sx < -159.9) o.dx = (-sx - 158.9) * z / view.scale_x;
  if (sx > 159.9) o.dx = (sx - 158.9) * z / view.scale_x;
  if (sy < -99.9) o.dy = (-sy - 98.9) * z / view.scale_y;
  if (sy > 99.9) o.dy = (sy - 98.9) * z / view.scale_y;
  o.horizontal = sx < -159.9 || sx > 159.9;
  o.vertical = sy < -99.9 || sy > 99.9;
  return o;
}

}  // namespace

void draw_line(RenderTarget& target, const Point3& a_point, const Point3& b_point, Ink ink,
               const ViewParams& view) {
  Vertex a = detail::vertex_of(a_point);
  Vertex b = detail::vertex_of(b_point);
  const bool a_behind = a.z < detail::near_plane;
  const bool b_behind = b.z < detail::near_plane;
  if (a_behind && b_behind) return;
  if (a_behind) a = detail::clip_to_near_plane(a, b);
  if (b_behind) b = detail::clip_to_near_plane(b, a);

  const Projected pa = detail::project_vertex(a, view);
  const Projected pb = detail::project_vertex(b, view);
  const double dx = pb.sx - pa.sx;
  const double dy = pb.sy - pa.sy;
  const double length = std::sqrt(dx * dx + dy * dy);
  if (!(length > 0.0)) return;  // both ends on one point, or coordinates that are no numbers

  double tx = 0.0;
  double ty = 0.0;
  if (!entry_parameter(pa.sx, pb.sx, dx, 160.0, 159.0, tx)) return;
  if (!entry_parameter(pa.sy, pb.sy, dy, 100.0, 99.0, ty)) return;
  const double t0 = tx > ty ? tx : ty;
  if (t0 > 1.0) return;

  // Samples a scan step apart; the first is plotted twice, and the last comes about two steps
  // short of b, which is plotted on its own.
  const double p = detail::safe_scan_step(view) / length;
  const double step_x = dx * p;
  const double step_y = dy * p;
  double x = pa.sx + t0 * dx;
  double y = pa.sy + t0 * dy;
  double t = t0;
  bool plotted = false;
  double last_x = 0.0, last_y = 0.0;
  // A batch of samples is found first and drawn after: the depths' divisions then run side by
  // side instead of each waiting for the step before.
  constexpr int batch = 64;
  std::array<int, batch> pixels;
  std::array<double, batch> ts;
  const double ends = a.z * b.z;
  const double run = b.z - a.z;
  int n = 1;
  for (bool going = true; going;) {
    int count = 0;
    while (count < batch) {
      if (n > max_line_passes) {
        going = false;
        break;
      }
      if (n >= 3) {
        x += step_x;
        y += step_y;
        t += p;
      }
      if (!detail::strictly_inside_window(x, y)) {
        going = false;
        break;
      }
      plotted = true;
      last_x = x;
      last_y = y;
      // Strictly inside the window the pixel is always on the screen, and truncation, less one
      // where it rounded up, is floor: of x for the column and of -y for the row (ceil y is
      // -floor -y), both at once.
      const Doubles2 at{x, -y};
      const Ints2 whole = __builtin_convertvector(at, Ints2);
      const Ints2 down =
          whole + __builtin_convertvector(__builtin_convertvector(whole, Doubles2) > at, Ints2);
      pixels[static_cast<std::size_t>(count)] = (100 + down[1]) * screen_width + 160 + down[0];
      ts[static_cast<std::size_t>(count)] = t;
      // The second pass plots the first point again, which changes nothing: the same depth
      // passes the test it passed, or fails it again.
      count += n == 2 ? 0 : 1;
      const bool more = t0 + n * p < 1.0;
      ++n;
      if (!more) {
        going = false;
        break;
      }
    }
    if (ink.colour == 0) continue;
    if (count % 2 != 0) ts[static_cast<std::size_t>(count)] = 0.0;  // the pair's unused lane
    std::array<float, batch> depths;
    for (std::size_t i = 0; i < static_cast<std::size_t>(count); i += 2) {
      Doubles2 at;
      std::memcpy(&at, &ts[i], sizeof at);
      const Floats2 z =
          __builtin_convertvector(ends / (b.z - at * run), Floats2);  // perspective-correct
      std::memcpy(&depths[i], &z, sizeof z);
    }
    for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
      detail::plot_drawing_pixel(target, pixels[i], depths[i], ink);
    }
  }
  if (plotted) target.last_plotted = {static_cast<float>(last_x), static_cast<float>(last_y)};
  if (detail::strictly_inside_window(pb.sx, pb.sy)) plot_centred(target, pb.sx, pb.sy, b.z, ink);
}

int plot_adaptive_point(RenderTarget& target, const Point3& point, const ViewParams& view,
                        PointMeasure& measure, Ink ink, bool has_previous) {
  const Vertex v = detail::vertex_of(point);
  if (v.z < detail::near_plane) {
    measure.pixel_size = measure.step =
        static_cast<float>(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z));
    target.last_plotted = {0.0f, 0.0f};
    return point_behind;
  }
  const Projected s = detail::project_vertex(v, view);
  const Outside o = outside_window(s.sx, s.sy, v.z, view);
  if (o.horizontal || o.vertical) {
    const double size = o.horizontal && o.vertical ? std::sqrt(o.dx * o.dx + o.dy * o.dy)
                                                   : std::fabs(o.horizontal ? o.dx : o.dy);
    measure.pixel_size = measure.step = static_cast<float>(size);
    return point_outside;
  }
  if (std::isnan(s.sx) || std::isnan(s.sy)) {
    measure.pixel_size = measure.step =
        static_cast<float>(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z));
    return point_outside;
  }

  measure.pixel_size = static_cast<float>(v.z / view.scale_x);  // one pixel's width at depth z
  if (!has_previous) {
    measure.step = measure.pixel_size;
  } else {
    // The step shrinks by the screen distance the last one covered; when points crowd, the
    // spreads keep it from growing by more than 1 / near spread a point.
    double d = screen_distance(target, s.sx, s.sy) + view.spread_offset;
    if (d < 1.0) d = d * view.far_spread + view.near_spread;
    measure.step = static_cast<float>(measure.step / d);
  }
  plot_centred(target, s.sx, s.sy, v.z, ink);
  return point_plotted;
}

void measure_row_distance(const RenderTarget& target, const Point3& previous_row,
                          const ViewParams& view, PointMeasure& measure) {
  measure_distance(target, previous_row, view, measure.row_distance);
}

void measure_layer_distance(const RenderTarget& target, const Point3& previous_layer,
                            const ViewParams& view, PointMeasure& measure) {
  measure_distance(target, previous_layer, view, measure.layer_distance);
}

// POLYGON x1 , y1 , z1 : x2 , y2 , z2 : ...
void polygon_statement(language::LineRef line, language::VariableSet& c0, const ViewParams& view,
                       const TransformLists& lists, std::int16_t colour, std::int16_t& luster,
                       bool wire, RenderTarget& target) {
  if (wire) luster = 0;
  std::array<Point3, max_polygon_points> points{};
  std::size_t n = 0;
  detail::OperandReader operands(line, c0, 1);
  while (n < max_polygon_points && operands.peek() != language::code::end) {
    Point3 p;
    p.x = operands.number();
    p.y = operands.number();
    p.z = operands.number();
    points[n++] = to_camera_space(p, lists);
  }
  if (!operands.ok() || n < 2) return;
  const Ink ink = ink_of(colour, luster);
  draw_line(target, points[0], points[n - 1], ink, view);
  if (n == 2) return;
  for (std::size_t i = 0; i + 1 < n; ++i) draw_line(target, points[i], points[i + 1], ink, view);
  if (wire) return;
  for (std::size_t k = 1; k + 1 < n; ++k) {
    fill_triangle(target, points[0], points[k], points[k + 1], ink, view);
  }
}

}  // namespace korvand::render
