#include "execution/draw_loops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "execution/part_fixture.h"
#include "render/camera.h"
#include "support/build_variant.h"

namespace korvand::execution {
namespace {

using testing::MeshRecorder;
using testing::PartFixture;

// Camera space is the part's own space here: the camera sits at the origin and nothing moves.
double distance(const render::Point3& a, const render::Point3& b) {
  return std::hypot(double{a.x} - b.x, double{a.y} - b.y, double{a.z} - b.z);
}

std::vector<std::string> grid(bool wire) {
  std::vector<std::string> lines;
  if (wire) lines.push_back("WIRE");
  for (const char* line :
       {"DRAW V = 0 TO 1", " DRAW U = 0 TO 1", "  X = U", "  Y = V", "  Z = 5"}) {
    lines.emplace_back(line);
  }
  return lines;
}

TEST(DrawLoops, OneDrawIsAPolylineOfModeSegments) {
  for (const int mode : {1, 2, 4, 7, 99}) {
    PartFixture part;
    part.draw_state.mode = static_cast<std::int16_t>(mode);
    part.run({"DRAW U = 0 TO 1", " X = U", " Y = 0", " Z = 5"});
    const auto& lines = part.mesh.lines;
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(mode)) << mode;
    EXPECT_TRUE(part.mesh.triangles.empty());
    // Each segment goes from the point before to the new one, and the last lands exactly on 1.
    EXPECT_EQ(lines.front().b, (render::Point3{0.0f, 0.0f, 5.0f}));
    EXPECT_EQ(lines.back().a, (render::Point3{1.0f, 0.0f, 5.0f})) << mode;
    for (std::size_t k = 1; k < lines.size(); ++k) EXPECT_EQ(lines[k].b, lines[k - 1].a);
  }
}

TEST(DrawLoops, ModeFourLineHasEvenSteps) {
  PartFixture part;
  part.draw_state.mode = 4;
  part.run({"DRAW U = 0 TO 1", " X = U", " Y = 0", " Z = 5"});
  ASSERT_EQ(part.mesh.lines.size(), 4u);
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_FLOAT_EQ(part.mesh.lines[k].a.x, 0.25f * static_cast<float>(k + 1));
  }
  EXPECT_GT(part.lit_pixels(), 40);  // a line about 100 pixels long
}

TEST(DrawLoops, DownwardsRange) {
  PartFixture part;
  part.draw_state.mode = 5;
  part.run({"DRAW U = 1 TO 0", " X = U", " Y = 0", " Z = 5"});
  ASSERT_EQ(part.mesh.lines.size(), 5u);
  EXPECT_EQ(part.mesh.lines.front().b.x, 1.0f);
  EXPECT_EQ(part.mesh.lines.back().a.x, 0.0f);
  for (const auto& line : part.mesh.lines) EXPECT_LT(line.a.x, line.b.x);
}

// Two combined DRAW lines: a grid of n x n quadrilaterals, two triangles each, every
// quadrilateral with its diagonal; with WIRE only the grid lines.
TEST(DrawLoops, TwoCombinedMakeAGrid) {
  for (const int n : {1, 2, 3, 6}) {
    for (const bool wire : {false, true}) {
      PartFixture part;
      part.draw_state.mode = static_cast<std::int16_t>(n);
      part.run(grid(wire));
      const std::size_t triangles = wire ? 0 : 2 * n * n;
      const std::size_t grid_lines = 2 * n * (n + 1);
      const std::size_t diagonals = wire ? 0 : n * n;
      EXPECT_EQ(part.mesh.triangles.size(), triangles) << n << wire;
      EXPECT_EQ(part.mesh.lines.size(), grid_lines + diagonals) << n << wire;
    }
  }
}

// The assignments of the body are repeated in the sets that lag, so every triangle joins
// neighbouring grid points: no vertex comes from a stale row or layer.
TEST(DrawLoops, TrianglesJoinNeighbouringPoints) {
  const struct {
    std::vector<std::string> lines;
    float step;
  } cases[] = {
      {{"DRAW V = 0 TO 1", " DRAW U = 0 TO 1", "  X = U * 2", "  Y = V * 2", "  Z = 5"}, 0.5f},
      {{"DRAW W = 0 TO 1", " DRAW V = 0 TO 1", "  DRAW U = 0 TO 1", "   X = U * 2", "   Y = V * 2",
        "   Z = 5 + W * 2"},
       0.5f},
  };
  for (const auto& c : cases) {
    PartFixture part;
    part.draw_state.mode = 4;
    part.run(c.lines);
    ASSERT_FALSE(part.mesh.triangles.empty());
    for (const auto& t : part.mesh.triangles) {
      for (const render::Point3* p : {&t.p0, &t.p1, &t.p2}) {
        for (const render::Point3* q : {&t.p0, &t.p1, &t.p2}) {
          EXPECT_LE(std::fabs(p->x - q->x), c.step + 1e-5f);
          EXPECT_LE(std::fabs(p->y - q->y), c.step + 1e-5f);
          EXPECT_LE(std::fabs(p->z - q->z), c.step + 1e-5f);
        }
      }
      EXPECT_GT(distance(t.p0, t.p1) * distance(t.p1, t.p2) * distance(t.p0, t.p2), 0.0);
    }
  }
}

TEST(DrawLoops, WireDrawsWithLusterZero) {
  for (const bool wire : {false, true}) {
    PartFixture part;
    part.draw_state.mode = 3;
    std::vector<std::string> lines = grid(wire);
    lines.insert(lines.begin(), "LUSTER 2");
    part.run(lines);
    int lit = 0;
    for (int k = 0; k < render::screen_size; ++k) {
      if (part.target->screen[static_cast<std::size_t>(k)] == 0) continue;
      ++lit;
      EXPECT_EQ(render::luster_at(part.target->luster, k), wire ? 0 : 2);
    }
    EXPECT_GT(lit, 0);
  }
}

TEST(DrawLoops, DiskIsOneBandOfModeQuadrilaterals) {
  for (const float r1 : {0.0f, 1.0f}) {
    PartFixture part;
    part.draw_state.mode = 8;
    part.run({"DISK A, B, C, D AT 0, 0 SIZE " + std::to_string(r1) + ", 2", " X = A", " Y = B",
              " Z = 10"});
    ASSERT_EQ(part.mesh.triangles.size(), 16u) << r1;
    for (const auto& t : part.mesh.triangles) {
      for (const render::Point3* p : {&t.p0, &t.p1, &t.p2}) {
        const double radius = std::hypot(double{p->x}, double{p->y});
        EXPECT_TRUE(std::fabs(radius - r1) < 1e-5 || std::fabs(radius - 2.0) < 1e-5) << radius;
      }
    }
    // With r1 = 0 a filled octagon: its centre is drawn.
    EXPECT_EQ(part.pixel(160, 100) != 0, r1 == 0.0f);
  }
}

TEST(DrawLoops, CylinderIsOneBandAlongItsLength) {
  PartFixture part;
  part.draw_state.mode = 12;
  part.run({"CYLINDER A, B, C, D AT -1, 0, 0 SIZE 2, 1, 0.5", " X = B", " Y = A", " Z = C + 10"});
  ASSERT_EQ(part.mesh.triangles.size(), 24u);
  for (const auto& t : part.mesh.triangles) {
    for (const render::Point3* p : {&t.p0, &t.p1, &t.p2}) {
      const double radius = std::hypot(double{p->x}, double{p->z} - 10.0);
      // Radius 1 at height -1, radius 0.5 at height 1.
      EXPECT_NEAR(radius, p->y < 0.0f ? 1.0 : 0.5, 1e-5);
    }
  }
}

TEST(DrawLoops, SphereIsModeBandsOfModeQuadrilaterals) {
  for (const int n : {3, 6, 10}) {
    PartFixture part;
    part.draw_state.mode = static_cast<std::int16_t>(n);
    part.run({"SPHERE A, B AT 0, 0, 10 SIZE 2"});
    EXPECT_EQ(part.mesh.triangles.size(), static_cast<std::size_t>(2 * n * n)) << n;
    for (const auto& t : part.mesh.triangles) {
      for (const render::Point3* p : {&t.p0, &t.p1, &t.p2}) {
        EXPECT_NEAR(distance(*p, {0.0f, 0.0f, 10.0f}), 2.0, 1e-5);
      }
    }
  }
}

TEST(DrawLoops, SphereOfRadiusZeroRunsItsBlockOnce) {
  PartFixture part;
  part.draw_state.mode = 6;
  part.run({"SET RUNS = 0", "SPHERE A, B AT 0, 0, 10 SIZE 0", " RUNS = RUNS + 1",
            "DISK A, B, C, D AT 0, 0 SIZE 0, 1", " X = A", " Y = B", " Z = 10"});
  EXPECT_EQ(part.global("RUNS"), 1.0f);
  EXPECT_TRUE(part.channel.raised.empty()) << part.draw_state.line_message;
  EXPECT_EQ(part.mesh.triangles.size(), 12u);  // the disk's alone
}

// The loop variables the circular loops hand to the body: the angle runs from -pi to pi on
// every ring, the radius from r1 to r2, the height of a cylinder from h to h + l.
TEST(DrawLoops, CircularLoopVariables) {
  const struct {
    const char* statement;
    const char* angle;
    const char* ring;
    float low;
    float high;
  } cases[] = {
      {"DISK A, B, C, D AT 0, 0 SIZE 1, 3", "D", "C", 1.0f, 3.0f},
      {"CYLINDER A, B, C, D AT 2, 0, 0 SIZE 5, 1, 1", "D", "A", 2.0f, 7.0f},
      {"SPHERE D, C AT 0, 0, 10 SIZE 1", "D", "C", -1.5707964f, 1.5707964f},
  };
  for (const auto& c : cases) {
    PartFixture part;
    part.draw_state.mode = 4;
    const std::string angle = c.angle;
    const std::string ring = c.ring;
    part.run({"SET LOW = 9", "SET HIGH = -9", "SET RMIN = 9", "SET RMAX = -9", c.statement,
              " IF " + angle + " < LOW", "  LOW = " + angle, " IF " + angle + " > HIGH",
              "  HIGH = " + angle, " IF " + ring + " < RMIN", "  RMIN = " + ring,
              " IF " + ring + " > RMAX", "  RMAX = " + ring, " Z = Z + 10"});
    EXPECT_FLOAT_EQ(part.global("LOW"), -3.1415927f) << c.statement;
    EXPECT_NEAR(part.global("HIGH"), 3.1415927f, 1e-5) << c.statement;
    EXPECT_FLOAT_EQ(part.global("RMIN"), c.low) << c.statement;
    EXPECT_FLOAT_EQ(part.global("RMAX"), c.high) << c.statement;
  }
}

TEST(DrawLoops, EmptyBlockSweepsWithoutStatements) {
  PartFixture part;
  part.draw_state.mode = 6;
  part.run({"SET RUNS = 0", "Y = 0", "Z = 5", "DRAW X = 0 TO 1", "RUNS = RUNS + 1"});
  EXPECT_EQ(part.mesh.lines.size(), 6u);
  EXPECT_EQ(part.global("RUNS"), 1.0f);
}

// A user break in a loop that runs no statements: asked at the start of every ring.
TEST(DrawLoops, EmptyBlockLoopStopsOnAKeyAtANewRing) {
  PartFixture part;
  part.draw_state.mode = 99;
  // Polled at the start, after each of the four statements, then at the first new ring.
  part.channel.type_after_polls = 6;
  part.run({"X = 0", "Y = 0", "Z = 5", "DISK A, B, C, D AT 0, 0 SIZE 0, 1", "AFTER = 1"});
  EXPECT_FALSE(part.has_global("AFTER"));
  EXPECT_TRUE(part.channel.pending.has_value());
  EXPECT_EQ(part.mesh.lines.size(), 99u);  // the first ring, and no more
}

// Mode 0: a surface far off the window is crossed in a few large steps and plots nothing.
TEST(DrawLoops, AdaptiveLoopOffTheWindowTakesLargeSteps) {
  if (!language::has_point_mode) GTEST_SKIP() << korvand::testing::no_point_mode;
  PartFixture part;
  part.draw_state.mode = 0;
  part.run({"DRAW U = 0 TO 1000", " X = 500 + U", " Y = 0", " Z = 10"});
  EXPECT_EQ(part.lit_pixels(), 0);
  EXPECT_LT(part.mesh.points.size(), 40u);
}

// Mode 0 on a flat surface seen head on: every pixel of it set, at quality 0 each about once;
// a higher quality settles on denser points.
TEST(DrawLoops, AdaptiveSurfaceHasAboutOnePointPerPixel) {
  if (!language::has_point_mode) GTEST_SKIP() << korvand::testing::no_point_mode;
  double previous_overdraw = 0.0;
  for (const float quality : {0.0f, 5.0f, 9.0f}) {
    PartFixture part;
    part.draw_state.mode = 0;
    part.draw_state.quality = quality;
    // The square from -1 to 1 at depth 10 spans about 103 x 83 pixels.
    part.run({"DRAW V = -1 TO 1", " DRAW U = -1 TO 1", "  X = U", "  Y = V", "  Z = 10"});
    const double scale_x = part.camera.scale_x;
    const double scale_y = part.camera.scale_y;
    const int width = static_cast<int>(2 * scale_x / 10);
    const int height = static_cast<int>(2 * scale_y / 10);
    // No hole inside the square's image, nothing outside it.
    int holes = 0;
    for (int y = 100 - height / 2 + 2; y < 100 + height / 2 - 2; ++y) {
      for (int x = 160 - width / 2 + 2; x < 160 + width / 2 - 2; ++x)
        holes += part.pixel(x, y) == 0;
    }
    EXPECT_EQ(holes, 0) << quality;
    const int lit = part.lit_pixels();
    EXPECT_LE(lit, (width + 2) * (height + 2));
    const double overdraw = static_cast<double>(part.mesh.points.size()) / lit;
    EXPECT_GT(overdraw, previous_overdraw) << quality;
    if (quality == 0.0f) {
      EXPECT_LT(overdraw, 2.5);
    }
    previous_overdraw = overdraw;
  }
}

TEST(DrawLoops, AdaptiveDiskCoversItsArea) {
  if (!language::has_point_mode) GTEST_SKIP() << korvand::testing::no_point_mode;
  PartFixture part;
  part.draw_state.mode = 0;
  part.run({"DISK A, B, C, D AT 0, 0 SIZE 0, 1", " X = A", " Y = B", " Z = 10"});
  // An ellipse of half-axes scale x / 10 and scale y / 10 pixels.
  const double area = 3.14159265 * part.camera.scale_x / 10 * part.camera.scale_y / 10;
  EXPECT_NEAR(part.lit_pixels(), area, area * 0.06);
  EXPECT_NE(part.pixel(160, 100), 0);
}

TEST(DrawLoops, AdaptiveSphereCoversItsDisc) {
  if (!language::has_point_mode) GTEST_SKIP() << korvand::testing::no_point_mode;
  PartFixture part;
  part.draw_state.mode = 0;
  part.run({"SPHERE A, B AT 0, 0, 10 SIZE 1"});
  // Seen from 10 away, the outline is a circle of angular radius asin(0.1).
  const double r = std::tan(std::asin(0.1));
  const double area = 3.14159265 * r * part.camera.scale_x * r * part.camera.scale_y;
  EXPECT_NEAR(part.lit_pixels(), area, area * 0.06);
}

// The body's colour at each point is the colour the mesh is drawn with there: a MARK block
// paints its region onto the surface.
TEST(DrawLoops, MarkPaintsOntoTheSurface) {
  PartFixture part;
  part.draw_state.mode = language::has_point_mode ? 0 : 60;
  part.run({"DRAW V = -1 TO 1", " DRAW U = -1 TO 1", "  COLOR 20", "  MARK U, V : 0, 0 \xae 0.5",
            "   COLOR 44", "  X = U", "  Y = V", "  Z = 10"});
  EXPECT_EQ(part.pixel(160, 100), 44);
  EXPECT_EQ(part.pixel(160 - 45, 100 - 35), 20);
}

}  // namespace
}  // namespace korvand::execution
