/*
 * Checks how drawing settings travel from configuration strings into a running part, and how the
 * quality setting turns into view parameters. load_draw_state parses the strings into a DrawState,
 * and create_execution_state copies colour, luster and quality from there into the fresh state of
 * one part. Mode stays in the DrawState, so a change made during one part reaches the next, until
 * the settings are loaded again. The view tests work out their expected values from the formulas,
 * for a part's start and for a later change of quality.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "execution/draw_loops.h"
#include "execution/execution_state.h"
#include "execution/executor.h"
#include "execution/statement_checks.h"
#include "execution/text_regions.h"
#include "language/detail_fixture.h"
#include "language/draw_state.h"
#include "render/geometry.h"
#include "render/view_params.h"

namespace korvand::execution {
namespace {

using language::DrawSettings;
using language::DrawState;
using language::load_draw_state;
using render::make_view_params;
using render::requalify_view_params;
using render::ViewParams;

// The loaded fields in DrawState order.
struct Loaded {
  std::int16_t colour;
  std::int16_t luster;
  float quality;
  std::int16_t wire;
  std::int16_t fast;
  std::int16_t mode;
};

// The two halves list their values in different orders: the settings strings go colour, luster,
// quality, mode, wire, fast, while Loaded ends with mode. The first row shows it: its fourth
// string "8" is the last expected value.
struct LoadCase {
  DrawSettings settings;
  Loaded expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LoadCase. The quotes make empty strings and leading blanks visible in a failure message.
void PrintTo(const LoadCase& c, std::ostream* out) {
  const DrawSettings& s = c.settings;
  *out << '"' << s.colour << "\" \"" << s.luster << "\" \"" << s.quality << "\" \"" << s.mode
       << "\" \"" << s.wire << "\" \"" << s.fast << '"';
}

class LoadDrawState : public ::testing::TestWithParam<LoadCase> {};

TEST_P(LoadDrawState, ReadsTheSixSettings) {
  const LoadCase& c = GetParam();
  DrawState state;
  state.run_message = "kept";
  state.line_message = "kept too";
  state.current_line = 7;
  load_draw_state(state, c.settings);
  EXPECT_EQ(state.colour, c.expected.colour);
  EXPECT_EQ(state.luster, c.expected.luster);
  EXPECT_FLOAT_EQ(state.quality, c.expected.quality);
  EXPECT_EQ(state.mode, c.expected.mode);
  EXPECT_EQ(state.wire, c.expected.wire);
  EXPECT_EQ(state.fast, c.expected.fast);
  // The runner sets these before it validates.
  EXPECT_EQ(state.run_message, "kept");
  EXPECT_EQ(state.line_message, "kept too");
  EXPECT_EQ(state.current_line, 7);
}

// Numbers are read as far as they parse: "12x" gives 12, "7.9" gives 7 for an integer field, and
// "abc" or an empty string gives 0. Loading does not check ranges, so colour 300 and mode 100 come
// through unchanged. A switch is on only when its text starts with a capital Y: "YES" counts,
// while "y" and " Y" do not.
INSTANTIATE_TEST_SUITE_P(
    Table, LoadDrawState,
    ::testing::Values(LoadCase{{"15", "1", "5", "8", "N", "N"}, {15, 1, 5.0f, 0, 0, 8}},
                      LoadCase{{" 255", "2", "9.99", "0", "Y", "YES"}, {255, 2, 9.99f, 1, 1, 0}},
                      LoadCase{{"-3", "+1", "2.5e0", "12x", "y", "Y"}, {-3, 1, 2.5f, 0, 1, 12}},
                      LoadCase{{"", "", "", "", "", ""}, {0, 0, 0.0f, 0, 0, 0}},
                      LoadCase{{"abc", "1.9", ".5", "7.9", " Y", "No"}, {0, 1, 0.5f, 0, 0, 7}},
                      LoadCase{{"300", "0", "10", "100", "N", "N"}, {300, 0, 10.0f, 0, 0, 100}}));

TEST(DrawState, ModeWireAndFastLiveInTheDrawStateTheRestInThePartsCopies) {
  language::testing::DetailRun run;
  load_draw_state(run.draw_state, {"15", "1", "5", "8", "N", "N"});
  // The first part of an object changes its copies and the DrawState's mode.
  auto first = create_execution_state(run.draw_state, &run.globals, run.context, 1, 1);
  // Both writes go to the first part's copies, so 15 and 5 must still be in the DrawState when the
  // second part is created.
  first->colour = 3;
  first->quality = 2.0f;
  run.draw_state.mode = 5;
  // The second part starts from the DrawState: its colour again, and mode 5 still in force.
  auto second = create_execution_state(run.draw_state, &run.globals, run.context, 1, 1);
  EXPECT_EQ(second->colour, 15);
  EXPECT_EQ(second->quality, 5.0f);
  EXPECT_EQ(run.draw_state.mode, 5);
  // The next object loads the configuration again.
  load_draw_state(run.draw_state, {"15", "1", "5", "8", "N", "N"});
  EXPECT_EQ(run.draw_state.mode, 8);
}

TEST(ExecutionState, StartsEmptyWithTheDrawStatesSettings) {
  language::testing::DetailRun run;
  // The values are positional, in the order colour, luster, quality, wire, fast, mode, the two
  // messages and the current line. A new field in the middle of DrawState would shift them.
  run.draw_state = {40, 2, 7.5f, 0, 0, 4, "", "", -1};
  run.globals.time = 2.5f;
  const auto state = create_execution_state(run.draw_state, &run.globals, run.context, 500, 400);
  ASSERT_TRUE(state);
  EXPECT_EQ(state->colour, 40);
  EXPECT_EQ(state->luster, 2);
  EXPECT_EQ(state->quality, 7.5f);
  EXPECT_EQ(state->radial, 1.0f);
  EXPECT_EQ(state->loop_block_end, -1);
  EXPECT_EQ(state->draw_started, 0);
  EXPECT_EQ(state->circle.circular_count, 0);
  EXPECT_TRUE(state->for_stack.empty());
  EXPECT_TRUE(state->while_stack.empty());
  EXPECT_TRUE(state->call_stack.empty());
  EXPECT_EQ(state->positions.count, 0);
  EXPECT_EQ(state->positions.first, 0);
  for (const DrawSlot& slot : state->slots) EXPECT_EQ(slot.active, 0);
  for (const language::VariableSet* set : {&state->c0, &state->c1, &state->c2, &state->c3}) {
    EXPECT_EQ(set->run, &run.context);
    EXPECT_EQ(set->time, 2.5f);
  }
  EXPECT_EQ(state->view.scale_x, 500.0f);
  EXPECT_EQ(state->view.scale_y, 400.0f);
  EXPECT_EQ(state->measure.step, 0.0f);
}

struct QualityCase {
  float quality;
  float near_spread;
  float far_spread;
  float spread_offset;  // at part start
  float scan_step;
};

TEST(ViewParams, FollowTheQuality) {
  // The two spreads lie equally far on either side of 0.5 and add up to 1. At quality 5 this gives
  // about 0.4, so near is about 0.9 and far about 0.1; at quality 0 both are 0.5.
  const auto p = [](float quality) { return 0.5 * std::pow(double{quality} * 0.1, 0.32); };
  const QualityCase cases[] = {
      {0.0f, 0.5f, 0.5f, 0.01f, 1.0f},
      {5.0f, float(p(5) + 0.5), float(0.5 - p(5)), float(std::pow(0.5, 2.4) + 0.01), 0.625f},
      {9.99f, float(p(9.99f) + 0.5), float(0.5 - p(9.99f)),
       float(std::pow(double{9.99f} * 0.1, 2.4) + 0.01), float(1 - 0.075 * double{9.99f})},
  };
  for (const QualityCase& c : cases) {
    const ViewParams view = make_view_params(1, 1, c.quality);
    EXPECT_FLOAT_EQ(view.near_spread, c.near_spread) << c.quality;
    EXPECT_FLOAT_EQ(view.far_spread, c.far_spread) << c.quality;
    EXPECT_FLOAT_EQ(view.spread_offset, c.spread_offset) << c.quality;
    EXPECT_FLOAT_EQ(view.scan_step, c.scan_step) << c.quality;
  }
}

TEST(ViewParams, AQualityStatementRecomputesAllButTheScanStepAndDropsTheOffsetsHundredth) {
  ViewParams view = make_view_params(1, 1, 0.0f);
  requalify_view_params(view, 5.0f);
  EXPECT_FLOAT_EQ(view.spread_offset, float(std::pow(0.5, 2.4)));
  EXPECT_FLOAT_EQ(view.near_spread, float(0.5 * std::pow(0.5, 0.32) + 0.5));
  // Still the value from quality 0; computed afresh for quality 5 it would be 0.625.
  EXPECT_EQ(view.scan_step, 1.0f);
  requalify_view_params(view, 0.0f);
  EXPECT_EQ(view.spread_offset, 0.0f);
}

TEST(ViewParams, AQualityOutOfRangeComputesNothingFromIt) {
  ViewParams view = make_view_params(1, 1, 5.0f);
  const ViewParams before = view;
  // NaN fails every ordered comparison, so a range check written only as "below 0 or at least 10"
  // would let it through. Quality 10 is already outside the range.
  for (const float bad : {-1.0f, 10.0f, std::nanf("")}) {
    requalify_view_params(view, bad);
    EXPECT_EQ(view.spread_offset, before.spread_offset) << bad;
    EXPECT_EQ(view.near_spread, before.near_spread) << bad;
    const ViewParams start = make_view_params(1, 1, bad);
    // With no usable quality a new view still gets the scan step of quality 0.
    EXPECT_EQ(start.scan_step, 1.0f) << bad;
    EXPECT_FALSE(std::isnan(start.near_spread)) << bad;
  }
}

}  // namespace
}  // namespace korvand::execution
