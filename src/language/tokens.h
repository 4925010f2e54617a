#pragma once
// A detail line as six-byte tokens ending in a terminator. String, name and label tokens refer
// into the line text by offset, so a TokenLine is only valid beside the (tokenised, and thereby
// partly upper-cased) text it was made from.

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/break_channel.h"

namespace korvand::language {

// Token codes other than keywords; keyword and function codes are in the tables of tokenizer.cpp.
namespace code {
inline constexpr std::uint8_t end = 0;     // end of line, or the comment mark
inline constexpr std::uint8_t number = 1;  // payload: float
inline constexpr std::uint8_t time = 3;
inline constexpr std::uint8_t string = 4;  // payload: offset of the first character inside quotes
inline constexpr std::uint8_t name = 5;    // payload: offset of the first letter
inline constexpr std::uint8_t label = 6;   // a name after CALL or LABEL
inline constexpr std::uint8_t count = 7;
inline constexpr std::uint8_t rnd = 8;
inline constexpr std::uint8_t inc = 9;
inline constexpr std::uint8_t sqrt = 20;   // also the square-root sign
inline constexpr std::uint8_t power = 33;  // ^, and the superscript two
inline constexpr std::uint8_t invalid = 255;
}  // namespace code

struct Token {
  std::uint8_t code = code::end;
  std::uint8_t blanks = 0;  // blanks before the token; the first token's is the indentation
  std::array<std::uint8_t, 4> payload{};

  float number() const {
    float value;
    std::memcpy(&value, payload.data(), sizeof value);
    return value;
  }
  void set_number(float value) { std::memcpy(payload.data(), &value, sizeof value); }
  std::uint32_t offset() const {
    std::uint32_t value;
    std::memcpy(&value, payload.data(), sizeof value);
    return value;
  }
  void set_offset(std::uint32_t value) { std::memcpy(payload.data(), &value, sizeof value); }
};
static_assert(sizeof(Token) == 6);

// The tokens of one line followed by one terminator (code 0).
using TokenLine = std::vector<Token>;

// Tokenises a modifiable line of code page 437 text. Never fails on bad input: bad characters
// become invalid tokens. Only when memory runs out is the result empty, and then code 19 is
// raised on the channel when one is given.
std::optional<TokenLine> tokenize_line(std::string& text,
                                       platform::BreakChannel* channel = nullptr);

std::uint8_t find_statement_keyword(std::string_view word);  // keyword code, or 0
std::uint8_t find_function_keyword(std::string_view word);   // function code, or 0
// The statement keywords in upper case, in the order of their codes.
std::vector<std::string_view> statement_keywords();
// True when text begins with keyword (any case) and the next character is no letter or digit.
bool match_keyword(std::string_view keyword, std::string_view text);
// An upper bound of the tokens tokenize_line makes of text, terminator included.
std::size_t count_tokens(std::string_view text);

}  // namespace korvand::language
