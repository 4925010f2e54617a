/*
 * Holds the lighting to geometry worked out separately in double precision. A Surface gives exact
 * depths and normals; Scene paints it straight into a frame, without the triangle filler, and then
 * asks for the light at single pixels. Later tests leave geometry aside: they check how a light
 * total moves a shade within its colour group, and which pixels light_pass visits, in what order
 * and when it stops. The last one runs the pass over a painted scene.
 */
#include "render/lighting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <ostream>
#include <vector>

#include "render/render_fixture.h"

namespace korvand::render {
namespace {

using testing::Frame;

struct Vec {
  double x = 0.0, y = 0.0, z = 0.0;
};
Vec operator-(Vec a, Vec b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
double dot(Vec a, Vec b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
// The vector must not be zero, since its length is the divisor.
Vec unit(Vec a) {
  const double n = std::sqrt(dot(a, a));
  return {a.x / n, a.y / n, a.z / n};
}

// y counts upwards while rows count down: (0, 0) is pixel 32160, (-160, 100) is pixel 0 and (159,
// -99) is the last, 63999.
int pixel_at(int x, int y) {  // centred coordinates of the pixel's corner
  return (100 - y) * screen_width + 160 + x;
}

// A surface given by the camera-space depth seen along each pixel's ray and its outward normal.
struct Surface {
  // Returns nothing where the ray misses the surface.
  std::function<std::optional<double>(double dx, double dy)> depth;  // ray (dx, dy, 1)
  // Must have length 1, as true_diffuse takes its dot product for a cosine.
  std::function<Vec(Vec point)> normal;
};

// A picture holding one surface in one colour, built from exact depths instead of drawing.
struct Scene {
  Frame frame;
  CameraView view = testing::default_camera();

  // There is no depth test: a later surface replaces an earlier one wherever it is hit, and missed
  // pixels keep what they had.
  void paint(const Surface& surface, std::uint8_t colour, std::uint8_t luster) {
    for (int k = 0; k < screen_size; ++k) {
      const std::optional<double> z = surface.depth(ray(k).x, ray(k).y);
      if (!z) continue;
      frame.target.screen[static_cast<std::size_t>(k)] = colour;
      frame.target.depth[static_cast<std::size_t>(k)] = static_cast<float>(*z);
      set_luster(frame.target.luster, k, luster);
    }
  }
  // The z part is 1, so the ray times a depth is the camera-space point at that depth.
  Vec ray(int k) const {
    return {(k % screen_width - 160) / double{view.scale_x},
            (100 - k / screen_width) / double{view.scale_y}, 1.0};
  }
  // Uses the stored float depth, the same value the lighting reads, so it only has meaning on
  // painted pixels.
  Vec point(int k) const {
    const double z = frame.target.depth[static_cast<std::size_t>(k)];
    const Vec d = ray(k);
    return {d.x * z, d.y * z, z};
  }
  float light(int k, const LightSource& source, int luster = 1, float radial = 0.0f) const {
    return light_contribution(k, luster, source, radial, view, frame.target);
  }
};

// The sphere in front of the camera, about 75 pixels across.
constexpr Vec sphere_centre{0.0, 0.0, 200.0};
constexpr double sphere_radius = 30.0;

Surface sphere() {
  return {[](double dx, double dy) -> std::optional<double> {
            // |t d - C| = R along d = (dx, dy, 1); the nearer root.
            const double dd = dx * dx + dy * dy + 1.0;
            // With the centre on the axis the equation is dd t^2 - 2 b t + c = 0. Straight ahead
            // dd is 1, c is 40000 - 900 = 39100 and disc is 900, so t = 200 - 30 = 170, the front
            // of the sphere. As the ray's z is 1, t is the depth itself.
            const double b = sphere_centre.z;
            const double c = b * b - sphere_radius * sphere_radius;
            const double disc = b * b - dd * c;
            if (disc < 0.0) return std::nullopt;
            return (b - std::sqrt(disc)) / dd;
          },
          [](Vec p) { return unit(p - sphere_centre); }};
}

// The plane z = 200 + a x + b y, covering the whole screen.
Surface plane(double a, double b) {
  return {[=](double dx, double dy) -> std::optional<double> {
            // Putting x = dx z and y = dy z into the plane gives z (1 - a dx - b dy) = 200. The
            // divisor must stay positive for the plane to lie in front of the camera.
            return 200.0 / (1.0 - a * dx - b * dy);
          },
          [=](Vec) {
            // Of the two normals, the one with negative z points towards the camera.
            return unit({a, b, -1.0});
          }};
}

// The cosine between the true normal and the direction to the light.
double true_diffuse(const Scene& scene, const Surface& surface, int k, Vec light) {
  const Vec p = scene.point(k);
  // A surface turned away from the light gets none, not a negative amount.
  return std::max(0.0, dot(surface.normal(p), unit(light - p)));
}

constexpr LightSource at_camera{};
constexpr std::uint8_t sphere_colour = 0x58;  // group 5, shade 8
constexpr int centre = 100 * screen_width + 160;

TEST(Lighting, SphereLitFromTheCameraIsBrightestAtItsCentreAndDarkensTowardTheRim) {
  Scene scene;
  scene.paint(sphere(), sphere_colour, 1);
  EXPECT_FLOAT_EQ(scene.light(centre, at_camera), 1.0f);  // facing: cos 0
  // Along eight rays from the centre to the edge of the sphere.
  const int directions[8][2] = {{1, 0}, {-1, 0}, {0, 1},  {0, -1},
                                {1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
  for (const auto& d : directions) {
    float previous = 1.0f;
    int steps = 0;
    // Colour 0 marks the first pixel outside the sphere and ends the walk.
    for (int x = d[0], y = d[1]; scene.frame.target.screen[pixel_at(x, y)] != 0;
         x += d[0], y += d[1], ++steps) {
      const float c = scene.light(pixel_at(x, y), at_camera);
      // The small allowance lets neighbours be equal up to rounding.
      EXPECT_LE(c, previous + 1e-6f) << "at (" << x << ", " << y << ")";
      previous = c;
    }
    // A walk that ended at once would otherwise pass without comparing anything.
    EXPECT_GT(steps, 20);
    EXPECT_LT(previous, 0.5f) << "the rim is dark";
  }
}

TEST(Lighting, DiffuseLightFollowsTheTrueNormalOfTheSurface) {
  // Light at the camera everywhere; elsewhere on the screen's axes, where a pixel's ray frame is
  // exact (off the axes it is close: the corners differ by a percent or two). Edge pixels have
  // one-sided neighbours.
  struct Case {
    const char* name;
    Surface surface;
    Vec light;
    std::vector<int> pixels;
  };
  // The centre, all four corners, two inner pixels and two on the edges, so that each kind of
  // missing neighbour occurs.
  std::vector<int> plane_pixels = {centre,
                                   pixel_at(-160, 100),
                                   pixel_at(159, 100),
                                   pixel_at(-160, -99),
                                   pixel_at(159, -99),
                                   pixel_at(-80, 40),
                                   pixel_at(100, -70),
                                   pixel_at(0, 100),
                                   pixel_at(-160, 0)};
  const Case cases[] = {
      {"sphere, light at the camera", sphere(), {}, {}},
      {"tilted plane, light at the camera", plane(0.5, -0.3), {}, plane_pixels},
      {"plane, light to the side",
       plane(0.4, 0.0),
       {300.0, 0.0, 50.0},
       {centre, pixel_at(-120, 0), pixel_at(120, 0)}},
      {"plane, light above",
       plane(0.0, -0.4),
       {0.0, 250.0, 100.0},
       {centre, pixel_at(0, 80), pixel_at(0, -80)}},
  };
  for (const Case& c : cases) {
    Scene scene;
    scene.paint(c.surface, sphere_colour, 1);
    std::vector<int> pixels = c.pixels;
    // An empty list stands for the sphere, whose pixels are sampled from the picture. Steps of 7
    // do not divide the row length, so the columns vary.
    if (pixels.empty()) {
      // The sphere within 80% of its radius on screen.
      for (int k = 0; k < screen_size; k += 7) {
        const Vec p =
            scene.frame.target.screen[static_cast<std::size_t>(k)] != 0 ? scene.point(k) : Vec{};
        // Depth 0 marks pixels the sphere missed. Near the rim depth bends too fast between
        // neighbours for their difference to give the true tangent.
        if (p.z != 0.0 && std::hypot(p.x, p.y) < 0.8 * sphere_radius) pixels.push_back(k);
      }
    }
    const LightSource source{static_cast<float>(c.light.x), static_cast<float>(c.light.y),
                             static_cast<float>(c.light.z), 4.0f};
    for (int k : pixels) {
      EXPECT_NEAR(scene.light(k, source), true_diffuse(scene, c.surface, k, c.light), 0.02)
          << c.name << ", pixel " << k;
    }
  }
}

TEST(Lighting, LightFromOneSideBrightensThatSide) {
  Scene scene;
  scene.paint(sphere(), sphere_colour, 1);
  const int right = pixel_at(25, 0), left = pixel_at(-25, 0);
  const int top = pixel_at(0, 20), bottom = pixel_at(0, -20);
  // Level with the camera and 200 to its right, so the two sides of the sphere are lit very
  // differently; from_above does the same with the rows. The margin of 0.3 keeps rounding from
  // deciding the result.
  const LightSource from_right{200.0f, 0.0f, 0.0f, 4.0f};
  const LightSource from_above{0.0f, 200.0f, 0.0f, 4.0f};
  EXPECT_GT(scene.light(right, from_right), scene.light(left, from_right) + 0.3f);
  EXPECT_GT(scene.light(top, from_above), scene.light(bottom, from_above) + 0.3f);
}

TEST(Lighting, RadialAtTwiceItsValueGivesAQuarterOfTheLight) {
  Scene scene;
  scene.paint(plane(0.3, -0.2), sphere_colour, 1);
  const Vec lights[] = {{}, {120.0, -40.0, 30.0}, {-60.0, 90.0, 0.0}};
  // Pixels on the screen's axes, where the distance to the surface point is exact.
  for (int k : {centre, pixel_at(90, 0), pixel_at(0, -60)}) {
    for (const Vec& light : lights) {
      const Vec p = scene.point(k);
      const Vec to_light = light - p;
      const auto distance = static_cast<float>(std::sqrt(dot(to_light, to_light)));
      const LightSource source{static_cast<float>(light.x), static_cast<float>(light.y),
                               static_cast<float>(light.z), 4.0f};
      const float plain = scene.light(k, source);
      // The tolerances below are fractions of plain, so a pixel with hardly any light would make
      // them meaningless.
      ASSERT_GT(plain, 0.1f);
      // The factor is (radial / distance)^2: half the distance gives 1/4, the distance itself 1
      // and twice the distance 4. Light nearer than radial is strengthened, not capped.
      EXPECT_NEAR(scene.light(k, source, 1, distance / 2.0f), plain / 4.0f, plain * 1e-4f)
          << "pixel " << k;
      EXPECT_NEAR(scene.light(k, source, 1, distance), plain, plain * 1e-4f);
      EXPECT_NEAR(scene.light(k, source, 1, 2.0f * distance), 4.0f * plain, plain * 4e-4f);
    }
  }
}

TEST(Lighting, LusterTwoAddsAHighlightThatNarrowsWithTheExponent) {
  Scene scene;
  scene.paint(sphere(), sphere_colour, 2);
  EXPECT_FLOAT_EQ(scene.light(centre, at_camera, 2), 2.0f);  // diffuse 1 + 1 / (0 + 1)^4
  float previous = 1.0f;
  for (int x = 1; x < 35; ++x) {
    const int k = pixel_at(x, 0);
    // Both calls share the same diffuse part, so the difference is the highlight alone.
    const float highlight = scene.light(k, at_camera, 2) - scene.light(k, at_camera, 1);
    EXPECT_GT(highlight, 0.0f) << x;
    EXPECT_LE(highlight, previous + 1e-6f) << x;
    previous = highlight;
  }
  // Must lie off the centre: there the angle is 0 and every exponent gives 1. At an angle of 0.5,
  // exponent 4 leaves about 0.2 and exponent 16 about 0.0015.
  const int off_centre = pixel_at(15, 10);
  const LightSource sharp{0.0f, 0.0f, 0.0f, 16.0f};
  const float wide = scene.light(off_centre, at_camera, 2) - scene.light(off_centre, at_camera, 1);
  const float narrow = scene.light(off_centre, sharp, 2) - scene.light(off_centre, sharp, 1);
  EXPECT_LT(narrow, wide);
}

TEST(Lighting, AnotherSurfaceBesideThePixelIsLeftOutOfItsSlope) {
  struct Case {
    const char* name;
    std::uint8_t left_colour;
    std::uint8_t right_colour;
    bool same_slope;
  };
  // The pixel is in group 3. A neighbour of group 6 is left out when the opposite one is of group
  // 3, and the slope then comes from that side alone. Group 0 is never foreign. With foreign
  // groups on both sides neither is dropped, so the false depth shows in the slope.
  const Case cases[] = {
      {"another group, own group opposite", 0x6A, 0x38, true},
      {"group 0 counts as the same surface", 0x05, 0x38, false},
      {"another group on both sides", 0x6A, 0x6A, false},
  };
  for (const Case& c : cases) {
    Scene scene;
    scene.paint(plane(0.5, 0.0), 0x38, 1);
    const int k = pixel_at(40, 0);
    const SurfaceSlopes before = surface_slopes(k, scene.frame.target, scene.view);
    scene.frame.target.screen[static_cast<std::size_t>(k - 1)] = c.left_colour;
    scene.frame.target.screen[static_cast<std::size_t>(k + 1)] = c.right_colour;
    scene.frame.target.depth[static_cast<std::size_t>(k - 1)] = 50.0f;  // far off the plane
    const SurfaceSlopes after = surface_slopes(k, scene.frame.target, scene.view);
    if (c.same_slope) {
      // On a plane one side gives the same slope as both, up to rounding.
      EXPECT_NEAR(after.horizontal, before.horizontal, 1e-3) << c.name;
    } else {
      EXPECT_GT(std::fabs(after.horizontal - before.horizontal), 0.1) << c.name;
    }
    // Only the left and right pixels were changed, so the vertical slope must not move.
    EXPECT_FLOAT_EQ(after.vertical, before.vertical) << c.name;
  }
}

TEST(Lighting, APixelAmongEqualDepthsFacesTheViewer) {
  Scene scene;
  scene.frame.target.screen[centre] = 0x58;
  scene.frame.target.depth[centre] = 100.0f;
  // Its neighbours are the far background of group 0, at the same depth here.
  for (int n : {centre - 1, centre + 1, centre - 320, centre + 320}) {
    scene.frame.target.depth[static_cast<std::size_t>(n)] = 100.0f;
  }
  const SurfaceSlopes s = surface_slopes(centre, scene.frame.target, scene.view);
  // Exact zeros are expected: equal depths leave no difference, and the centre pixel lies on the
  // viewing axis.
  EXPECT_EQ(s.horizontal, 0.0f);
  EXPECT_EQ(s.vertical, 0.0f);
  EXPECT_EQ(s.horizontal_angle, 0.0f);
  EXPECT_EQ(s.vertical_angle, 0.0f);
}

struct ShadeCase {
  int shade;
  float total;
  int expected;
};
// GoogleTest finds this by argument lookup, so it must stay in the namespace of ShadeCase.
void PrintTo(const ShadeCase& c, std::ostream* out) {
  *out << "shade " << c.shade << ", total " << c.total;
}

class LightTotal : public ::testing::TestWithParam<ShadeCase> {};

TEST_P(LightTotal, MovesTheShadeWithinItsGroup) {
  const ShadeCase& c = GetParam();
  Screen screen{};
  // Group 11 fills the high four bits, and the comparison of the whole byte shows that it
  // survives.
  screen[1234] = static_cast<std::uint8_t>(0xB0 | c.shade);
  apply_light_total(screen, 1234, c.total);
  EXPECT_EQ(screen[1234], 0xB0 | c.expected);
}

// Up to a total of 1 the shade is multiplied and rounded up. Above 1 the excess moves it towards
// 15: shade 4 at 1.25 gives 4 + 0.25 * 11 = 6.75, so 7. Totals over 2 stay at 15, and a total that
// is not a number gives 0.
INSTANTIATE_TEST_SUITE_P(Table, LightTotal,
                         ::testing::Values(ShadeCase{0, 1.5f, 8},    // ceil(0.5 * 15)
                                           ShadeCase{10, 0.55f, 6},  // ceil(5.5)
                                           ShadeCase{7, 1.0f, 7}, ShadeCase{15, 1.0f, 15},
                                           ShadeCase{0, 1.0f, 0}, ShadeCase{9, 0.0f, 0},
                                           ShadeCase{9, 2.0f, 15}, ShadeCase{3, 40.0f, 15},
                                           ShadeCase{15, 0.5f, 8},  // ceil(7.5)
                                           ShadeCase{4, 0.5f, 2}, ShadeCase{4, 1.25f, 7},
                                           ShadeCase{6, std::nanf(""), 0}));

TEST(LightPass, VisitsOnlyDrawnPixelsWithALusterAndStopsWhenAsked) {
  Frame frame;
  RenderTarget& target = frame.target;
  // The indices rise in the order the pass visits them, so after_stop must remain the highest to
  // show that nothing follows the stop.
  const int plain = 10, lit = 20, shiny = 30, undrawn_with_luster = 40, after_stop = 60, stop = 50;
  for (int k : {plain, lit, shiny, stop, after_stop}) target.screen[k] = 0x4C;
  set_luster(target.luster, lit, 1);
  set_luster(target.luster, shiny, 2);
  set_luster(target.luster, undrawn_with_luster, 1);
  set_luster(target.luster, stop, 1);
  set_luster(target.luster, after_stop, 1);
  std::vector<std::pair<int, int>> visited;
  light_pass(target, [&](int k, int luster) -> std::optional<float> {
    visited.emplace_back(k, luster);
    // An empty result ends the pass and leaves this pixel unshaded too, so it keeps 0x4C.
    if (k == stop) return std::nullopt;
    return 0.0f;  // darkest: every re-shaded pixel shows
  });
  // Compares the order and the luster handed over, not just which pixels were visited. The pixel
  // with a luster but colour 0 is missing from it.
  EXPECT_EQ(visited, (std::vector<std::pair<int, int>>{{lit, 1}, {shiny, 2}, {stop, 1}}));
  EXPECT_EQ(target.screen[plain], 0x4C) << "luster 0 keeps its colour";
  EXPECT_EQ(target.screen[lit], 0x40);
  EXPECT_EQ(target.screen[shiny], 0x40);
  EXPECT_EQ(target.screen[undrawn_with_luster], 0);
  EXPECT_EQ(target.screen[stop], 0x4C);
  EXPECT_EQ(target.screen[after_stop], 0x4C);
}

TEST(LightPass, ShadesALitSphere) {
  Scene scene;
  scene.paint(sphere(), sphere_colour, 2);
  // A second sphere of luster 0 beside it keeps its flat colour.
  const Surface flat{[](double dx, double dy) -> std::optional<double> {
                       // At depth 200 the ray meets x = 200 dx and y = 200 dy, so this is a disc
                       // of radius 10 around (-45, 30), clear of the sphere's outline.
                       const double x = dx * 200.0 + 45.0, y = dy * 200.0 - 30.0;
                       if (x * x + y * y > 10.0 * 10.0) return std::nullopt;
                       return 200.0;
                     },
                     [](Vec) {
                       return Vec{0.0, 0.0, -1.0};
                     }};
  scene.paint(flat, 0x98, 0);
  const int flat_pixel = pixel_at(-116, 62);
  // Makes sure the chosen pixel really lies on the flat shape; otherwise the check after the pass
  // would prove nothing.
  ASSERT_EQ(scene.frame.target.screen[flat_pixel], 0x98);
  const LightSource light = light_position({150.0f, 150.0f, 0.0f}, scene.view, 4.0f);
  light_pass(scene.frame.target, [&](int k, int luster) -> std::optional<float> {
    // Spreads the totals to both sides of 1: no light gives 0.2 and turns shade 8 into 2, while a
    // contribution of 2 gives 2.0 and shade 15.
    return 0.2f + 0.9f * scene.light(k, light, luster);
  });
  const Screen& screen = scene.frame.target.screen;
  for (int k = 0; k < screen_size; ++k) {
    const auto colour = screen[static_cast<std::size_t>(k)];
    if (colour != 0) {
      // Shading may change only the low four bits, so the sphere's pixels remain in group 5 and
      // the flat ones keep their exact colour.
      EXPECT_TRUE(colour >> 4 == 5 || colour == 0x98) << k;
    }
  }
  // Lit from the upper right: the brightest shade lies in that quarter.
  EXPECT_GT(screen[pixel_at(12, 10)], screen[pixel_at(-12, -10)]);
  EXPECT_EQ(screen[flat_pixel], 0x98);
  testing::save_scene(screen, "lit_sphere");
}

}  // namespace
}  // namespace korvand::render
