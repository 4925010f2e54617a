/*
 * Checks how faults are detected and reported after a statement of an object part has run. A setup
 * function damages a freshly built valid state; the checks then answer whether something was
 * reported, leave a code pending on the channel, a text in the drawing state's line message and a
 * count in C0. Two tables drive the two partial validators, and run the same setups through the
 * combined check and its quick test, so the two paths cannot drift apart. The last tests cover
 * precedence between the validators and the limits reached step by step.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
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
#include "render/transform.h"
#include "render/view_params.h"
#include "support/build_variant.h"

namespace korvand::execution {
namespace {

using language::testing::DetailRun;

// A part's state over a valid drawing state: colour 15, luster 1, quality 5, mode 3.
struct PartRun {
  // Declared before the state, which is built from its drawing state, globals and context; members
  // are destroyed in reverse order, so the state goes first.
  DetailRun run;
  std::unique_ptr<ExecutionState> state;

  PartRun() {
    // Filled before the execution state is created from it. The cases named "valid" rely on these
    // values passing both validators.
    run.draw_state = {15, 1, 5.0f, 0, 0, 3, "Error in object part X", "", 4};
    state = create_execution_state(run.draw_state, &run.globals, run.context, 500.0f, 400.0f);
  }
  language::DrawState& draw_state() { return run.draw_state; }
  int pending() const { return run.channel.pending; }
};

// The result of push is ignored, so a count above max_nesting would silently leave the stack at
// its limit; the callers use 9 and 10.
void push_for_frames(ExecutionState& state, int count) {
  for (int i = 0; i < count; ++i) state.for_stack.push({});
}

// One row of either table. Code 23 goes with an evaluation error, 28 with a string error and 24
// with nesting, position and setting faults. The setup runs twice, on two separate parts, so it
// must give the same result both times.
struct CheckCase {
  std::string name;
  std::function<void(PartRun&)> setup;
  int code;  // 0: nothing reported
  std::string message;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CheckCase; it makes a failing case show its name.
void PrintTo(const CheckCase& c, std::ostream* out) {
  *out << c.name;
}

class AfterStatement : public ::testing::TestWithParam<CheckCase> {};

TEST_P(AfterStatement, ReportsTheFirstFaultInOrder) {
  const CheckCase& c = GetParam();
  PartRun p;
  c.setup(p);
  ExecutionState& s = *p.state;
  // Read after the setup, because some setups count errors themselves.
  const int errors_before = s.c0.errors;
  // Receives the drawing state and the separate stacks, not the whole execution state, so the
  // local colour, quality and luster are out of its sight; those belong to validate_part_settings.
  const bool reported = validate_after_statement(p.draw_state(), s.c0, s.positions, s.call_stack,
                                                 s.while_stack, s.for_stack);
  EXPECT_EQ(reported, c.code != 0);
  EXPECT_EQ(p.pending(), c.code);
  PartRun q;  // and the executor's check, with its quick test of the common case
  c.setup(q);
  // Asked before the full check, which may count an error and so change the state being judged.
  EXPECT_EQ(part_statement_clear(*q.state, q.draw_state()), c.code == 0);
  EXPECT_EQ(check_part_statement(*q.state, q.draw_state()), c.code != 0);
  EXPECT_EQ(q.pending(), c.code);
  if (c.code == 0) {
    EXPECT_EQ(p.draw_state().line_message, "");
    return;
  }
  EXPECT_EQ(p.draw_state().line_message, c.message);
  // Statement errors count in C0 too, so that fast mode stops after the statement.
  if (c.code == 24) {
    EXPECT_EQ(s.c0.errors, errors_before + 1);
  }
}

// Limits are tested from both sides: 9 and 10 frames, 29 and 30 positions, mode 99 and 100,
// quality 9.99 and 10. The not-a-number case matters because comparisons with NaN are false, so a
// check that looks for values below 0 or from 10 upwards would let it pass.
const CheckCase after_statement_cases[] = {
    {"valid", [](PartRun&) {}, 0, ""},
    {"evaluation error", [](PartRun& p) { language::count_error(p.state->c0, "Divide by zero"); },
     23, "Divide by zero"},
    {"string error",
     [](PartRun& p) { language::count_string_error(p.state->c0, "Data read error"); }, 28,
     "Data read error"},
    {"evaluation error before string error",
     [](PartRun& p) {
       // The string error is counted first and still loses: the kind of error decides, not the
       // order of arrival.
       language::count_string_error(p.state->c0, "Data read error");
       language::count_error(p.state->c0, "Log zero or negative");
     },
     23, "Log zero or negative"},
    {"nine nested for loops", [](PartRun& p) { push_for_frames(*p.state, 9); }, 0, ""},
    {"ten nested for loops", [](PartRun& p) { push_for_frames(*p.state, 10); }, 24,
     "Too many nested for loops"},
    {"ten nested while loops",
     [](PartRun& p) {
       for (int i = 0; i < 10; ++i) p.state->while_stack.push({});
     },
     24, "Too many nested while loops"},
    {"ten nested calls",
     [](PartRun& p) {
       for (int i = 0; i < 10; ++i) p.state->call_stack.push({});
     },
     24, "Too many nested calls"},
    {"29 positions",
     [](PartRun& p) {
       for (int i = 0; i < 29; ++i) p.state->positions.append(0, 1.0f);
     },
     0, ""},
    {"30 positions",
     [](PartRun& p) {
       for (int i = 0; i < 30; ++i) p.state->positions.append(0, 1.0f);
     },
     24, "Position list overflow"},
    {"mode 99", [](PartRun& p) { p.draw_state().mode = 99; }, 0, ""},
    {"mode 100", [](PartRun& p) { p.draw_state().mode = 100; }, 24,
     korvand::testing::mode_range_message},
    {"mode -1", [](PartRun& p) { p.draw_state().mode = -1; }, 24,
     korvand::testing::mode_range_message},
    {"mode 0 with wire",
     [](PartRun& p) {
       // Where point mode exists, mode 0 is valid and the wire setting makes the fault; elsewhere
       // mode 0 is already out of range, with or without wire.
       p.draw_state().mode = 0;
       p.draw_state().wire = 1;
     },
     24, language::has_point_mode ? "Mode zero wire frame" : korvand::testing::mode_range_message},
    {"mode 1 with wire",
     [](PartRun& p) {
       p.draw_state().mode = 1;
       p.draw_state().wire = 1;
     },
     0, ""},
    {"mode 100 with wire",
     [](PartRun& p) {
       // The range fault is reported ahead of any complaint about wire.
       p.draw_state().mode = 100;
       p.draw_state().wire = 1;
     },
     24, korvand::testing::mode_range_message},
    {"mode 0 without wire", [](PartRun& p) { p.draw_state().mode = 0; },
     language::has_point_mode ? 0 : 24,
     language::has_point_mode ? "" : korvand::testing::mode_range_message},
    {"quality 9.99", [](PartRun& p) { p.draw_state().quality = 9.99f; }, 0, ""},
    {"quality 10", [](PartRun& p) { p.draw_state().quality = 10.0f; }, 24, "Quality 0 to 10"},
    {"quality below 0", [](PartRun& p) { p.draw_state().quality = -0.01f; }, 24, "Quality 0 to 10"},
    {"quality not a number",
     [](PartRun& p) { p.draw_state().quality = std::numeric_limits<float>::quiet_NaN(); }, 24,
     "Quality 0 to 10"},
    {"colour 255", [](PartRun& p) { p.draw_state().colour = 255; }, 0, ""},
    {"colour 256", [](PartRun& p) { p.draw_state().colour = 256; }, 24, "Color 0 to 255"},
    {"colour -1", [](PartRun& p) { p.draw_state().colour = -1; }, 24, "Color 0 to 255"},
    {"luster 3", [](PartRun& p) { p.draw_state().luster = 3; }, 24, "Luster 0 to 2"},
    {"luster -1", [](PartRun& p) { p.draw_state().luster = -1; }, 24, "Luster 0 to 2"},
    {"colour before luster",
     [](PartRun& p) {
       p.draw_state().colour = 300;
       p.draw_state().luster = 5;
     },
     24, "Color 0 to 255"},
    {"nesting before the drawing state",
     [](PartRun& p) {
       // Two faults at once: ten frames and quality 20. The nesting text must win.
       push_for_frames(*p.state, 10);
       p.draw_state().quality = 20.0f;
     },
     24, "Too many nested for loops"},
};

INSTANTIATE_TEST_SUITE_P(Table, AfterStatement, ::testing::ValuesIn(after_statement_cases));

class PartSettings : public ::testing::TestWithParam<CheckCase> {};

// These setups touch the execution state alone. The drawing state stays valid, so the combined
// check gets past its first half and must find the fault in the second.
TEST_P(PartSettings, ReportsTheExecutorsOwnFaultsInOrder) {
  const CheckCase& c = GetParam();
  PartRun p;
  c.setup(p);
  EXPECT_EQ(validate_part_settings(*p.state, p.draw_state()), c.code != 0);
  PartRun q;  // and the executor's check, with its quick test of the common case
  c.setup(q);
  EXPECT_EQ(part_statement_clear(*q.state, q.draw_state()), c.code == 0);
  EXPECT_EQ(check_part_statement(*q.state, q.draw_state()), c.code != 0);
  // Compared for valid rows too, so their message has to be empty.
  EXPECT_EQ(q.draw_state().line_message, c.message);
  EXPECT_EQ(p.pending(), c.code);
  EXPECT_EQ(p.draw_state().line_message, c.message);
  // An absolute count works here, since no setup in this table counts an error itself.
  EXPECT_EQ(p.state->c0.errors, c.code != 0 ? 1 : 0);
}

const CheckCase part_settings_cases[] = {
    {"valid", [](PartRun&) {}, 0, ""},
    {"one circular loop", [](PartRun& p) { p.state->circle.circular_count = 1; }, 0, ""},
    {"circular loop in a draw loop",
     [](PartRun& p) {
       // A single circular loop is accepted, as the row above shows; the started draw loop turns
       // it into a conflict.
       p.state->circle.circular_count = 1;
       p.state->draw_started = 1;
     },
     24, "Circular loop mixed with draw loop"},
    {"two circular loops", [](PartRun& p) { p.state->circle.circular_count = 2; }, 24,
     "Circular loops in conflict"},
    {"circular conflict before colour",
     [](PartRun& p) {
       p.state->circle.circular_count = 2;
       p.state->colour = 256;
     },
     24, "Circular loops in conflict"},
    // COLOR 256: the local copy is out of range though the DrawState colour is not.
    {"local colour 256", [](PartRun& p) { p.state->colour = 256; }, 24, "Color 0 to 255"},
    {"local quality 10", [](PartRun& p) { p.state->quality = 10.0f; }, 24, "Quality 0 to 10"},
    {"local quality 9.99", [](PartRun& p) { p.state->quality = 9.99f; }, 0, ""},
    {"local luster 3", [](PartRun& p) { p.state->luster = 3; }, 24, "Luster 0 to 2"},
    {"quality before luster",
     [](PartRun& p) {
       p.state->quality = -1.0f;
       p.state->luster = 3;
     },
     24, "Quality 0 to 10"},
};

INSTANTIATE_TEST_SUITE_P(Table, PartSettings, ::testing::ValuesIn(part_settings_cases));

TEST(CheckPartStatement, ReportsOnlyTheFirstOfBothChecks) {
  PartRun p;
  // One fault for each validator: the mode in the drawing state, the colour in the local copy. An
  // error count of 1 shows that the second was not reported as well.
  p.draw_state().mode = 100;
  p.state->colour = 256;
  EXPECT_TRUE(check_part_statement(*p.state, p.draw_state()));
  EXPECT_EQ(p.draw_state().line_message, korvand::testing::mode_range_message);
  EXPECT_EQ(p.state->c0.errors, 1);

  // The colour fault alone is reported, so above it was held back by the mode fault and not
  // missed.
  PartRun q;
  q.state->colour = 256;
  EXPECT_TRUE(check_part_statement(*q.state, q.draw_state()));
  EXPECT_EQ(q.draw_state().line_message, "Color 0 to 255");
}

TEST(Nesting, TheTenthPushIsReportedAndAnEleventhIsRefused) {
  PartRun p;
  ExecutionState& s = *p.state;
  for (int depth = 1; depth <= 9; ++depth) {
    ASSERT_TRUE(s.for_stack.push({}));
    ASSERT_FALSE(check_part_statement(s, p.draw_state())) << "depth " << depth;
  }
  // The tenth frame still fits on the stack; it is the check afterwards that reports it. The limit
  // is thus reached at depth 10, before a push is refused.
  ASSERT_TRUE(s.for_stack.push({}));
  EXPECT_TRUE(check_part_statement(s, p.draw_state()));
  EXPECT_EQ(p.draw_state().line_message, "Too many nested for loops");
  EXPECT_FALSE(s.for_stack.push({}));
  // The refused push must leave the depth unchanged.
  EXPECT_EQ(s.for_stack.depth, max_nesting);
}

TEST(PositionList, TheTenthPositionStatementOverflows) {
  PartRun p;
  ExecutionState& s = *p.state;
  language::testing::TestLine line("POSITION 1, 2, 3");
  // The list is reported when it becomes full, not when an entry fails to fit. Three values a
  // statement give 27 entries after nine statements, which passes, and 30 after ten, which is
  // reported.
  for (int statement = 1; statement <= 10; ++statement) {
    render::position_statement(line.ref(), s.c0, s.positions);
    const bool reported = check_part_statement(s, p.draw_state());
    EXPECT_EQ(reported, statement == 10) << "after POSITION number " << statement;
  }
  EXPECT_EQ(p.draw_state().line_message, "Position list overflow");
  EXPECT_EQ(s.positions.count, render::position_capacity);
}

}  // namespace
}  // namespace korvand::execution
