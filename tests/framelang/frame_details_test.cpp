/*
 * Runs short frame details programs and judges them by what they leave: the waiting code, the
 * messages and line in the draw state, and pixels of the screen. Two tables feed parameterised
 * tests, one for programs that run through with results in the bottom row and one for programs
 * that must stop with a report. Single tests then cover the limits on a run, key presses in normal
 * and fast mode, and the hooks that stand for the colour chart and mouse windows. The last test
 * calls find_window_statement directly, with no run at all.
 */
#include "framelang/frame_details.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "framelang/frame_fixture.h"

namespace korvand::framelang {
namespace {

using Lines = std::vector<std::string>;
using testing::FrameRunTest;

// count lines, each opening a block one level deeper than the one before, around body.
Lines nested(int count, const std::string& head, const std::string& body) {
  Lines lines;
  for (int level = 0; level < count; ++level) {
    std::string line = std::string(static_cast<std::size_t>(2 * level), ' ') + head;
    // An @ in head becomes A, B, C and so on by level, which gives nested FOR loops separate
    // counters. Ten levels reach J; a fourteenth would take N, which the bodies here use for
    // counting.
    const std::size_t letter = line.find('@');
    if (letter != std::string::npos) line[letter] = static_cast<char>('A' + level);
    lines.push_back(line);
  }
  lines.push_back(std::string(static_cast<std::size_t>(2 * count), ' ') + body);
  return lines;
}

// The first list is taken by value, so the caller's lines stay as they were. Lines added without
// indentation end the blocks that nested opened.
Lines followed_by(Lines lines, const Lines& more) {
  lines.insert(lines.end(), more.begin(), more.end());
  return lines;
}

// Programs that leave their results in the bottom row's first pixels (PIXEL x, 0).
struct FlowCase {
  const char* name;
  Lines lines;
  // Its size also says how many pixels are read. An empty list checks just that the program ends
  // without a code, and a 0 stands for a pixel that was left clear.
  std::vector<int> results;
};

void PrintTo(const FlowCase& c, std::ostream* os) {
  *os << c.name << ": " << ::testing::PrintToString(c.lines);
}

class FrameFlow : public FrameRunTest, public ::testing::WithParamInterface<FlowCase> {};

TEST_P(FrameFlow, LeavesItsResults) {
  const FlowCase& c = GetParam();
  run(c.lines);
  // The messages are printed with a failure because the code alone does not tell which statement
  // stopped the run.
  EXPECT_EQ(code(), 0) << draw_state.run_message << " / " << draw_state.line_message;
  EXPECT_EQ(results(c.results.size()), c.results);
}

// Results must fit a pixel: nine nested loops of two make 512 passes, so the case paints 512 / 4 =
// 128. SCREEN 300 wraps to colour 44 (300 - 256), which CHANGE then turns into 3. The ten WHILE
// loops have a condition that stays true, so their END is what ends the run.
const FlowCase flow_cases[] = {
    {"ForOneToThreeLeavesFour",
     {"FOR A = 1 TO 3", "  N = N + 1", "PIXEL 0, 0 = A", "PIXEL 1, 0 = N"},
     {4, 3}},
    {"ForFiveToOneRunsOnceWithFive",
     {"FOR A = 5 TO 1", "  N = N + 1", "  PIXEL 1, 0 = A", "PIXEL 0, 0 = N"},
     {1, 5}},
    {"ForStepsDown",
     {"FOR A = 10 TO 1 STEP -2", "  N = N + 1", "PIXEL 0, 0 = N", "PIXEL 1, 0 = A"},
     {5, 0}},
    {"ForWithAnEmptyBlock", {"FOR A = 1 TO 50", "PIXEL 0, 0 = A"}, {51}},
    {"NineNestedForsRun",
     followed_by(nested(9, "FOR @ = 1 TO 2", "N = N + 1"), {"PIXEL 0, 0 = N / 4"}),
     {128}},
    {"TenNestedWhilesRun", nested(10, "WHILE 1 = 1", "END"), {}},
    {"WhileTestsAgainAtItsEnd", {"WHILE A < 5", "  A = A + 1", "PIXEL 0, 0 = A"}, {5}},
    {"FalseWhileSkipsItsBlock", {"WHILE A > 0", "  PIXEL 0, 0 = 9", "PIXEL 1, 0 = 1"}, {0, 1}},
    {"ElseIfChain",
     {"A = 2", "IF A = 1", "  PIXEL 0, 0 = 1", "ELSE IF A = 2", "  PIXEL 0, 0 = 2", "ELSE",
      "  PIXEL 0, 0 = 3", "PIXEL 1, 0 = 1"},
     {2, 1}},
    {"TrueIfSkipsItsElse",
     {"IF 1 = 1", "  PIXEL 0, 0 = 1", "ELSE", "  PIXEL 1, 0 = 1", "PIXEL 2, 0 = 1"},
     {1, 0, 1}},
    {"ElseLet", {"IF 1 = 2", "  A = 5", "ELSE LET A = 6", "PIXEL 0, 0 = A"}, {6}},
    {"OneLineIfLet",
     {"IF 1 = 1 LET A = 7", "IF 1 = 2 LET B = 7", "PIXEL 0, 0 = A", "PIXEL 1, 0 = B"},
     {7, 0}},
    {"FalseMarkSkipsToItsElse",
     {"MARK 5, 5 : 0, 0 \xae 1", "  PIXEL 0, 0 = 1", "ELSE", "  PIXEL 0, 0 = 2",
      "MARK 0, 0 : 0, 0 \xae 1", "  PIXEL 1, 0 = 3"},
     {2, 3}},
    {"PrintBeforeTextIsFalse",
     {"PRINT \"A\"", "  PIXEL 0, 0 = 1", "ELSE", "  PIXEL 0, 0 = 2"},
     {2}},
    {"CallRunsTheLabelBlockAndReturns",
     {"CALL DOT", "CALL DOT", "PIXEL 0, 0 = N", "END", "LABEL DOT", "  N = N + 1"},
     {2}},
    {"LabelBlockWithoutCallRunsLikeOtherLines",
     {"LABEL DOT", "  N = N + 1", "PIXEL 0, 0 = N"},
     {1}},
    {"EndStopsTheRun", {"PIXEL 0, 0 = 1", "END", "PIXEL 1, 0 = 1"}, {1, 0}},
    {"ScreenAndChange",
     {"SCREEN 300", "PIXEL 1, 0 = 7", "CHANGE 44 TO 3", "A = PIXEL 1, 0", "PIXEL 2, 0 = A + 1"},
     {3, 7, 8}},
    {"ArraysAndGlobalsFree",
     {"FLOAT Q[3]", "Q[2] = 9", "PIXEL 0, 0 = Q[2]", "PIXEL 1, 0 = TIME + COUNT + INC + 1"},
     {9, 1}},
};

INSTANTIATE_TEST_SUITE_P(FrameDetails, FrameFlow, ::testing::ValuesIn(flow_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FrameRunTest, EndReturnsItsLineAndRunningThroughReturnsTheCount) {
  run({"A = 1", "END", "A = 2"});
  // Lines count from 0, so END in the second line gives 1, while running off the end of two lines
  // gives 2, one past the last.
  EXPECT_EQ(end, 1);
  EXPECT_EQ(draw_state.current_line, 1);
  run({"A = 1", "A = 2"});
  EXPECT_EQ(end, 2);
  EXPECT_EQ(draw_state.current_line, 2);
}

// Errors: the code, the report, the line, and nothing run after it.
struct ErrorCase {
  const char* name;
  Lines lines;
  int code;
  // Both messages are views, so they have to point at literals or constants that outlive the
  // table.
  std::string_view run_message;
  std::string_view line_message;
  int line;
};

void PrintTo(const ErrorCase& c, std::ostream* os) {
  *os << c.name << ": " << ::testing::PrintToString(c.lines);
}

class FrameErrors : public FrameRunTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(FrameErrors, StopTheRunWithTheirReport) {
  const ErrorCase& c = GetParam();
  // The added SCREEN 9 is a tripwire: if the run went on past the error, it would colour the whole
  // screen 9.
  run(followed_by(c.lines, {"SCREEN 9"}));
  EXPECT_EQ(code(), c.code);
  EXPECT_EQ(draw_state.run_message, c.run_message);
  EXPECT_EQ(draw_state.line_message, c.line_message);
  EXPECT_EQ(draw_state.current_line, c.line);
  EXPECT_NE(pixel(0, 0), 9) << "the run went on";
}

const ErrorCase error_cases[] = {
    {"DivideByZero", {"A = 1", "B = A / 0"}, 24, maths_error, "Divide by zero", 1},
    {"BadFileName", {"SAVE \"TOOLONGNAME\""}, 24, string_error, "File name 8 character maximum", 0},
    {"TenthNestedFor", nested(10, "FOR @ = 1 TO 2", "N = 1"), 25, too_many_loops, "", 9},
    {"EleventhNestedWhile", nested(11, "WHILE 1 = 1", "N = 1"), 25, too_many_loops, "", 10},
    {"CallsTooDeep", {"CALL DEEP", "END", "LABEL DEEP", "  CALL DEEP"}, 25, too_many_calls, "", 3},
    {"FilterAboveTwenty", {"FILTER 21"}, 25, filter_range, "", 0},
    {"FilterBelowZero", {"FILTER -1"}, 25, filter_range, "", 0},
    {"MoveBy200Rows", {"MOVE 0, 200"}, 25, move_too_large, "", 0},
    {"MoveBy200RowsDown", {"MOVE 0, -200"}, 25, move_too_large, "", 0},
    {"ChartPastTheChart", {"CHART 256 = 1, 2, 3"}, 25, chart_range, "", 0},
    {"ChartToBeforeTheChart", {"CHART -1 TO R, G, B"}, 25, chart_range, "", 0},
    {"ColorchartWithoutTheWindow", {"COLORCHART C"}, 25, colorchart_needs_window, "", 0},
    {"MouseWithoutTheWindow", {"MOUSE X, Y COLOR C"}, 25, mouse_needs_window, "", 0},
    {"MouseWithAnExpression", {"MOUSE X, Y + 1 COLOR C"}, 25, mouse_form, "", 0},
    {"PixelOffTheScreen", {"PIXEL 320, 0 = 1"}, 25, "Pixel position out of range", "", 0},
    {"MissingVideoFile", {"LOAD \"NOFILM\" FRAME 0"}, 20, frame_details_error, "", 0},
    {"UndefinedLabelRunsNothing",
     {"SCREEN 9", "CALL NOWHERE"},
     24,
     frame_details_error,
     "Label NOWHERE undefined",
     1},
};

INSTANTIATE_TEST_SUITE_P(FrameDetails, FrameErrors, ::testing::ValuesIn(error_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FrameRunTest, MoreLinesThanTheEditorHoldsAreRefused) {
  // One line more than the limit. The clear pixel afterwards shows that the program is refused as
  // a whole, not cut off at the limit.
  run(Lines(max_frame_detail_lines + 1, "SCREEN 9"));
  EXPECT_EQ(code(), 25);
  EXPECT_EQ(draw_state.run_message, too_many_lines);
  EXPECT_EQ(pixel(0, 0), 0);
}

TEST_F(FrameRunTest, AWaitingCodeRunsNothing) {
  channel.raise(27);
  run({"SCREEN 9"});
  EXPECT_EQ(pixel(0, 0), 0);
}

TEST_F(FrameRunTest, TheScreenStartsClearAndRandomNumbersRepeat) {
  // A colour left over from before makes the clearing visible: pixel 2 is not painted by the
  // program and must come back as 0.
  screen.fill(5);
  run({"PIXEL 0, 0 = INT(RND * 250)", "PIXEL 1, 0 = INT(RND * 250)"});
  const std::vector<int> first = results(2);
  EXPECT_EQ(pixel(2, 0), 0);
  run({"PIXEL 0, 0 = INT(RND * 250)", "PIXEL 1, 0 = INT(RND * 250)"});
  EXPECT_EQ(results(2), first);
  // Without this a RND that gave one constant number would pass the comparison above.
  EXPECT_NE(first[0], first[1]);
}

// A key pressed while the details run, by the hook of a CHART statement.
struct KeyPress : FrameRunTest {
  void SetUp() override {
    FrameRunTest::SetUp();
    // The hook runs in the middle of a statement, so the key arrives at a known point of the
    // program without any timing.
    hooks.chart_changed = [this](const environment::ColorChart&) { channel.user_key = true; };
  }
};

TEST_F(KeyPress, StopsANormalRunAfterTheStatement) {
  run({"CHART 16 = 1, 2, 3", "PIXEL 0, 0 = 5"});
  // The run returns the line of the CHART statement, which has finished; the PIXEL after it does
  // not run.
  EXPECT_EQ(end, 0);
  EXPECT_EQ(pixel(0, 0), 0);
}

TEST_F(KeyPress, LeavesAFastRunGoing) {
  run({"FAST", "CHART 16 = 1, 2, 3", "PIXEL 0, 0 = 5", "NORMAL", "PIXEL 1, 0 = 5"});
  EXPECT_EQ(pixel(0, 0), 5);
  EXPECT_EQ(pixel(1, 0), 0) << "NORMAL stops again";
  EXPECT_EQ(end, 3);
}

TEST_F(KeyPress, StillBreaksAFastLoopThatNeverEnds) {
  run({"FAST", "WHILE 1 = 1", "  CHART 16 = 1, 2, 3"});
  // The break may be noticed at the WHILE test or after the statement in its body, so either line
  // will do.
  EXPECT_TRUE(end == 1 || end == 2) << end;
}

TEST_F(KeyPress, StillBreaksAnEmptyLoopThatNeverEnds) {
  // With STEP 0 the counter stays at 1 and cannot pass 2, and there is no body whose statements
  // could notice the key.
  run({"FAST", "CHART 16 = 1, 2, 3", "FOR A = 1 TO 2 STEP 0", "PIXEL 0, 0 = 1"});
  EXPECT_EQ(pixel(0, 0), 0);
}

// The diagnostic would take a waiting code for its answer (and a channel that never gives it up
// would keep it asking): with one waiting the overlay is left out.
TEST_F(FrameRunTest, DiagnoseLeavesAWaitingCodeForTheReport) {
  // PIXEL 400 is off the screen and raises 25, but FAST keeps the run going, so the last PIXEL
  // still paints its 3 and code 25 is there at the end.
  run({"FAST", "PIXEL 400, 0 = 1", "DIAGNOSE \"HERE\"", "PIXEL 0, 0 = 3"});
  EXPECT_EQ(code(), 25);
  EXPECT_EQ(pixel(0, 0), 3);
}

TEST_F(FrameRunTest, DiagnoseAnsweredWithEscBreaks) {
  run({"DIAGNOSE \"HERE\"", "PIXEL 0, 0 = 3"});  // the test channel answers Esc
  EXPECT_EQ(code(), 27);
  EXPECT_EQ(pixel(0, 0), 0);
}

TEST_F(FrameRunTest, ColorchartHookChoosesAndThePictureComesBack) {
  hooks.edit_color_chart = [](environment::ColorChart& chart, render::Screen& shown) {
    // The hook changes three things with different fates: the chart entry stays, the fill with 77
    // is undone so that colour 4 shows again, and the returned 123 goes into C.
    chart[200] = {1, 2, 3};
    shown.fill(77);
    return 123;
  };
  run({"SCREEN 4", "COLORCHART C", "PIXEL 0, 0 = C"});
  EXPECT_EQ(code(), 0);
  EXPECT_EQ(pixel(0, 0), 123);
  EXPECT_EQ(pixel(1, 0), 4);
  EXPECT_EQ(environment.chart[200], (platform::Rgb6{1, 2, 3}));
}

TEST_F(FrameRunTest, MouseHookPaintsFromAndIntoItsLetters) {
  MousePaint seen;
  hooks.paint_with_mouse = [&seen](render::Screen& shown, MousePaint& paint) {
    // Copied before the hook overwrites paint, so that the values passed in can be checked after
    // the run.
    seen = paint;
    shown[0] = static_cast<std::uint8_t>(paint.colour);
    paint = {10, 20, 30};
    return true;
  };
  run({"X = 5", "Y = 6", "C = 7.9", "MOUSE X, Y COLOR C", "PIXEL 0, 0 = X + Y + C"});
  EXPECT_EQ(code(), 0);
  EXPECT_EQ(seen.x, 5);
  EXPECT_EQ(seen.y, 6);
  EXPECT_EQ(seen.colour, 7);
  // What the mouse painted stays on the screen, unlike the picture in the COLORCHART test. Element
  // 0 is the top left corner, so it does not clash with pixel(0, 0) in the bottom row, which gets
  // 10 + 20 + 30 = 60.
  EXPECT_EQ(screen[0], 7);
  EXPECT_EQ(pixel(0, 0), 60);
}

TEST_F(FrameRunTest, MouseHookWithoutAMouse) {
  // A hook that returns false has its own report, mouse_missing; with no hook set the same
  // statement gives mouse_needs_window.
  hooks.paint_with_mouse = [](render::Screen&, MousePaint&) { return false; };
  run({"MOUSE X, Y COLOR C", "SCREEN 9"});
  EXPECT_EQ(code(), 25);
  EXPECT_EQ(draw_state.run_message, mouse_missing);
  EXPECT_EQ(pixel(0, 0), 0);
}

TEST(FindWindowStatement, FindsTheFirstLineBeginningWithOne) {
  struct Case {
    Lines lines;
    std::optional<std::size_t> line;
    std::string_view name;
  };
  // Blanks in front and small letters do not matter, and the name comes back in capitals. A
  // statement named inside a comment or a quoted text does not count.
  const Case cases[] = {
      {{"SCREEN 1", "  mouse x, y color c"}, 1, "MOUSE"},
      {{"COLORCHART C", "MOUSE X, Y COLOR C"}, 0, "COLORCHART"},
      {{"A = 1 // MOUSE X, Y COLOR C", "// COLORCHART C", "PRINT \"MOUSE\""}, std::nullopt, ""},
      {{}, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    const auto found = find_window_statement(c.lines);
    // ASSERT, because found and c.line are dereferenced below: once they agree, the check that
    // skips an empty found covers both.
    ASSERT_EQ(found.has_value(), c.line.has_value()) << ::testing::PrintToString(c.lines);
    if (!found) continue;
    EXPECT_EQ(found->line, *c.line);
    EXPECT_EQ(found->name, c.name);
  }
}

}  // namespace
}  // namespace korvand::framelang
