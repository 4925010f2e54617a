/*
 * Draws triangles, lines, adaptive points and polygon statements into frames of 320 by 200 and
 * checks the pixels, depths and lusters they leave. Expected results come from a scan-line fill in
 * doubles, from closed formulas, or from a second drawing by another route. Pixels are compared as
 * indices, row * 320 + column, where row 0 is at the top and the centred point (0, 0) falls in row
 * 100, column 160. The adaptive-point and distance tests depend on the order of their calls,
 * because the target's last plotted point and the PointMeasure carry over from one call to the
 * next. The closing tests feed in broken coordinates and scan steps, and check that drawing ends
 * and stays within the frame.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "render/detail/triangle_paths.h"
#include "render/render_fixture.h"

namespace korvand::render {
namespace {

using testing::DetailRun;
using testing::Frame;
using testing::TestLine;

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();
// The colour must not be 0, since a pixel of colour 0 reads as not drawn.
constexpr Ink ink{5, 1};

std::set<int> pixel_set(const Screen& screen) {
  const auto pixels = testing::drawn_pixels(screen);
  return {pixels.begin(), pixels.end()};
}

// Uses a new frame for each triangle, so nothing drawn earlier can hide part of it.
std::set<int> filled(const Point3& a, const Point3& b, const Point3& c, const ViewParams& view) {
  Frame frame;
  fill_triangle(frame.target, a, b, c, ink, view);
  return pixel_set(frame.target.screen);
}

// Counts the pixels that are in just one of the two sets. The algorithm needs sorted input, which
// std::set provides.
std::size_t symmetric_difference(const std::set<int>& a, const std::set<int>& b) {
  std::vector<int> out;
  std::set_symmetric_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
  return out.size();
}

struct Point2 {
  double x;
  double y;
};

// Holds only for points in front of the camera; those behind the near plane go through
// clipped_projection instead.
Point2 projected(const Point3& p, const ViewParams& view) {
  return {double{p.x} / p.z * view.scale_x, double{p.y} / p.z * view.scale_y};
}

// Where the edge from a vertex behind the near plane to one in front crosses z = 1, projected.
Point2 clipped_projection(const Point3& behind, const Point3& front, const ViewParams& view) {
  // Here t is measured from the vertex behind, away from the front one, so it is negative: with
  // depths 0.5 and 3 it is 0.5 / -2.5 = -0.2, and 0.5 - 0.2 * (0.5 - 3) = 1. At z = 1 the
  // perspective division drops out, leaving only the scales.
  const double t = (1.0 - behind.z) / (double{behind.z} - front.z);
  return {(behind.x + t * (double{behind.x} - front.x)) * view.scale_x,
          (behind.y + t * (double{behind.y} - front.y)) * view.scale_y};
}

// The pixels the scan-line rule gives a convex outline inside the window, found without the
// triangle's corner copies: scan lines a step apart from the lowest point, each filled from its
// leftmost to its rightmost crossing with the outline at x, x + 1, ...
std::set<int> reference_fill(const std::vector<Point2>& outline, double step) {
  double y_min = 1e15;
  double y_max = -1e15;
  for (const Point2& p : outline) {
    y_min = std::min(y_min, p.y);
    y_max = std::max(y_max, p.y);
  }
  std::set<int> pixels;
  // The first scan line lies exactly on the lowest point, even when that is below the window.
  // Starting at the window's edge instead would shift all the lines by a fraction of a step.
  for (double y = y_min; y <= y_max && y < 100.0; y += step) {
    double left = 1e15;
    double right = -1e15;
    for (std::size_t i = 0; i < outline.size(); ++i) {
      const Point2 a = outline[i];
      const Point2 b = outline[(i + 1) % outline.size()];
      // Both ends of an edge count as crossed, so a scan line through a corner finds it. A level
      // edge gives only its first corner here, and the next edge of the outline supplies the
      // other. If nothing is crossed, left stays above right and the span is empty.
      if (!((a.y <= y && y <= b.y) || (b.y <= y && y <= a.y))) continue;
      const double x = a.y == b.y ? a.x : a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y);
      left = std::min(left, x);
      right = std::max(right, x);
    }
    // A span of width w takes floor(w) + 1 samples: from 0 to 2.67 they fall at 0, 1 and 2.
    for (double x = left; x <= right && x < 160.0; x += 1.0) {
      // A negative index means the point is outside the window.
      const int k = centred_pixel(x, y);
      if (k >= 0) pixels.insert(k);
    }
  }
  return pixels;
}

// Sums the cross products of neighbouring corners, which gives twice the area with a sign for the
// winding; the absolute value lets the corners run either way round.
double polygon_area(const std::vector<Point2>& outline) {
  double twice = 0.0;
  for (std::size_t i = 0; i < outline.size(); ++i) {
    const Point2 a = outline[i];
    const Point2 b = outline[(i + 1) % outline.size()];
    twice += a.x * b.y - b.x * a.y;
  }
  return std::fabs(twice) / 2.0;
}

double perimeter(const std::vector<Point2>& outline) {
  double sum = 0.0;
  for (std::size_t i = 0; i < outline.size(); ++i) {
    const Point2 a = outline[i];
    const Point2 b = outline[(i + 1) % outline.size()];
    sum += std::hypot(b.x - a.x, b.y - a.y);
  }
  return sum;
}

TEST(FillTriangle, AllThreeBehindTheNearPlaneDrawNothing) {
  const ViewParams view = testing::default_view();
  EXPECT_TRUE(filled({0, 0, 0.9f}, {1, 0, 0.5f}, {0, 1, -3}, view).empty());
}

TEST(FillTriangle, OneVertexInFrontDrawsTheTriangleCutOffAtZOne) {
  const ViewParams view = testing::default_view();
  // The second vertex behind has a negative depth, so projecting it directly would mirror it
  // through the centre. Only the cut at z = 1 gives the right outline.
  const Point3 front{0.2f, 0.1f, 3.0f};
  const Point3 behind1{-0.25f, -0.2f, 0.5f};
  const Point3 behind2{0.3f, -0.25f, -0.5f};
  const std::vector<Point2> outline{projected(front, view),
                                    clipped_projection(behind1, front, view),
                                    clipped_projection(behind2, front, view)};
  const std::set<int> expected = reference_fill(outline, 1.0);
  // Every order of the vertices is the same triangle.
  for (const auto& [a, b, c] :
       {std::array{front, behind1, behind2}, std::array{behind1, behind2, front},
        std::array{behind2, front, behind1}}) {
    const std::set<int> actual = filled(a, b, c, view);
    // The lower bound keeps two nearly empty sets from passing as equal. The few differing pixels
    // allowed below cover edges where float and double round to different sides of a pixel.
    EXPECT_GT(actual.size(), 2000u);
    EXPECT_LE(symmetric_difference(actual, expected), 4u);
  }
}

TEST(FillTriangle, TwoVerticesInFrontDrawTheQuadrilateralCutOffAtZOne) {
  const ViewParams view = testing::default_view();
  const Point3 front1{-0.2f, 0.15f, 2.0f};
  const Point3 front2{0.25f, 0.1f, 3.0f};
  const Point3 behind{0.0f, -0.3f, 0.2f};
  // The corners must run around the quadrilateral: the cut towards front2 follows front2, then
  // comes the cut towards front1. Swapped, the outline would cross itself and its edges would no
  // longer bound a convex shape.
  const std::vector<Point2> outline{projected(front1, view), projected(front2, view),
                                    clipped_projection(behind, front2, view),
                                    clipped_projection(behind, front1, view)};
  const std::set<int> expected = reference_fill(outline, 1.0);
  for (const auto& [a, b, c] :
       {std::array{front1, front2, behind}, std::array{behind, front1, front2},
        std::array{front2, behind, front1}}) {
    const std::set<int> actual = filled(a, b, c, view);
    EXPECT_GT(actual.size(), 5000u);
    EXPECT_LE(symmetric_difference(actual, expected), 4u);
  }
}

TEST(FillTriangle, AVertexExactlyOnTheNearPlaneIsInFront) {
  const ViewParams view = testing::default_view();
  const Point3 a{0.0f, 0.1f, 1.0f};
  const Point3 b{-1.0f, -0.5f, 5.0f};
  const Point3 c{1.0f, -0.5f, 5.0f};
  const std::set<int> expected =
      reference_fill({projected(a, view), projected(b, view), projected(c, view)}, 1.0);
  EXPECT_LE(symmetric_difference(filled(a, b, c, view), expected), 2u);
  // The largest depth here is just under 1, so all three vertices count as behind and nothing is
  // drawn.
  EXPECT_TRUE(filled({0, 0.1f, 0.9999999f}, {0, 0.2f, 0.5f}, {0.1f, 0, 0.99f}, view).empty());
}

struct AreaCase {
  std::vector<Point2> screen;  // the triangle's centred coordinates, at depth 10
  float quality;
};

// GoogleTest finds this by its name and prints the corners with it when a case fails.
void PrintTo(const AreaCase& c, std::ostream* out) {
  for (const Point2& p : c.screen) *out << "(" << p.x << ", " << p.y << ") ";
  *out << "quality " << c.quality;
}

class TriangleArea : public ::testing::TestWithParam<AreaCase> {};

// For the corners (0, 0), (4, 0) and (0, 3) with scan lines one apart, the spans take 5, 3, 2 and
// 1 pixels. That makes 11 against an area of 6, a difference of 5 within the perimeter of 12.
TEST_P(TriangleArea, PixelCountMatchesTheProjectedAreaWithinTheEdgeRule) {
  const AreaCase& c = GetParam();
  const ViewParams view = testing::default_view(c.quality);
  std::array<Point3, 3> p;
  for (std::size_t i = 0; i < 3; ++i) {
    // Undoes the projection at depth 10: x = sx * 10 / scale. The outline is then projected afresh
    // from these floats, so the expected area belongs to the triangle really drawn and not to the
    // table's exact numbers.
    p[i] = {static_cast<float>(c.screen[i].x * 10.0 / view.scale_x),
            static_cast<float>(c.screen[i].y * 10.0 / view.scale_y), 10.0f};
  }
  std::vector<Point2> outline;
  for (const Point3& q : p) outline.push_back(projected(q, view));
  const double count = static_cast<double>(filled(p[0], p[1], p[2], view).size());
  const double area = polygon_area(outline);
  // Spans take floor(width) + 1 pixels, one scan line a pixel row: the count strays from the
  // area by about half the perimeter, never by the whole of it.
  EXPECT_LE(std::fabs(count - area), perimeter(outline)) << "count " << count << " area " << area;
}

INSTANTIATE_TEST_SUITE_P(
    Table, TriangleArea,
    ::testing::Values(AreaCase{{{-150, -90}, {150, -80}, {0, 95}}, 0.0f},
                      AreaCase{{{-150, -90}, {150, -80}, {0, 95}}, 9.9f},
                      AreaCase{{{-100, 50}, {120, 60}, {-90, -70}}, 5.0f},
                      AreaCase{{{-155.5, -99.5}, {155.5, -99.5}, {155.5, 99.5}}, 0.0f},
                      AreaCase{{{-150, 0.25}, {150, 0.75}, {150, 3.5}}, 0.0f},  // long and thin
                      AreaCase{{{0.3, -95}, {2.1, 95}, {1.2, 95}}, 0.0f}));     // tall and thin

TEST(FillTriangle, ABoundingBoxTouchingTheWindowEdgeDrawsNothing) {
  // Scales of 160 and 100 at z = 1 make camera-space x, y the centred coordinates themselves.
  ViewParams view = testing::default_view();
  view.scale_x = 160.0f;
  view.scale_y = 100.0f;
  // In each of the four empty cases one corner lies exactly on an edge of the window, right, left,
  // top and bottom in turn, and the others lie beyond it. In the last case 0.995 * 160 = 159.2 is
  // inside, so something must appear.
  EXPECT_TRUE(filled({1.0f, 0.0f, 1}, {1.5f, 0.5f, 1}, {1.2f, -0.5f, 1}, view).empty());
  EXPECT_TRUE(filled({-1.0f, 0.0f, 1}, {-1.5f, 0.5f, 1}, {-1.2f, -0.5f, 1}, view).empty());
  EXPECT_TRUE(filled({0.0f, 1.0f, 1}, {0.5f, 1.5f, 1}, {-0.5f, 1.2f, 1}, view).empty());
  EXPECT_TRUE(filled({0.0f, -1.0f, 1}, {0.5f, -1.5f, 1}, {-0.5f, -1.2f, 1}, view).empty());
  EXPECT_FALSE(filled({0.995f, 0.0f, 1}, {1.5f, 0.5f, 1}, {1.2f, -0.5f, 1}, view).empty());
}

TEST(FillTriangle, StoresThePerspectiveCorrectDepthOfItsPlane) {
  // The plane z = 5 + 0.5 x + 0.3 y, seen at a slant: along the ray through (sx, sy) it lies at
  // z = 5 / (1 - 0.5 sx / scale x - 0.3 sy / scale y).
  const ViewParams view = testing::default_view();
  const auto on_plane = [](float x, float y) { return Point3{x, y, 5.0f + 0.5f * x + 0.3f * y}; };
  Frame frame;
  fill_triangle(frame.target, on_plane(-2, -1.5f), on_plane(3, -1), on_plane(0.5f, 2), ink, view);
  const auto depth_at = [&](double sx, double sy) {
    return 5.0 / (1.0 - 0.5 * sx / view.scale_x - 0.3 * sy / view.scale_y);
  };
  const auto pixels = testing::drawn_pixels(frame.target.screen);
  ASSERT_GT(pixels.size(), 1000u);
  // A pixel's sample may lie anywhere within its square. Along the plane 1 / z changes linearly
  // with sx and sy, so the depths at the four corners bound every depth possible in between.
  for (const int k : pixels) {
    const double sx = k % 320 - 160;  // the pixel covers sx .. sx + 1 and sy - 1 .. sy
    // The division is between integers and gives the row: pixel 32160 has sx = 0 and sy = 0, and
    // so covers sy from -1 to 0.
    const double sy = 100 - k / 320;
    double low = 1e30;
    double high = 0.0;
    for (const double x : {sx, sx + 1}) {
      for (const double y : {sy - 1, sy}) {
        low = std::min(low, depth_at(x, y));
        high = std::max(high, depth_at(x, y));
      }
    }
    const double depth = frame.target.depth[static_cast<std::size_t>(k)];
    ASSERT_GE(depth, low * (1 - 1e-6)) << "pixel " << k;
    ASSERT_LE(depth, high * (1 + 1e-6)) << "pixel " << k;
  }
}

TEST(FillTriangle, NearerSurfacesHideFartherOnesWhateverTheDrawingOrder) {
  const ViewParams view = testing::default_view();
  std::mt19937 random(7);
  std::uniform_real_distribution<float> coordinate(-3.0f, 3.0f);
  std::uniform_real_distribution<float> depth(4.0f, 12.0f);
  // The fixed seed above makes the rounds repeat, and depths from 4 to 12 keep every corner in
  // front of the near plane, so no clipping takes part.
  const auto triangle = [&] {
    std::array<Point3, 3> t;
    for (Point3& p : t) p = {coordinate(random), coordinate(random), depth(random)};
    return t;
  };
  for (int round = 0; round < 30; ++round) {
    const auto a = triangle();
    const auto b = triangle();  // they may well cut through each other
    Frame only_a, only_b, ab, ba;
    fill_triangle(only_a.target, a[0], a[1], a[2], {10, 1}, view);
    fill_triangle(only_b.target, b[0], b[1], b[2], {20, 2}, view);
    fill_triangle(ab.target, a[0], a[1], a[2], {10, 1}, view);
    fill_triangle(ab.target, b[0], b[1], b[2], {20, 2}, view);
    fill_triangle(ba.target, b[0], b[1], b[2], {20, 2}, view);
    fill_triangle(ba.target, a[0], a[1], a[2], {10, 1}, view);
    for (std::size_t k = 0; k < static_cast<std::size_t>(screen_size); ++k) {
      // An undrawn pixel counts as infinitely far, so a lone triangle wins there. Where neither
      // was drawn the two infinities are equal and the pixel is skipped.
      const float za = only_a.target.screen[k] ? only_a.target.depth[k] : infinity;
      const float zb = only_b.target.screen[k] ? only_b.target.depth[k] : infinity;
      if (za == zb) continue;  // neither, or a tie: the later drawing wins
      const int nearer = za < zb ? 10 : 20;
      ASSERT_EQ(ab.target.screen[k], nearer) << "round " << round << " pixel " << k;
      ASSERT_EQ(ba.target.screen[k], nearer) << "round " << round << " pixel " << k;
      // The colours 10 and 20 were paired with lusters 1 and 2, so dividing by ten gives the
      // luster that must have come along with the nearer colour.
      ASSERT_EQ(luster_at(ab.target.luster, static_cast<int>(k)), nearer / 10);
      ASSERT_EQ(ab.target.depth[k], std::min(za, zb));
    }
  }
}

TEST(FillTriangle, AZeroWidthSpanTakesItsLeftDepthNotZeroOverZero) {
  // An upright triangle whose tip lies exactly on a scan line: that line's span is one point.
  ViewParams view = testing::default_view();
  view.scale_x = 160.0f;
  view.scale_y = 100.0f;
  Frame frame;
  fill_triangle(frame.target, {0.0f, 0.5f, 1.0f}, {-0.5f, 0.0f, 1.0f}, {0.5f, 0.0f, 1.0f}, ink,
                view);
  EXPECT_NE(frame.target.screen[50 * 320 + 160], 0) << "the tip's pixel";
  // All corners lie at z = 1, so interpolation has nothing to change, and a depth other than
  // exactly 1, NaN included, fails here.
  for (const int k : testing::drawn_pixels(frame.target.screen)) {
    EXPECT_EQ(frame.target.depth[static_cast<std::size_t>(k)], 1.0f) << "pixel " << k;
  }
}

// Lines with scales of 160 and 100 at z = 1, so that x and y are centred coordinates.
ViewParams unit_view(float quality = 0.0f) {
  ViewParams view = testing::default_view(quality);
  view.scale_x = 160.0f;
  view.scale_y = 100.0f;
  return view;
}

// Inverts the projection of unit_view, and is right only with its scales: sx = 80 at z = 2 gives x
// = 80 / 160 * 2 = 1, which projects back to 1 / 2 * 160 = 80.
Point3 at_screen(double sx, double sy, float z = 1.0f) {
  return {static_cast<float>(sx / 160.0 * z), static_cast<float>(sy / 100.0 * z), z};
}

std::set<int> line_pixels(const Point3& a, const Point3& b, const ViewParams& view) {
  Frame frame;
  draw_line(frame.target, a, b, ink, view);
  return pixel_set(frame.target.screen);
}

TEST(DrawLine, EndsOnOneScreenPointDrawNothing) {
  const ViewParams view = testing::default_view();
  EXPECT_TRUE(line_pixels({1, 1, 5}, {2, 2, 10}, view).empty());  // one ray
  EXPECT_TRUE(line_pixels({1, 1, 5}, {1, 1, 5}, view).empty());
}

TEST(DrawLine, DrawsNothingWhollyOutsideOrBehind) {
  const ViewParams view = unit_view();
  // The first four lines each have one end exactly on an edge of the window, which still counts as
  // outside. The fifth has both ends nearer than z = 1.
  EXPECT_TRUE(line_pixels(at_screen(160, 0), at_screen(300, 50), view).empty());
  EXPECT_TRUE(line_pixels(at_screen(-170, 0), at_screen(-160, 50), view).empty());
  EXPECT_TRUE(line_pixels(at_screen(0, 100), at_screen(50, 180), view).empty());
  EXPECT_TRUE(line_pixels(at_screen(0, -120), at_screen(50, -100), view).empty());
  EXPECT_TRUE(line_pixels({0, 0, 0.5f}, {1, 1, -4}, view).empty());
}

// The columns of row 99 (sy 0.5) from first to last, and one more.
std::set<int> row_99(int first, int last, int also) {
  std::set<int> pixels{99 * 320 + also};
  for (int column = first; column <= last; ++column) pixels.insert(99 * 320 + column);
  return pixels;
}

// Scales of 1 at z = 1, and lengths of powers of two, keep every sample position exact.
ViewParams exact_view() {
  // With these scales x and y at z = 1 are the centred coordinates unchanged, so no rounding can
  // move a sample into the next column.
  ViewParams view = testing::default_view();
  view.scale_x = 1.0f;
  view.scale_y = 1.0f;
  return view;
}

// Column 222 stays empty between the last sample and the end point, which is why the expected set
// names 223 apart from the run.
TEST(DrawLine, SamplesStopTwoStepsShortOfBWhichIsPlottedItself) {
  // From -64.5 to 63.5: samples at -64.5 (twice), -63.5, ... while t0 + n p < 1, the last at
  // 61.5 (column 221); then B (column 223).
  EXPECT_EQ(line_pixels({-64.5f, 0.5f, 1}, {63.5f, 0.5f, 1}, exact_view()), row_99(95, 221, 223));
}

// Here the empty column is 192, between the last sample at 33 and B at 31, which is column 191.
TEST(DrawLine, EnteringFromTheRightStartsOnePixelInside) {
  // From 287 to 31: it enters at t0 = 0.5, sx = 159 (column 319); the last sample is at 33.
  EXPECT_EQ(line_pixels({287, 0.5f, 1}, {31, 0.5f, 1}, exact_view()), row_99(193, 319, 191));
}

TEST(DrawLine, LeavingTheWindowStopsAtItsEdgeWithoutGaps) {
  for (const float quality : {0.0f, 5.0f, 9.9f}) {
    const ViewParams view = unit_view(quality);
    for (const double angle : {0.0, 0.3, 1.2, 2.0, 3.0, 4.4, 5.9}) {
      // A distance of 10000 from the centre is far outside the window at any angle, so each line
      // has to leave through an edge.
      const Point2 far{1e4 * std::cos(angle), 1e4 * std::sin(angle)};
      const std::set<int> pixels = line_pixels(at_screen(0.5, 0.5), at_screen(far.x, far.y), view);
      // A digital line: each step moves at most one pixel in each direction, and it reaches
      // the window's border.
      ASSERT_FALSE(pixels.empty());
      bool border = false;
      for (const int k : pixels) {
        const int column = k % 320;
        const int row = k / 320;
        border = border || column == 0 || column == 319 || row == 0 || row == 199;
        // A line of one pixel has no neighbour to find and passes as it is.
        bool neighbour = pixels.size() == 1;
        for (int dr = -1; dr <= 1 && !neighbour; ++dr) {
          for (int dc = -1; dc <= 1 && !neighbour; ++dc) {
            if ((dr != 0 || dc != 0) && pixels.count(k + dr * 320 + dc)) neighbour = true;
          }
        }
        EXPECT_TRUE(neighbour) << "quality " << quality << " angle " << angle << " pixel " << k;
      }
      EXPECT_TRUE(border) << "quality " << quality << " angle " << angle;
    }
  }
}

TEST(DrawLine, AnEndBehindTheCameraIsMovedToTheNearPlane) {
  const ViewParams view = unit_view();
  // From (0, 0, 3) towards (0, -1, -1): the line meets z = 1 at y = -0.5, sy = -50.
  const std::set<int> pixels = line_pixels({0, 0, 3}, {0, -1, -1}, view);
  // Rows count downwards, so the lowest point on the screen has the greatest row: sy = -50 is row
  // 100 + 50 = 150. Going past it would mean the line was drawn beyond the near plane.
  int lowest_row = 0;
  for (const int k : pixels) {
    EXPECT_EQ(k % 320, 160);
    lowest_row = std::max(lowest_row, k / 320);
  }
  EXPECT_EQ(lowest_row, 150);
}

TEST(DrawLine, InterpolatesTheDepthPerspectiveCorrectly) {
  Frame frame;
  const ViewParams view = testing::default_view();
  // From (-1, 0, 2) to (1, 0, 10): depth along the ray through sx is the line's z there.
  draw_line(frame.target, {-1, 0, 2}, {1, 0, 10}, ink, view);
  for (const int k : testing::drawn_pixels(frame.target.screen)) {
    // Takes the middle of the pixel, though the sample may have been anywhere in it; the tolerance
    // of two per cent covers the difference.
    const double sx = k % 320 - 160 + 0.5;
    // x = -1 + s * 2, z = 2 + s * 8 with x / z = sx / scale x.
    const double u = sx / view.scale_x;
    // Solves u * (2 + 8s) = -1 + 2s for s. At the first end u = -0.5 gives s = 0, and at the
    // second u = 0.1 gives 1.2 / 1.2 = 1.
    const double s = (1.0 + 2.0 * u) / (2.0 - 8.0 * u);
    const double z = 2.0 + 8.0 * s;
    EXPECT_NEAR(frame.target.depth[static_cast<std::size_t>(k)], z, z * 0.02) << k;
  }
}

TEST(AdaptivePoint, BehindTheNearPlaneTakesItsDistanceAsStep) {
  Frame frame;
  PointMeasure m;
  // Starts from a point other than the origin, so that the zeros checked below show a reset and
  // not a value left alone. The point (3, 0, -4) is sqrt(9 + 16) = 5 from the camera.
  frame.target.last_plotted = {5, 5};
  const int result =
      plot_adaptive_point(frame.target, {3, 0, -4}, testing::default_view(), m, ink, true);
  EXPECT_EQ(result, point_behind);
  EXPECT_EQ(m.pixel_size, 5.0f);
  EXPECT_EQ(m.step, 5.0f);
  EXPECT_EQ(frame.target.last_plotted.sx, 0.0f);
  EXPECT_EQ(frame.target.last_plotted.sy, 0.0f);
  EXPECT_TRUE(testing::drawn_pixels(frame.target.screen).empty());
}

struct OutsideCase {
  double sx;
  double sy;
  double pixel_size;  // at z = 2 with unit scales
};

void PrintTo(const OutsideCase& c, std::ostream* out) {
  *out << "(" << c.sx << ", " << c.sy << ")";
}

class AdaptivePointOutside : public ::testing::TestWithParam<OutsideCase> {};

// The expected size is the way back to sx = 158.9 or sy = 98.9, turned into camera units at z = 2:
// for sx = 200 it is 41.1 * 2 / 160 = 0.51375. The step equals it undivided, although the call
// says there was a previous point.
TEST_P(AdaptivePointOutside, MeasuresTheWayToOnePixelInsideTheWindow) {
  const OutsideCase& c = GetParam();
  Frame frame;
  PointMeasure m;
  const ViewParams view = unit_view();
  const int result =
      plot_adaptive_point(frame.target, at_screen(c.sx, c.sy, 2.0f), view, m, ink, true);
  EXPECT_EQ(result, point_outside);
  EXPECT_NEAR(m.pixel_size, c.pixel_size, 1e-4);
  EXPECT_EQ(m.step, m.pixel_size);
  EXPECT_TRUE(testing::drawn_pixels(frame.target.screen).empty());
}

// The fourth case counts as outside although its sy of -99.95 lies within 100 of the centre. The
// last is outside both ways, so 0.51375 and 1.022 combine to about 1.144.
INSTANTIATE_TEST_SUITE_P(Table, AdaptivePointOutside,
                         ::testing::Values(OutsideCase{200, 0, (200 - 158.9) * 2 / 160},
                                           OutsideCase{-170, 50, (170 - 158.9) * 2 / 160},
                                           OutsideCase{0, 120, (120 - 98.9) * 2 / 100},
                                           OutsideCase{10, -99.95, (99.95 - 98.9) * 2 / 100},
                                           OutsideCase{200, -150,
                                                       std::hypot((200 - 158.9) * 2 / 160,
                                                                  (150 - 98.9) * 2 / 100)}));

TEST(AdaptivePoint, InsideItIsPlottedAndTheStepFollowsTheScreenDistance) {
  Frame frame;
  PointMeasure m;
  const ViewParams view = unit_view(5.0f);
  EXPECT_EQ(plot_adaptive_point(frame.target, at_screen(10.5, 20.5, 4), view, m, ink, false),
            point_plotted);
  // One pixel at depth 4 is 4 / 160 = 0.025 wide in camera space. With no previous point to
  // measure from, the first step is just that.
  EXPECT_FLOAT_EQ(m.pixel_size, 4.0f / 160.0f);
  EXPECT_FLOAT_EQ(m.step, m.pixel_size);
  EXPECT_NEAR(frame.target.last_plotted.sx, 10.5f, 1e-4f);
  ASSERT_EQ(testing::drawn_count(frame.target.screen), 1);

  // 3-4-5 apart: the step is divided by 5 plus the spread offset.
  const float before = m.step;
  plot_adaptive_point(frame.target, at_screen(13.5, 24.5, 4), view, m, ink, true);
  EXPECT_NEAR(m.step, before / (5.0 + view.spread_offset), 1e-7);

  // Crowded points: a distance below 1 is spread, so the step grows by at most 1 / near spread.
  const float crowded = m.step;
  plot_adaptive_point(frame.target, at_screen(13.6, 24.5, 4), view, m, ink, true);
  const double d = (0.1 + view.spread_offset) * view.far_spread + view.near_spread;
  EXPECT_NEAR(m.step, crowded / d, 1e-6);
  EXPECT_LE(m.step, crowded / view.near_spread);
}

TEST(AdaptivePoint, AFlatSurfaceSeenHeadOnGetsOnePointPerPixel) {
  for (const float quality : {0.0f, 5.0f}) {
    Frame frame;
    PointMeasure m;
    const ViewParams view = testing::default_view(quality);
    int points = 0;
    bool previous = false;
    // Walks as a surface scan would, with each call setting the step to the next point. The first
    // call says there is no previous point, as the last plotted one means nothing yet.
    for (float u = -1.0f; u <= 1.0f; u += m.step) {
      if (plot_adaptive_point(frame.target, {u, 0.0f, 10.0f}, view, m, ink, previous) ==
          point_plotted) {
        ++points;
      }
      previous = true;
    }
    // The row at z = 10 is 2 * scale x / 10 pixels wide; no column is missed, and the points
    // settle at about one a pixel (more at higher quality).
    const auto drawn = testing::drawn_pixels(frame.target.screen);
    // With y at 0 all the pixels lie in one row, so the last index less the first, plus one, is
    // the width, and a smaller count of pixels means a gap.
    const int width = drawn.back() - drawn.front() + 1;
    EXPECT_EQ(static_cast<int>(drawn.size()), width) << "a gap, quality " << quality;
    EXPECT_NEAR(width, 2.0 * view.scale_x / 10.0, 2.0);
    EXPECT_GE(points, width);
    EXPECT_LE(points, width * (quality == 0.0f ? 1.3 : 2.5)) << "quality " << quality;
  }
}

TEST(AdaptivePoint, ASurfaceRecedingToTheHorizonGetsLargerSteps) {
  Frame frame;
  PointMeasure m;
  const ViewParams view = testing::default_view();
  std::vector<float> steps;
  bool previous = false;
  // This is a floor one unit below the eye: the further away it is, the less a step in z moves the
  // point on the screen, so the step has to grow.
  for (float z = 2.0f; z <= 400.0f; z += m.step) {
    plot_adaptive_point(frame.target, {0.0f, -1.0f, z}, view, m, ink, previous);
    previous = true;
    steps.push_back(m.step);
  }
  ASSERT_GT(steps.size(), 20u);
  // The very first step is taken without a previous point, so the comparison starts from the
  // second.
  EXPECT_GT(steps.back(), 100.0f * steps[1]);
}

TEST(AdaptivePoint, ARangeOffTheWindowIsCrossedInAFewLargeSteps) {
  Frame frame;
  PointMeasure m;
  const ViewParams view = testing::default_view();
  int steps = 0;
  // Outside the window a step is the way back to it, so walking outwards from 100 makes each step
  // longer than the one before.
  for (float u = 100.0f; u <= 200.0f; u += m.step) {
    EXPECT_EQ(plot_adaptive_point(frame.target, {u, 0.0f, 10.0f}, view, m, ink, steps > 0),
              point_outside);
    ++steps;
  }
  EXPECT_LE(steps, 3);
  EXPECT_TRUE(testing::drawn_pixels(frame.target.screen).empty());
}

TEST(MeasureDistance, KeepsTheLargestScreenDistanceToThePreviousRow) {
  Frame frame;
  PointMeasure m;
  const ViewParams view = unit_view(3.0f);
  // Both measures start from this point and must leave it in place. Had the second call moved it
  // to (1, 1), the layer distance below would be about 9.06 instead of 10.
  frame.target.last_plotted = {0.0f, 0.0f};
  measure_row_distance(frame.target, at_screen(3, 4), view, m);
  EXPECT_NEAR(m.row_distance, 5.0 + view.spread_offset, 1e-6);
  // The distance to (1, 1) is only about 1.41, so the earlier 5 stays.
  measure_row_distance(frame.target, at_screen(1, 1), view, m);
  EXPECT_NEAR(m.row_distance, 5.0 + view.spread_offset, 1e-6);
  // A point without a usable distance must leave the maximum alone, and must not turn it into NaN.
  measure_row_distance(frame.target, {nan, 0, 1}, view, m);
  EXPECT_NEAR(m.row_distance, 5.0 + view.spread_offset, 1e-6);
  // Rows and layers keep separate maxima, so this call may not touch the row distance.
  measure_layer_distance(frame.target, at_screen(0, 10), view, m);
  EXPECT_NEAR(m.layer_distance, 10.0 + view.spread_offset, 1e-5);
  EXPECT_NEAR(m.row_distance, 5.0 + view.spread_offset, 1e-6);
}

struct PolygonRun {
  DetailRun run;
  Frame frame;
  render::PositionList part, placement, camera;
  // The statement may change this: a wire polygon sets it to 0, while the two-point and filled
  // forms are tested with 2.
  std::int16_t luster = 2;

  void draw(const std::string& text, bool wire) {
    TestLine line(text);
    polygon_statement(line.ref(), run.set, testing::default_view(), {part, placement, camera}, 9,
                      luster, wire, frame.target);
  }
};

// Two points make a line even though wire is false, and unlike a wire polygon this leaves the
// luster at 2.
TEST(PolygonStatement, TwoPointsDrawOneLine) {
  PolygonRun p;
  p.draw("POLYGON -1, 0, 10 : 1, 0.5, 10", false);
  Frame line;
  draw_line(line.target, {-1, 0, 10}, {1, 0.5f, 10}, {9, 2}, testing::default_view());
  EXPECT_EQ(p.frame.target.screen, line.target.screen);
  EXPECT_EQ(p.luster, 2);
}

TEST(PolygonStatement, ThreePointsWithWireDrawThreeLinesAndNoFill) {
  PolygonRun p;
  p.draw("POLYGON -1, -1, 10 : 1, -1, 10 : 0, 1, 10", true);
  EXPECT_EQ(p.luster, 0);
  EXPECT_EQ(p.frame.target.screen[100 * 320 + 160], 0) << "the inside stays empty";
  Frame lines;
  const ViewParams view = testing::default_view();
  // The direction of each line matters as well as its ends, because samples start at the first
  // point and stop short of the second. Drawn backwards, an edge could give other pixels.
  draw_line(lines.target, {-1, -1, 10}, {0, 1, 10}, {9, 0}, view);
  draw_line(lines.target, {-1, -1, 10}, {1, -1, 10}, {9, 0}, view);
  draw_line(lines.target, {1, -1, 10}, {0, 1, 10}, {9, 0}, view);
  EXPECT_EQ(p.frame.target.screen, lines.target.screen);
  EXPECT_EQ(luster_at(p.frame.target.luster, testing::drawn_pixels(lines.target.screen)[0]), 0);
}

TEST(PolygonStatement, FillsTheFanThroughTheLists) {
  PolygonRun p;
  // Index 2 is the z axis, so the square's own depth of 2 becomes 10.
  p.placement.append(2, 8.0f);  // the placement moves the square 8 away
  p.draw("POLYGON -1, -1, 2 : 1, -1, 2 : 1, 1, 2 : -1, 1, 2", false);
  // The square at depth 10 spans 2 * scale / 10 pixels each way around the centre.
  const ViewParams view = testing::default_view();
  const double width = 2 * view.scale_x / 10;
  const double height = 2 * view.scale_y / 10;
  // The allowance is the square's perimeter and a little more, as each scan line may take an extra
  // pixel and the edges need not fall on whole ones.
  EXPECT_NEAR(testing::drawn_count(p.frame.target.screen), width * height,
              2 * (width + height) + 4);
  EXPECT_EQ(p.frame.target.screen[100 * 320 + 160], 9);
  EXPECT_EQ(p.frame.target.depth[100 * 320 + 160], 10.0f);
}

TEST(PolygonStatement, AnEvaluationErrorDrawsNothing) {
  PolygonRun p;
  // The division by zero sits in the second point, after a good first one, so the test also shows
  // that no part is drawn before all points are known.
  p.draw("POLYGON -1, -1, 10 : 1, -1, 1/0 : 0, 1, 10", false);
  EXPECT_NE(p.run.set.errors, 0);
  EXPECT_TRUE(testing::drawn_pixels(p.frame.target.screen).empty());
}

// Triangles wholly in front of the near plane take a short path, shorter still when they lie
// inside the window; on shapes where rounding decides it must leave the clipping path's bytes
// exactly, overlaps and depth ties included.
TEST(FillTriangle, TheShortPathLeavesWhatTheClippingPathLeaves) {
  struct Shape {
    const char* name;
    float spread;  // how far the corners lie from the shape's centre
    float reach;   // how far centres lie from the axis
    float z;       // the nearest depth; corners lie up to 4 behind it
    // Corners on screen pixels, in pixels: with scales 256 and 128 at depth 4 they project
    // exactly, so spans end on whole pixels and runs tie with their ends.
    bool on_pixels = false;
  };
  const std::vector<Shape> shapes{{"small", 0.15f, 1.5f, 4.0f},
                                  {"large", 1.5f, 1.0f, 4.0f},
                                  {"slivers", 0.02f, 2.0f, 3.0f},
                                  {"past the window edges", 2.0f, 8.0f, 3.0f},
                                  {"on the near plane", 0.3f, 0.5f, 1.0f},
                                  {"on pixels", 12.0f, 60.0f, 4.0f, true},
                                  {"on pixels at the window edges", 8.0f, 160.0f, 4.0f, true}};
  std::mt19937 random(29);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  for (const Shape& shape : shapes) {
    for (const float quality : {0.0f, 9.99f}) {
      ViewParams view = testing::default_view(quality);
      if (shape.on_pixels) {
        view.scale_x = 256.0f;
        view.scale_y = 128.0f;
      }
      // The two frames are kept through all 80 rounds, so later triangles overlap earlier ones and
      // the depth test has to decide alike on both paths.
      Frame fast;
      Frame general;
      for (int round = 0; round < 80; ++round) {
        float cx = shape.reach * unit(random);
        float cy = shape.reach * unit(random);
        if (shape.on_pixels && shape.reach >= 160.0f) {
          // Beside a left or right edge in even rounds, a top or bottom edge in odd ones.
          const float side = unit(random) < 0.0f ? -1.0f : 1.0f;
          // Puts the centre within 3 pixels of an edge while corners reach up to 8 from it, so the
          // triangles end up inside, across or just beyond it.
          if (round % 2 == 0) cx = side * (160.0f + 3.0f * unit(random));
          cy = round % 2 == 0 ? 0.6f * cy : side * (100.0f + 3.0f * unit(random));
        } else if (shape.on_pixels) {
          // The window is 200 high to 320 wide, so centres are spread less far vertically than
          // horizontally.
          cy *= 0.6f;
        }
        std::array<Point3, 3> p;
        for (Point3& corner : p) {
          corner = {cx + shape.spread * unit(random), cy + shape.spread * unit(random),
                    shape.z + 2.0f * (unit(random) + 1.0f)};
          if (shape.on_pixels) {
            // A whole pixel count survives the projection exactly: x = 37 becomes 37 / 64, and 37
            // / 64 / 4 * 256 is 37 again. The random depth is replaced by the shape's own, so all
            // these triangles lie in one plane and their depths tie wherever they overlap.
            corner = {std::round(corner.x) / 64, std::round(corner.y) / 32, shape.z};
          }
        }
        // Every seventh round draws in colour 0, which looks empty on the screen but can still
        // show in the depths. The luster goes through 0, 1 and 2.
        const Ink drawn{static_cast<std::uint8_t>(round % 7 == 0 ? 0 : 1 + round % 200),
                        static_cast<std::uint8_t>(round % 3)};
        fill_triangle(fast.target, p[0], p[1], p[2], drawn, view);
        detail::fill_triangle_clipping(general.target, p[0], p[1], p[2], drawn, view);
        // The last plotted point is checked after every round, because the next drawing overwrites
        // it and the frames at the end would no longer show a difference.
        ASSERT_EQ(fast.target.last_plotted.sx, general.target.last_plotted.sx) << shape.name;
        ASSERT_EQ(fast.target.last_plotted.sy, general.target.last_plotted.sy) << shape.name;
      }
      EXPECT_GT(testing::drawn_count(fast.target.screen), 500) << shape.name;
      EXPECT_EQ(fast.target.screen, general.target.screen) << shape.name << ", quality " << quality;
      // Compares bits and not values, so a 0 in place of a -0 is caught too.
      EXPECT_EQ(std::memcmp(fast.target.depth.data(), general.target.depth.data(),
                            sizeof fast.target.depth),
                0)
          << shape.name << ", quality " << quality;
      EXPECT_EQ(fast.target.luster, general.target.luster) << shape.name << ", quality " << quality;
    }
  }
}

// A target between two guard bands: nothing may be written beside it.
struct Guarded {
  // Members lie in memory in the order they are declared, so a write just before or just after the
  // target lands in one of these bands of 2048 bytes.
  std::array<std::uint64_t, 256> before;
  RenderTarget target;
  std::array<std::uint64_t, 256> after;
};
constexpr std::uint64_t guard = 0xA5A5'5A5A'A5A5'5A5Aull;

TEST(BadInput, AnyCoordinatesStayInsideTheFrameAndEnd) {
  // The values sit on and around the near plane, at both zeros, near the top of the float range,
  // where products overflow, and at infinity and NaN. Each coordinate is picked by itself, so they
  // mix within one point.
  const std::vector<float> values{0.0f, 1.0f,     -1.0f,     0.999999f, 1e30f, -1e30f,
                                  nan,  infinity, -infinity, 1e-30f,    3e38f, -0.0f};
  std::mt19937 random(11);
  std::uniform_int_distribution<std::size_t> pick(0, values.size() - 1);
  const auto point = [&] {
    return Point3{values[pick(random)], values[pick(random)], values[pick(random)]};
  };
  // The target holds several arrays of 64000 pixels, so it is placed on the heap to spare the
  // stack.
  auto guarded = std::make_unique<Guarded>();
  guarded->before.fill(guard);
  guarded->after.fill(guard);
  // The frame is not cleared again between rounds or qualities, so bad shapes also meet depths
  // left by earlier bad shapes.
  reset_depth_memory(guarded->target);
  RenderTarget& target = guarded->target;
  for (const float quality : {0.0f, 9.99f}) {
    const ViewParams view = testing::default_view(quality);
    PointMeasure m;
    for (int round = 0; round < 600; ++round) {
      const Point3 a = point(), b = point(), c = point();
      fill_triangle(target, a, b, c, ink, view);
      draw_line(target, a, b, ink, view);
      plot_adaptive_point(target, a, view, m, ink, round % 2 == 0);
      measure_row_distance(target, b, view, m);
      plot_depth_tested(target, a.x, a.y, a.z, ink);
    }
  }
  EXPECT_GT(testing::drawn_count(target.screen), 10000) << "the rounds drew little";
  for (const std::uint64_t word : guarded->before) ASSERT_EQ(word, guard);
  for (const std::uint64_t word : guarded->after) ASSERT_EQ(word, guard);
  // A stored NaN would upset later depth tests at its pixel, since every ordered comparison with
  // NaN is false.
  for (const float depth : target.depth) ASSERT_FALSE(std::isnan(depth));
}

TEST(BadInput, ABadScanStepStillEnds) {
  Frame frame;
  // None of these can carry a scan line forward: 0 stays put, -1 goes backwards, NaN makes every
  // comparison false, and 1e-30 vanishes when added to a coordinate of ordinary size. The test
  // passes only if the calls return and have drawn something.
  for (const float step : {0.0f, -1.0f, nan, 1e-30f}) {
    ViewParams view = testing::default_view();
    view.scan_step = step;
    fill_triangle(frame.target, {-5, -5, 10}, {5, -5, 10}, {0, 5, 10}, ink, view);
    draw_line(frame.target, {-5, -5, 10}, {5, 5, 10}, ink, view);
  }
  EXPECT_GT(testing::drawn_count(frame.target.screen), 1000);
}

}  // namespace
}  // namespace korvand::render
