// The first fault of a wrong line: the column of the token it stands at and the reason, and the
// error counts that show every rule is followed to its end.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "language/syntax.h"
#include "platform/break_channel.h"

namespace korvand::language {
namespace {

using LineCheckFunction = LineVerdict (*)(std::string&, platform::BreakChannel*);

struct FaultCase {
  LineCheckFunction check;
  std::string line;
  std::size_t column;
  std::string reason;
};

void PrintTo(const FaultCase& c, std::ostream* out) {
  *out << '"' << c.line << '"';
}

class FirstFault : public testing::TestWithParam<FaultCase> {};

TEST_P(FirstFault, PointsAtTheTokenAndSaysWhy) {
  const FaultCase& c = GetParam();
  std::string text = c.line;
  const LineVerdict verdict = c.check(text, nullptr);
  EXPECT_GT(verdict.errors, 0);
  EXPECT_EQ(verdict.first_fault.column, c.column);
  EXPECT_EQ(verdict.first_fault.reason, c.reason);
}

constexpr LineCheckFunction part = check_object_part_line;
constexpr LineCheckFunction action = check_action_line;
constexpr LineCheckFunction camera = check_camera_line;
constexpr LineCheckFunction light = check_light_line;
constexpr LineCheckFunction frame = check_frame_line;

std::string polygon_of(int points) {
  std::string line = "POLYGON";
  for (int i = 0; i < points; ++i) line += i > 0 ? " : 1,2,3" : " 1,2,3";
  return line;
}

INSTANTIATE_TEST_SUITE_P(
    Statements, FirstFault,
    testing::Values(
        FaultCase{part, "SHIFT X 10", 9, "expected , after the axis"},
        FaultCase{camera, "SHIFT W, 10", 7, "expected the axis X, Y or Z"},
        FaultCase{part, "SHIFT X, 10, 5", 12, "expected the end of the statement"},
        FaultCase{part, "SHIFT X,", 9, "expected an expression"},
        // The end of the line is where the trailing blanks end.
        FaultCase{part, "SHIFT X,   ", 12, "expected an expression"},
        FaultCase{part, "POLYGON 1,2,3", 1, "POLYGON takes 2 to 16 points"},
        // A 17th point is blamed where it begins.
        FaultCase{part, polygon_of(17), 7 + 6 + 15 * 8 + 3 + 1, "POLYGON takes 2 to 16 points"},
        FaultCase{part, "POLYGON 1,2,3 : 4,5", 17, "a point takes 3 coordinates"},
        FaultCase{part, "FOCUS 0.5", 1, "not a statement of object part details"},
        FaultCase{action, "DRAW A = 1 TO 10", 1, "not a statement of action details"},
        FaultCase{camera, "FOR I = 1 TO 10", 1, "not a statement of camera details"},
        FaultCase{light, "  COLOR 5", 3, "not a statement of light details"},
        FaultCase{frame, "SET SPEED = 1", 1, "not a statement of frame details"},
        FaultCase{frame, "SPEED = 1", 1, "not a statement of frame details"},
        FaultCase{part, "SPHER U, V AT 0, 0, 0 SIZE 1", 1, "unknown statement"},
        FaultCase{camera, "  POSITON 0, 0, -10", 3, "unknown statement"},
        FaultCase{frame, "SCREN 4", 1, "unknown statement"},
        FaultCase{part, "IF X > 1 COLOR 5", 10,
                  "expected LET or the end of the statement after the condition"},
        FaultCase{part, "ELSE COLOR 5", 6,
                  "expected IF, LET or the end of the statement after ELSE"},
        FaultCase{camera, "IF X > 1 LET A[1] = 2", 15, "expected = after the variable"},
        FaultCase{part, "FOR I = 1, 10", 10, "expected TO"},
        FaultCase{part, "CALL X", 6, "expected a label name"},
        FaultCase{part, "PRINT \"AB\" B", 12, "expected , between the items"},
        FaultCase{action, "COMPILE \"A\" \"B\"", 13, "expected , between the items"},
        FaultCase{part, "FLOAT A", 8, "expected [ after the array letter"},
        FaultCase{part, "READ \"D\" A[1]", 10, "expected , between the items"},
        FaultCase{part, "WRITE \"D\", 5", 13, "expected FLOAT or CHAR"},
        FaultCase{part, "DISK U, V, R AT 0, 0 SIZE 1, 2", 14, "expected , between the letters"},
        FaultCase{part, "SPHERE U, V 0, 0, 0 SIZE 1", 13, "expected AT"},
        FaultCase{part, "MARK U, V : 0, 0 1", 18, "expected an operator between two values"},
        FaultCase{part, "MARK U, V : 0, 0", 17, "expected an arrow or a guillemet after the point"},
        FaultCase{frame, "LOAD \"CLIP.VDO\" 3", 17, "expected , between the items"},
        FaultCase{frame, "SAVE \"A.VDO\" FRAME", 14, "expected the end of the statement"},
        FaultCase{frame, "CHART 5, 1", 8, "expected = or TO after the colour number"},
        FaultCase{frame, "CHART 5 TO R, G", 16, "expected , between the letters"},
        FaultCase{frame, "MOUSE K, 5", 11, "expected COLOR"}));

INSTANTIATE_TEST_SUITE_P(
    Expressions, FirstFault,
    testing::Values(FaultCase{part, "  X = 1 2", 9, "expected an operator between two values"},
                    FaultCase{part, "X = 1 2 // note", 7,
                              "expected an operator between two values"},
                    FaultCase{part, "X = (1 + 2", 5, "( is not closed"},
                    FaultCase{part, "X = MOD(A, 2)", 5, "takes one value"},
                    FaultCase{part, "SHIFT X, SIN(A, 2)", 10, "takes one value"},
                    FaultCase{part, "SHIFT X, (A, 2)", 10, "( is not closed"},
                    FaultCase{part, "X = 1 + 2)", 10, ") has no matching ("},
                    FaultCase{part, "X = ((1 + 2]", 6, "( is not closed"},
                    FaultCase{part, "X = A[1", 6, "[ is not closed"},
                    FaultCase{part, "X = ()", 6, "nothing between the brackets"},
                    FaultCase{part, "X = 1 +", 7, "expected a value after the operator"},
                    FaultCase{part, "X = * 2", 5, "expected a value before the operator"},
                    FaultCase{part, "X = 2 $", 7, "$ belongs only after a string variable"},
                    FaultCase{part, "X = SIN", 5, "expected a value after the function"},
                    FaultCase{part, "X = (", 5, "expected a value"},
                    FaultCase{part, "X = ,", 5, "expected an expression"},
                    // pi joins the number before it, the superscript two makes two tokens: columns
                    // follow the text all the same.
                    FaultCase{part, "X = 2\xE3 3", 8, "expected an operator between two values"},
                    FaultCase{part, "X = 2 \xE3 3", 9, "expected an operator between two values"},
                    FaultCase{part, "X = Y\xFD Z", 8, "expected an operator between two values"},
                    // The 100th item is blamed: here the 49th bracket after the 50 items before it.
                    FaultCase{part, "X = -" + std::string(49, '(') + "1" + std::string(49, ')'),
                              5 + 99, "expression too long: 100 items or more"}));

// An invalid token is told by what made it so.
INSTANTIATE_TEST_SUITE_P(
    InvalidTokens, FirstFault,
    testing::Values(FaultCase{part, "X = 1 \t", 7, "tab character: only blanks separate words"},
                    FaultCase{part, "\tX = 1", 1, "tab character: only blanks separate words"},
                    FaultCase{part, "X = 1.", 5, "not a number: malformed, or beyond 1E15"},
                    FaultCase{part, "X = 1E16", 5, "not a number: malformed, or beyond 1E15"},
                    FaultCase{part, "PRINT \"AB", 7, "string without a closing quote"},
                    FaultCase{part, "ROTATE X, \xF8", 11, "degree sign without a number before it"},
                    FaultCase{part, "X = 1 ; 2", 7, "character not allowed in details"}));

TEST(LineCheckCount, FollowsEveryRuleToItsEnd) {
  struct CountCase {
    LineCheckFunction check;
    std::string line;
    int errors;
  };
  const CountCase cases[] = {
      // An expected token is passed over whether right or not, so the rest of the rule is read
      // at its own places: a wrong axis is one error, a missing comma takes the 10 with it.
      {part, "SHIFT W, 10", 1},
      {part, "SHIFT X 10", 2},
      {part, "X = 1 2", 1},
      {part, "PRINT \"A\" B", 1},
      // Each missing token counts: [, the index, ].
      {part, "FLOAT A", 3},
      // The name list takes 3 as a wrong separator; FRAME and its number are then missing.
      {frame, "LOAD \"A\" 3", 3},
      // An unrecognised line is one error, however much is wrong in it.
      {part, "LET A = 1 2 3", 1},
      {part, "TO ( ( (", 1},
      // After the first error no expression is reduced, but each is still looked at.
      {part, "POSITION 1 2, 3 4, 5", 1},
      {part, "POSITION 1 2, +, 5", 2},
  };
  for (const CountCase& c : cases) {
    std::string text = c.line;
    EXPECT_EQ(c.check(text, nullptr).errors, c.errors) << '"' << c.line << '"';
  }
}

TEST(LineCheck, ChangesTheTextAsTokenisingDoes) {
  std::string text = "print \"ab\", x";
  EXPECT_EQ(check_object_part_line(text).errors, 0);
  EXPECT_EQ(text, "print \"AB\", X");
}

// What the command line tells: the reason, completed with the line's own words.
TEST(DescribeFault, NamesTheWordAndTheOneMeant) {
  struct Case {
    LineCheckFunction check;
    std::string line;
    std::string told;
  };
  const Case cases[] = {
      {part, "SPHER U, V AT 0, 0, 0 SIZE 1", "unknown statement SPHER; did you mean SPHERE?"},
      {part, "sphre U, V AT 0, 0, 0 SIZE 1", "unknown statement SPHRE; did you mean SPHERE?"},
      {camera, "POSITON 0, 0, -10", "unknown statement POSITON; did you mean POSITION?"},
      {part, "WOBBLE 3", "unknown statement WOBBLE"},
      {part, "X = mod(A, 2)", "MOD takes one value"},
      {part, "X = 1 2", "expected an operator between two values"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::string text = c.line;
    const LineVerdict verdict = c.check(text, nullptr);
    ASSERT_GT(verdict.errors, 0);
    EXPECT_EQ(describe_fault(c.line, verdict.first_fault), c.told);
  }
}

}  // namespace
}  // namespace korvand::language
