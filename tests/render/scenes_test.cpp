// Whole scenes drawn with the primitives, checked by their properties. With KORVAND_SCENE_DIR
// set, each is also written there as a PNG for a person to look at.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "render/render_fixture.h"

namespace korvand::render {
namespace {

using testing::Frame;
using testing::frame_hash;
using testing::RecordingChannel;

constexpr double pi = std::numbers::pi;

// A colour of group g in one of its 16 shades, brightness 0 to 1.
Ink shaded(int group, double brightness, std::uint8_t luster = 1) {
  const int shade = std::clamp(static_cast<int>(brightness * 15.0 + 0.5), 1, 15);
  return {static_cast<std::uint8_t>(group * 16 + shade), luster};
}

TEST(Scenes, TrianglesCrossingTheNearPlane) {
  Frame frame;
  const ViewParams view = testing::default_view();
  // A chequered floor at y = -1 from behind the camera to far ahead.
  for (int i = -4; i < 4; ++i) {
    for (int j = -2; j < 20; ++j) {
      const float x0 = 2.0f * i, x1 = x0 + 2.0f, z0 = 2.0f * j, z1 = z0 + 2.0f;
      const Ink ink = shaded((i + j) % 2 == 0 ? 2 : 5, 0.8);
      fill_triangle(frame.target, {x0, -1, z0}, {x1, -1, z0}, {x1, -1, z1}, ink, view);
      fill_triangle(frame.target, {x0, -1, z0}, {x1, -1, z1}, {x0, -1, z1}, ink, view);
    }
  }
  // A sail standing on the floor with one corner behind the camera (a quadrilateral is left),
  // and a pennant with two corners behind it (a smaller triangle is left).
  fill_triangle(frame.target, {-2.5f, -1, -1}, {-1.0f, -1, 9}, {-1.6f, 1.2f, 9}, shaded(9, 0.9),
                view);
  fill_triangle(frame.target, {1.5f, 1.5f, -3}, {2.5f, 0.2f, -1}, {0.8f, 0.3f, 7}, shaded(12, 0.7),
                view);
  testing::save_scene(frame.target.screen, "near_plane");

  // The floor lies below the horizon (row 100 and down) except where the sails cover it, and
  // covers the whole bottom row, drawn from the squares that reach behind the camera.
  for (int column = 0; column < screen_width; ++column) {
    ASSERT_NE(frame.target.screen[199 * 320 + column], 0) << "column " << column;
  }
  for (int k = 0; k < 99 * 320; ++k) {
    const int colour = frame.target.screen[static_cast<std::size_t>(k)];
    ASSERT_TRUE(colour == 0 || colour / 16 == 9 || colour / 16 == 12) << "pixel " << k;
  }
  // Where the leaning sail is in front of the floor, the floor is hidden.
  int sail = 0;
  for (const int k : testing::drawn_pixels(frame.target.screen)) {
    sail += frame.target.screen[static_cast<std::size_t>(k)] / 16 == 12 ? 1 : 0;
  }
  EXPECT_GT(sail, 3000);
  EXPECT_EQ(frame_hash(frame.target), 6339244665913040263ull) << "the picture changed";
}

TEST(Scenes, LinesLeavingTheWindow) {
  Frame frame;
  const ViewParams view = testing::default_view(5.0f);
  // A star from a point ahead out to far beyond the window, lines from in front of the camera
  // to behind it, and lines that pass by outside.
  const Point3 centre{0.0f, 0.0f, 5.0f};
  int border_ends = 0;
  for (int i = 0; i < 36; ++i) {
    const double a = 2 * pi * i / 36;
    const Point3 far{static_cast<float>(100 * std::cos(a)), static_cast<float>(100 * std::sin(a)),
                     5.0f};
    Frame single;
    draw_line(single.target, centre, far, shaded(1 + i % 15, 0.9), view);
    draw_line(frame.target, centre, far, shaded(1 + i % 15, 0.9), view);
    for (const int k : testing::drawn_pixels(single.target.screen)) {
      const int column = k % 320, row = k / 320;
      if (column == 0 || column == 319 || row == 0 || row == 199) {
        ++border_ends;
        break;
      }
    }
  }
  EXPECT_EQ(border_ends, 36) << "every ray reaches the window's edge";
  for (int i = 0; i < 12; ++i) {
    const float x = -3.0f + 0.5f * i;
    draw_line(frame.target, {x, -0.8f, 8}, {x * 0.2f, -1.5f, -6}, shaded(13, 0.8), view);
  }
  Frame outside;
  draw_line(outside.target, {-40, 0, 10}, {-40, 30, 50}, shaded(3, 0.5), view);
  draw_line(outside.target, {-60, 90, 10}, {60, 90, 10}, shaded(3, 0.5), view);
  EXPECT_EQ(testing::drawn_count(outside.target.screen), 0);
  testing::save_scene(frame.target.screen, "lines");
}

// A mode-0 sweep of two loops over a surface, as the draw loops step it: points about a pixel
// apart along each row, and rows about a pixel apart, from the adaptive point's measurements.
// The steps are camera-space lengths; u_length(v) and v_length are the lengths one unit of
// each parameter covers (a ring's and a sphere's radius, as a circular loop divides by them).
template <typename Surface, typename Length>
void adaptive_sweep(RenderTarget& target, const ViewParams& view, double u0, double u1, double v0,
                    double v1, Surface surface, Length u_length, double v_length) {
  PointMeasure m;
  double row_step = 0.0;
  bool rows_started = false;
  double v = v0;
  double previous_v = v0;
  for (int row = 0; row < 20000; ++row) {
    bool has_previous = false;
    for (double u = u0; u >= u0 && u <= u1;) {
      const auto [point, ink] = surface(u, v);
      const int result = plot_adaptive_point(target, point, view, m, ink, has_previous);
      if (!has_previous || m.pixel_size < m.row_minimum) m.row_minimum = m.pixel_size;
      if (rows_started && result == point_plotted) {
        measure_row_distance(target, surface(u, previous_v).first, view, m);
      }
      has_previous = true;
      const double length = u_length(v);
      u += length > 0.0 ? m.step / length : m.step;
    }
    m.step = 0.0f;
    if (rows_started && m.row_distance > 0.0f) {
      double d = m.row_distance;
      if (d < 1.0) d = d * view.far_spread + view.near_spread;
      row_step /= d;
    } else {
      row_step = m.row_minimum;
      rows_started = true;
    }
    previous_v = v;
    v += row_step / v_length;
    if (v == previous_v) rows_started = false;
    if (!(v <= v1)) return;
    m.row_minimum = m.row_distance = 0.0f;
  }
  ADD_FAILURE() << "the sweep did not end";
}

TEST(Scenes, AdaptivePointSweep) {
  Frame frame;
  const ViewParams view = testing::default_view(2.0f);
  // A sphere of radius 2 at depth 10, lit from the upper left, and a floor receding far away.
  const Point3 c{-0.6f, 0.3f, 10.0f};
  const double r = 2.0;
  adaptive_sweep(
      frame.target, view, -pi / 2, pi / 2, -pi / 2, pi / 2,
      [&](double u, double v) {
        const double nx = std::cos(v) * std::sin(u), ny = std::sin(v),
                     nz = -std::cos(v) * std::cos(u);
        const double light = std::max(0.0, (-0.5 * nx + 0.6 * ny - 0.62 * nz));
        const Point3 p{static_cast<float>(c.x + r * nx), static_cast<float>(c.y + r * ny),
                       static_cast<float>(c.z + r * nz)};
        return std::pair{p, shaded(4, 0.15 + 0.85 * light)};
      },
      [&](double v) { return r * std::cos(v); }, r);
  adaptive_sweep(
      frame.target, view, -4.0, 4.0, 1.5, 80.0,
      [&](double u, double v) {
        const bool light =
            (static_cast<int>(std::floor(u)) + static_cast<int>(std::floor(v / 2))) % 2;
        return std::pair{Point3{static_cast<float>(u), -1.5f, static_cast<float>(v)},
                         shaded(light ? 7 : 10, 0.7, 2)};
      },
      [](double) { return 1.0; }, 1.0);
  testing::save_scene(frame.target.screen, "adaptive_sweep");

  // The sphere's silhouette: the pixels whose centre ray meets it. The sweep covers it but for
  // the odd hole that gap fill closes, and nothing of the sphere lands more than a pixel off it.
  std::vector<bool> silhouette(screen_size);
  int inside = 0, covered = 0;
  for (int k = 0; k < screen_size; ++k) {
    const double dx = (k % 320 - 160 + 0.5) / view.scale_x;
    const double dy = (100 - k / 320 - 0.5) / view.scale_y;
    // |t d - c|^2 = r^2 has a root when the discriminant is not negative.
    const double dd = dx * dx + dy * dy + 1.0;
    const double dc = dx * c.x + dy * c.y + c.z;
    const double cc = double{c.x} * c.x + double{c.y} * c.y + double{c.z} * c.z;
    if (dc * dc - dd * (cc - r * r) < 0.0) continue;
    silhouette[static_cast<std::size_t>(k)] = true;
    ++inside;
    covered += frame.target.screen[static_cast<std::size_t>(k)] / 16 == 4 ? 1 : 0;
  }
  EXPECT_GT(inside, 10000);
  EXPECT_GE(covered, inside * 98 / 100) << covered << " of " << inside;
  for (const int k : testing::drawn_pixels(frame.target.screen)) {
    if (frame.target.screen[static_cast<std::size_t>(k)] / 16 != 4) continue;
    bool near = false;
    for (const int d : {0, -1, 1, -320, 320}) {
      const int n = k + d;
      near = near || (n >= 0 && n < screen_size && silhouette[static_cast<std::size_t>(n)]);
    }
    ASSERT_TRUE(near) << "sphere pixel " << k << " off its silhouette";
  }
  RecordingChannel channel;
  gap_fill(frame.target, channel);
  testing::save_scene(frame.target.screen, "adaptive_sweep_gap_filled");
}

}  // namespace
}  // namespace korvand::render
