// Light details that give every pixel the same terms run once a frame; the rest, whose terms
// depend on the pixel, must still run at every pixel.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "render/render_target.h"
#include "runners/runner_fixture.h"

namespace korvand::runners {
namespace {

using testing::FrameFixture;

struct AlikeCase {
  const char* name;
  std::vector<std::string> lines;
  bool alike;
};

// GoogleTest finds this by the argument's namespace, so it has to stay beside AlikeCase. Without
// it a failing case would be printed as raw bytes instead of its name.
void PrintTo(const AlikeCase& c, std::ostream* out) {
  *out << c.name;
}

class SameLightForEveryPixel : public ::testing::TestWithParam<AlikeCase> {};

TEST_P(SameLightForEveryPixel, JudgesTheLinesAlone) {
  FrameFixture f;
  auto lines = f.section(GetParam().lines);
  // Blocks are linked before the judgement because some cases put lines under IF and ELSE. Nothing
  // is run: the verdict comes from the lines alone.
  language::link_blocks(f.draw_state, lines, f.channel);
  EXPECT_EQ(same_light_for_every_pixel(lines), GetParam().alike);
}

// Letters keep their value from one pixel to the next, which decides most of the false cases. With
// AMBIENCE A before A = 0.2, the first pixel is lit with the A it started with and the later ones
// with 0.2. A letter set only inside an IF block is in the same position whenever the condition
// fails.
INSTANTIATE_TEST_SUITE_P(
    Table, SameLightForEveryPixel,
    ::testing::Values(
        AlikeCase{"constants", {"AMBIENCE 0.3", "SPECULAR 2", "LIGHT -14, 16, -20"}, true},
        AlikeCase{
            "frame values and a letter set first", {"A = TIME * 0.1 + COUNT", "AMBIENCE A"}, true},
        AlikeCase{"a letter set surely before a choice",
                  {"A = 0", "IF TIME > 1 LET A = 1", "INTENSITY A", "LIGHT CAMERA"},
                  true},
        AlikeCase{"a condition of frame values",
                  {"IF TIME > 1", " LIGHT CAMERA", "ELSE", " AMBIENCE 1"},
                  true},
        AlikeCase{"read before it is set", {"AMBIENCE A", "A = 0.2"}, false},
        AlikeCase{"counted up pixel by pixel", {"A = A + 0.01", "AMBIENCE A"}, false},
        AlikeCase{"set only in a block", {"IF TIME > 1", " A = 0.5", "AMBIENCE A"}, false},
        AlikeCase{"random numbers", {"AMBIENCE RND"}, false},
        AlikeCase{"a read of the picture", {"IF 1 = 1 LET A = PIXEL 0, 0", "AMBIENCE A"}, false},
        AlikeCase{"a global set", {"SET GLOW = 0", "AMBIENCE 1"}, false},
        AlikeCase{"a global assigned", {"GLOW = 1", "AMBIENCE 1"}, false}),
    [](const auto& info) {
      std::string name = info.param.name;
      // GoogleTest allows only letters, digits and underscores in a test name.
      for (char& c : name) {
        if (c == ' ') c = '_';
      }
      return name;
    });

// A row of lit pixels of shade 15, all facing the camera at one depth.
class PixelDependentLight : public ::testing::Test {
 protected:
  // Columns 100 to 163 of row 100, so the pixels follow each other in the order they are lit.
  static constexpr int first = 100 * 320 + 100, count = 64;
  PixelDependentLight() {
    render::set_camera_scales(f.camera_view, render::default_focus, render::default_aspect);
    for (int k = first; k < first + count; ++k) {
      render::detail::plot_pixel(*f.target, k, 10.0f, {0x3F, 1});
    }
  }
  // The low four bits of a pixel are its shade, the high four its colour group.
  int shade(int n) const { return f.target->screen[static_cast<std::size_t>(first + n)] & 15; }
  FrameFixture f;
};

TEST_F(PixelDependentLight, ALetterCarriedOnGrowsPixelByPixel) {
  f.light({"A = A + 0.015625", "AMBIENCE A"});  // 1 / 64
  // The expected shade is 15 * (n + 1) / 64 rounded up: 1 for n = 0, 2 for n = 4, 15 for n = 63. A
  // step of 1 / 64 is exact in binary, so the sum gathers no rounding error.
  for (int n = 0; n < count; ++n) EXPECT_EQ(shade(n), (15 * (n + 1) + 63) / 64) << n;
}

TEST_F(PixelDependentLight, RandomNumbersDifferPixelByPixel) {
  f.light({"AMBIENCE RND"});
  std::set<int> shades;
  for (int n = 0; n < count; ++n) shades.insert(shade(n));
  // Lines run once for the frame would leave a single shade in the whole row.
  EXPECT_GT(shades.size(), 5u);
}

// The first pixel reads its own unlit shade 15 and becomes 8; the others then read that 8. Shades
// must therefore be written to the screen as the pass goes along: reading from an untouched copy
// would give 8 everywhere.
TEST_F(PixelDependentLight, APixelReadSeesTheShadesAlreadyChanged) {
  // Pixel 100 of row 99 counted from the bottom: the row's first pixel.
  f.light({"IF 1 = 1 LET A = PIXEL 100, 99", "AMBIENCE SHADE(A) / 32"});
  EXPECT_EQ(shade(0), 8);                                       // ceil(15 * 15 / 32)
  for (int n = 1; n < count; ++n) EXPECT_EQ(shade(n), 4) << n;  // ceil(15 * 8 / 32)
}

// A sphere, a drum and a disc with a luster of 2, lit by lights at the camera alone: lit once a
// frame (the camera pass) every pixel gets what the lines run at that pixel give it.
class CameraLight : public ::testing::TestWithParam<std::vector<std::string>> {
 protected:
  CameraLight() {
    f.object.parts = {{"BALL", {"LUSTER 2", "SPHERE A, B AT -2.2, 0.6, 0 SIZE 1.5", " COLOR 152"}},
                      {"DRUM",
                       {"LUSTER 2", "CYLINDER A, B, C, D AT -1.1, 0, 0 SIZE 2.2, 0.9, 0.9",
                        " COLOR 74", " Y = A", " X = B + 2.1", " Z = C"}},
                      {"PLATE",
                       {"LUSTER 1", "DISK A, B, C, D AT 0, 0 SIZE 0, 1.4", " COLOR 247", " X = A",
                        " Y = B - 1.2", " Z = B * 0.6 - 1"}}};
    f.camera({"FOCUS 0.6"});
    f.action({"MODE 24", "SHIFT Z, 12", "ROTATE Y, 0.4", "COMPILE"});
    drawn = f.target->screen;
  }
  render::Screen lit(const std::vector<std::string>& lines) {
    // Lighting changes the screen in place, so each pass has to start from the unlit picture;
    // otherwise it would shade pixels that are already shaded.
    f.target->screen = drawn;
    f.light(lines);
    return f.target->screen;
  }
  FrameFixture f;
  render::Screen drawn{};
};

TEST_P(CameraLight, OnceAFrameGivesWhatEveryPixelGives) {
  std::vector<std::string> carried = GetParam();
  // Z is read before it is set, which makes the lines count as differing from pixel to pixel and
  // forces them to run at each one, while the light itself stays the same.
  carried.push_back("Z = Z");
  const render::Screen every_pixel = lit(carried);
  // Guards the comparison below, which would also hold if neither pass had lit anything.
  EXPECT_NE(every_pixel, drawn);
  EXPECT_TRUE(lit(GetParam()) == every_pixel);
  EXPECT_FALSE(f.channel.pending);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CameraLight,
    ::testing::Values(std::vector<std::string>{"AMBIENCE 0.2", "SPECULAR 16", "LIGHT CAMERA"},
                      std::vector<std::string>{"INTENSITY 0.6", "LIGHT CAMERA", "SPECULAR 2.3",
                                               "AMBIENCE 0.1", "INTENSITY 0.5", "LIGHT CAMERA"}));

// TEST_F on a parameterized fixture runs once and has no parameter, so GetParam must not be called
// here.
TEST_F(CameraLight, AKeyStopsThePassWithThePixelsBeforeItLit) {
  const std::vector<std::string> lines = {"AMBIENCE 0.2", "SPECULAR 16", "LIGHT CAMERA"};
  const render::Screen whole = lit(lines);
  // The poll count runs on through the passes, so the key is set five polls after those already
  // made.
  f.channel.type_after_polls = f.channel.polls + 5;
  const render::Screen stopped = lit(lines);
  ASSERT_TRUE(f.channel.pending);
  // Ends one past the last pixel the stopped pass changed. From there on the picture must be the
  // unlit one, and before it exactly that of the full pass.
  int end = render::screen_size;
  while (end > 0 && stopped[end - 1] == drawn[end - 1]) --end;
  EXPECT_GT(end, 0);
  EXPECT_LT(end, render::screen_size / 2);
  for (int k = 0; k < render::screen_size; ++k) {
    ASSERT_EQ(stopped[k], k < end ? whole[k] : drawn[k]) << k;
  }
}

}  // namespace
}  // namespace korvand::runners
