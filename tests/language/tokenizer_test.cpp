#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <optional>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "language/tokens.h"

namespace korvand::language {
namespace {

// A token line as text: numbers as #value (shortest float form), string, name and label tokens
// as code@offset, every other token as its code. Failures then show the whole line at once.
std::string describe(const TokenLine& tokens) {
  std::ostringstream out;
  for (const Token& token : tokens) {
    if (&token != &tokens.front()) out << ' ';
    if (token.code == code::number) {
      char digits[32];
      const auto result = std::to_chars(digits, digits + sizeof digits, token.number());
      out << '#' << std::string(digits, result.ptr);
    } else if (token.code == code::string || token.code == code::name ||
               token.code == code::label) {
      out << int{token.code} << '@' << token.offset();
    } else {
      out << int{token.code};
      if (token.offset() != 0) out << "!payload";
    }
  }
  return out.str();
}

std::string blanks_of(const TokenLine& tokens) {
  std::string out;
  for (const Token& token : tokens) {
    if (!out.empty()) out += ' ';
    out += std::to_string(token.blanks);
  }
  return out;
}

struct Case {
  std::string line;
  std::string tokens;       // as describe() writes them, terminator included
  std::string rewritten{};  // the line after tokenising; empty when it stays as it was
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << "line \"" << c.line << '"';
}

class TokenizeTable : public testing::TestWithParam<Case> {};

TEST_P(TokenizeTable, GivesTokensAndRewritesText) {
  const Case& c = GetParam();
  std::string text = c.line;
  const std::optional<TokenLine> tokens = tokenize_line(text);
  ASSERT_TRUE(tokens.has_value());
  EXPECT_EQ(describe(*tokens), c.tokens);
  EXPECT_EQ(text, c.rewritten.empty() ? c.line : c.rewritten);
  EXPECT_LE(tokens->size(), count_tokens(c.line));
}

using namespace std::string_literals;

INSTANTIATE_TEST_SUITE_P(
    Words, TokenizeTable,
    testing::Values(Case{"shift 10", "120 #10 0"}, Case{"SHIFT10", "5@0 0"},
                    Case{"x=1", "88 61 #1 0", "X=1"}, Case{"10x", "#10 88 0", "10X"},
                    Case{"CALL LOOP1", "107 6@5 0"}, Case{"label Loop1", "108 6@6 0"},
                    Case{"LET LOOP1 = 1", "104 5@4 61 #1 0"},
                    // A single letter after CALL is still a variable.
                    Case{"CALL x", "107 88 0", "CALL X"},
                    // A label name is only the word right after CALL or LABEL.
                    Case{"CALL A1 B1", "107 6@5 5@8 0"}, Case{"ABCDEFGHIJKLMNOP", "5@0 5@12 0"},
                    // The rest of a cut run is a token of its own, here a variable.
                    Case{"abcdefghijklm", "5@0 77 0", "abcdefghijklM"},
                    Case{"ABCDEFGHIJK123", "5@0 #23 0"},
                    // Cut words are never keywords, even when the cut yields one.
                    Case{"POSITIONPOSITION", "5@0 5@12 0"},
                    Case{"sin Cos hsin sqrt loge log mod", "10 11 16 20 21 22 28 0"},
                    Case{"rnd Time COUNT inc", "8 3 7 9 0"},
                    Case{"colorchart LoadChart chart", "202 200 203 0"},
                    Case{"IF(TO", "100 40 131 0"}, Case{"SINX", "5@0 0"}));

INSTANTIATE_TEST_SUITE_P(
    Numbers, TokenizeTable,
    testing::Values(
        Case{"0.5 007 12.25", "#0.5 #7 #12.25 0"}, Case{"2E-3", "#0.002 0"}, Case{"3e2", "#300 0"},
        Case{"1E15", "#1e+15 0"}, Case{"1E16", "255 0"}, Case{"1000000000000001", "255 0"},
        Case{"1.", "255 0"}, Case{"1E", "255 0"}, Case{"1E-", "255 0"}, Case{"1E+5", "255 43 #5 0"},
        // Scanning resumes after the dot: E5 is a name.
        Case{"1.E5", "255 5@2 0"}, Case{".5", "255 #5 0"}, Case{"1.5.2", "#1.5 255 #2 0"},
        // Beyond the range of a double either way.
        Case{"1E400", "255 0"}, Case{"1E-400", "#0 0"}, Case{std::string(400, '9'), "255 0"},
        Case{"1" + std::string(400, '0') + "E-5", "255 0"},
        Case{"0." + std::string(400, '0') + "1E390", "#1e-11 0"}, Case{"2\xE3", "#6.2831855 0"},
        Case{"\xE3", "#3.1415927 0"}, Case{"X\xE3", "88 #3.1415927 0"},
        Case{"45\xF8", "#0.7853982 0"}, Case{"90\xF8", "#1.5707964 0"}, Case{"\xF8", "255 0"},
        Case{"X\xF8", "88 255 0"}, Case{"A\xFD", "65 33 #2 0"},
        Case{"2\xFD\xE3", "#2 33 #6.2831855 0"}));

INSTANTIATE_TEST_SUITE_P(
    Symbols, TokenizeTable,
    testing::Values(Case{"^()*+-/[]$:,", "33 40 41 42 43 45 47 91 93 36 53 54 0"},
                    Case{"<= <> >= < = > =< ><", "57 58 59 60 61 62 61 60 62 60 0"},
                    Case{".;?@_#%&'\\{}|~!`",
                         "255 255 255 255 255 255 255 255 255 255 255 255 255 255 255 255 0"},
                    Case{"\x11\x10\x1E\x1F\xAE\xAF\xEF\xFE\xFB", "49 50 51 52 63 64 55 56 20 0"},
                    Case{"\tX", "255 88 0"}, Case{"\x01\x7F\x80\xFF\xE0", "255 255 255 255 255 0"},
                    Case{"\"abc\"", "4@1 0", "\"ABC\""}, Case{"\"\"", "4@1 0"},
                    Case{"PRINT \"a b\"c", "153 4@7 67 0", "PRINT \"A B\"C"},
                    Case{"\"abc", "255 0", "\"ABC"},
                    // The comment ends the statement; what follows is never read.
                    Case{"X = 1 // set x", "88 61 #1 0 47 157 88 0", "X = 1 // set X"},
                    Case{"\"//\"//", "4@1 0 47 0"}, Case{"", "0"}, Case{"    ", "0"},
                    // The line ends at its first NUL.
                    Case{"x\0y"s, "88 0", "X\0y"s}, Case{"\"a\0b\""s, "255 0", "\"A\0b\""s}));

TEST(TokenizeLine, CountsBlanksBeforeEachToken) {
  struct BlankCase {
    std::string line;
    std::string blanks;
  };
  const BlankCase cases[] = {
      {"  X = 1 ", "2 1 1 1"},
      {"      ", "6"},
      {"X //  c", "0 1 0 2 0"},
      // No token is made for pi after a number, so its blanks go to the next one.
      {"2 \xE3 X", "0 2 0"},
      {" A \xFD", "1 1 0 0"},
      {std::string(300, ' ') + "X", "255 0"},
  };
  for (const BlankCase& c : cases) {
    std::string text = c.line;
    const std::optional<TokenLine> tokens = tokenize_line(text);
    ASSERT_TRUE(tokens.has_value());
    EXPECT_EQ(blanks_of(*tokens), c.blanks) << "line: \"" << c.line << '"';
  }
}

TEST(TokenizeLine, KeepsEveryKeywordAtItsCode) {
  // Other modules test ranges of these numbers, so each word must keep its code.
  const std::string words =
      "IF AND OR ELSE LET FOR STEP CALL LABEL END WHILE SHIFT ROTATE POSITION DIRECTION POLAR "
      "ALIGN POST DRAW TO RADIAL QUALITY DISTANCE PLOT COMPASS DISPLACE POLYGON PIXEL DISK "
      "CYLINDER SPHERE SIZE CONVERT ZBUFFER COLOR LUSTER TEXT PRINT MARK AT FLOAT SET RANDOMIZE "
      "CHAR COMPILE NORMAL WIRE DIAGNOSE GAPFILL FAST SCREEN MODE LIGHT INTENSITY AMBIENCE "
      "SPECULAR CAMERA FOCUS ASPECT LOAD OVERLAY FRAME SAVE DELTA DELETE MOUSE CHANGE FILTER MOVE "
      "LOADCHART SAVECHART COLORCHART CHART READ WRITE";
  const std::vector<int> codes = {
      100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 120, 121, 122, 123, 124, 125, 126, 130,
      131, 132, 134, 135, 136, 137, 138, 140, 142, 144, 145, 146, 147, 148, 149, 150, 151, 152, 153,
      154, 155, 156, 157, 158, 159, 160, 161, 162, 163, 164, 166, 167, 168, 170, 171, 172, 173, 180,
      181, 182, 190, 191, 192, 193, 194, 195, 196, 197, 198, 199, 200, 201, 202, 203, 205, 206};
  std::istringstream in(words);
  std::string word;
  std::size_t i = 0;
  for (; in >> word; ++i) {
    ASSERT_LT(i, codes.size());
    EXPECT_EQ(find_statement_keyword(word), codes[i]) << word;
    EXPECT_EQ(find_function_keyword(word), 0) << word;
  }
  EXPECT_EQ(i, codes.size());

  const std::string function_words =
      "SIN COS TAN ASIN ACOS ATAN HSIN HCOS HTAN SQRT LOGE LOG ABS INT GROUP SHADE FRAC MOD";
  const std::vector<int> function_codes = {10, 11, 12, 13, 14, 15, 16, 17, 18,
                                           20, 21, 22, 23, 24, 25, 26, 27, 28};
  std::istringstream functions_in(function_words);
  for (i = 0; functions_in >> word; ++i) {
    ASSERT_LT(i, function_codes.size());
    EXPECT_EQ(find_function_keyword(word), function_codes[i]) << word;
    EXPECT_EQ(find_statement_keyword(word), 0) << word;
  }
  EXPECT_EQ(i, function_codes.size());
}

TEST(MatchKeyword, NeedsTheWholeWordInAnyCase) {
  EXPECT_TRUE(match_keyword("SHIFT", "shift"));
  EXPECT_TRUE(match_keyword("SHIFT", "Shift(1)"));
  EXPECT_TRUE(match_keyword("SHIFT", "SHIFT\xE3"));  // characters above 127 are no letters
  EXPECT_TRUE(match_keyword("SHIFT", "SHIFT\0X"s));
  EXPECT_FALSE(match_keyword("SHIFT", "shift10"));
  EXPECT_FALSE(match_keyword("SHIFT", "shiftx"));
  EXPECT_FALSE(match_keyword("SHIFT", "SHIF"));
  EXPECT_FALSE(match_keyword("SHIFT", ""));
  EXPECT_EQ(find_statement_keyword("Polar"), 124);
  EXPECT_EQ(find_statement_keyword("POLARS"), 0);
  EXPECT_EQ(find_function_keyword("hTaN"), 18);
}

TEST(CountTokens, CountsRunsAndStartedTwelves) {
  EXPECT_EQ(count_tokens(""), 1u);
  EXPECT_EQ(count_tokens("   "), 1u);
  EXPECT_EQ(count_tokens(std::string(12, 'A')), 2u);
  EXPECT_EQ(count_tokens(std::string(25, 'A')), 4u);
  EXPECT_EQ(count_tokens("X = 12.5"), 6u);
  EXPECT_EQ(count_tokens("A\xFD"), 4u);
  EXPECT_EQ(count_tokens("X\0YYYY"s), 2u);
}

// Random lines of pieces that start, end or split tokens: runs of letters and digits of any
// length (words are cut at 12), and single characters that make zero, one or two tokens.
std::string random_line(std::mt19937& random) {
  const std::string singles = "eE..--++//\"  <>=^\xFD\xE3\xF8\t\x01\x80\xFF";
  const std::string letters = "aAeEzZ";
  std::uniform_int_distribution<int> kind(0, 3);
  std::uniform_int_distribution<std::size_t> run(1, 30);
  std::uniform_int_distribution<std::size_t> pick(0, singles.size() - 1);
  std::uniform_int_distribution<int> digit('0', '9');
  std::string line;
  for (std::size_t pieces = run(random); pieces > 0; --pieces) {
    switch (kind(random)) {
      case 0:
        for (std::size_t n = run(random); n > 0; --n)
          line += letters[pick(random) % letters.size()];
        break;
      case 1:
        for (std::size_t n = run(random) % 6 + 1; n > 0; --n)
          line += static_cast<char>(digit(random));
        break;
      default:
        line += singles[pick(random)];
        break;
    }
  }
  return line;
}

TEST(CountTokens, IsNeverBelowTheTokensMade) {
  std::mt19937 random(12345);
  for (int round = 0; round < 20000; ++round) {
    const std::string line = random_line(random);
    std::string text = line;
    const std::optional<TokenLine> tokens = tokenize_line(text);
    ASSERT_TRUE(tokens.has_value());
    ASSERT_LE(tokens->size(), count_tokens(line)) << "line: \"" << line << '"';
    ASSERT_EQ(tokens->back().code, code::end) << "line: \"" << line << '"';
  }
}

}  // namespace
}  // namespace korvand::language
