// Reference scenes: fixed pictures whose checksums are written here, so that every build computes
// the very same pixels and depths. The armel build, whose float arithmetic is all done by the
// compiler's software routines, runs these too and must arrive at the same checksums. The scenes
// lean on what differs most between machines: rotations through sines and cosines, perspective
// division, clipping at the near plane and functions of the detail language.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "render/render_fixture.h"

namespace korvand::render {
namespace {

using render::PositionList;
using testing::DetailRun;
using testing::Frame;
using testing::frame_hash;
using testing::TestLine;

constexpr double pi = std::numbers::pi;

Ink shade(int group, double brightness) {
  const int level = static_cast<int>(std::floor(1.0 + 14.0 * std::fmax(0.0, brightness)));
  return {static_cast<std::uint8_t>(group * 16 + level), 1};
}

Point3 moved(Point3 point, const PositionList& list) {
  apply_list_forward(point, list);
  return point;
}

// A torus tilted about all three axes, filled, each quad shaded by its normal.
void rotated_torus(RenderTarget& target) {
  PositionList list;
  list.append(render::shift_kind(render::axis_z), 11.0f);
  list.append(render::rotate_kind(render::axis_z), 0.3f);
  list.append(render::rotate_kind(render::axis_y), -0.5f);
  list.append(render::rotate_kind(render::axis_x), 0.9f);
  const ViewParams view = testing::default_view();
  constexpr int around = 32, section = 16;
  const auto at = [&](int i, int j) {
    const double u = 2 * pi * i / around, v = 2 * pi * j / section;
    const double r = 2.2 + 0.8 * std::cos(v);
    return moved({static_cast<float>(r * std::cos(u)), static_cast<float>(0.8 * std::sin(v)),
                  static_cast<float>(r * std::sin(u))},
                 list);
  };
  for (int i = 0; i < around; ++i) {
    for (int j = 0; j < section; ++j) {
      const Point3 a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
      // Brightness from the normal of the quad's first triangle against a light from the front.
      const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
      const double vx = d.x - a.x, vy = d.y - a.y, vz = d.z - a.z;
      const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
      const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
      const Ink ink = shade(3 + (i + j) % 2, length > 0 ? std::fabs(nz) / length : 0.0);
      fill_triangle(target, a, b, c, ink, view);
      fill_triangle(target, a, c, d, ink, view);
    }
  }
}

// The wire frame of a globe around a point just ahead of the camera: its near side lies behind
// the near plane, so most lines are clipped there or at the window's edge.
void wire_globe(RenderTarget& target) {
  const ViewParams view = testing::default_view(4.0f);
  PositionList list;
  list.append(render::shift_kind(render::axis_x), 1.2f);
  list.append(render::shift_kind(render::axis_z), 3.9f);
  list.append(render::rotate_kind(render::axis_x), 0.4f);
  constexpr int meridians = 18, parallels = 9;
  const auto at = [&](int i, int j) {
    const double u = 2 * pi * i / meridians, v = pi * j / parallels - pi / 2;
    return moved(
        {static_cast<float>(3 * std::cos(v) * std::cos(u)), static_cast<float>(3 * std::sin(v)),
         static_cast<float>(3 * std::cos(v) * std::sin(u))},
        list);
  };
  for (int i = 0; i < meridians; ++i) {
    for (int j = 0; j < parallels; ++j) {
      const Ink ink = shade(6 + j % 4, 0.4 + 0.6 * j / parallels);
      draw_line(target, at(i, j), at(i, j + 1), ink, view);
      draw_line(target, at(i, j), at(i + 1, j), ink, view);
    }
  }
}

// Long slivers receding to the horizon from behind the camera, with a coarse scan step: the
// depth of nearly parallel edges interpolated over a depth range of ten thousand.
void horizon_slivers(RenderTarget& target) {
  const ViewParams view = testing::default_view(7.0f);
  for (int k = 0; k < 24; ++k) {
    const float x = -6.0f + 0.5f * static_cast<float>(k);
    const float far = 50.0f * static_cast<float>(k * k + 1);
    fill_triangle(target, {x, -1.2f, -4.0f}, {x + 0.45f, -1.2f, -3.0f}, {x * 0.01f, -1.0f, far},
                  shade(k % 15 + 1, 0.5 + 0.02 * k), view);
  }
}

// A fan of POLYGON statements whose corners are expressions of the detail language, through a
// part list and an inverted camera list.
void polygon_fan(RenderTarget& target) {
  DetailRun run;
  PositionList part, placement, camera;
  part.append(render::rotate_kind(render::axis_y), 0.6f);
  placement.append(render::shift_kind(render::axis_z), 7.0f);
  camera.append(render::rotate_kind(render::axis_z), 0.25f);
  camera.append(render::shift_kind(render::axis_y), 0.5f);
  std::int16_t luster = 1;
  for (int i = 0; i < 12; ++i) {
    const std::string a = std::to_string(i) + " * 0.5236";
    const std::string b = std::to_string(i + 1) + " * 0.5236";
    TestLine line("POLYGON 3 * COS(" + a + "), 2 * SIN(" + a + "), ATAN(" + a + ") : 3 * COS(" + b +
                  "), 2 * SIN(" + b + "), SQRT(" + b + ") : 0, 0, LOG(" + std::to_string(i + 2) +
                  ") ^ 2 - 1");
    polygon_statement(line.ref(), run.set, testing::default_view(1.0f), {part, placement, camera},
                      static_cast<std::int16_t>(16 * (i % 12 + 1) + 9), luster, false, target);
  }
  EXPECT_EQ(run.set.errors, 0);
}

struct ReferenceScene {
  const char* name;
  void (*draw)(RenderTarget&);
  int least_pixels;  // so that a picture that lost its subject cannot be taken as the reference
  std::uint64_t hash;
};

const ReferenceScene scenes[] = {
    {"rotated_torus", rotated_torus, 30000, 1495660192169835358ull},
    {"wire_globe", wire_globe, 1800, 18328197579209954350ull},
    {"horizon_slivers", horizon_slivers, 22000, 6434175767340200201ull},
    {"polygon_fan", polygon_fan, 30000, 2822938891638436151ull},
};

void PrintTo(const ReferenceScene& scene, std::ostream* out) {
  *out << scene.name;
}

class ReferenceScenes : public ::testing::TestWithParam<ReferenceScene> {};

TEST_P(ReferenceScenes, ComputeTheSamePixelsAndDepthsOnEveryMachine) {
  const ReferenceScene& scene = GetParam();
  Frame frame;
  scene.draw(frame.target);
  testing::save_scene(frame.target.screen, std::string("reference_") + scene.name);
  EXPECT_GE(testing::drawn_count(frame.target.screen), scene.least_pixels);
  EXPECT_EQ(frame_hash(frame.target), scene.hash) << "the picture changed";
}

INSTANTIATE_TEST_SUITE_P(Table, ReferenceScenes, ::testing::ValuesIn(scenes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvand::render
