/*
 * Runs small programs through the executor and checks where they stop and what they leave behind.
 * PartFixture runs a list of lines as one part and returns the index of the line where it stopped;
 * results are then read from globals, the draw state, the screen and depth buffers, or the
 * channel. The channel stands for the keyboard and the error reports: a test can script a key
 * press or an answer, and afterwards sees the codes raised and the one still pending. Two tables
 * cover control flow and errors, and the single tests cover state that outlives a statement, a
 * loop or a part.
 */
#include "execution/executor.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "execution/part_fixture.h"
#include "support/build_variant.h"

namespace korvand::execution {
namespace {

using testing::PartFixture;

// Values held in single-letter variables are copied to longer names in the programs, as in RUNS =
// K, and the test reads those.
struct Expected {
  std::string_view global;
  float value;
};

// Control flow, observed through globals the part sets.
struct FlowCase {
  const char* name;
  std::vector<std::string> lines;
  std::vector<Expected> globals;
  int stopped_at;  // what execute_object_part returns
};

const FlowCase flow_cases[] = {
    {"FOR downwards runs its block once and ends one step past",
     {"K = 0", "FOR A = 5 TO 1", " K = K + 1", "RUNS = K", "FINAL = A"},
     {{"RUNS", 1}, {"FINAL", 6}},
     5},
    {"FOR with STEP",
     {"K = 0", "FOR A = 1 TO 2 STEP 0.25", " K = K + 1", "RUNS = K", "FINAL = A"},
     {{"RUNS", 5}, {"FINAL", 2.25f}},
     5},
    {"SHIFT inside FOR is undone at the end of every iteration",
     {"FOR I = 1 TO 3", " SHIFT X, 1", " DISPLACE A, B, C", " INSIDE = A", "DISPLACE A, B, C",
      "AFTER = A"},
     {{"INSIDE", 1}, {"AFTER", 0}},
     6},
    {"POST keeps the iteration's transformations",
     {"FOR I = 1 TO 3", " SHIFT X, 1", " POST", " DISPLACE A, B, C", " INSIDE = A",
      "DISPLACE A, B, C", "AFTER = A"},
     {{"INSIDE", 3}, {"AFTER", 3}},
     7},
    {"IF false runs the ELSE at its indentation",
     {"IF 1 = 2", " THEN = 1", "ELSE", " OTHER = 1", "DONE = 1"},
     {{"OTHER", 1}, {"DONE", 1}},
     5},
    {"IF true skips the ELSE block",
     {"IF 1 = 1", " THEN = 1", "ELSE", " OTHER = 1", "OTHER = 2"},
     {{"THEN", 1}, {"OTHER", 2}},
     5},
    {"an ELSE indented differently is an ordinary line, skipped as not pending",
     {"IF 1 = 2", " THEN = 1", " ELSE", "  OTHER = 1", "DONE = 1"},
     {{"DONE", 1}},
     5},
    {"ELSE IF chains",
     {"A = 2", "IF A = 1", " WHICH = 1", "ELSE IF A = 2", " WHICH = 2", "ELSE", " WHICH = 3"},
     {{"WHICH", 2}},
     7},
    {"IF with LET and ELSE LET",
     {"IF 1 = 1 LET B = 4", "IF 1 = 2 LET C = 5", "ELSE LET C = 6", "BB = B", "CC = C"},
     {{"BB", 4}, {"CC", 6}},
     5},
    {"WHILE tests its condition again after every pass",
     {"A = 0", "WHILE A < 10", " A = A + 3", "FINAL = A"},
     {{"FINAL", 12}},
     4},
    {"END inside a FOR block ends the part at once",
     {"FOR I = 1 TO 5", " SEEN = I", " IF I = 2", "  END", "NEVER = 1"},
     {{"SEEN", 2}},
     3},
    {"CALL returns when its label's block ends at the end of the part",
     {"CALL WORK", "AFTER = VISITS", "END", "LABEL work", " VISITS = 1"},
     {{"VISITS", 1}, {"AFTER", 1}},
     2},
    {"a LABEL block reached in sequence runs like other lines",
     {"LABEL WORK", " VISITS = 1", "AFTER = 2"},
     {{"VISITS", 1}, {"AFTER", 2}},
     3},
    {"CALL restores the caller's transformations",
     {"CALL SLIDE", "DISPLACE A, B, C", "AFTER = A", "END", "LABEL SLIDE", " SHIFT X, 7",
      " DISPLACE A, B, C", " INSIDE = A"},
     {{"INSIDE", 7}, {"AFTER", 0}},
     3},
    {"nine nested FOR loops run",
     {"SET DEEP = 0", "FOR A = 1 TO 1", " FOR B = 1 TO 1", "  FOR C = 1 TO 1", "   FOR D = 1 TO 1",
      "    FOR E = 1 TO 1", "     FOR F = 1 TO 1", "      FOR G = 1 TO 1", "       FOR H = 1 TO 2",
      "        FOR I = 1 TO 2", "         DEEP = DEEP + 1"},
     {{"DEEP", 4}},
     11},
};

class Flow : public ::testing::TestWithParam<FlowCase> {};

TEST_P(Flow, Runs) {
  const FlowCase& c = GetParam();
  PartFixture part;
  EXPECT_EQ(part.run(c.lines), c.stopped_at);
  EXPECT_TRUE(part.channel.raised.empty()) << part.draw_state.line_message;
  for (const Expected& e : c.globals) EXPECT_FLOAT_EQ(part.global(e.global), e.value) << e.global;
  EXPECT_FALSE(part.has_global("NEVER"));
  EXPECT_EQ(part.draw_state.current_line, c.stopped_at);
}

// GoogleTest allows only letters, digits and underscores in these names, so they are built from
// the index and not from the sentence in name. Inserting a case renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Executor, Flow, ::testing::ValuesIn(flow_cases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// Errors stop the part at the failing line with the code and message the runner reports.
struct ErrorCase {
  std::vector<std::string> lines;
  int code;
  const char* message;
  int line;
};

const ErrorCase error_cases[] = {
    // With mode 0, below; the build without mode 0 refuses the mode itself.
    {{"WIRE", "NEVER = 1"},
     24,
     language::has_point_mode ? "Mode zero wire frame" : korvand::testing::mode_range_message,
     0},
    {{"QUALITY 9.99", "QUALITY 10", "NEVER = 1"}, 24, "Quality 0 to 10", 1},
    {{"COLOR 255", "COLOR 256", "NEVER = 1"}, 24, "Color 0 to 255", 1},
    {{"LUSTER 3"}, 24, "Luster 0 to 2", 0},
    {{"MODE 100"}, 24, korvand::testing::mode_range_message, 0},
    {{"FOR A = 1 TO 1", " FOR B = 1 TO 1", "  FOR C = 1 TO 1", "   FOR D = 1 TO 1",
      "    FOR E = 1 TO 1", "     FOR F = 1 TO 1", "      FOR G = 1 TO 1", "       FOR H = 1 TO 1",
      "        FOR I = 1 TO 1", "         FOR J = 1 TO 1", "          NEVER = 1"},
     24,
     "Too many nested for loops",
     9},
    {{"POSITION 1, 1, 1", "POSITION 1, 1, 1", "POSITION 1, 1, 1", "POSITION 1, 1, 1",
      "POSITION 1, 1, 1", "POSITION 1, 1, 1", "POSITION 1, 1, 1", "POSITION 1, 1, 1",
      "POSITION 1, 1, 1", "POSITION 1, 1, 1", "NEVER = 1"},
     24,
     "Position list overflow",
     9},
    {{"A = 1", "B = A / 0", "NEVER = 1"}, 23, "Divide by zero", 1},
    {{"DISK A, B, C, D AT 0, 0 SIZE 0, 1", " DISK E, F, G, H AT 0, 0 SIZE 0, 1"},
     24,
     "Circular loops in conflict",
     1},
    {{"DRAW U = 0 TO 1", " DISK A, B, C, D AT 0, 0 SIZE 0, 1"},
     24,
     "Circular loop mixed with draw loop",
     1},
    {{"DISTANCE 320, 0 = 5", "NEVER = 1"}, 25, "Pixel position out of range", 0},
    {{"ZBUFFER 0, 200 TO A, B, C", "NEVER = 1"}, 25, "Pixel position out of range", 0},
};

class Errors : public ::testing::TestWithParam<ErrorCase> {};

// Mode 0 is a drawing mode of the coprocessor build only.
TEST(Executor, ModeZeroStopsOnlyTheBuildWithoutPointMode) {
  PartFixture part;
  part.draw_state.mode = 1;
  part.run({"MODE 0", "AFTER = 1"});
  EXPECT_EQ(part.has_global("AFTER"), language::has_point_mode);
  if (!language::has_point_mode) {
    ASSERT_FALSE(part.channel.raised.empty());
    EXPECT_EQ(part.channel.raised.front(), 24);
    EXPECT_EQ(part.draw_state.line_message, korvand::testing::mode_range_message);
  }
}

// A setting out of range when the part begins is found after its first statement, even one
// that only evaluates.
TEST(Executor, ASettingOutOfRangeOnEntryStopsAfterTheFirstAssignment) {
  PartFixture part;
  part.draw_state.colour = 300;
  EXPECT_EQ(part.run({"A = 1", "NEVER = 1"}), 0);
  ASSERT_FALSE(part.channel.raised.empty());
  EXPECT_EQ(part.channel.raised.front(), 24);
  EXPECT_EQ(part.draw_state.line_message, "Color 0 to 255");
  EXPECT_FALSE(part.has_global("NEVER"));
}

TEST_P(Errors, StopAtTheFailingLine) {
  const ErrorCase& c = GetParam();
  PartFixture part;
  // Cases are recognised by their first line, so any row that begins with WIRE runs in mode 0.
  if (c.lines.front() == "WIRE") part.draw_state.mode = 0;
  EXPECT_EQ(part.run(c.lines), c.line);
  ASSERT_FALSE(part.channel.raised.empty());
  EXPECT_EQ(part.channel.raised.front(), c.code);
  // Code 25 leaves its text in run_message; the other codes in the table leave theirs in
  // line_message.
  const std::string& message =
      c.code == 25 ? part.draw_state.run_message : part.draw_state.line_message;
  EXPECT_EQ(message, c.message);
  EXPECT_EQ(part.draw_state.current_line, c.line);
  EXPECT_FALSE(part.has_global("NEVER"));
}

INSTANTIATE_TEST_SUITE_P(Executor, Errors, ::testing::ValuesIn(error_cases));

TEST(Executor, FastModeStopsOnCountedErrorsOnly) {
  PartFixture part;
  part.draw_state.fast = 1;
  part.channel.type_after_polls = 2;  // a key waits after the start: fast mode does not look
  EXPECT_EQ(part.run({"A = 1", "B = 2", "COLOR 300", "NEVER = 1"}), 2);
  EXPECT_EQ(part.draw_state.line_message, "Color 0 to 255");
}

// A loop that never ends is broken by a key, in fast mode too (there the channel is asked
// only every few thousand statements).
TEST(Executor, EndlessLoopsBreakOnAKey) {
  for (const bool fast : {false, true}) {
    // Neither loop can end by itself: STEP 0 leaves A at 1, below the limit of 3, and 1 = 1 stays
    // true.
    for (const auto& program :
         {std::vector<std::string>{"FOR A = 1 TO 3 STEP 0", " B = B + 1", "NEVER = 1"},
          std::vector<std::string>{"WHILE 1 = 1", " B = B + 1", "NEVER = 1"}}) {
      PartFixture part;
      part.draw_state.fast = fast ? 1 : 0;
      part.channel.type_after_polls = 50;
      const int stopped = part.run(program);
      EXPECT_LT(stopped, 2) << fast;
      EXPECT_TRUE(part.channel.pending.has_value());
      EXPECT_FALSE(part.has_global("NEVER"));
      // The key arrives at poll 50, so the loop has to notice it within the next few polls.
      EXPECT_LE(part.channel.polls, 60);
    }
  }
}

TEST(Executor, NothingRunsWhileACodeIsPending) {
  PartFixture part;
  part.channel.raise(21);
  EXPECT_EQ(part.run({"DONE = 1"}), 0);
  EXPECT_FALSE(part.has_global("DONE"));
  EXPECT_EQ(part.draw_state.current_line, -1);
}

TEST(Executor, ModeWireAndFastStayInTheDrawState) {
  PartFixture part;
  part.run({"MODE 5", "FAST", "COLOR 3", "QUALITY 4"});
  EXPECT_EQ(part.draw_state.mode, 5);
  EXPECT_EQ(part.draw_state.fast, 1);
  // Colour and quality are the part's own.
  EXPECT_EQ(part.draw_state.colour, 15);
  EXPECT_EQ(part.draw_state.quality, 0.0f);
  // The same fixture runs a second part, so FAST and MODE 5 are still in force here. NORMAL clears
  // both wire and fast but leaves the mode alone.
  part.run({"WIRE", "NORMAL"});
  EXPECT_EQ(part.draw_state.wire, 0);
  EXPECT_EQ(part.draw_state.fast, 0);
  EXPECT_EQ(part.draw_state.mode, 5);
}

TEST(Executor, ForRestoresTheDrawingState) {
  PartFixture part;
  // MODE and WIRE write to the draw state itself, which outlives the loop, so FOR has to put the
  // old values back: mode 8, the fixture's setting, and wire off.
  part.run({"FOR I = 1 TO 2", " MODE 3", " WIRE", " INSIDE = I"});
  EXPECT_EQ(part.draw_state.mode, 8);
  EXPECT_EQ(part.draw_state.wire, 0);
}

// The centre pixel, where PLOT 0, 0, z lands.
constexpr int centre_x = 160;
constexpr int centre_y = 100;

TEST(Executor, ElseColorOnlyAfterAFalseTest) {
  const struct {
    const char* condition;
    int colour;
  } cases[] = {{"IF 1 = 2", 4}, {"IF 1 = 1", 9}};
  for (const auto& c : cases) {
    PartFixture part;
    // The IF has no block of its own; only its result matters. After 1 = 2 the ELSE sets colour 4,
    // and after 1 = 1 it is skipped, so colour 9 from the first line reaches the plot.
    part.run({"COLOR 9", c.condition, "ELSE COLOR 4", "PLOT 0, 0, 10"});
    EXPECT_EQ(part.pixel(centre_x, centre_y), c.colour) << c.condition;
  }
}

TEST(Executor, PlotIsDepthTestedAndNeedsTheNearPlane) {
  PartFixture part;
  // All three points fall on the same pixel. Depth 10 is drawn first, depth 20 lies behind it and
  // is hidden, and depth 0.5 would win the depth test but lies in front of the near plane. Colour
  // 5 therefore stays, on a single lit pixel.
  part.run({"COLOR 5", "PLOT 0, 0, 10", "COLOR 6", "PLOT 0, 0, 20", "COLOR 7", "PLOT 0, 0, 0.5"});
  EXPECT_EQ(part.pixel(centre_x, centre_y), 5);
  EXPECT_EQ(part.lit_pixels(), 1);
}

TEST(Executor, DistanceWritesTheDepthOfAScreenPixel) {
  PartFixture part;
  part.run({"DISTANCE 0, 0 = 42", "DISTANCE 319, 199 = 7", "ZBUFFER 0, 0 TO A, B, C", "DEPTH = C"});
  // The statement's y runs opposite to the rows of the buffer: the index is (199 - y) * 320 + x.
  // Position 0, 0 is thus the start of the last row, and 319, 199 the end of the first row, index
  // 319.
  EXPECT_EQ(part.target->depth[199 * 320], 42.0f);
  EXPECT_EQ(part.target->depth[319], 7.0f);
  EXPECT_FLOAT_EQ(part.global("DEPTH"), 42.0f);
}

TEST(Executor, RandomizeSeedsTheRunsGenerator) {
  PartFixture first;
  first.run({"RANDOMIZE 7", "FIRST = RND"});
  PartFixture second;
  second.run({"RANDOMIZE 7", "FIRST = RND"});
  EXPECT_EQ(first.global("FIRST"), second.global("FIRST"));
  // Equal states, and not just equal first numbers, mean that later draws agree as well.
  EXPECT_EQ(first.context.random.state, second.context.random.state);
}

// Esc at the overlay raises code 27, which stops the part at once, in fast mode too.
TEST(Executor, DiagnoseEscBreaks) {
  for (const bool fast : {false, true}) {
    PartFixture part;
    part.draw_state.fast = fast ? 1 : 0;
    part.channel.answers = {27};
    EXPECT_EQ(part.run({"PLOT 0, 0, 10", "DIAGNOSE \"HERE\"", "NEVER = 1"}), 1);
    EXPECT_EQ(part.channel.pending, 27);
    EXPECT_FALSE(part.has_global("NEVER"));
  }
}

// Enter silences the overlay for the rest of the part; the next part shows it again.
TEST(Executor, DiagnoseEnterSuppressesForThePart) {
  PartFixture part;
  part.channel.answers = {13};
  EXPECT_EQ(part.run({"DIAGNOSE 1", "DIAGNOSE 2", "DIAGNOSE 3"}), 3);
  // The one wait belongs to DIAGNOSE 1; the other two statements pass without asking, and the part
  // reaches its end.
  EXPECT_EQ(part.channel.waits, 1);
  part.channel.answers = {' '};
  part.run({"DIAGNOSE 4"});
  // The count runs on across both parts, so 2 means that the new part waited once.
  EXPECT_EQ(part.channel.waits, 2);
}

}  // namespace
}  // namespace korvand::execution
