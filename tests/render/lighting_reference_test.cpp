// The lighting by vectors against the angle form it replaced, on random drawings: random meshes
// of spheres and loose triangles in random colours and lusters, under random cameras and
// lights.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

#include "render/angle_lighting.h"
#include "render/render_fixture.h"

namespace korvand::render {
namespace {

using testing::Frame;

constexpr double pi = std::numbers::pi;

// Camera, meshes, colours and lights all draw on the one generator below, in constructor order. An
// added, removed or moved call to uniform therefore changes everything that comes after it, for
// the same seed.
struct RandomScene {
  explicit RandomScene(unsigned seed) : random(seed) {
    set_camera_scales(view, static_cast<float>(uniform(0.3, 2.2)),
                      static_cast<float>(uniform(0.5, 1.2)));
    const ViewParams params = make_view_params(view.scale_x, view.scale_y, 0.0f);
    // The cast cuts the fraction off, so a range of 1 to 4 gives 1, 2 or 3 spheres; the other
    // counts here work the same way.
    const int spheres = static_cast<int>(uniform(1, 4));
    for (int s = 0; s < spheres; ++s) sphere(params);
    const int loose = static_cast<int>(uniform(0, 12));
    // The three corners are independent, so a loose triangle may cut through a sphere or another
    // triangle and leave the depth test to decide pixel by pixel.
    for (int t = 0; t < loose; ++t) {
      const Point3 a = point(), b = point(), c = point();
      fill_triangle(frame.target, a, b, c, ink(), params);
    }
    const int lights = static_cast<int>(uniform(1, 4));
    for (int l = 0; l < lights; ++l) {
      // About three rounds in ten put an ambience in front of their light, so the list holds
      // between one and six terms.
      if (uniform(0, 1) < 0.3)
        terms.push_back({true, static_cast<float>(uniform(0, 0.4)), {}, 0.0f});
      LightSource source;
      // The other four in ten keep the default position, which makes them lights at the camera, so
      // most scenes mix both kinds.
      if (uniform(0, 1) < 0.6) {
        const Point3 p = point();
        source = {p.x * 3.0f, p.y * 3.0f, p.z - 20.0f, 0.0f};
      }
      // Whole exponents, the usual, and others.
      const double specular = uniform(0, 1) < 0.5 ? 4 * std::floor(uniform(0, 5)) : uniform(0, 20);
      // In the whole-number branch floor gives 0 to 4, so the exponent is 0, 4, 8, 12 or 16.
      source.specular = static_cast<float>(specular);
      const float radial = uniform(0, 1) < 0.3 ? static_cast<float>(uniform(5, 40)) : 0.0f;
      terms.push_back({false, static_cast<float>(uniform(0.2, 1.2)), source, radial});
    }
  }

  // The distribution is built anew for each call and keeps nothing between calls; only the
  // generator advances.
  double uniform(double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(random);
  }
  // Depths start at 8 and sphere radii stay below 6, so even a sphere's nearest point lies beyond
  // z = 2, in front of the near plane at 1.
  Point3 point() {
    return {static_cast<float>(uniform(-12, 12)), static_cast<float>(uniform(-8, 8)),
            static_cast<float>(uniform(8, 40))};
  }
  // The high four bits hold a group of 1 to 15 and the low four a shade of 0 to 15, so the colour
  // runs from 16 to 255 and cannot be the 0 of an empty pixel.
  Ink ink() {
    const auto group = static_cast<int>(uniform(1, 16));
    const auto shade = static_cast<int>(uniform(0, 16));
    return {static_cast<std::uint8_t>(group * 16 + shade),
            static_cast<std::uint8_t>(uniform(0, 1) < 0.5 ? 1 : 2)};
  }
  // A sphere of quads, each its own shade of one group, tilted at random.
  void sphere(const ViewParams& params) {
    const Point3 centre = point();
    const double radius = uniform(1.5, 6), tilt = uniform(0, pi), turn = uniform(0, pi);
    const int around = static_cast<int>(uniform(8, 40)), section = around / 2;
    const Ink base = ink();
    // Gives the mesh corner at step i around and step j from pole to pole, where v runs from -pi /
    // 2 to pi / 2. It is tilted about the x axis, then turned about the y axis. Each rotation
    // needs both old coordinates for its second line, so the new y and x wait in y1 and x1.
    const auto at = [&](int i, int j) {
      const double u = 2 * pi * i / around, v = pi * j / section - pi / 2;
      double x = radius * std::cos(v) * std::cos(u), y = radius * std::sin(v),
             z = radius * std::cos(v) * std::sin(u);
      const double y1 = y * std::cos(tilt) - z * std::sin(tilt);
      z = y * std::sin(tilt) + z * std::cos(tilt);
      const double x1 = x * std::cos(turn) - z * std::sin(turn);
      z = x * std::sin(turn) + z * std::cos(turn);
      x = x1;
      return Point3{static_cast<float>(centre.x + x), static_cast<float>(centre.y + y1),
                    static_cast<float>(centre.z + z)};
    };
    // Each quad is split along the diagonal from (i, j) to (i + 1, j + 1). At the poles two of its
    // corners fall together, so one of the two triangles there has next to no area.
    for (int i = 0; i < around; ++i) {
      for (int j = 0; j < section; ++j) {
        Ink quad = base;
        // Keeps the group and replaces the shade: a base of 0x5C at i = 3, j = 15 gives 18 % 16 =
        // 2 and so 0x52. Neighbouring quads thus differ in shade but share their group.
        quad.colour = static_cast<std::uint8_t>((base.colour & 0xF0) | ((i + j) % 16));
        fill_triangle(frame.target, at(i, j), at(i + 1, j), at(i + 1, j + 1), quad, params);
        fill_triangle(frame.target, at(i, j), at(i + 1, j + 1), at(i, j + 1), quad, params);
      }
    }
  }

  std::mt19937 random;
  Frame frame;
  CameraView view;
  std::vector<LightTerm> terms;
};

// Each form lights its own copy of the same drawing, and the unlit original stays untouched as the
// base for shade_difference. The limit must hold for each seed by itself and for the sum over all
// forty.
TEST(LightingByVectors, KeepsToTheAngleFormOnRandomScenes) {
  testing::ShadeDifference sum;
  for (unsigned seed = 1; seed <= 40; ++seed) {
    RandomScene scene(seed);
    const RenderTarget& drawn = scene.frame.target;
    const PixelRays rays(scene.view);
    Frame by_vectors, by_angles;
    by_vectors.target = drawn;
    by_angles.target = drawn;
    light_pass(by_vectors.target, [&](int k, int luster) -> std::optional<float> {
      return light_total(scene.terms, k, luster, by_vectors.target, rays);
    });
    light_pass(by_angles.target, [&](int k, int luster) -> std::optional<float> {
      return testing::angle_light_total(scene.terms, k, luster, scene.view, by_angles.target);
    });
    const testing::ShadeDifference d =
        testing::shade_difference(drawn, by_vectors.target.screen, by_angles.target.screen);
    // Without enough lit pixels the comparison would pass on an almost empty picture.
    EXPECT_GT(d.lit, 500) << "seed " << seed;
    EXPECT_TRUE(testing::within_a_shade(d)) << "seed " << seed;
    sum += d;
  }
  EXPECT_TRUE(testing::within_a_shade(sum));
  RecordProperty("lit", sum.lit);
  RecordProperty("differing", sum.differing);
}

// Slopes alone, where the angle form's tangent is unguarded only in a band no pixel reaches.
TEST(LightingByVectors, SlopesMatchTheAngleForm) {
  for (unsigned seed = 1; seed <= 10; ++seed) {
    RandomScene scene(seed);
    const RenderTarget& drawn = scene.frame.target;
    // The screen's width of 320 is no multiple of 3, so the tested columns shift from row to row:
    // after pixel 318 comes 321, which is column 1 of row 1.
    for (int k = 0; k < screen_size; k += 3) {
      if (!is_lit(drawn, k)) continue;
      const SurfaceSlopes a = testing::angle_surface_slopes(k, drawn, scene.view);
      const SurfaceSlopes v = surface_slopes(k, drawn, scene.view);
      // The tolerance is 1e-4 for slopes up to 1 and grows in proportion above that, so a slope of
      // 200 may be off by 0.02. Two slopes both beyond 1e4 count as equal whatever their size or
      // sign, since the tangent runs away near a right angle.
      const auto close = [](float x, float y) {
        return std::fabs(x - y) <= 1e-4f * std::max(1.0f, std::fabs(x)) ||
               (std::fabs(x) > 1e4f && std::fabs(y) > 1e4f);
      };
      EXPECT_TRUE(close(a.horizontal, v.horizontal))
          << k << ": " << a.horizontal << " " << v.horizontal;
      EXPECT_TRUE(close(a.vertical, v.vertical)) << k << ": " << a.vertical << " " << v.vertical;
      EXPECT_EQ(a.horizontal_angle, v.horizontal_angle);
      EXPECT_EQ(a.vertical_angle, v.vertical_angle);
    }
  }
}

// The pass of terms, pixels side by side, against light_total pixel by pixel: the same bits,
// on random drawings with lit pixels along the screen's edges and some at depth 0 (which the
// general form lights), under the scene's random lights and under ambiences and lights at the
// camera alone (whole exponents and others), which take a form of their own.
TEST(TermsLightPass, GivesEveryPixelTheBitsOfItsOwnTotal) {
  // Counts the runs in which the pass asked a second time and was told to stop. Eight seeds with
  // two lists each make 16 runs, of which at least 13 must get that far, or the stopping would go
  // largely untested.
  int stops = 0;
  for (unsigned seed = 1; seed <= 8; ++seed) {
    RandomScene scene(seed);
    std::vector<LightTerm> at_camera;
    const int lights = static_cast<int>(scene.uniform(1, 4));
    for (int l = 0; l < lights; ++l) {
      if (scene.uniform(0, 1) < 0.5) {
        at_camera.push_back({true, static_cast<float>(scene.uniform(0, 0.4)), {}, 0.0f});
      }
      const double specular =
          scene.uniform(0, 1) < 0.6 ? 4 * std::floor(scene.uniform(0, 17)) : scene.uniform(0, 30);
      LightSource source;
      source.specular = static_cast<float>(specular);
      // The last field is worked out from the exponent here, while the scene's own terms leave it
      // at its default, so the two lists cover both.
      at_camera.push_back({false, static_cast<float>(scene.uniform(0.2, 1.2)), source, 0.0f,
                           highlight_reach(source.specular)});
    }
    // Without this the first list might go through the general form and the special one would stay
    // untested.
    ASSERT_TRUE(only_camera_lights(at_camera));
    RenderTarget& drawn = scene.frame.target;
    for (int k = 0; k < screen_size; ++k) {
      const int column = k % screen_width, row = k / screen_width;
      const bool edge =
          column < 2 || column >= screen_width - 2 || row < 2 || row >= screen_height - 2;
      // Seven in ten of the pixels in a border two wide are overdrawn, so that lit pixels have
      // neighbours missing beyond the screen's edge.
      if (edge && scene.uniform(0, 1) < 0.7) {
        detail::plot_pixel(drawn, k, static_cast<float>(scene.uniform(2, 7)), scene.ink());
      } else if (scene.uniform(0, 1) < 0.002) {
        // Both zeros are used because they compare equal yet differ in their bits.
        detail::plot_pixel(drawn, k, scene.uniform(0, 1) < 0.5 ? 0.0f : -0.0f, scene.ink());
      }
    }
    const PixelRays rays(scene.view);
    for (const std::vector<LightTerm>* terms : {&at_camera, &scene.terms}) {
      Frame by_pixel, side_by_side;
      by_pixel.target = drawn;
      side_by_side.target = drawn;
      light_pass(by_pixel.target, [&](int k, int luster) -> std::optional<float> {
        return light_total(*terms, k, luster, by_pixel.target, rays);
      });
      terms_light_pass(side_by_side.target, *terms, rays, 0, [] { return true; });
      EXPECT_TRUE(by_pixel.target.screen == side_by_side.target.screen) << "seed " << seed;

      // Asked to stop, it leaves the pixels from some point on as drawn and those before lit;
      // started after the first pixel, it leaves that one alone.
      Frame stopped;
      stopped.target = drawn;
      int asked = 0;
      // The pass starts at pixel 1, and the callback says yes the first time and no the second.
      terms_light_pass(stopped.target, *terms, rays, 1, [&asked] { return ++asked < 2; });
      // Walks back over the pixels still as drawn, so end is one past the last changed pixel. A
      // lit pixel whose colour happened not to change does no harm, as both possible expectations
      // agree on it.
      int end = screen_size;
      while (end > 0 && stopped.target.screen[end - 1] == drawn.screen[end - 1]) --end;
      for (int k = 0; k < screen_size; ++k) {
        const std::uint8_t want = k == 0 || k >= end ? drawn.screen[k] : by_pixel.target.screen[k];
        ASSERT_EQ(stopped.target.screen[k], want) << "seed " << seed << ", pixel " << k;
      }
      if (asked == 2) ++stops;
    }
  }
  EXPECT_GT(stops, 12);
}

// A lamp on the surface point of the centre pixel: no distance to it, no direction.
TEST(TermsLightPass, LightsAPixelWithTheLampOnItsSurfaceAsItsOwnTotalDoes) {
  Frame frame;
  const int centre = 100 * screen_width + 160;
  // A patch of three by three at one depth gives the centre pixel neighbours on every side.
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      detail::plot_pixel(frame.target, centre + dy * screen_width + dx, 10.0f, {0x58, 2});
    }
  }
  const PixelRays rays(testing::default_camera());
  // The first lamp stands at the patch's own depth on the axis, the second at the camera.
  const std::vector<LightTerm> terms = {{false, 0.8f, {0.0f, 0.0f, 10.0f, 4.0f}, 5.0f},
                                        {false, 0.3f, {0.0f, 0.0f, 0.0f, 2.8f}, 0.0f}};
  Frame by_pixel;
  by_pixel.target = frame.target;
  light_pass(by_pixel.target, [&](int k, int luster) -> std::optional<float> {
    return light_total(terms, k, luster, by_pixel.target, rays);
  });
  terms_light_pass(frame.target, terms, rays, 0, [] { return true; });
  // The centre must have changed, or equal screens could simply mean that neither pass lit it.
  EXPECT_NE(by_pixel.target.screen[centre], 0x58);
  EXPECT_TRUE(by_pixel.target.screen == frame.target.screen);
}

}  // namespace
}  // namespace korvand::render
