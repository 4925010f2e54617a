/*
 * Names the one-byte codes that tokens carry, so that block linking, the evaluator and the data
 * statements compare names instead of numbers. All codes share one number space divided into
 * bands: functions from 10, operators from 33, separators and comparisons from 53, capital letters
 * at their ASCII values, keywords from 100. The predicates at the end classify a code purely by
 * its band, so a constant's number decides how it is treated, and a new or moved one has to fit
 * these ranges.
 */
#pragma once
// The fixed token codes of keywords, functions and symbols, by name. The tokenizer's word tables
// hold the same numbers; tests/language/codes_test.cpp keeps the two in step.

#include <cstdint>

namespace korvand::language {

// Symbols: code            token
namespace symbol {
// Not the ASCII value of ^, which is 94 and would fall outside the range of is_operator_code.
inline constexpr std::uint8_t power = 33;  // ^, and the superscript two
inline constexpr std::uint8_t dollar = '$';
inline constexpr std::uint8_t open = '(';
inline constexpr std::uint8_t close = ')';
inline constexpr std::uint8_t times = '*';
inline constexpr std::uint8_t plus = '+';
inline constexpr std::uint8_t minus = '-';
inline constexpr std::uint8_t divide = '/';
// Colon and comma do not use their ASCII values either: 58 is not_equal here, and 44 would pass as
// an operator.
inline constexpr std::uint8_t colon = 53;
inline constexpr std::uint8_t comma = 54;
// These three sit directly below '<', '=' and '>' (60 to 62), so the comparisons form one unbroken
// run from 57 to 62.
inline constexpr std::uint8_t less_equal = 57;     // <=
inline constexpr std::uint8_t not_equal = 58;      // <>
inline constexpr std::uint8_t greater_equal = 59;  // >=
inline constexpr std::uint8_t less = '<';
inline constexpr std::uint8_t equal = '=';
inline constexpr std::uint8_t greater = '>';
// The brackets, 91 and 93, lie between 'Z' and the first keyword, so none of the predicates below
// accepts them.
inline constexpr std::uint8_t open_bracket = '[';
inline constexpr std::uint8_t close_bracket = ']';
}  // namespace symbol

// Built-in functions, 10 to 28 (19 is never produced).
namespace function {
inline constexpr std::uint8_t sin = 10;
inline constexpr std::uint8_t cos = 11;
inline constexpr std::uint8_t tan = 12;
inline constexpr std::uint8_t asin = 13;
inline constexpr std::uint8_t acos = 14;
inline constexpr std::uint8_t atan = 15;
// The hyperbolic functions: sinh, cosh and tanh.
inline constexpr std::uint8_t hsin = 16;
inline constexpr std::uint8_t hcos = 17;
inline constexpr std::uint8_t htan = 18;
inline constexpr std::uint8_t sqrt = 20;  // also the square-root sign
// Natural logarithm; log below is the one to base 10.
inline constexpr std::uint8_t loge = 21;
inline constexpr std::uint8_t log = 22;
inline constexpr std::uint8_t abs = 23;
// Rounds down, not towards zero: -1.25 gives -2.
inline constexpr std::uint8_t int_ = 24;
// floor(x / 16), the counterpart of shade: 37.5 gives group 2 and shade 5, and 2 * 16 + 5 is 37
// again.
inline constexpr std::uint8_t group = 25;
// The remainder of floor(x) by 16, not negative even for negative x: -3 gives 13, with group -1.
inline constexpr std::uint8_t shade = 26;
// Measured from the floor, so -1.25 gives 0.75.
inline constexpr std::uint8_t frac = 27;
// Evaluates to the sign of its argument, 1, 0 or -1, not to a remainder.
inline constexpr std::uint8_t mod = 28;
}  // namespace function

// Statement keywords, 100 to 206; a code above 99 ends a string list.
namespace keyword {
// Lower bound for is_keyword_code; a keyword numbered below it would not be recognized as one.
inline constexpr std::uint8_t first = 100;
inline constexpr std::uint8_t if_ = 100;
inline constexpr std::uint8_t and_ = 101;
inline constexpr std::uint8_t or_ = 102;
inline constexpr std::uint8_t else_ = 103;
inline constexpr std::uint8_t let = 104;
inline constexpr std::uint8_t for_ = 105;
inline constexpr std::uint8_t step = 106;
inline constexpr std::uint8_t call = 107;
inline constexpr std::uint8_t label = 108;
inline constexpr std::uint8_t end = 109;
inline constexpr std::uint8_t while_ = 110;
inline constexpr std::uint8_t shift = 120;
inline constexpr std::uint8_t rotate = 121;
inline constexpr std::uint8_t position = 122;
inline constexpr std::uint8_t direction = 123;
inline constexpr std::uint8_t polar = 124;
inline constexpr std::uint8_t align = 125;
inline constexpr std::uint8_t post = 126;
inline constexpr std::uint8_t draw = 130;
inline constexpr std::uint8_t to = 131;
inline constexpr std::uint8_t radial = 132;
inline constexpr std::uint8_t quality = 134;
inline constexpr std::uint8_t distance = 135;
inline constexpr std::uint8_t plot = 136;
inline constexpr std::uint8_t compass = 137;
inline constexpr std::uint8_t displace = 138;
inline constexpr std::uint8_t polygon = 140;
inline constexpr std::uint8_t pixel = 142;
inline constexpr std::uint8_t disk = 144;
inline constexpr std::uint8_t cylinder = 145;
inline constexpr std::uint8_t sphere = 146;
inline constexpr std::uint8_t size = 147;
inline constexpr std::uint8_t convert = 148;
inline constexpr std::uint8_t zbuffer = 149;
inline constexpr std::uint8_t color = 150;
inline constexpr std::uint8_t luster = 151;
inline constexpr std::uint8_t text = 152;
inline constexpr std::uint8_t print = 153;
inline constexpr std::uint8_t mark = 154;
inline constexpr std::uint8_t at = 155;
inline constexpr std::uint8_t float_ = 156;
inline constexpr std::uint8_t set = 157;
inline constexpr std::uint8_t randomize = 158;
inline constexpr std::uint8_t char_ = 159;
inline constexpr std::uint8_t compile = 160;
inline constexpr std::uint8_t normal = 161;
inline constexpr std::uint8_t wire = 162;
inline constexpr std::uint8_t diagnose = 163;
inline constexpr std::uint8_t gapfill = 164;
inline constexpr std::uint8_t fast = 166;
inline constexpr std::uint8_t screen = 167;
inline constexpr std::uint8_t mode = 168;
inline constexpr std::uint8_t light = 170;
inline constexpr std::uint8_t intensity = 171;
inline constexpr std::uint8_t ambience = 172;
inline constexpr std::uint8_t specular = 173;
inline constexpr std::uint8_t camera = 180;
inline constexpr std::uint8_t focus = 181;
inline constexpr std::uint8_t aspect = 182;
inline constexpr std::uint8_t load = 190;
inline constexpr std::uint8_t overlay = 191;
inline constexpr std::uint8_t frame = 192;
inline constexpr std::uint8_t save = 193;
inline constexpr std::uint8_t delta = 194;
inline constexpr std::uint8_t delete_ = 195;
inline constexpr std::uint8_t mouse = 196;
inline constexpr std::uint8_t change = 197;
inline constexpr std::uint8_t filter = 198;
inline constexpr std::uint8_t move = 199;
inline constexpr std::uint8_t loadchart = 200;
inline constexpr std::uint8_t savechart = 201;
inline constexpr std::uint8_t colorchart = 202;
inline constexpr std::uint8_t chart = 203;
inline constexpr std::uint8_t read = 205;
inline constexpr std::uint8_t write = 206;
}  // namespace keyword

// Capitals only. Because the codes are ASCII, code - 'A' gives an index from 0 to 25 into the
// variable set's arrays, which is valid only after this test.
constexpr bool is_letter_code(std::uint8_t code) {
  return code >= 'A' && code <= 'Z';
}
// Reaches past the last named function, 28. For a code without a case, such as 19, function_value
// returns the argument unchanged.
constexpr bool is_function_code(std::uint8_t code) {
  return code >= 10 && code <= 31;
}
// The range also takes in the dollar sign and both parentheses, so true does not imply an
// arithmetic operator.
constexpr bool is_operator_code(std::uint8_t code) {
  return code >= 33 && code <= 47;
}
// There is no upper bound: 207 to 255 pass as well, though no keyword has such a code.
constexpr bool is_keyword_code(std::uint8_t code) {
  return code >= keyword::first;
}
constexpr bool is_comparison_code(std::uint8_t code) {
  return (code >= symbol::less_equal && code <= symbol::greater_equal) ||
         (code >= symbol::less && code <= symbol::greater);
}

}  // namespace korvand::language
