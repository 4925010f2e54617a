/*
 * Checks how the command line's text values become typed ones, and which texts are refused. A
 * frame range becomes a pair of numbers or nothing; a global definition becomes a name and a
 * float, or nothing with the reason in a string the caller passes in. Both tests walk a table, so
 * a new rule needs only a new row.
 */
#include <gtest/gtest.h>

#include "cli/commands.h"

namespace korvand::cli {
namespace {

TEST(FrameRange, TakesRangesOpenRangesAndSingleFrames) {
  struct Case {
    const char* text;
    std::optional<std::pair<int, int>> range;
  };
  // A single number is a range of one frame, so "7" gives 7 to 7, and a missing end is told as -1.
  // A missing start, a falling range, a sign or a blank refuses the whole text.
  const Case cases[] = {
      {"3-5", std::pair{3, 5}}, {"0-0", std::pair{0, 0}}, {"7", std::pair{7, 7}},
      {"4-", std::pair{4, -1}}, {"5-3", std::nullopt},    {"-3", std::nullopt},
      {"", std::nullopt},       {"a-b", std::nullopt},    {"3-5-7", std::nullopt},
      {"3 5", std::nullopt},    {"+3", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_frame_range(c.text), c.range) << c.text;
}

TEST(GlobalDefinition, NameAndNumberOrWhyNot) {
  struct Case {
    const char* text;
    const char* name;  // none: refused, with error holding reason
    float value;
    const char* reason;
  };
  // The name keeps its letters as typed, yet is compared with the language's words without regard
  // to case, so "sphere" is refused. 1e60 is a number but lies beyond a float's range of about
  // 3.4e38.
  const Case cases[] = {
      {"SPEED=2", "SPEED", 2.0f, ""},
      {"speed=-1.5", "speed", -1.5f, ""},
      {"K9=1e3", "K9", 1000.0f, ""},
      {"ABCDEFGHIJKL=0", "ABCDEFGHIJKL", 0.0f, ""},  // twelve letters, the most a name holds
      {"ABCDEFGHIJKLM=0", nullptr, 0, "1 to 12 letters or digits"},
      {"SPEED", nullptr, 0, "takes NAME=VALUE"},
      {"=2", nullptr, 0, "1 to 12 letters"},
      {"9LIVES=2", nullptr, 0, "the first a letter"},
      {"MY_SPEED=2", nullptr, 0, "letters or digits"},
      {"TIME=2", nullptr, 0, "word of the detail language"},
      {"sphere=2", nullptr, 0, "word of the detail language"},
      {"Q=2", nullptr, 0, "letter variable"},
      {"SPEED=", nullptr, 0, "must be a number"},
      {"SPEED=2x", nullptr, 0, "must be a number"},
      {"SPEED=1e60", nullptr, 0, "must be a number"},
      {"SPEED=nan", nullptr, 0, "must be a number"},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto definition = parse_global_definition(c.text, error);
    if (c.name == nullptr) {
      EXPECT_FALSE(definition) << c.text;
      EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << ": " << error;
      // The message opens with the option as the user typed it, for example "-D SPEED=2x: ".
      EXPECT_EQ(error.rfind(std::string("-D ") + c.text + ": ", 0), 0u) << error;
    } else {
      ASSERT_TRUE(definition) << c.text << ": " << error;
      EXPECT_EQ(definition->name, c.name);
      // Exact comparison holds because 2, -1.5, 1000 and 0 have exact float values.
      EXPECT_EQ(definition->value, c.value) << c.text;
    }
  }
}

}  // namespace
}  // namespace korvand::cli
