#include "execution/text_regions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "execution/part_fixture.h"
#include "language/codes.h"
#include "language/detail_fixture.h"
#include "language/syntax.h"

namespace korvand::execution {
namespace {

using language::testing::DetailRun;
using language::testing::TestLine;
using testing::DefaultFont;

// The region markers as they are typed, in code page 437.
const std::string in = "\xae";      // « ellipse, inside
const std::string out = "\xaf";     // » ellipse, outside
const std::string left = "\x11";    // ◄ the region lies on the left
const std::string right = "\x10";   // ► on the right
const std::string up = "\x1e";      // ▲ above
const std::string down = "\x1f";    // ▼ below
const std::string square = "\xfe";  // ■ joins items
const std::string cap = "\xef";     // ∩ joins groups

// MARK px , py : region, with the point in X and Y of the set.
bool mark(const std::string& region, float x, float y) {
  DetailRun run;
  run.set.letters['X' - 'A'] = x;
  run.set.letters['Y' - 'A'] = y;
  TestLine line("MARK X, Y : " + region);
  mark_statement(line.ref(), run.set);
  EXPECT_EQ(run.set.errors, 0) << region;
  return run.set.condition == 1;
}

// The square from 0 to 1 with its edges marked on the inner side: left edge ►, top ▼, right ◄,
// bottom ▲.
const std::string unit_square =
    "0, 0 " + right + " 0, 1 " + down + " 1, 1 " + left + " 1, 0 " + up + " 0, 0";
// The same outline marked on its outer side: a hole.
const std::string square_hole(const std::string& lo, const std::string& hi) {
  return lo + ", " + lo + " " + left + " " + lo + ", " + hi + " " + up + " " + hi + ", " + hi +
         " " + right + " " + hi + ", " + lo + " " + down + " " + lo + ", " + lo;
}

struct RegionCase {
  std::string region;
  float x, y;
  bool inside;
};

std::vector<RegionCase> region_cases() {
  return {
      // A circle of radius 1: inside and on its edge, not outside.
      {"0, 0 " + in + " 1", 0.5f, 0.5f, true},
      {"0, 0 " + in + " 1", 1.0f, 0.0f, true},
      {"0, 0 " + in + " 1", 0.8f, 0.8f, false},
      // Twice as wide as high.
      {"0, 0 " + in + " 2, 1", 1.9f, 0.0f, true},
      {"0, 0 " + in + " 2, 1", 0.0f, 1.1f, false},
      // Outside an ellipse.
      {"0, 0 " + out + " 1", 0.5f, 0.0f, false},
      {"0, 0 " + out + " 1", 2.0f, 0.0f, true},
      // A radius that is not above 0 makes its term 0: a band.
      {"0, 0 " + in + " 0, 1", 50.0f, 0.5f, true},
      {"0, 0 " + in + " 0, 1", 50.0f, 1.5f, false},
      // The square, inside and beside it on every side.
      {unit_square, 0.5f, 0.5f, true},
      {unit_square, -0.5f, 0.5f, false},
      {unit_square, 1.5f, 0.5f, false},
      {unit_square, 0.5f, 1.5f, false},
      {unit_square, 0.5f, -0.5f, false},
      {unit_square, 1.5f, 1.5f, false},
      // A triangle counted along horizontal lines only: its slanted edge marked ◄.
      {"0, 0 " + right + " 0, 1 " + left + " 1, 0", 0.2f, 0.2f, true},
      {"0, 0 " + right + " 0, 1 " + left + " 1, 0", 0.8f, 0.8f, false},
      // Groups joined by ∩: either.
      {"0, 0 " + in + " 1 " + cap + " 5, 0 " + in + " 1", 5.5f, 0.0f, true},
      {"0, 0 " + in + " 1 " + cap + " 5, 0 " + in + " 1", 2.5f, 0.0f, false},
      // Items joined by ■: the first votes in and the second does not vote out.
      {"0, 0 " + in + " 3 " + square + " 0, 0 " + out + " 1", 2.0f, 0.0f, true},
      {"0, 0 " + in + " 3 " + square + " 0, 0 " + out + " 1", 0.5f, 0.0f, false},
      // An outline marked on its outer side carves a hole into its group ...
      {unit_square + " " + square + " " + square_hole("0.25", "0.75"), 0.5f, 0.5f, false},
      {unit_square + " " + square + " " + square_hole("0.25", "0.75"), 0.1f, 0.5f, true},
      // ... and votes nothing beside it, so alone it is never inside.
      {square_hole("0.25", "0.75"), 0.1f, 0.5f, false},
      // A pair with no marker votes nothing: a group needs a vote in.
      {"0, 0", 0.0f, 0.0f, false},
      {"0, 0 " + square + " 0, 0 " + in + " 1", 0.0f, 0.0f, true},
      // Expressions are evaluated in the set.
      {"X - 1, Y " + in + " SQRT 4", 1.5f, 0.0f, true},
  };
}

TEST(RegionTest, Votes) {
  for (const RegionCase& c : region_cases()) {
    EXPECT_EQ(mark(c.region, c.x, c.y), c.inside) << c.region << " at " << c.x << ", " << c.y;
  }
}

TEST(RegionTest, ReturnsTheIndexAfterTheRegion) {
  DetailRun run;
  TestLine line("MARK 1, 2 : 0, 0 " + in + " 1, 2 " + cap + " " + unit_square);
  const std::size_t end = region_test(line.ref(), 5, run.set, 0.5f, 0.5f);
  EXPECT_EQ(end, line.terminator());
  EXPECT_EQ(run.set.condition, 1);
}

// A region kept as read tests every point as reading its tokens again does: the same vote,
// the same value left in the set, the same end. Regions that are not plain numbers, and sets
// with an error pending, take the tokens. The points run over a grid around the regions and
// far beyond them, where a kept shape decides without the arithmetic, and are no number too.
TEST(RegionTest, KeptShapeTestsAsTheTokens) {
  std::vector<std::string> regions;
  for (const RegionCase& c : region_cases()) regions.push_back(c.region);
  regions.push_back("-0.5, 2 * 0.5 " + in + " 1 - 0.25, -2 " + cap + " 1 / 0, 0 " + in + " 1");
  regions.push_back("0, 0 " + in + " 1 " + square + " 0, 0 " + right + " 2, X " + up + " 0, 0");
  regions.push_back("0.3, 0.6 " + in + " 0.5, 0.25 " + cap + " 0.3, 0.6 " + out + " 0.2, 0.9");
  regions.push_back("0.5, 0.5 " + out + " 0.6 " + square + " " + unit_square + " " + cap + " " +
                    square_hole("0.1", "0.3"));
  std::vector<float> coordinates;
  for (int i = -6; i <= 12; ++i) coordinates.push_back(0.1f * static_cast<float>(i));
  for (const float far : {-40.0f, -1.7f, 1.9f, 3.0f, 40.0f, NAN}) coordinates.push_back(far);
  for (const std::string& region : regions) {
    TestLine line("MARK X, Y : " + region);
    RegionShape shape;
    for (const float px : coordinates) {
      for (const float py : coordinates) {
        for (const int errors : {0, 1}) {
          DetailRun tokens;
          DetailRun kept;
          for (DetailRun* run : {&tokens, &kept}) {
            run->set.letters['X' - 'A'] = px * 1.25f;
            run->set.letters['Y' - 'A'] = py * 1.25f;
            run->set.errors = static_cast<std::int16_t>(errors);
            run->set.value = 7.0f;
          }
          const std::size_t end = region_test(line.ref(), 4, tokens.set, px, py);
          EXPECT_EQ(region_test(line.ref(), 4, kept.set, px, py, shape), end);
          mark_statement(line.ref(), tokens.set);
          mark_statement(line.ref(), kept.set, shape);
          EXPECT_EQ(kept.set.condition, tokens.set.condition) << region << " " << px << " " << py;
          EXPECT_EQ(kept.set.value, tokens.set.value) << region;
          EXPECT_EQ(kept.set.errors, tokens.set.errors) << region;
        }
      }
    }
  }
}

// PRINT over the text "AB" in a box from x = 0, one unit a character and one high.
class Print : public ::testing::Test {
 protected:
  bool print_at(const std::string& list, float u, float v, TextSetting text) {
    run.set.letters['U' - 'A'] = u;
    run.set.letters['V' - 'A'] = v;
    TestLine line("PRINT " + list);
    print_statement(line.ref(), run.set, text, font.font());
    return run.set.condition == 1;
  }
  bool glyph_at(char c, float fx, float fy) {
    const GlyphLine& glyph = font.font()[static_cast<std::size_t>(c - 32)];
    DetailRun scratch;
    region_test({*glyph.tokens, *glyph.text}, 0, scratch.set, fx, fy);
    return scratch.set.condition == 1;
  }
  static TextSetting box(float x, float y, float w, float h) {
    TextSetting text;
    text.first_variable = 'U' - 'A';
    text.second_variable = 'V' - 'A';
    text.box = {x, y, w, h};
    return text;
  }

  DefaultFont font;
  DetailRun run;
};

TEST_F(Print, EachCellHoldsItsGlyphAndAGap) {
  const TextSetting text = box(0, 0, 1, 1);
  int agreed = 0;
  for (int k = 0; k <= 220; ++k) {
    const float u = static_cast<float>(k) * 0.01f;
    for (const float v : {0.05f, 0.3f, 0.5f, 0.7f, 0.95f}) {
      const bool shown = print_at("\"AB\"", u, v, text);
      const double cell = std::floor(u);
      const double fx = (u - cell) * 1.08;
      bool expected = false;
      if (u <= 2.0f && fx <= 1.0) expected = glyph_at(cell == 0 ? 'A' : 'B', float(fx), v);
      EXPECT_EQ(shown, expected) << "u " << u << " v " << v;
      agreed += shown;
    }
  }
  EXPECT_GT(agreed, 100);  // the letters are there at all
  // The gap between the letters and the outside of the box are never inside.
  for (const float v : {0.1f, 0.5f, 0.9f}) {
    EXPECT_FALSE(print_at("\"AB\"", 0.95f, v, text));
    EXPECT_FALSE(print_at("\"AB\"", 2.5f, v, text));
    EXPECT_FALSE(print_at("\"AB\"", 0.5f, v + 1.5f, text));
  }
}

TEST_F(Print, KeptGlyphShapesTestAsTheTokens) {
  std::vector<RegionShape> shapes(glyph_count);
  const TextSetting text = box(0, 0, 1, 1);
  for (int k = 0; k <= 360; ++k) {
    for (int j = 0; j <= 20; ++j) {
      const float u = static_cast<float>(k) * 0.1f;
      const float v = static_cast<float>(j) * 0.05f;
      const bool tokens = print_at("\"KORVAND 3D#%&@\"", u, v, text);
      const float value = run.set.value;
      run.set.letters['U' - 'A'] = u;
      run.set.letters['V' - 'A'] = v;
      TestLine line("PRINT \"KORVAND 3D#%&@\"");
      print_statement(line.ref(), run.set, text, font.font(), shapes);
      EXPECT_EQ(run.set.condition == 1, tokens) << u << " " << v;
      EXPECT_EQ(run.set.value, value);
    }
  }
}

TEST_F(Print, BoxesInEitherDirection) {
  // A box laid out leftwards and downwards reads the same glyphs mirrored.
  EXPECT_EQ(print_at("\"I\"", -0.46f, -0.5f, box(0, 0, -1, -1)),
            print_at("\"I\"", 0.46f, 0.5f, box(0, 0, 1, 1)));
  EXPECT_TRUE(print_at("\"I\"", 0.46f, 0.5f, box(0, 0, 1, 1)));
}

TEST_F(Print, NeverInside) {
  run.execute_all("CHAR S[3];S[0] = 109;S[1] = 97");
  const struct {
    std::string list;
    TextSetting text;
  } cases[] = {
      {"\"  \"", box(0, 0, 1, 1)},  // blanks
      {"S$", box(0, 0, 1, 1)},      // lower case (a literal is upper-cased)
      {"\"{}\"", box(0, 0, 1, 1)},  // above the font
      {"\"II\"", TextSetting{}},    // no TEXT yet
      {"\"II\"", box(0, 0, 0, 1)},  // zero width
      {"\"II\"", box(0, 0, 1, 0)},  // zero height
  };
  for (const auto& c : cases) {
    for (int k = 0; k < 40; ++k) {
      for (int j = 0; j <= 10; ++j) {
        EXPECT_FALSE(
            print_at(c.list, static_cast<float>(k) * 0.05f, static_cast<float>(j) * 0.1f, c.text))
            << c.list;
      }
    }
    EXPECT_EQ(run.set.errors, 0);
  }
}

TEST_F(Print, StringListsAndVariables) {
  EXPECT_TRUE(print_at("\"A\", 1", 1.46f, 0.5f, box(0, 0, 1, 1)));  // the 1 is a glyph too
  DetailRun other;
  EXPECT_TRUE(print_at("\"X\"", 10.5f, 20.5f, box(10, 20, 1, 1)));
}

// Above or below the text the list is still evaluated when it holds more than strings: its
// errors are counted there too.
TEST_F(Print, AListWithValuesIsEvaluatedAboveTheText) {
  EXPECT_FALSE(print_at("\"A\", \"B\"", 0.46f, 3.0f, box(0, 0, 1, 1)));
  EXPECT_EQ(run.set.errors, 0);
  EXPECT_FALSE(print_at("\"A\", 1 / 0", 0.46f, 3.0f, box(0, 0, 1, 1)));
  EXPECT_EQ(run.set.errors, 1);
}

TEST(TextStatement, SetsLettersAndBox) {
  DetailRun run;
  run.set.letters[0] = 2.0f;
  TestLine line("TEXT P, Q AT A, 2 SIZE 0.5, A * 3");
  TextSetting text;
  text_statement(line.ref(), run.set, text);
  EXPECT_EQ(text.first_variable, 'P' - 'A');
  EXPECT_EQ(text.second_variable, 'Q' - 'A');
  EXPECT_EQ(text.box, (std::array<float, 4>{2.0f, 2.0f, 0.5f, 6.0f}));
}

// The user font: one glyph line for every character from "!" to "_", in the region language.
class UserFont : public ::testing::Test {
 protected:
  std::vector<std::string> lines() const {
    std::vector<std::string> result;
    std::istringstream in{std::string(environment::default_font())};
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
  }
  DefaultFont font;
};

TEST_F(UserFont, EveryCharacterHasAGlyphLine) {
  const std::vector<std::string> all = lines();
  ASSERT_GE(all.size(), 63u);
  for (int code = 33; code <= 95; ++code) {
    const std::string& line = all[static_cast<std::size_t>(code - 33)];
    ASSERT_GE(line.size(), 3u);
    EXPECT_EQ(static_cast<unsigned char>(line[0]), code);
    EXPECT_EQ(line[1], ' ');
    EXPECT_TRUE(line[2] >= '0' && line[2] <= '9') << line;
    EXPECT_LE(line.size(), 255u) << line[0];
    EXPECT_NE(font.font()[static_cast<std::size_t>(code - 32)].tokens, nullptr) << line[0];
  }
  // What follows the glyphs is no glyph line: the font ends there.
  if (all.size() > 63) {
    const std::string& next = all[63];
    EXPECT_FALSE(next.size() >= 3 && next[0] >= 33 && next[0] <= 95 && next[1] == ' ' &&
                 next[2] >= '0' && next[2] <= '9');
  }
}

TEST_F(UserFont, EveryGlyphIsAWellFormedRegion) {
  const std::vector<std::string> all = lines();
  for (int code = 33; code <= 95; ++code) {
    std::string text = all[static_cast<std::size_t>(code - 33)];
    const auto tokens = language::tokenize_line(text);
    ASSERT_TRUE(tokens.has_value());
    // Token 0 is the character itself, which may be any token; the region follows.
    for (std::size_t k = 1; k < tokens->size(); ++k) {
      EXPECT_NE((*tokens)[k].code, language::code::invalid) << text;
    }
    // The same region on a MARK line passes the syntax check.
    const std::size_t region = language::token_offset(all[static_cast<std::size_t>(code - 33)], 1);
    std::string mark = "MARK U, V : " + all[static_cast<std::size_t>(code - 33)].substr(region);
    EXPECT_EQ(language::check_object_part_line(mark).errors, 0) << mark;
    // The test reads the whole line.
    DetailRun run;
    const GlyphLine& glyph = font.font()[static_cast<std::size_t>(code - 32)];
    EXPECT_EQ(region_test({*glyph.tokens, *glyph.text}, 0, run.set, 0.5f, 0.5f),
              glyph.tokens->size() - 1)
        << text;
    EXPECT_EQ(run.set.errors, 0);
  }
}

// Rendered at 20 x 30 samples each glyph has some ink but not too much, and no two are alike.
TEST_F(UserFont, GlyphsAreDistinctAndInked) {
  std::set<std::string> seen;
  for (int code = 33; code <= 95; ++code) {
    const GlyphLine& glyph = font.font()[static_cast<std::size_t>(code - 32)];
    DetailRun run;
    std::string bitmap;
    int ink = 0;
    for (int j = 0; j < 30; ++j) {
      for (int i = 0; i < 20; ++i) {
        region_test({*glyph.tokens, *glyph.text}, 0, run.set, (i + 0.5f) / 20.0f,
                    (j + 0.5f) / 30.0f);
        bitmap += run.set.condition ? '#' : '.';
        ink += run.set.condition;
      }
    }
    EXPECT_GE(ink, 12) << static_cast<char>(code);
    EXPECT_LE(ink, 600 * 6 / 10) << static_cast<char>(code);
    EXPECT_TRUE(seen.insert(bitmap).second) << static_cast<char>(code) << " repeats a glyph";
  }
}

// A few shapes that make the letters what they are.
TEST_F(UserFont, CountersAndStrokes) {
  const struct {
    char c;
    float x, y;
    bool inked;
  } cases[] = {
      {'O', 0.5f, 0.5f, false}, {'O', 0.1f, 0.5f, true},  {'0', 0.5f, 0.5f, false},
      {'I', 0.5f, 0.5f, true},  {'H', 0.5f, 0.5f, true},  {'H', 0.5f, 0.8f, false},
      {'-', 0.5f, 0.5f, true},  {'_', 0.5f, 0.05f, true}, {'.', 0.5f, 0.05f, true},
      {'.', 0.5f, 0.5f, false}, {'A', 0.5f, 0.95f, true}, {'V', 0.5f, 0.05f, true},
  };
  for (const auto& c : cases) {
    const GlyphLine& glyph = font.font()[static_cast<std::size_t>(c.c - 32)];
    DetailRun run;
    region_test({*glyph.tokens, *glyph.text}, 0, run.set, c.x, c.y);
    EXPECT_EQ(run.set.condition == 1, c.inked) << c.c << " at " << c.x << ", " << c.y;
  }
}

}  // namespace
}  // namespace korvand::execution
