/*
 * Tests the pixel-level drawing steps with pixel indices, depths and colours worked out by hand. A
 * screen byte has index row * 320 + column with rows counted from the top, while plotted points
 * use coordinates centred on the screen with y upwards, and the PIXEL statement counts y from the
 * bottom row. The plotting tests go through the depth test and look at colour, depth, luster and
 * the remembered last point; the PIXEL tests hand over only the screen, so depth must stay as it
 * was. The gap fill and colour filter tests set a few pixels directly, run one pass over the whole
 * screen and look at what it changed. Each test builds its own frame or screen, so their order
 * does not matter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>

#include "render/render_fixture.h"

namespace korvand::render {
namespace {

using testing::DetailRun;
using testing::Frame;
using testing::RecordingChannel;
using testing::TestLine;

// Comparisons with NaN are false, so a range or depth check written as a rejection would let it
// through; the cases below pin down that it is never drawn.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

struct PlotCase {
  float sx;
  float sy;
  int pixel;  // -1: nothing written
};

// Must stay in the namespace of PlotCase: googletest finds it by argument-dependent lookup and
// would otherwise print the raw bytes of a failing case.
void PrintTo(const PlotCase& c, std::ostream* out) {
  *out << "(" << c.sx << ", " << c.sy << ")";
}

class PlotPosition : public ::testing::TestWithParam<PlotCase> {};

// The column is floor(sx) + 160 and the row 100 - ceil(sy). For (-0.5, 0.5) that gives column -1 +
// 160 = 159 and row 100 - 1 = 99.
TEST_P(PlotPosition, WritesThePixelOfCentredCoordinates) {
  const PlotCase& c = GetParam();
  Frame frame;
  plot_depth_tested(frame.target, c.sx, c.sy, 5.0f, {7, 2});
  const auto drawn = testing::drawn_pixels(frame.target.screen);
  // -1 is no index, so these cases must return before the depth and luster lookups.
  if (c.pixel < 0) {
    EXPECT_TRUE(drawn.empty());
    return;
  }
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0], c.pixel);
  EXPECT_EQ(frame.target.depth[static_cast<std::size_t>(c.pixel)], 5.0f);
  EXPECT_EQ(luster_at(frame.target.luster, c.pixel), 2);
  EXPECT_EQ(frame.target.last_plotted.sx, c.sx);
  EXPECT_EQ(frame.target.last_plotted.sy, c.sy);
}

// The accepted cases sit on the edges of the window and the rejected ones just past them. The huge
// values, NaN and infinity check that the range is tested before a conversion to int could go
// wrong.
INSTANTIATE_TEST_SUITE_P(
    Table, PlotPosition,
    ::testing::Values(PlotCase{-160.0f, 100.0f, 0},          // the top-left corner
                      PlotCase{-160.0f, -99.5f, 199 * 320},  // ceil(-99.5) = -99: row 199
                      PlotCase{159.9f, -99.0f, 199 * 320 + 319},
                      PlotCase{0.0f, 0.0f, 100 * 320 + 160}, PlotCase{-0.5f, 0.5f, 99 * 320 + 159},
                      PlotCase{0.0f, -100.0f, -1},  // row 200: past the last pixel
                      PlotCase{0.0f, 100.5f, -1},   // row -1
                      PlotCase{1e30f, 1e30f, -1}, PlotCase{-1e30f, 0.0f, -1},
                      PlotCase{nan, 0.0f, -1}, PlotCase{0.0f, infinity, -1}));

// The point is in range and nearer than far_depth, so only its colour 0 keeps it from being
// written.
TEST(PlotDepthTested, ColourZeroChangesNothingNotEvenTheDepth) {
  Frame frame;
  plot_depth_tested(frame.target, 0.0f, 0.0f, 3.0f, {0, 1});
  EXPECT_TRUE(testing::drawn_pixels(frame.target.screen).empty());
  EXPECT_EQ(frame.target.depth[100 * 320 + 160], far_depth);
  EXPECT_EQ(luster_at(frame.target.luster, 100 * 320 + 160), 0);
}

TEST(PlotDepthTested, NearerOrEqualDepthWinsFartherIsDiscarded) {
  struct Case {
    float second_z;
    int colour;  // what the pixel shows after the second plot
    int luster;
  };
  // Over a first depth of 5, both 4 and 5 replace colour and luster together; 6 and NaN leave both
  // from the first plot.
  for (const Case c : {Case{4.0f, 9, 2}, Case{5.0f, 9, 2}, Case{6.0f, 3, 1}, Case{nan, 3, 1}}) {
    Frame frame;
    plot_depth_tested(frame.target, 0.0f, 0.0f, 5.0f, {3, 1});
    plot_depth_tested(frame.target, 0.0f, 0.0f, c.second_z, {9, 2});
    const int k = 100 * 320 + 160;
    EXPECT_EQ(frame.target.screen[k], c.colour) << "second z " << c.second_z;
    EXPECT_EQ(luster_at(frame.target.luster, k), c.luster) << "second z " << c.second_z;
  }
}

TEST(PlotDepthTested, RemembersTheLastPointEvenWhenNothingIsWritten) {
  Frame frame;
  plot_depth_tested(frame.target, 0.0f, 0.0f, 5.0f, {3, 1});
  plot_depth_tested(frame.target, 0.0f, 0.0f, 9.0f, {3, 1});  // behind: discarded
  // Colour 0 writes nothing, yet the remembered point must move here from the centre.
  plot_depth_tested(frame.target, 12.5f, -7.25f, 1.0f, {0, 0});
  EXPECT_EQ(frame.target.last_plotted.sx, 12.5f);
  EXPECT_EQ(frame.target.last_plotted.sy, -7.25f);
}

TEST(LusterMap, KeepsTwoBitsPerPixelInItsOwnPlace) {
  Frame frame;
  // The lusters run 0, 1, 2, 0, 1, 2, 0, 1, so neighbouring pixels differ and a write spilling
  // into another pixel's bits would show.
  for (int k = 0; k < 8; ++k) set_luster(frame.target.luster, k, static_cast<std::uint8_t>(k % 3));
  // Pixel k uses bits 2 (k mod 4) and 2 (k mod 4) + 1 of byte k div 4.
  EXPECT_EQ(frame.target.luster[0], (1 << 2) | (2 << 4));
  for (int k = 0; k < 8; ++k) EXPECT_EQ(luster_at(frame.target.luster, k), k % 3) << k;
  // The last pixel: 63999 div 4 is byte 15999 and 63999 mod 4 is 3, so its bits start at 6.
  luster_copy(frame.target.luster, 63999, 1);
  EXPECT_EQ(luster_at(frame.target.luster, 63999), 1);
  EXPECT_EQ(frame.target.luster[15999], 1 << 6);
  luster_copy(frame.target.luster, 64000, 1);  // outside: ignored
  // Pixel 5 holds 2 from the loop (5 mod 3) and must keep it.
  luster_copy(frame.target.luster, 5, -1);
  EXPECT_EQ(luster_at(frame.target.luster, 5), 2);
}

// PIXEL x, y = c
struct PixelCase {
  std::string line;
  int pixel;  // the byte written; -1: "Pixel position out of range"
  int colour;
};

void PrintTo(const PixelCase& c, std::ostream* out) {
  *out << c.line;
}

class PixelStatement : public ::testing::TestWithParam<PixelCase> {};

TEST_P(PixelStatement, WritesWithoutDepthTestOrReportsThePosition) {
  const PixelCase& c = GetParam();
  DetailRun run;
  Frame frame;
  // Nearer than the far depth elsewhere, so the case that writes pixel 0 shows that depth is
  // neither consulted nor updated.
  frame.target.depth[0] = 0.5f;
  TestLine line(c.line);
  pixel_statement(line.ref(), run.set, run.draw_state, frame.target.screen);
  // These lines have 1/0 as their colour. An error count of zero therefore proves that the
  // position is checked before the colour is evaluated.
  if (c.pixel < 0) {
    EXPECT_EQ(run.channel.pending, 25);
    EXPECT_EQ(run.draw_state.run_message, "Pixel position out of range");
    EXPECT_EQ(run.set.errors, 0) << "the colour expression must not be evaluated";
    EXPECT_TRUE(testing::drawn_pixels(frame.target.screen).empty());
    return;
  }
  EXPECT_EQ(run.channel.pending, 0);
  const auto drawn = testing::drawn_pixels(frame.target.screen);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0], c.pixel);
  EXPECT_EQ(frame.target.screen[static_cast<std::size_t>(c.pixel)], c.colour);
  EXPECT_EQ(frame.target.depth[static_cast<std::size_t>(c.pixel)], c.pixel == 0 ? 0.5f : far_depth);
}

// The row is 199 - y after truncation toward zero: y = 20.9 becomes 20 and lands in row 179.
// Colour 300 keeps its low byte, 300 - 256 = 44. The product 1000000 * 1000000 does not fit a
// 32-bit integer and must be reported, not wrapped into range.
INSTANTIATE_TEST_SUITE_P(
    Table, PixelStatement,
    ::testing::Values(PixelCase{"PIXEL 0, 0 = 15", 199 * 320, 15},
                      PixelCase{"PIXEL 319, 199 = 15", 319, 15},
                      PixelCase{"PIXEL 0, 199 = 7", 0, 7},  // no depth test: depth 0.5 stays
                      PixelCase{"PIXEL 10.9, 20.9 = 300", 179 * 320 + 10, 44},  // truncated
                      PixelCase{"PIXEL -0.5, 0 = 1", 199 * 320, 1},             // truncates to 0
                      PixelCase{"PIXEL 320, 0 = 1/0", -1, 0},
                      PixelCase{"PIXEL 0, 200 = 1/0", -1, 0}, PixelCase{"PIXEL -1, 0 = 1/0", -1, 0},
                      PixelCase{"PIXEL 1000000 * 1000000, 0 = 1/0", -1, 0}));

// The position is valid here, so the colour is evaluated, and its failure must leave the screen
// untouched.
TEST(PixelStatement, AnEvaluationErrorWritesNothing) {
  DetailRun run;
  Frame frame;
  TestLine line("PIXEL 1, 1 = 1/0");
  pixel_statement(line.ref(), run.set, run.draw_state, frame.target.screen);
  EXPECT_NE(run.set.errors, 0);
  EXPECT_TRUE(testing::drawn_pixels(frame.target.screen).empty());
}

// Screen byte of column c and row r (from the top).
constexpr int at(int column, int row) {
  return row * screen_width + column;
}

// Sets all three parts of pixel k directly, with no depth test or range check, so k must lie on
// the screen.
void draw(RenderTarget& target, int k, std::uint8_t colour, float depth, std::uint8_t luster) {
  target.screen[static_cast<std::size_t>(k)] = colour;
  target.depth[static_cast<std::size_t>(k)] = depth;
  set_luster(target.luster, k, luster);
}

// The new depth is the mean of both neighbours, (2 + 4) / 2 = 3. Colour and luster come from
// opposite sides, which is why the two pixels differ in both.
TEST(GapFill, FillsHorizontalHolesFromTheLeftColourAndRightLuster) {
  Frame frame;
  RecordingChannel channel;
  draw(frame.target, at(9, 50), 20, 2.0f, 1);
  draw(frame.target, at(11, 50), 30, 4.0f, 2);
  gap_fill(frame.target, channel);
  EXPECT_EQ(frame.target.screen[at(10, 50)], 20);
  EXPECT_EQ(frame.target.depth[at(10, 50)], 3.0f);
  EXPECT_EQ(luster_at(frame.target.luster, at(10, 50)), 2);
}

// Unlike in the horizontal pass, colour and luster both come from the same neighbour, the upper
// one; the depth is again the mean, (2 + 6) / 2 = 4.
TEST(GapFill, FillsVerticalHolesFromAbove) {
  Frame frame;
  RecordingChannel channel;
  draw(frame.target, at(40, 9), 20, 2.0f, 1);
  draw(frame.target, at(40, 11), 30, 6.0f, 2);
  gap_fill(frame.target, channel);
  EXPECT_EQ(frame.target.screen[at(40, 10)], 20);
  EXPECT_EQ(frame.target.depth[at(40, 10)], 4.0f);
  EXPECT_EQ(luster_at(frame.target.luster, at(40, 10)), 1);
}

// Fixes the order of the passes: with the vertical one first, (6, 21) would still have background
// above it and stay empty.
TEST(GapFill, TheVerticalPassSeesWhatTheHorizontalPassFilled) {
  Frame frame;
  RecordingChannel channel;
  // (6, 20) is a horizontal hole; (6, 21) becomes a vertical one only once it is filled.
  draw(frame.target, at(5, 20), 1, 1.0f, 0);
  draw(frame.target, at(7, 20), 2, 1.0f, 0);
  draw(frame.target, at(6, 22), 3, 1.0f, 0);
  gap_fill(frame.target, channel);
  EXPECT_EQ(frame.target.screen[at(6, 20)], 1);
  EXPECT_EQ(frame.target.screen[at(6, 21)], 1) << "filled from the pixel filled above it";
}

// For example, (0, 50) is byte 16000, between the drawn bytes 15999 at (319, 49) and 16001 at (1,
// 50). A fill going by index alone would close it.
TEST(GapFill, LeavesHolesOnTheBorderUnfilled) {
  Frame frame;
  RecordingChannel channel;
  // Holes at column 0 and 319 have only one horizontal neighbour on the screen; holes in row 0
  // and 199 have only one vertical one. The colour wraps at the row ends in screen order, which
  // must not fill them either.
  draw(frame.target, at(1, 50), 5, 1.0f, 0);
  draw(frame.target, at(319, 49), 5, 1.0f, 0);
  draw(frame.target, at(318, 60), 5, 1.0f, 0);
  draw(frame.target, at(0, 61), 5, 1.0f, 0);
  draw(frame.target, at(100, 1), 5, 1.0f, 0);
  draw(frame.target, at(200, 198), 5, 1.0f, 0);
  const Screen before = frame.target.screen;
  gap_fill(frame.target, channel);
  EXPECT_EQ(frame.target.screen, before);
}

// The pixels are those of the horizontal test, where the hole does get filled, so only the key
// raised beforehand explains an unchanged screen.
TEST(GapFill, AWaitingKeyEndsTheWholeFillAtOnce) {
  Frame frame;
  RecordingChannel channel;
  channel.raise(27);
  draw(frame.target, at(9, 50), 20, 2.0f, 1);
  draw(frame.target, at(11, 50), 30, 4.0f, 2);
  const Screen before = frame.target.screen;
  gap_fill(frame.target, channel);
  EXPECT_EQ(frame.target.screen, before);
}

struct FilterCase {
  std::string name;
  // Colours around the pixel (column 50, row 50): left, centre, right, above, below.
  int left, centre, right, above, below;
  // Group of colours to filter, a group being colour / 16; -1 sets no such limit.
  int group;
  int result;
};

void PrintTo(const FilterCase& c, std::ostream* out) {
  *out << c.name;
}

class ColourFilter : public ::testing::TestWithParam<FilterCase> {};

TEST_P(ColourFilter, SmoothsThePixel) {
  const FilterCase& c = GetParam();
  Screen screen{};
  screen[at(49, 50)] = static_cast<std::uint8_t>(c.left);
  screen[at(50, 50)] = static_cast<std::uint8_t>(c.centre);
  screen[at(51, 50)] = static_cast<std::uint8_t>(c.right);
  screen[at(50, 49)] = static_cast<std::uint8_t>(c.above);
  screen[at(50, 51)] = static_cast<std::uint8_t>(c.below);
  colour_filter(screen, c.group);
  EXPECT_EQ(screen[at(50, 50)], c.result);
}

// Equal neighbours replace the centre even from another group. Otherwise the nearer one wins: 36
// between 33 and 37 is 3 and 1 away and becomes 37, while 34 and 38 tie and leave it. A centre
// matched above, or a neighbour outside its group (50 / 16 is 3, 36 / 16 is 2), also leaves it.
INSTANTIATE_TEST_SUITE_P(
    Table, ColourFilter,
    ::testing::Values(FilterCase{"isolated between equal neighbours", 7, 40, 7, 0, 0, -1, 7},
                      FilterCase{"of another group than filtered", 7, 40, 7, 0, 0, 3, 40},
                      FilterCase{"of the filtered group", 7, 40, 7, 0, 0, 2, 7},
                      FilterCase{"nearer its right neighbour", 33, 36, 37, 0, 0, -1, 37},
                      FilterCase{"nearer its left neighbour", 35, 36, 40, 0, 0, -1, 35},
                      FilterCase{"halfway between", 34, 36, 38, 0, 0, -1, 36},
                      FilterCase{"matched above", 33, 36, 37, 36, 0, -1, 36},
                      FilterCase{"neighbours of another group", 33, 36, 50, 0, 0, -1, 36},
                      FilterCase{"background", 7, 0, 7, 0, 0, -1, 0}),
    [](const auto& info) {
      // Test names may hold only letters, digits and underscores, so the spaces are replaced.
      std::string name = info.param.name;
      for (char& ch : name) {
        if (ch == ' ') ch = '_';
      }
      return name;
    });

// Both pixels of colour 40 lie between two bytes of colour 7, which would turn them into 7
// anywhere else.
TEST(ColourFilter, NeverChangesTheLastColumnOrRow) {
  Screen screen{};
  screen[at(318, 10)] = 7;
  screen[at(319, 10)] = 40;
  screen[at(0, 11)] = 7;  // the next byte in screen order
  screen[at(9, 199)] = 7;
  screen[at(10, 199)] = 40;
  screen[at(11, 199)] = 7;
  colour_filter(screen, -1);
  EXPECT_EQ(screen[at(319, 10)], 40);
  EXPECT_EQ(screen[at(10, 199)], 40);
}

// Neighbours are taken by index: (0, 11) is byte 3520, and byte 3519 before it is (319, 10). With
// 7 on both sides the pixel becomes 7.
TEST(ColourFilter, TheLeftNeighbourOfColumnZeroIsTheRowAbovesLastPixel) {
  Screen screen{};
  screen[at(319, 10)] = 7;
  screen[at(0, 11)] = 40;
  screen[at(1, 11)] = 7;
  colour_filter(screen, -1);
  EXPECT_EQ(screen[at(0, 11)], 7);
}

}  // namespace
}  // namespace korvand::render
