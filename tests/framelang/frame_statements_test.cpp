// MOVE, CHART and FILTER: the frame statements that work on the picture and the chart.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "framelang/frame_fixture.h"
#include "video/video_file.h"

namespace korvand::framelang {
namespace {

using testing::FrameRunTest;

// Every row different and runs of four pixels, so that a key frame of it stays small.
render::Screen test_picture() {
  return video::testing::make_screen([](int x, int y) { return 1 + (x / 4 + 7 * y) % 250; });
}

// The details start from a clear screen: they load the picture from a video file.
struct PictureRun : FrameRunTest {
  render::Screen picture = test_picture();

  void SetUp() override {
    FrameRunTest::SetUp();
    video::testing::TestChannel written;
    video::write_key_frame(picture, environment.chart, directory / "PIC.VDO", written);
    ASSERT_FALSE(written.code);
  }
};

struct MoveCase {
  int dx;
  int dy;
  int bytes;  // how far each screen byte moves toward the end
};

void PrintTo(const MoveCase& c, std::ostream* os) {
  *os << "MOVE " << c.dx << ", " << c.dy;
}

std::string signed_name(int value) {
  return (value < 0 ? "Minus" : "") + std::to_string(value < 0 ? -value : value);
}

class FrameMove : public PictureRun, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(FrameMove, ShiftsTheScreenBytesAndClearsWhatItUncovers) {
  const MoveCase& c = GetParam();
  run({"LOAD \"PIC\" FRAME 0", "MOVE " + std::to_string(c.dx) + ", " + std::to_string(c.dy)});
  ASSERT_EQ(code(), 0);
  for (int i = 0; i < render::screen_size; ++i) {
    const int from = i - c.bytes;
    const int expected = from >= 0 && from < render::screen_size ? picture[from] : 0;
    ASSERT_EQ(screen[i], expected) << "byte " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(FrameDetails, FrameMove,
                         ::testing::Values(MoveCase{0, 1, -320},        // up a row
                                           MoveCase{1, 0, 1},           // right, wrapping
                                           MoveCase{0, 199, -63680},    // the bottom row on top
                                           MoveCase{-1, 0, -1},         // left
                                           MoveCase{5, -2, 645},        // right and down
                                           MoveCase{319, -199, 63999},  // the most there is
                                           MoveCase{33000, 0, 33000},   // past 16 bits: right
                                           MoveCase{-33000, 0, -33000}, MoveCase{0, 0, 0}),
                         [](const auto& info) {
                           return "Move" + signed_name(info.param.dx) + "By" +
                                  signed_name(info.param.dy);
                         });

TEST_F(PictureRun, MoveUpClearsTheBottomRowAndRightFillsFromTheRowAbove) {
  run({"LOAD \"PIC\" FRAME 0", "MOVE 0, 1"});
  for (int x = 0; x < render::screen_width; ++x) ASSERT_EQ(pixel(x, 0), 0) << x;
  EXPECT_EQ(pixel(3, 199), picture[320 + 3]);
  run({"LOAD \"PIC\" FRAME 0", "MOVE 1, 0"});
  EXPECT_EQ(screen[0], 0);
  EXPECT_EQ(screen[320], picture[319]) << "a row's first pixel is the last of the row above";
}

// Values refused as a whole, not as their low 16 bits (which would make 65536 + 5 a 5).
TEST_F(PictureRun, StatementsRefuseValuesPastTheirRange) {
  struct Case {
    const char* line;
    std::string_view message;
  };
  for (const Case& c :
       {Case{"MOVE 64000, 0", move_too_large}, Case{"MOVE -64000, 0", move_too_large},
        Case{"MOVE 0, 200", move_too_large}, Case{"MOVE 0, 65536", move_too_large},
        Case{"MOVE 1000000 * 1000000, 0", move_too_large}, Case{"FILTER 65541", filter_range},
        Case{"CHART 65552 = 1, 2, 3", chart_range}, Case{"CHART 65539 TO R, G, B", chart_range},
        Case{"CHART 17 = 255, 64, 100", chart_value_range},
        Case{"CHART 17 = 64, 0, 0", chart_value_range},
        Case{"CHART 17 = 0, -1, 0", chart_value_range},
        Case{"CHART 17 = 0, 0, 65536", chart_value_range}}) {
    const environment::ColorChart chart = environment.chart;
    channel.code.reset();
    run({"LOAD \"PIC\" FRAME 0", c.line});
    EXPECT_EQ(code(), platform::error_code::run_error) << c.line;
    EXPECT_EQ(draw_state.run_message, c.message) << c.line;
    EXPECT_EQ(draw_state.current_line, 1) << c.line;
    EXPECT_TRUE(screen == picture) << c.line << " left the picture alone";
    EXPECT_EQ(environment.chart, chart) << c.line << " left the chart alone";
  }
}

TEST_F(FrameRunTest, ChartChangesOnlyTheColoursAboveFifteen) {
  const environment::ColorChart before = environment.chart;
  int changes = 0;
  hooks.chart_changed = [&](const environment::ColorChart& chart) {
    ++changes;
    EXPECT_EQ(&chart, &environment.chart);
  };
  run({"CHART 5 = 63, 0, 0"});
  EXPECT_EQ(environment.chart, before);
  EXPECT_EQ(changes, 0);
  run({"CHART 16 = 63, 0, 0"});
  EXPECT_EQ(code(), 0);
  EXPECT_EQ(environment.chart[16], (platform::Rgb6{63, 0, 0}));
  EXPECT_EQ(changes, 1);
  run({"CHART 17 = 63.9, 0.5, 0"});
  EXPECT_EQ(code(), 0) << "whole values from 0 to 63";
  EXPECT_EQ(environment.chart[17], (platform::Rgb6{63, 0, 0}));
}

TEST_F(FrameRunTest, ChartToReadsAColourIntoThreeLetters) {
  environment.chart[3] = {10, 20, 30};
  environment.chart[255] = {1, 2, 3};
  run({"CHART 3 TO R, G, B", "PIXEL 0, 0 = R", "PIXEL 1, 0 = G", "PIXEL 2, 0 = B",
       "CHART 255 TO R, G, B", "PIXEL 3, 0 = R + G + B"});
  EXPECT_EQ(code(), 0);
  EXPECT_EQ(results(4), (std::vector<int>{10, 20, 30, 6}));
}

// A pixel of colour 41 between two of 40: the filter of its group or of all groups smooths it.
TEST_F(FrameRunTest, FilterSmoothsItsGroupOrAllGroups) {
  struct Case {
    const char* filter;
    int pixel;
  };
  for (const Case& c :
       {Case{"FILTER", 40}, Case{"FILTER 2", 40}, Case{"FILTER 3", 41}, Case{"FILTER 20", 41}}) {
    run({"SCREEN 40", "PIXEL 100, 100 = 41", c.filter});
    EXPECT_EQ(code(), 0) << c.filter;
    EXPECT_EQ(pixel(100, 100), c.pixel) << c.filter;
  }
}

}  // namespace
}  // namespace korvand::framelang
