/*
 * Runs small program statements that store values, in single letters, arrays, character arrays and
 * named globals, and checks what they leave behind. Most tests build a DetailRun, pass it
 * statements as text, then evaluate a probe expression or look straight into run.set and
 * run.globals. A failing statement shows as a count in set.errors or set.string_errors with its
 * text in run.message(), and a refused array size also leaves a pending code in run.channel. Tests
 * that go on after an expected error set the count back to 0 first. Globals live outside the
 * variable set, so they outlast a set that is made anew.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>

#include "language/detail_fixture.h"
#include "language/variables.h"

namespace korvand::language {
namespace {

using testing::DetailRun;
using testing::TestLine;

// A screen whose pixel (x, y), y counted up from the bottom, holds (x + 3 * y) mod 256.
void paint_screen(render::Screen& screen) {
  for (int row = 0; row < render::screen_height; ++row) {
    for (int x = 0; x < render::screen_width; ++x) {
      // Row 0 of the storage is the top line and gets y = 199; the last row gets y = 0. The factor
      // 3 makes a flipped read show up: pixel (5, 1) holds 8, while (5, 198) holds 599 mod 256 =
      // 87.
      const int y = render::screen_height - 1 - row;
      screen[row * render::screen_width + x] = static_cast<std::uint8_t>((x + 3 * y) % 256);
    }
  }
}

// An empty message selects the value check. With a message set, probe and value are ignored, so
// those rows leave them as "" and 0.
struct AssignCase {
  std::string statements;  // separated by ";"
  std::string probe;       // an expression that reads the result
  double value;            // of the probe, when no message is expected
  std::string message{};   // the error the statements count
};

// GoogleTest finds this by argument lookup and names a failing case by its statements instead of
// dumping the bytes of the struct.
void PrintTo(const AssignCase& c, std::ostream* out) {
  *out << '"' << c.statements << '"';
}

class AssignTable : public ::testing::TestWithParam<AssignCase> {};

TEST_P(AssignTable, StoresOrCountsTheError) {
  const AssignCase& c = GetParam();
  DetailRun run;
  paint_screen(run.screen);
  run.execute_all(c.statements);
  if (!c.message.empty()) {
    EXPECT_EQ(run.set.errors, 1);
    EXPECT_EQ(run.message(), c.message);
    return;
  }
  // Stops here on an unexpected error, so that its message is shown rather than a misleading probe
  // value.
  ASSERT_EQ(run.set.errors, 0) << run.message();
  EXPECT_FLOAT_EQ(run.evaluate(c.probe), static_cast<float>(c.value));
}

// Elements lie row by row: in A[4][5], A[3][4] is element 3 * 5 + 4 = 19, which A[0][19] also
// reaches, and A[4][0] is element 20, one past the end. Index 65536 must not wrap to 0. Characters
// keep the low byte and read back unsigned, so 300 gives 300 - 256 = 44 and -1 gives 255.
INSTANTIATE_TEST_SUITE_P(
    Forms, AssignTable,
    ::testing::Values(AssignCase{"X = 2 + 3", "X", 5}, AssignCase{"Z = 1;Z = Z * 4", "Z", 4},
                      AssignCase{"FLOAT A[4][5];A[3][4] = 1", "A[0][19]", 1},
                      AssignCase{"FLOAT A[4][5];A[1][2] = 9", "A[7]", 9},
                      AssignCase{"FLOAT A[6];A[2+3] = -2.5", "A[5]", -2.5},
                      AssignCase{"FLOAT A[4][5];A[4][0] = 1", "", 0, "Array index out of range"},
                      AssignCase{"FLOAT A[5];A[-1] = 1", "", 0, "Array index out of range"},
                      AssignCase{"FLOAT A[5];A[65536] = 1", "", 0, "Array index out of range"},
                      AssignCase{"A[1] = 1", "", 0, "Array not dimensioned"},
                      AssignCase{"FLOAT A[5];A[1] = 5/0", "", 0, "Divide by zero"},
                      AssignCase{"CHAR S[4];S[0] = 300", "S[0]", 44},
                      AssignCase{"CHAR S[4];S[1] = -1", "S[1]", 255},
                      AssignCase{"CHAR S[4];S[1] = 65.9", "S[1]", 65},
                      // PIXEL reads rows counted up from the bottom line.
                      AssignCase{"X = PIXEL 0, 0", "X", 0}, AssignCase{"X = PIXEL 5, 1", "X", 8},
                      AssignCase{"X = PIXEL 319, 199", "X", (319 + 3 * 199) % 256},
                      AssignCase{"X = PIXEL -0.5, 2.9", "X", 6},  // truncated toward zero
                      AssignCase{"FLOAT A[2];A[1] = PIXEL 2, 2", "A[1]", 8},
                      AssignCase{"X = PIXEL 320, 0", "", 0, "Pixel position"},
                      AssignCase{"X = PIXEL 0, 200", "", 0, "Pixel position"},
                      AssignCase{"X = PIXEL 0, -1", "", 0, "Pixel position"}));

TEST(AssignStatement, AnErrorLeavesTheVariableAsItWas) {
  DetailRun run;
  run.execute_all("X = 7;X = PIXEL 400, 0");
  // The failed PIXEL left its error counted; clearing it lets the probe start from a clean state.
  run.set.errors = 0;
  EXPECT_EQ(run.evaluate("X"), 7.0f);
}

// Gives the characters before the first zero. If there is none, std::find returns the end and the
// whole storage comes back, so a lost terminator shows as a text that is too long. The letter must
// be a capital, as it is turned into an array index.
std::string char_text(const VariableSet& set, char letter) {
  const std::span<const char> chars = set.arrays[letter - 'A'].char_data();
  return std::string(chars.data(), std::find(chars.begin(), chars.end(), '\0') - chars.begin());
}

TEST(AssignStatement, StringIntoCharArrayKeepsRoomForTheZero) {
  struct StringCase {
    std::string statements;
    std::string text;
  };
  // S[10] takes 9 characters and the zero, so HELLO12345 loses its last digit, and S[1] has room
  // for the zero alone. In the last case the zero must follow the new text directly, or XY would
  // read as XYCDEF.
  const StringCase cases[] = {
      {"CHAR S[10];S$ = \"HELLO\", 12", "HELLO12"},
      {"CHAR S[10];S$ = \"HELLO\", 12345", "HELLO1234"},  // 9 characters and the zero
      {"CHAR S[10];S$ = \"ABCDEFGHIJKL\"", "ABCDEFGHI"},
      {"CHAR S[1];S$ = \"A\"", ""},
      {"CHAR S[10];CHAR T[4];T$ = \"AB\";S$ = T$, \"-\", T$", "AB-AB"},
      {"CHAR S[10];S$ = \"ABCDEF\";S$ = \"XY\"", "XY"},
  };
  for (const StringCase& c : cases) {
    DetailRun run;
    run.execute_all(c.statements);
    EXPECT_EQ(run.set.string_errors, 0) << c.statements;
    EXPECT_EQ(char_text(run.set, 'S'), c.text) << c.statements;
  }
}

// The list reads the array it writes: whatever it makes, it stays inside the storage.
TEST(AssignStatement, StringThatReadsItsOwnArrayStaysInside) {
  // Writing X overwrites the start of the text that S$ then reads, so the middle of the result
  // depends on the order of copying. The test fixes just the first character and the length: 6
  // elements less one for the zero.
  DetailRun run;
  run.execute_all("CHAR S[6];S$ = \"ABCDE\";S$ = \"X\", S$, S$");
  const std::string text = char_text(run.set, 'S');
  EXPECT_EQ(text.size(), 5u);
  EXPECT_EQ(text.front(), 'X');
}

TEST(AssignStatement, StringWithoutCharArrayIsAStringError) {
  // Both a letter with no array and a letter with a float array must fail, and the failure goes to
  // string_errors while errors stays 0.
  for (const char* statements : {"S$ = \"A\"", "FLOAT S[5];S$ = \"A\""}) {
    DetailRun run;
    run.execute_all(statements);
    EXPECT_EQ(run.set.string_errors, 1) << statements;
    EXPECT_EQ(run.set.errors, 0);
    EXPECT_EQ(run.message(), "String has not been allocated");
  }
}

struct DeclareCase {
  std::string statements;
  std::string message{};  // the line message, with code 24; none: the last array is made
  int rows = 0;
  int columns = 0;
};

void PrintTo(const DeclareCase& c, std::ostream* out) {
  *out << '"' << c.statements << '"';
}

class DeclareTable : public ::testing::TestWithParam<DeclareCase> {};

// Every case declares A, so the array to look at is arrays[0]. After a refused declaration its
// type is still set, which means a type other than none does not prove that the array is usable.
TEST_P(DeclareTable, MakesArrayOrRaises24) {
  const DeclareCase& c = GetParam();
  DetailRun run;
  run.execute_all(c.statements);
  const ArrayVariable& array = run.set.arrays[0];
  if (c.message.empty()) {
    EXPECT_EQ(run.channel.pending, 0);
    EXPECT_EQ(array.rows, c.rows);
    EXPECT_EQ(array.columns, c.columns);
    EXPECT_EQ(array.elements, c.rows * c.columns);
    // The type decides which view of the storage may be read; a new array must hold zeros in
    // either form.
    const bool zeros = array.type == ArrayType::float_array
                           ? std::ranges::all_of(array.float_data(), [](float v) { return v == 0; })
                           : std::ranges::all_of(array.char_data(), [](char v) { return v == 0; });
    EXPECT_TRUE(zeros);
    return;
  }
  EXPECT_EQ(run.channel.pending, platform::error_code::statement_error);
  EXPECT_EQ(run.draw_state.line_message, c.message);
  EXPECT_EQ(run.message(), c.message);     // counted too, so execution stops after the statement
  EXPECT_NE(array.type, ArrayType::none);  // nothing is undone
}

// Sizes are cut to whole numbers, so [2.9][3.9] makes 2 by 3. The product must be computed in more
// than 16 bits: 300 * 300 = 90000 would wrap to 24464 and pass the Char limit. [-1][-1] is refused
// although its product is 1. A letter can be declared once, whatever the type of the second array.
INSTANTIATE_TEST_SUITE_P(
    Limits, DeclareTable,
    ::testing::Values(DeclareCase{"FLOAT A[4][5]", "", 4, 5}, DeclareCase{"FLOAT A[7]", "", 7, 1},
                      DeclareCase{"FLOAT A[16000]", "", 16000, 1},
                      DeclareCase{"CHAR A[64000]", "", 64000, 1},
                      DeclareCase{"CHAR A[2.9][3.9]", "", 2, 3},
                      DeclareCase{"FLOAT A[0]", "Float 1 to 16000 elements"},
                      DeclareCase{"FLOAT A[16001]", "Float 1 to 16000 elements"},
                      DeclareCase{"FLOAT A[300][300]", "Float 1 to 16000 elements"},
                      DeclareCase{"CHAR A[300][300]", "Char 1 to 64000 elements"},
                      DeclareCase{"CHAR A[64001]", "Char 1 to 64000 elements"},
                      DeclareCase{"FLOAT A[65537]", "Float 1 to 16000 elements"},  // no 16-bit wrap
                      DeclareCase{"FLOAT A[-1][-1]", "Float 1 to 16000 elements"},
                      DeclareCase{"FLOAT A[5];FLOAT A[5]", "Variable array cannot be allocated"},
                      DeclareCase{"CHAR A[5];FLOAT A[5]", "Variable array cannot be allocated"}));

TEST(DeclareArray, SizeThatCannotBeEvaluatedIsThatError) {
  DetailRun run;
  // LENGTH is no defined global, so the size has no value. Unlike a size outside the limits, this
  // raises no code on the channel, and the message names the variable instead of the limits.
  run.execute("FLOAT A[LENGTH]");
  EXPECT_EQ(run.message(), "Variable LENGTH undefined");
  EXPECT_EQ(run.channel.pending, 0);  // the check after the statement reports it
  EXPECT_EQ(run.set.arrays[0].elements, 0);
}

TEST(GlobalVariables, SetDefinesOnceAndAssignmentsCountFrames) {
  DetailRun run;
  for (int frame = 1; frame <= 3; ++frame) {
    // The new set clears the letters and arrays but points at the same globals. SET therefore
    // takes effect in the first round alone, and SPEED reads 6, 7, 8; if SET stored again, it
    // would read 6 each time.
    run.set = create_variable_set(&run.globals, run.context);  // a new execution, same compile
    run.execute("SET SPEED = 5");
    run.execute("SPEED = SPEED + 1");
    ASSERT_EQ(run.set.errors, 0) << run.message();
    EXPECT_EQ(run.evaluate("SPEED"), 5.0f + frame);
  }
  EXPECT_EQ(run.globals.global_count, 1);
}

TEST(GlobalVariables, SetOfADefinedNameEvaluatesNothing) {
  DetailRun run;
  run.execute("SET SPEED = 1");
  // An unchanged random state shows that RND was never run, not merely that its result was
  // dropped.
  const std::uint32_t state = run.context.random.state;
  run.execute("SET SPEED = RND");
  EXPECT_EQ(run.context.random.state, state);
  EXPECT_EQ(run.evaluate("SPEED"), 1.0f);
}

TEST(GlobalVariables, NamesAreStoredAndRewrittenInUpperCase) {
  DetailRun run;
  // Calling set_global and assign_global directly on a TestLine keeps the text at hand, so the
  // rewriting can be checked.
  TestLine set_line("SET speed1 = 2");
  set_global(set_line.ref(), run.set);
  EXPECT_EQ(set_line.text(), "SET SPEED1 = 2");
  EXPECT_STREQ(run.globals.global_names[0].data(), "SPEED1");

  // Assigning to an unknown name defines it in the next slot, here index 1. Speed1 on the right is
  // found as SPEED1 and gives 2 * 3 = 6.
  TestLine assign_line("Other = Speed1 * 3");
  assign_global(assign_line.ref(), run.set);
  EXPECT_EQ(assign_line.text(), "OTHER = SPEED1 * 3");
  EXPECT_STREQ(run.globals.global_names[1].data(), "OTHER");
  EXPECT_EQ(run.globals.global_values[1], 6.0f);
}

TEST(GlobalVariables, TheHundredthIsReportedAndNoneIsWrittenPastTheTable) {
  DetailRun run;
  // Fills slots 0 to 98. G100 then takes the last slot, 99: its value is stored, yet the overflow
  // is already reported.
  for (int i = 1; i <= 99; ++i)
    run.execute("SET G" + std::to_string(i) + " = " + std::to_string(i));
  ASSERT_EQ(run.set.errors, 0);
  run.execute("G100 = 100");
  EXPECT_EQ(run.message(), "Global variable overflow");
  EXPECT_EQ(run.globals.global_count, 100);
  EXPECT_EQ(run.globals.global_values[99], 100.0f);

  // With the table full, neither form may add a name, and the count must stay at 100.
  for (const char* statement : {"SET G101 = 1", "G102 = 1"}) {
    run.set.errors = 0;
    run.execute(statement);
    EXPECT_EQ(run.message(), "Global variable overflow") << statement;
    EXPECT_EQ(run.globals.global_count, 100);
  }
  run.set.errors = 0;
  run.execute("G50 = 7");  // a defined one can still change
  EXPECT_EQ(run.globals.global_values[49], 7.0f);
}

TEST(GlobalVariables, AValueThatCannotBeEvaluatedIsNotStored) {
  DetailRun run;
  run.execute("SET SPEED = 2");
  // Covers a defined name and both ways to define a new one. The failed value must not leave a new
  // name behind, so the count stays at 1. SIZES is a name, since the keyword SIZE has to match the
  // whole word.
  for (const char* statement : {"SPEED = 1/0", "SET SIZES = 1/0", "SIZES = 1/0"}) {
    run.set.errors = 0;
    run.execute(statement);
    EXPECT_EQ(run.message(), "Divide by zero") << statement;
  }
  EXPECT_EQ(run.globals.global_values[0], 2.0f);
  EXPECT_EQ(run.globals.global_count, 1);
}

TEST(GlobalVariables, WithoutATableCannotBeUsed) {
  for (const char* statement : {"SET SPEED = 1", "SPEED = 1"}) {
    DetailRun run;
    run.set.globals = nullptr;
    run.execute(statement);
    EXPECT_EQ(run.message(), "Cannot use global variable") << statement;
  }
}

TEST(CreateVariableSet, StartsEmptyWithTheTimeValues) {
  DetailRun run;
  run.globals.time = 1.5f;
  run.globals.increment = 0.1f;
  run.globals.count = 12;
  const VariableSet set = create_variable_set(&run.globals, run.context);
  EXPECT_EQ(set.time, 1.5f);
  EXPECT_EQ(set.increment, 0.1f);
  EXPECT_EQ(set.count, 12);
  EXPECT_EQ(set.errors + set.string_errors + set.condition, 0);
  EXPECT_TRUE(std::ranges::all_of(set.letters, [](float v) { return v == 0; }));
  EXPECT_TRUE(
      std::ranges::none_of(set.arrays, [](const ArrayVariable& a) { return a.allocated(); }));

  // Without globals there is no source for the time values, so all three must be 0.
  const VariableSet alone = create_variable_set(nullptr, run.context);
  EXPECT_EQ(alone.time + alone.increment + alone.count, 0);
}

TEST(MatchName, ComparesLettersAndDigitsWithoutCase) {
  struct NameCase {
    std::string first;
    std::string second;
    bool same;
    std::string first_after{};  // when a match upper-cases it
  };
  // A name ends at the first character that is neither letter nor digit, and both names must end
  // together. Upper-casing stops there too: ab-cd becomes AB-cd. The explicit length 4 keeps the
  // bytes after the zero in the string, so the match has to stop at the zero itself.
  const NameCase cases[] = {
      {"speed", "SPEED", true, "SPEED"},
      {"Loop1 = 2", "LOOP1", true, "LOOP1 = 2"},
      {"ab-cd", "AB", true, "AB-cd"},
      {"SPEED", "SPEEDY", false},
      {"SPEED2", "SPEED", false},
      {"A1", "A2", false},
      {"x", std::string("x\0yz", 4), true, "X"},  // a stored name ends at its zero
  };
  for (const NameCase& c : cases) {
    std::string first = c.first;
    std::string second = c.second;
    EXPECT_EQ(match_name(first, second), c.same) << c.first << " / " << c.second;
    // A failed match must leave the first text untouched, even where its start agreed.
    EXPECT_EQ(first, c.same ? c.first_after : c.first);
  }
}

}  // namespace
}  // namespace korvand::language
