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

// One script of light lines and the verdict expected for it; alike is true when the terms could be
// worked out once and used for the whole picture.
struct AlikeCase {
  const char* name;
  std::vector<std::string> lines;
  bool alike;
};

// GoogleTest finds this overload through the namespace of AlikeCase and prints the name in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const AlikeCase& c, std::ostream* out) {
  *out << c.name;
}

class SameLightForEveryPixel : public ::testing::TestWithParam<AlikeCase> {};

TEST_P(SameLightForEveryPixel, JudgesTheLinesAlone) {
  FrameFixture f;
  auto lines = f.section(GetParam().lines);
  // Blocks have to be linked before the verdict, because cases such as "set only in a block" turn
  // on which lines an IF governs. No light line is run here.
  language::link_blocks(f.draw_state, lines, f.channel);
  EXPECT_EQ(same_light_for_every_pixel(lines), GetParam().alike);
}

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
      // GoogleTest accepts only letters, digits and underscores in a parameter name, so "random
      // numbers" becomes random_numbers.
      std::string name = info.param.name;
      for (char& c : name) {
        if (c == ' ') c = '_';
      }
      return name;
    });

// A row of lit pixels of shade 15, all facing the camera at one depth.
class PixelDependentLight : public ::testing::Test {
 protected:
  // Index 32100 is column 100 of row 100 from the top, which is row 99 when counted from the
  // bottom.
  static constexpr int first = 100 * 320 + 100, count = 64;
  PixelDependentLight() {
    render::set_camera_scales(f.camera_view, render::default_focus, render::default_aspect);
    for (int k = first; k < first + count; ++k) {
      render::detail::plot_pixel(*f.target, k, 10.0f, {0x3F, 1});
    }
  }
  // The low four bits of a screen byte hold the shade, so the plotted 0x3F starts at 15.
  int shade(int n) const { return f.target->screen[static_cast<std::size_t>(first + n)] & 15; }
  FrameFixture f;
};

TEST_F(PixelDependentLight, ALetterCarriedOnGrowsPixelByPixel) {
  // A power of two adds up without rounding error. Pixel 0 gets 15 / 64, rounded up to 1, and
  // pixel 63 gets the full 15; terms worked out once would leave one shade throughout.
  f.light({"A = A + 0.015625", "AMBIENCE A"});  // 1 / 64
  for (int n = 0; n < count; ++n) EXPECT_EQ(shade(n), (15 * (n + 1) + 63) / 64) << n;
}

TEST_F(PixelDependentLight, RandomNumbersDifferPixelByPixel) {
  f.light({"AMBIENCE RND"});
  std::set<int> shades;
  for (int n = 0; n < count; ++n) shades.insert(shade(n));
  // A single draw shared by the row would leave just one shade in the set.
  EXPECT_GT(shades.size(), 5u);
}

TEST_F(PixelDependentLight, APixelReadSeesTheShadesAlreadyChanged) {
  // Pixel 100 of row 99 counted from the bottom: the row's first pixel.
  f.light({"IF 1 = 1 LET A = PIXEL 100, 99", "AMBIENCE SHADE(A) / 32"});
  // The first pixel reads itself while still at 15. The later ones read the 8 it has become, so
  // the write must land before the next pixel's lines run.
  EXPECT_EQ(shade(0), 8);                                       // ceil(15 * 15 / 32)
  for (int n = 1; n < count; ++n) EXPECT_EQ(shade(n), 4) << n;  // ceil(15 * 8 / 32)
}

}  // namespace
}  // namespace korvand::runners
