/*
 * Checks the table of run error codes and the wording built from it for the command line. The
 * first test walks the table itself, and the second feeds chosen codes with a fixed state and
 * place to run_error_message and compares whole strings.
 */
#include "cli/run_messages.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

#include "language/draw_state.h"
#include "platform/error_codes.h"

namespace korvand::cli {
namespace {

TEST(ErrorCodes, EachCodeAndNameStandsOnceAndOtherNumbersAreKeys) {
  std::set<int> codes;
  std::set<std::string_view> names;
  for (const platform::ErrorCodeEntry& entry : platform::error_codes) {
    EXPECT_TRUE(codes.insert(entry.code).second) << entry.code;
    EXPECT_TRUE(names.insert(entry.name).second) << entry.name;
    // Comparing addresses shows that the lookup returns the table's own entry, not an equal one
    // elsewhere.
    EXPECT_EQ(&platform::error_entry(entry.code), &entry);
  }
  // Numbers without an entry count as the key that stopped the run, so they share the interrupt
  // text.
  for (int key : {0, int{' '}, int{'x'}, 17, 29}) {
    EXPECT_EQ(platform::error_entry(key).text, platform::user_interrupt_text) << key;
  }
}

// Where the run stopped is unknown here: each message names the document alone.
TEST(RunErrorMessage, WordsEachCodeAsTheScreenDoesInLowerCase) {
  // Neither of these two messages turns up in the expected texts: code 26 still speaks of object
  // details.
  language::DrawState state;
  state.run_message = "Error in light details";
  state.line_message = "Radial minimum 0";
  RunPlace place;
  place.document = "A.WNM";
  struct Case {
    int code;
    std::string message;
  };
  const Case cases[] = {
      {16, "A.WNM: error: cannot be continued: korvand.var is missing or belongs to another video"},
      {19, "A.WNM: error: user interrupt"},
      {20, "A.WNM: error: file not found"},
      {21, "A.WNM: error: out of memory"},
      {22, "A.WNM: error: video frame error"},
      {26, "A.WNM: error: syntax error in object details"},
      {27, "A.WNM: error: user interrupt"},
      {' ', "A.WNM: error: user interrupt"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run_error_message(c.code, state, place), c.message) << c.code;
  }
  // A reason given with the place replaces the general text of code 22.
  place.reason = "disk full";
  EXPECT_EQ(run_error_message(22, state, place), "A.WNM: error: disk full");
}

}  // namespace
}  // namespace korvand::cli
