// Token offsets, found by scanning the text again, must agree with the records the tokenizer
// makes: fixed lines for the tokens that join, split or end early, then random lines.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "language/syntax.h"
#include "language/tokens.h"

namespace korvand::language {
namespace {

using namespace std::string_literals;
using Offsets = std::vector<std::size_t>;

TEST(TokenOffsets, FollowTheTokenizer) {
  struct Case {
    std::string line;
    Offsets offsets;  // terminators included
  };
  const Case cases[] = {
      {"", {0}},
      {"   ", {3}},
      {"  X = 12.5 ", {2, 4, 6, 11}},
      // The comment mark is a terminator at its first slash; the second slash is a token.
      {"X = 1 // c", {0, 2, 4, 6, 7, 9, 10}},
      {"///", {0, 1, 2, 3}},
      // pi and the degree sign join a number before them, even across blanks.
      {"2 \xE3 X", {0, 4, 5}},
      {"90\xF8+\xE3", {0, 3, 4, 5}},
      // ... but only a valid one.
      {"1E16\xE3", {0, 4, 5}},
      {"1E15\xE3", {0, 5}},
      {"\xF8\xF8", {0, 1, 2}},
      // The superscript two is two records at one place, and its 2 takes a pi.
      {"A\xFD", {0, 1, 1, 2}},
      {"2\xFD\xE3", {0, 1, 1, 3}},
      {"ABCDEFGHIJKLMNOP", {0, 12, 16}},
      {"ABCDEFGHIJK123", {0, 12, 14}},
      {"<=<>>=<", {0, 2, 4, 6, 7}},
      {"1E+5 1.E5 1.5.2", {0, 2, 3, 5, 7, 10, 13, 14, 15}},
      {"\"ab\" x", {0, 5, 6}},
      {"\"abc", {0, 4}},
      {"x\0yy"s, {0, 1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(token_offsets(c.line), c.offsets) << '"' << c.line << '"';
    std::string text = c.line;
    const std::optional<TokenLine> tokens = tokenize_line(text);
    ASSERT_TRUE(tokens.has_value());
    EXPECT_EQ(tokens->size(), c.offsets.size()) << '"' << c.line << '"';
    for (std::size_t i = 0; i < c.offsets.size(); ++i) {
      EXPECT_EQ(token_offset(text, i), c.offsets[i]) << '"' << c.line << "\" record " << i;
    }
    EXPECT_EQ(token_offset(text, c.offsets.size()), c.offsets.back());
  }
}

// Lines of pieces that start, join, split or end tokens.
std::string random_line(std::mt19937& random) {
  const std::string pieces[] = {
      " ",      "  ",   "X",    "ab",   "SHIFT", "shift10", "ABCDEFGHIJKLMNO",
      "1",      "12.5", "1.",   "1E",   "2e-3",  "1E16",    "9999999999999999",
      "\"ab\"", "\"",   "//",   "/",    "<",     ">",       "=",
      ",",      ":",    "(",    ")",    "[",     "]",       "$",
      "\xE3",   "\xF8", "\xFD", "\xFB", "\xAE",  "\t",      "\x01",
      "CALL",   "L1",   ".",    "\x80", "\xFE",
  };
  std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
  std::uniform_int_distribution<int> count(0, 40);
  std::string line;
  for (int n = count(random); n > 0; --n) line += pieces[pick(random)];
  return line;
}

std::size_t blanks_before(const std::string& text, std::size_t offset) {
  std::size_t blanks = 0;
  while (blanks < offset && text[offset - 1 - blanks] == ' ') ++blanks;
  return blanks;
}

bool is_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

TEST(TokenOffsets, AgreeWithTheTokenizerOnRandomLines) {
  std::mt19937 random(2024);
  for (int round = 0; round < 20000; ++round) {
    std::string text = random_line(random);
    const std::optional<TokenLine> tokens = tokenize_line(text);
    ASSERT_TRUE(tokens.has_value());
    const Offsets offsets = token_offsets(text);
    ASSERT_EQ(offsets.size(), tokens->size()) << '"' << text << '"';
    for (std::size_t i = 0; i < offsets.size(); ++i) {
      const Token& token = (*tokens)[i];
      const std::size_t at = offsets[i];
      ASSERT_LE(at, text.size());
      ASSERT_TRUE(i == 0 || at >= offsets[i - 1]) << '"' << text << '"';
      const char c = at < text.size() ? text[at] : '\0';
      if (token.code == code::name || token.code == code::label) {
        EXPECT_EQ(token.offset(), at) << '"' << text << '"';
      } else if (token.code == code::string) {
        EXPECT_EQ(token.offset(), at + 1) << '"' << text << '"';
      } else if (token.code >= 'A' && token.code <= 'Z') {
        EXPECT_EQ(c, static_cast<char>(token.code)) << '"' << text << '"';
      } else if (token.code >= 100 && token.code != code::invalid) {
        EXPECT_TRUE(is_letter(c)) << '"' << text << '"';
      } else if (token.code == code::number) {
        EXPECT_TRUE((c >= '0' && c <= '9') || c == '\xE3' || c == '\xFD') << '"' << text << '"';
      }
      // The blanks a record carries stand right before it, unless a pi or degree sign joined
      // the record before, or both records come from one superscript two, or the blanks lie
      // inside a string that never closed.
      if (i > 0 && at == offsets[i - 1]) {
        EXPECT_EQ(token.blanks, 0) << '"' << text << "\" record " << i;
        continue;
      }
      const auto from = text.begin() + static_cast<long>(i > 0 ? offsets[i - 1] + 1 : 0);
      const bool joined = std::any_of(from, text.begin() + static_cast<long>(at),
                                      [](char x) { return x == '\xE3' || x == '\xF8'; });
      const bool open_string =
          i > 0 && (*tokens)[i - 1].code == code::invalid && text[offsets[i - 1]] == '"';
      if (!joined && !open_string && token.blanks < 255) {
        EXPECT_EQ(blanks_before(text, at), token.blanks) << '"' << text << "\" record " << i;
      }
    }
    ASSERT_EQ(offsets.back(), text.size()) << '"' << text << '"';
  }
}

}  // namespace
}  // namespace korvand::language
