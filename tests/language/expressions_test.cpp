/*
 * Checks the evaluator of detail lines: the value an expression gives, the message and error count
 * it leaves, the code it raises on the break channel, and the token at which it stops. The table
 * tests run a row's setup statements in a DetailRun, evaluate the row's line with the variable set
 * those statements left, then read the outcome from that set. Errors stay in the set and hold up
 * later evaluation, so tests and rows start from a fresh run. The tests after the tables cover
 * pending errors, the random sequence, conditions, number conversion and lines of random tokens.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "language/detail_fixture.h"
#include "language/expressions.h"

namespace korvand::language {
namespace {

using testing::DetailRun;
using testing::TestLine;

// The defaults let a row of three fields stand for a plain value with no error and no code. A row
// that expects only a code must still pass an empty message, because the code comes last.
struct Case {
  std::string expression;
  std::string setup;      // statements run first, separated by ";"
  double value;           // checked when no message is expected
  std::string message{};  // the error counted, if any
  int code = 0;           // the code raised on the channel, if any
};

// GoogleTest finds this function through the namespace of Case, so it has to stay beside the type.
// Without it a failing row would be shown as raw bytes.
void PrintTo(const Case& c, std::ostream* out) {
  *out << '"' << c.expression << '"';
  if (!c.setup.empty()) *out << " after \"" << c.setup << '"';
}

class EvaluateTable : public ::testing::TestWithParam<Case> {};

TEST_P(EvaluateTable, GivesValueOrMessage) {
  const Case& c = GetParam();
  DetailRun run;
  run.execute_all(c.setup);
  // A setup that fails ends the test here. Otherwise its pending error would keep the expression
  // from being evaluated and the row would be blamed for the wrong reason.
  ASSERT_EQ(run.set.errors, 0) << "setup: " << run.message();
  const float value = run.evaluate(c.expression);
  // Checked for rows with and without a message, so a row that names no code also proves that none
  // was raised. Code and error count are separate: HCOS(100)+1 leaves a code pending, counts no
  // error and still goes on to give 0+1 = 1.
  EXPECT_EQ(run.channel.pending, c.code);
  if (c.message.empty()) {
    EXPECT_EQ(run.set.errors, 0) << run.message();
    // Compares within a few units in the last place, since many expected values come from the
    // double functions of the maths library and are rounded to float only here.
    EXPECT_FLOAT_EQ(value, static_cast<float>(c.value));
  } else {
    EXPECT_GT(run.set.errors, 0);
    EXPECT_EQ(run.message(), c.message);
  }
}

// Elements are numbered row by row: A[2][3] is element 2*5+3 = 13 of the 20, from 0 to 19.
const std::string grid = "FLOAT A[4][5];A[2][3] = 7";

// Powers group from the left, so 2^3^2 is 8^2 = 64, and a leading minus binds tighter than ^, so
// -2^2 is 4. A power after a function's bracket belongs to the argument: SIN(X)^2 is the sine of
// 1.44, and squaring the sine takes brackets of its own. The square-root literal is split in two
// because the hex escape would otherwise take in the digits 16 as well.
INSTANTIATE_TEST_SUITE_P(
    Binding, EvaluateTable,
    ::testing::Values(Case{"2+3*4", "", 14}, Case{"2^3^2", "", 64}, Case{"-2^2", "", 4},
                      Case{"2^-1", "", 0.5}, Case{"2*-3", "", -6}, Case{"8/2*2", "", 8},
                      Case{"10-4-3", "", 3}, Case{"- -3", "", 3}, Case{"-(2+3)*2", "", -10},
                      Case{"(1+2)*(3+4)", "", 21}, Case{"((2))", "", 2},
                      Case{"SIN(X)^2", "X = 1.2", std::sin(1.2f * 1.2f)},
                      Case{"(SIN(X))^2", "X = 1.2", std::sin(1.2f) * std::sin(1.2f)},
                      Case{"SIN(COS(0))", "", std::sin(1.0)}, Case{"2+SIN 0*3", "", 2},
                      Case{"X\xFD", "X = 3", 9},     // the superscript two
                      Case{"2\xE3", "", 6.2831855},  // two pi
                      Case{"\xFB"
                           "16+1",
                           "", 5}));  // the square-root sign

// SHADE and GROUP split a number by 16: 37 is 2*16+5, giving group 2 and shade 5. INT rounds down,
// not towards zero, and FRAC is what remains above that: -1.25 lies 0.75 above -2. MOD gives only
// the sign, as -1, 0 or 1.
INSTANTIATE_TEST_SUITE_P(
    Functions, EvaluateTable,
    ::testing::Values(
        Case{"SHADE(37)", "", 5}, Case{"GROUP(37)", "", 2}, Case{"SHADE(-1)", "", 15},
        Case{"INT(-1.5)", "", -2}, Case{"FRAC(-1.25)", "", 0.75}, Case{"MOD(-3)", "", -1},
        Case{"MOD(0)", "", 0}, Case{"MOD(0.1)", "", 1}, Case{"ABS(-2)", "", 2},
        Case{"ATAN(1)", "", std::atan(1.0)}, Case{"ASIN(1)", "", std::asin(1.0)},
        Case{"ACOS(-1)", "", std::acos(-1.0)}, Case{"HSIN(1)", "", std::sinh(1.0)},
        Case{"HCOS(0)", "", 1}, Case{"HTAN(1)", "", std::tanh(1.0)}, Case{"LOG(1000)", "", 3},
        Case{"LOGE(1)", "", 0}, Case{"TAN(45\xF8)", "", 1}, Case{"(-2)^3", "", -8},
        Case{"(-8)^(1/3)", "", 0, "negative ^ fractional"},
        Case{"0^0", "", 0, "zero or negative ^ zero"},
        Case{"0^-2", "", 0, "zero or negative ^ zero"},
        Case{"TAN(90\xF8)", "", 0, "-90\xF8 < tan < 90\xF8"},
        Case{"TAN(-90\xF8)", "", 0, "-90\xF8 < tan < 90\xF8"},
        Case{"SQRT(-1)", "", 0, "Square root negative"},
        Case{"LOG(0)", "", 0, "Log zero or negative"},
        Case{"LOGE(-1)", "", 0, "Log zero or negative"}, Case{"ASIN(1.5)", "", 0, "-1 < asin < 1"},
        Case{"ACOS(-2)", "", 0, "-1 < acos < 1"}, Case{"5/0", "", 0, "Divide by zero"}));

// A result beyond the float range becomes 0 with code 18 and counts no error.
INSTANTIATE_TEST_SUITE_P(
    MathErrors, EvaluateTable,
    ::testing::Values(Case{"1E15*1E15*1E15", "", 0, "", platform::error_code::math_error},
                      Case{"10^39", "", 0, "", platform::error_code::math_error},
                      Case{"HCOS(100)+1", "", 1, "", platform::error_code::math_error},
                      Case{"-1E15/1E-15/1E-15", "", 0, "", platform::error_code::math_error},
                      Case{"1E-30*1E-30", "", 0}));  // underflow is no error

// The range check is made on the element number, not on each index: A[0][13] is valid although a
// row has 5 elements, while A[4][0] is element 20, one past the end. 13107*5+1 is 65536, which
// would come out as element 0 if it were cut to 16 bits. CHAR elements keep the value modulo 256,
// so 300 is read back as 44 and -1 as 255.
INSTANTIATE_TEST_SUITE_P(
    Arrays, EvaluateTable,
    ::testing::Values(Case{"A[2][3]", grid, 7}, Case{"A[0][13]", grid, 7},  // element 13 both
                      Case{"A[2][3]*2+A[0][0]", grid, 14}, Case{"A[1+1][6/2]", grid, 7},
                      Case{"A[2.9][3.9]", grid, 7},  // indices truncate
                      Case{"A[4][0]", grid, 0, "Array index out of range"},
                      Case{"A[-1]", grid, 0, "Array index out of range"},
                      Case{"A[65536+13]", grid, 0, "Array index out of range"},  // no wrap
                      Case{"A[13107][1]", grid, 0, "Array index out of range"},  // 65536 in 16 bits
                      Case{"B[0]", "", 0, "Array not dimensioned"},
                      Case{"C[C[1]+1]", "FLOAT C[3];C[1] = 1;C[2] = 5", 5},
                      Case{"S[0]+S[1]", "CHAR S[2];S[0] = 300;S[1] = -1", 44 + 255}));

// Names match in either case but only as a whole, so SPEEDY does not find SPEED. The message
// quotes the name as it was written.
INSTANTIATE_TEST_SUITE_P(
    Globals, EvaluateTable,
    ::testing::Values(Case{"SPEED*2", "SET SPEED = 5", 10}, Case{"speed*2", "SET SPEED = 5", 10},
                      Case{"SPEED", "", 0, "Variable SPEED undefined"},
                      Case{"Speed2+1", "", 0, "Variable Speed2 undefined"},
                      Case{"SPEEDY", "SET SPEED = 5", 0, "Variable SPEEDY undefined"}));

// An expression with no operand at all has the value 0, whatever stood in the set before.
INSTANTIATE_TEST_SUITE_P(NoOperand, EvaluateTable,
                         ::testing::Values(Case{"", "", 0}, Case{"\"TEXT\"", "", 0},
                                           Case{"= 3", "", 0}));

TEST(Evaluate, UsesTheTimeValuesOfTheGlobals) {
  DetailRun run;
  run.globals.time = 2.5f;
  run.globals.increment = 0.25f;
  run.globals.count = 7;
  // The set is made again from globals that already hold the test's values, so the result does not
  // depend on when a set reads them.
  run.set = create_variable_set(&run.globals, run.context);
  EXPECT_FLOAT_EQ(run.evaluate("TIME + INC * COUNT"), 2.5f + 0.25f * 7);
}

TEST(Evaluate, NeedsGlobalsForANameAndUpperCasesItInTheLine) {
  DetailRun run;
  run.set.globals = nullptr;
  run.evaluate("SPEED");
  EXPECT_EQ(run.message(), "Cannot use global variable");

  DetailRun with_globals;
  with_globals.execute("SET SPEED = 3");
  TestLine line("X = speed + 1");
  // Token 2 is the name after X and =. The upper-case spelling is written back into the line's own
  // text, which the last check reads.
  evaluate_expression(line.ref(), 2, with_globals.set);
  EXPECT_EQ(with_globals.set.value, 4.0f);
  EXPECT_EQ(line.text(), "X = SPEED + 1");
}

TEST(Evaluate, ReturnsTheFirstTokenAfterTheExpression) {
  struct Stop {
    std::string line;
    // Both numbers are token indices, not columns. In "A[1] + 2 , 5" the expression takes tokens 0
    // to 5 and stops at the comma, 6. Where no operand stands, as before a string, the start
    // itself comes back.
    std::size_t start;
    std::size_t next;
  };
  const Stop stops[] = {
      {"X + 1] = 3", 0, 3},  // a ] at depth zero belongs to the statement
      {"A[1] + 2 , 5", 0, 6},     {"PIXEL X, Y", 1, 2}, {"IF X+1 < 2", 1, 4},
      {"X = 1 // comment", 2, 3}, {"TEXT \"A\"", 1, 1},
  };
  for (const Stop& stop : stops) {
    DetailRun run;
    run.execute("FLOAT A[3]");
    TestLine line(stop.line);
    EXPECT_EQ(evaluate_expression(line.ref(), stop.start, run.set), stop.next) << stop.line;
  }
}

TEST(Evaluate, DoesNothingWhileAnErrorIsPending) {
  DetailRun run;
  run.set.errors = 1;
  run.set.value = 42.0f;
  TestLine line("X = RND + 1");
  EXPECT_EQ(evaluate_expression(line.ref(), 2, run.set), 2u);
  EXPECT_EQ(run.set.value, 42.0f);
  EXPECT_EQ(run.context.random.state, 1u);  // nothing drawn
}

// An error met during a pass does not cut it short, unlike one pending before the call: both
// faults are counted, and the message is that of the last one found.
TEST(Evaluate, LaterErrorsOfOnePassReplaceTheMessage) {
  DetailRun run;
  run.evaluate("5/0 + SQRT(-1)");  // the function step comes before the division step
  EXPECT_EQ(run.set.errors, 2);
  EXPECT_EQ(run.message(), "Divide by zero");
}

TEST(RandomGenerator, SeededWithOneFollowsTheFormula) {
  DetailRun run;
  seed_random(run.context.random, 1);
  std::uint32_t state = 1;
  for (int i = 0; i < 1000; ++i) {
    // The unsigned product wraps at 32 bits, which is part of the sequence. From state 1 the next
    // state is 2745024, whose upper half is 41, the first draw expected below.
    state = state * 214013u + 2531011u;
    const unsigned expected = (state >> 16) & 0x7FFF;
    ASSERT_EQ(run.evaluate("RND"), static_cast<float>(expected) / 32768.0f) << "draw " << i;
  }
  seed_random(run.context.random, 1);
  // A braced list is evaluated from left to right, so the three draws are stored in the order they
  // are made. Fractions with 15 bits are exact in a float, hence the plain equality.
  const std::vector<float> first = {run.evaluate("RND"), run.evaluate("RND"), run.evaluate("RND")};
  EXPECT_EQ(first, (std::vector<float>{41 / 32768.0f, 18467 / 32768.0f, 6334 / 32768.0f}));
}

// A draw of 32768 would make RND exactly 1 after the division, so the limit is tested on the
// integer.
TEST(RandomGenerator, StaysBelowOne) {
  RandomGenerator generator;
  seed_random(generator, 65535);
  for (int i = 0; i < 100000; ++i) ASSERT_LT(next_random(generator), 32768);
}

struct ConditionCase {
  std::string line;
  std::string setup;
  bool truth;
};

void PrintTo(const ConditionCase& c, std::ostream* out) {
  *out << '"' << c.line << "\" after \"" << c.setup << '"';
}

class ConditionTable : public ::testing::TestWithParam<ConditionCase> {};

TEST_P(ConditionTable, GivesTruth) {
  const ConditionCase& c = GetParam();
  DetailRun run;
  run.execute_all(c.setup);
  TestLine line(c.line);
  const std::size_t next = evaluate_condition(line.ref(), 0, run.set);
  EXPECT_EQ(run.set.condition, c.truth ? 1 : 0);
  // The whole line must be read, so a condition that stops early fails even if its truth happens
  // to be right.
  EXPECT_EQ(next, line.terminator());
  EXPECT_EQ(run.set.errors, 0);
}

// The first row tells the two groupings apart: with only X = 1 true, joining the OR first would
// give false. A chained comparison tests each neighbouring pair: 1 < 3 < 2 fails at 3 < 2, whereas
// comparing the truth value 1 with 2 would succeed. Letters that were never set read as 0.
INSTANTIATE_TEST_SUITE_P(
    Conditions, ConditionTable,
    ::testing::Values(
        // AND binds tighter than OR
        ConditionCase{"IF X = 1 OR Y = 2 AND Z = 3", "X = 1", true},
        ConditionCase{"IF X = 1 OR Y = 2 AND Z = 3", "Y = 2", false},
        ConditionCase{"IF X = 1 OR Y = 2 AND Z = 3", "Y = 2;Z = 3", true},
        ConditionCase{"IF 1 < 2 < 3", "", true}, ConditionCase{"IF 1 < 3 < 2", "", false},
        ConditionCase{"IF 1 <> 2", "", true}, ConditionCase{"IF 2 <= 2", "", true},
        ConditionCase{"IF 3 >= 4", "", false}, ConditionCase{"IF 2 > 1", "", true},
        ConditionCase{"IF 1 = 1.0001", "", false}, ConditionCase{"WHILE X < 3", "X = 2", true},
        // the token after a chain's first expression is not tested: A AND B > 1 is B > 1
        ConditionCase{"IF A AND B > 1", "B = 2", true},
        ConditionCase{"IF A AND B > 1", "A = 5", false},
        // a chain that ends the line without a comparison: true when not zero
        ConditionCase{"IF X", "", false}, ConditionCase{"IF X", "X = 2", true},
        ConditionCase{"IF X > 1 AND Y", "X = 2;Y = 1", true},
        ConditionCase{"IF X > 1 AND Y", "X = 2", false}));

// A false chain does not end the evaluation, so the number of random draws does not depend on how
// the comparisons turn out.
TEST(EvaluateCondition, StopsBeforeLetAndEvaluatesEveryExpression) {
  DetailRun run;
  TestLine line("IF 1 = 2 AND RND < 2 LET X = 1");
  EXPECT_EQ(evaluate_condition(line.ref(), 0, run.set), 8u);  // at the LET
  EXPECT_EQ(run.set.condition, 0);
  EXPECT_NE(run.context.random.state, 1u);  // the RND after the false chain was drawn
}

TEST(EvaluateHelpers, VectorLengthAndBetween) {
  EXPECT_EQ(vector_length(3, 4, 12), 13.0f);
  EXPECT_EQ(vector_length(0, 0, 0), 0.0f);
  EXPECT_FLOAT_EQ(vector_length(1e20f, 1e20f, 0), 1.4142135e20f);  // no overflow in the squares
  struct Between {
    float a, b, c;
    bool inside;
  };
  // The middle argument is the one tested. The limits may come in either order and both count as
  // inside.
  const Between cases[] = {{1, 2, 3, true}, {3, 2, 1, true},  {1, 1, 3, true},
                           {1, 3, 3, true}, {1, 4, 3, false}, {3, 0, 1, false}};
  for (const Between& b : cases) {
    EXPECT_EQ(lies_between(b.a, b.b, b.c), b.inside) << b.a << ' ' << b.b << ' ' << b.c;
  }
}

TEST(EvaluateHelpers, IntegersTruncateAndWrap) {
  struct Conversion {
    float value;
    int int16;
    int byte;
  };
  // The fraction is dropped towards zero first, then the whole number is wrapped, to -32768..32767
  // or to 0..255: -32769 plus 65536 is 32767. A float as large as 1e30 is a multiple of 65536, so
  // both results are 0.
  const Conversion cases[] = {{300, 300, 44},
                              {-1, -1, 255},
                              {-1.9f, -1, 255},
                              {1.9f, 1, 1},
                              {65537, 1, 1},
                              {-32769, 32767, 255},
                              {32768, -32768, 0},
                              {1e30f, 0, 0},
                              {0.5f, 0, 0},
                              // Either side of the moduli, where the remainder begins to count.
                              {65535.99f, -1, 255},
                              {65536, 0, 0},
                              {-65535.99f, 1, 1},
                              {-65536, 0, 0},
                              {255.9f, 255, 255},
                              {256, 256, 0},
                              {-256.5f, -256, 0},
                              {-255.5f, -255, 1}};
  for (const Conversion& c : cases) {
    EXPECT_EQ(to_int16(c.value), c.int16) << c.value;
    EXPECT_EQ(to_byte(c.value), c.byte) << c.value;
  }
}

// Lines of random tokens, most of them no expression at all: evaluation always ends, at or
// before the terminator (a hang or a read outside the work list fails here, or under ASan).
TEST(EvaluateBadInput, RandomTokenLinesEvaluateSafely) {
  const char* const words[] = {"(",    ")",     "[",     "]",   "-",   "+",   "*",  "/",
                               "^",    "$",     "SIN",   "X",   "A",   "B",   "1",  "0",
                               "RND",  "SPEED", "\"S\"", ",",   "=",   "AND", "OR", "<",
                               "TIME", "FLOAT", "\xFD",  "LOG", "9E9", "LET"};
  // The fixed seed repeats the same lines on each run with a given standard library, so a failure
  // can be reproduced.
  std::mt19937 random(12345);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(words) - 1);
  // Up to 130 words, so that lines can run past the 99 items the syntax check accepts in one
  // expression.
  std::uniform_int_distribution<int> length(0, 130);
  for (int n = 0; n < 4000; ++n) {
    std::string text = "IF";
    for (int i = length(random); i > 0; --i) text += std::string(" ") + words[pick(random)];
    DetailRun run;
    run.execute("FLOAT A[3]");
    run.execute("SET SPEED = 2");
    TestLine line(text);
    // Copied before the first evaluation, whose errors would stay in run.set and keep the
    // condition from being evaluated.
    VariableSet copy = run.set;
    ASSERT_LE(evaluate_expression(line.ref(), 1, run.set), line.terminator()) << text;
    ASSERT_LE(evaluate_condition(line.ref(), 0, copy), line.terminator()) << text;
  }
}

}  // namespace
}  // namespace korvand::language
