/*
 * Runs short scripts of action, camera, light and part lines through the runners and checks what
 * they leave behind. A test starts from a new FrameFixture, hands it lines, then looks at the
 * globals, picture, camera view or placement. A pass that ends normally leaves nothing pending on
 * the channel. A refused line leaves 24 there, with the cause in line_message, the runner in
 * run_message and the zero-based line in current_line. A fixture keeps its state between calls, so
 * a second script in one test draws over the first one's picture.
 */
#include "runners/runners.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "runners/runner_fixture.h"

namespace korvand::runners {
namespace {

using testing::FrameFixture;

// A script and the value SUM must hold after it; the digits of SUM often record the order in which
// the lines ran.
struct FlowCase {
  const char* name;
  std::vector<std::string> lines;
  float expected_n;
};

class ActionFlow : public ::testing::TestWithParam<FlowCase> {};

// The control flow of action details, seen through the global SUM the lines leave behind.
TEST_P(ActionFlow, LeavesTheExpectedGlobal) {
  FrameFixture f;
  f.action(GetParam().lines);
  EXPECT_FALSE(f.channel.pending) << f.draw_state.line_message;
  // An undefined global compares unequal to any number, so a script that never reaches its SET
  // fails here too.
  EXPECT_EQ(f.global("SUM"), GetParam().expected_n);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ActionFlow,
    ::testing::Values(
        FlowCase{"for_leaves_four",
                 {"SET SUM = 0", "FOR I = 1 TO 3", " SUM = SUM * 10 + I", "SUM = SUM + I"},
                 127.0f},
        FlowCase{"for_step_down",
                 {"SET SUM = 0", "FOR I = 3 TO 1 STEP -1", " SUM = SUM * 10 + I"},
                 321.0f},
        FlowCase{"for_runs_once", {"SET SUM = 0", "FOR I = 3 TO 1", " SUM = SUM + I"}, 3.0f},
        FlowCase{"else_runs", {"SET SUM = 0", "IF 1 > 2", " SUM = 1", "ELSE", " SUM = 2"}, 2.0f},
        FlowCase{"else_indented_differently_skipped",
                 {"SET SUM = 0", "IF 1 > 2", " SUM = 1", "  ELSE", "   SUM = 2", "SUM = SUM + 5"},
                 5.0f},
        FlowCase{"else_if_chain",
                 {"SET SUM = 0", "IF 1 > 2", " SUM = 1", "ELSE IF 2 > 3", " SUM = 2", "ELSE",
                  " SUM = 3"},
                 3.0f},
        FlowCase{"true_if_skips_else",
                 {"SET SUM = 0", "IF 1 < 2 LET A = 4", " SUM = A", "ELSE", " SUM = 9"},
                 4.0f},
        FlowCase{"while_loop", {"SET SUM = 0", "WHILE SUM < 5", " SUM = SUM + 2"}, 6.0f},
        FlowCase{"call_any_case_and_end",
                 {"SET SUM = 0", "CALL Sub", "CALL sub", "END", "LABEL SUB", " SUM = SUM + 1"},
                 2.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ActionRunner, MissingLabelStopsBeforeTheFirstLine) {
  FrameFixture f;
  f.action({"SET SUM = 1", "CALL NOWHERE"});
  EXPECT_EQ(f.channel.pending, 24);
  EXPECT_EQ(f.draw_state.line_message, "Label NOWHERE undefined");
  // SUM is undefined although its SET comes before the CALL, so labels are checked before any line
  // takes effect.
  EXPECT_EQ(f.global("SUM"), std::nullopt);
}

TEST(ActionRunner, ForRestoresColourAndKeepsPlacementOnlyWithPost) {
  FrameFixture f;
  f.action({"COLOR 7", "FOR I = 1 TO 2", " COLOR 9", " SHIFT X, 1", "FOR J = 1 TO 2", " SHIFT Y, 1",
            " POST"});
  EXPECT_FALSE(f.channel.pending);
  // COLOR 9 inside the first loop is undone when the loop ends.
  EXPECT_EQ(f.draw_state.colour, 7);
  // The two X shifts are dropped with their loop, which has no POST. The second loop keeps one Y
  // shift per pass, so two entries remain and the first is already a Y shift.
  ASSERT_EQ(f.object.placement.count, 2);
  EXPECT_EQ(f.object.placement.kinds[0], render::shift_kind(render::axis_y));
}

// Each part marks its own pixel, so the picture tells which parts were drawn.
class CompileParts : public ::testing::Test {
 protected:
  CompileParts() {
    const char* names[] = {"WHEEL1", "AWHEEL", "WHEEL2", "\xC4\xC4\xC4", "BODY"};
    for (int k = 0; k < 5; ++k) {
      // Part k paints column 10 + k of row 10 in colour 40. The divider at index 3 has a pixel as
      // well, so drawing it by mistake would be noticed.
      f.object.parts.push_back({names[k], {"PIXEL " + std::to_string(10 + k) + ", 10 = 40"}});
    }
  }
  // One flag per part, in the order of the list; pixel() counts rows from the bottom as the PIXEL
  // statement does.
  std::vector<bool> drawn() const {
    std::vector<bool> result;
    for (int k = 0; k < 5; ++k) result.push_back(f.pixel(10 + k, 10) == 40);
    return result;
  }
  FrameFixture f;
};

TEST_F(CompileParts, AloneDrawsUpToTheDivider) {
  f.action({"COMPILE"});
  EXPECT_EQ(drawn(), (std::vector<bool>{true, true, true, false, false}));
}

TEST_F(CompileParts, TextDrawsThePartsItBegins) {
  f.action({"COMPILE \"WH\""});
  // AWHEEL contains the text but does not begin with it, so it stays undrawn.
  EXPECT_EQ(drawn(), (std::vector<bool>{true, false, true, false, false}));
  f.action({"COMPILE \"BO\""});  // beyond the divider too
  // Only BODY is checked, because the wheels' pixels are still there from the first script.
  EXPECT_TRUE(drawn()[4]);
}

TEST_F(CompileParts, TextMatchingNoPartIsAnError) {
  f.action({"COMPILE \"XY\""});
  EXPECT_EQ(f.channel.pending, 24);
  EXPECT_EQ(f.draw_state.line_message, "Object part not defined");
  EXPECT_EQ(f.draw_state.current_line, 0);
}

TEST(CameraRunner, FocusMustLieBelowHalfATurn) {
  FrameFixture f;
  f.camera({"FOCUS 179\xF8"});
  EXPECT_FALSE(f.channel.pending);
  // The scale is half the 320-pixel width over the tangent of half the focus. For 179 degrees that
  // is 160 / 114.6, about 1.4; at 180 the half angle is 90 degrees, where the tangent has no
  // finite value.
  const float tangent = std::tan(179.0f * std::numbers::pi_v<float> / 180.0f / 2.0f);
  EXPECT_NEAR(f.camera_view.scale_x, 160.0f / tangent, 0.01f);

  FrameFixture g;
  g.camera({"FOCUS 180\xF8"});
  EXPECT_EQ(g.channel.pending, 24);
  EXPECT_EQ(g.draw_state.line_message, "Focus 0 to 180\xF8");
  EXPECT_EQ(g.draw_state.run_message, "Error in camera details");
}

TEST(CameraRunner, ClearsThePictureAndBuildsTheList) {
  FrameFixture f;
  // Values unlike those of a cleared picture, so the checks below can tell that both buffers were
  // refilled.
  f.target->screen.fill(3);
  f.target->depth.fill(1.0f);
  f.camera({"SCREEN 300", "ASPECT 1", "POSITION 1, 2, 3", "ROTATE Y, 0.5"});
  EXPECT_FALSE(f.channel.pending);
  EXPECT_EQ(f.target->screen[100], 44);  // the low 8 bits of 300
  EXPECT_EQ(f.target->depth[100], render::far_depth);
  EXPECT_EQ(f.camera_view.camera.count, 4);
  EXPECT_FLOAT_EQ(f.camera_view.scale_y, f.camera_view.scale_x);
}

TEST(CameraRunner, AspectMustBePositive) {
  FrameFixture f;
  f.camera({"ASPECT 0"});
  EXPECT_EQ(f.channel.pending, 24);
  EXPECT_EQ(f.draw_state.line_message, "Aspect ratio minimum 0");
  // The refused line leaves the default ratio of 0.8 in force, where an accepted ASPECT 1 makes
  // both scales equal.
  EXPECT_FLOAT_EQ(f.camera_view.scale_y, 0.8f * f.camera_view.scale_x);
}

class LightRunner : public ::testing::Test {
 protected:
  LightRunner() {
    render::set_camera_scales(f.camera_view, render::default_focus, render::default_aspect);
    // Three neighbouring pixels of colour 20, which is shade 4 in the band from 16 to 31, plotted
    // with a luster so that the light pass visits them.
    for (int k : {1000, 1001, 1002}) render::detail::plot_pixel(*f.target, k, 10.0f, {20, 1});
  }
  FrameFixture f;
};

TEST_F(LightRunner, RunsOncePerLitPixel) {
  f.target->screen[1003] = 50;  // drawn without a luster: not lit
  f.light({"SET SUM = 0", "SUM = SUM + 1", "AMBIENCE 2"});
  // SET takes effect only on the first pixel. If it reset SUM at each one, the result would be 1
  // instead of 3.
  EXPECT_EQ(f.global("SUM"), 3.0f);
  // Full light gives the top shade of the pixel's own band, 16 + 15.
  EXPECT_EQ(f.target->screen[1000], 31);  // a total of 2 lights the shade fully
  EXPECT_EQ(f.target->screen[1003], 50);
}

TEST(LightRunnerEmpty, PictureWithoutDrawnPixelsRunsNoLine) {
  FrameFixture f;
  f.light({"SUM = 1"});
  EXPECT_EQ(f.global("SUM"), std::nullopt);
}

TEST_F(LightRunner, NegativeValueEndsThePass) {
  f.light({"INTENSITY -1", "AMBIENCE 2"});
  EXPECT_EQ(f.channel.pending, 24);
  EXPECT_EQ(f.draw_state.line_message, "Intensity minimum 0");
  EXPECT_EQ(f.draw_state.run_message, "Error in light details");
  EXPECT_EQ(f.draw_state.current_line, 0);
  // AMBIENCE 2 would have raised this pixel to 31; the unchanged 20 shows that the pass ended at
  // the bad line.
  EXPECT_EQ(f.target->screen[1000], 20);
}

TEST_F(LightRunner, IntensityScalesTheCameraLight) {
  f.light({"INTENSITY 0.5", "LIGHT CAMERA"});
  EXPECT_FALSE(f.channel.pending);
  EXPECT_LT(f.target->screen[1001], 20);  // half the light of a surface facing the camera
  // The pixel may darken only within its band, so 16 is the lowest value allowed.
  EXPECT_GE(f.target->screen[1001], 16);
}

// Pairs a failing script with both messages. The same "Color 0 to 255" appears under two runners,
// so only run_message tells where the line stood.
struct MessageCase {
  const char* name;
  std::vector<std::string> action;
  const char* run_message;
  const char* line_message;
};

class RunMessages : public ::testing::TestWithParam<MessageCase> {};

TEST_P(RunMessages, NameTheRunner) {
  FrameFixture f;
  // The bad colour inside the part does no harm until a COMPILE draws it, so the other cases never
  // meet it.
  f.object.parts.push_back({"WHEEL", {"COLOR 300"}});
  f.action(GetParam().action);
  EXPECT_EQ(f.channel.pending, 24);
  EXPECT_EQ(f.draw_state.run_message, GetParam().run_message);
  EXPECT_EQ(f.draw_state.line_message, GetParam().line_message);
}

// The nesting case opens ten loops, each one space deeper than the last, which is more than the
// runner accepts.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunMessages,
    ::testing::Values(
        MessageCase{
            "action", {"COLOR 0", "COLOR 300"}, "Error in action details", "Color 0 to 255"},
        MessageCase{"part", {"COMPILE"}, "Error in object part WHEEL", "Color 0 to 255"},
        MessageCase{"nesting",
                    {"FOR A = 1 TO 2", " FOR B = 1 TO 2", "  FOR C = 1 TO 2", "   FOR D = 1 TO 2",
                     "    FOR E = 1 TO 2", "     FOR F = 1 TO 2", "      FOR G = 1 TO 2",
                     "       FOR H = 1 TO 2", "        FOR I = 1 TO 2", "         FOR J = 1 TO 2"},
                    "Error in action details",
                    "Too many nested for loops"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ActionRunner, ConfiguredValuesOutOfRangeStopBeforeTheFirstLine) {
  FrameFixture f;
  f.environment.settings.colour = "300";
  f.action({"SET SUM = 1"});
  EXPECT_EQ(f.channel.pending, 24);
  EXPECT_EQ(f.draw_state.run_message, "Configuration error");
  // The value -1 means that no line had been started when the settings were refused.
  EXPECT_EQ(f.draw_state.current_line, -1);
  EXPECT_EQ(f.global("SUM"), std::nullopt);
}

TEST(ActionRunner, UserKeyStopsTheLines) {
  FrameFixture f;
  f.channel.type_after_polls = 3;
  // WHILE 1 has no end of its own, so the test finishes only because the runner polls the channel
  // while looping.
  f.action({"SET SUM = 0", "WHILE 1", " SUM = SUM + 1"});
  EXPECT_EQ(f.channel.pending, ' ');
  // The small bound makes sure the key is noticed within a few passes. SUM can be read without a
  // check because its SET runs before the loop.
  EXPECT_LT(*f.global("SUM"), 5.0f);
}

}  // namespace
}  // namespace korvand::runners
