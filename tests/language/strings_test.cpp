/*
 * Checks how numbers become text and how a list of items is joined into a buffer of fixed size.
 * The number cases call format_number straight from a table. The list cases go through build,
 * which hands build_string a buffer of a chosen size and returns the text with the index of the
 * token where the list ended. DetailRun holds the variables the items read and counts the errors,
 * so assignments must run before the line is built.
 */
#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <string>

#include "language/detail_fixture.h"
#include "language/strings.h"

namespace korvand::language {
namespace {

using testing::DetailRun;
using testing::TestLine;

TEST(FormatNumber, EveryBranch) {
  struct Case {
    float value;
    const char* text;
  };
  // At most seven significant digits are kept and trailing zeros are dropped: 12345678 is
  // 1.2345678e7 and rounds to 1.234568e7.
  const Case cases[] = {
      // zero and the point at 0 (0.1 <= |x| < 1)
      {0.0f, "0"},
      {-0.0f, "0"},
      {0.5f, "0.5"},
      {0.1f, "0.1"},
      {-0.25f, "-0.25"},
      {0.12345678f, "0.1234568"},
      {0.99999999f, "1"},  // the float is 1
      // the point at 1 to 7
      {1.0f, "1"},
      {-3.0f, "-3"},
      {12.5f, "12.5"},
      {100.0f, "100"},
      {3.14159265f, "3.141593"},
      {-1234.5f, "-1234.5"},
      {1234567.0f, "1234567"},
      {9999999.0f, "9999999"},
      {999999.94f, "999999.9"},
      // exponents: |x| < 0.1 or |x| >= 10 000 000
      {0.0123f, "1.23e-2"},
      {0.05f, "5e-2"},
      {0.001f, "1e-3"},
      {0.0099999998f, "1e-2"},  // 9.9999998e-3 rounds up into the next power of ten
      {99999997952.0f, "1e11"},
      {-0.099999994f, "-9.999999e-2"},
      {10000000.0f, "1e7"},
      {12345678.0f, "1.234568e7"},
      {2.5e8f, "2.5e8"},
      {-4.0e15f, "-4e15"},
      {FLT_MAX, "3.402823e38"},
      {FLT_TRUE_MIN, "1.401298e-45"},
      {-FLT_TRUE_MIN, "-1.401298e-45"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(format_number(c.value).view(), c.text) << c.value;
  }
}

struct ListResult {
  std::string text;
  std::size_t next;
};

ListResult build(DetailRun& run, const std::string& text, std::size_t index, std::size_t size) {
  TestLine line(text);
  // The # filler shows whether build_string really wrote the closing zero; with size 0 there is no
  // room for one, so none is looked for.
  std::string destination(size, '#');
  const BuiltString built = build_string(line.ref(), index, run.set, destination);
  if (size > 0) {
    EXPECT_EQ(destination[built.length], '\0') << text;
  }
  return {destination.substr(0, built.length), built.next};
}

TEST(BuildString, ItemsAndWhereTheListEnds) {
  struct Case {
    std::string line;
    std::string text;
    std::size_t next;
  };
  // next counts tokens from TEXT as 0: "HELLO" is 1, the comma 2, 12 is 3, so AT is 4. S$ makes
  // two tokens. In the last row 20 letters fill the buffer, yet the list is still read on to AT at
  // 6.
  const Case cases[] = {
      {"TEXT \"HELLO\", 12 AT 1, 2", "HELLO12", 4},  // a keyword ends the list
      {"TEXT \"A\" X \"B\"", "A2B", 4},              // no comma needed between items
      {"TEXT X*2, \", \", -X", "4, -2", 9},
      {"TEXT S$, \"!\"", "HI!", 5},
      {"TEXT 0.05, 1E7", "5e-21e7", 4},
      {"TEXT AT 1, 2", "", 1},  // an empty list consumes nothing
      {"TEXT", "", 1},
      {"TEXT \"ABCDEFGHIJKLMNOPQRSTUVWXYZ\", X, \"MORE\" AT 1,2", "ABCDEFGHIJKLMNOPQRST", 6},
  };
  for (const Case& c : cases) {
    DetailRun run;
    run.execute_all("X = 2;CHAR S[5];S$ = \"HI\"");
    const ListResult result = build(run, c.line, 1, 21);
    EXPECT_EQ(result.text, c.text) << c.line;
    EXPECT_EQ(result.next, c.next) << c.line;
    EXPECT_EQ(run.set.errors + run.set.string_errors, 0) << c.line;
  }
}

// The size includes the closing zero: 6 leaves five characters, so 12345 is cut to 12 after ABC.
TEST(BuildString, CutsAtTheCapacity) {
  DetailRun run;
  EXPECT_EQ(build(run, "TEXT \"ABCDEF\"", 1, 4).text, "ABC");
  EXPECT_EQ(build(run, "TEXT \"ABC\", 12345", 1, 6).text, "ABC12");
  EXPECT_EQ(build(run, "TEXT \"ABC\"", 1, 1).text, "");
  const ListResult nothing = build(run, "TEXT \"ABC\", 1 AT 2", 1, 0);  // not even the zero
  EXPECT_EQ(nothing.text, "");
  EXPECT_EQ(nothing.next, 4u);
}

TEST(BuildString, StringOfALetterWithoutCharArray) {
  DetailRun run;
  run.execute("FLOAT F[2]");
  // T has no array and F is a FLOAT array: each counts one string error and adds no text, and the
  // list goes on to "B".
  const ListResult result = build(run, "TEXT \"A\", T$, F$, \"B\"", 1, 20);
  EXPECT_EQ(result.text, "AB");
  EXPECT_EQ(run.set.string_errors, 2);
  EXPECT_EQ(run.message(), "String has not been allocated");
}

TEST(BuildString, AnErrorInAnItemLeavesTheListReadable) {
  DetailRun run;
  const ListResult result = build(run, "TEXT \"A\", 5/0, \"B\" AT 1", 1, 20);
  EXPECT_EQ(run.set.errors, 1);
  EXPECT_EQ(result.next, 8u);  // still at the AT
}

}  // namespace
}  // namespace korvand::language
