// The tokenizer: one left-to-right pass that turns a detail line into six-byte tokens, rewriting
// single-letter variables and string contents to upper case in the line itself.

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "language/scan_rules.h"
#include "language/tokens.h"
#include "platform/portable.h"

namespace korvand::language {
namespace {

using namespace scan;  // the rules both scanners share

struct Word {
  std::string_view text;
  std::uint8_t code;
};

// Statement keywords. The codes are fixed: consumers test ranges of them (a code above 99 ends an
// expression list), so a word may never move to another code.
constexpr Word keywords[] = {
    {"IF", 100},      {"AND", 101},       {"OR", 102},        {"ELSE", 103},
    {"LET", 104},     {"FOR", 105},       {"STEP", 106},      {"CALL", 107},
    {"LABEL", 108},   {"END", 109},       {"WHILE", 110},     {"SHIFT", 120},
    {"ROTATE", 121},  {"POSITION", 122},  {"DIRECTION", 123}, {"POLAR", 124},
    {"ALIGN", 125},   {"POST", 126},      {"DRAW", 130},      {"TO", 131},
    {"RADIAL", 132},  {"QUALITY", 134},   {"DISTANCE", 135},  {"PLOT", 136},
    {"COMPASS", 137}, {"DISPLACE", 138},  {"POLYGON", 140},   {"PIXEL", 142},
    {"DISK", 144},    {"CYLINDER", 145},  {"SPHERE", 146},    {"SIZE", 147},
    {"CONVERT", 148}, {"ZBUFFER", 149},   {"COLOR", 150},     {"LUSTER", 151},
    {"TEXT", 152},    {"PRINT", 153},     {"MARK", 154},      {"AT", 155},
    {"FLOAT", 156},   {"SET", 157},       {"RANDOMIZE", 158}, {"CHAR", 159},
    {"COMPILE", 160}, {"NORMAL", 161},    {"WIRE", 162},      {"DIAGNOSE", 163},
    {"GAPFILL", 164}, {"FAST", 166},      {"SCREEN", 167},    {"MODE", 168},
    {"LIGHT", 170},   {"INTENSITY", 171}, {"AMBIENCE", 172},  {"SPECULAR", 173},
    {"CAMERA", 180},  {"FOCUS", 181},     {"ASPECT", 182},    {"LOAD", 190},
    {"OVERLAY", 191}, {"FRAME", 192},     {"SAVE", 193},      {"DELTA", 194},
    {"DELETE", 195},  {"MOUSE", 196},     {"CHANGE", 197},    {"FILTER", 198},
    {"MOVE", 199},    {"LOADCHART", 200}, {"SAVECHART", 201}, {"COLORCHART", 202},
    {"CHART", 203},   {"READ", 205},      {"WRITE", 206},
};

// Built-in functions; code 19 is never produced.
constexpr Word functions[] = {
    {"SIN", 10},  {"COS", 11},  {"TAN", 12},   {"ASIN", 13},  {"ACOS", 14}, {"ATAN", 15},
    {"HSIN", 16}, {"HCOS", 17}, {"HTAN", 18},  {"SQRT", 20},  {"LOGE", 21}, {"LOG", 22},
    {"ABS", 23},  {"INT", 24},  {"GROUP", 25}, {"SHADE", 26}, {"FRAC", 27}, {"MOD", 28},
};

// Words with a code of their own below the keywords, looked up after the two tables.
constexpr Word system_values[] = {
    {"RND", code::rnd},
    {"TIME", code::time},
    {"COUNT", code::count},
    {"INC", code::inc},
};

// Codes ascend and stay in their range, so a slip while editing a table shows at compile time.
template <std::size_t N>
consteval bool well_formed(const Word (&table)[N], int lowest, int highest) {
  int previous = lowest - 1;
  for (const Word& word : table) {
    if (word.code <= previous || word.code > highest) return false;
    if (word.text.empty() || word.text.size() > max_word_length) return false;
    if (!std::all_of(word.text.begin(), word.text.end(),
                     [](char c) { return c >= 'A' && c <= 'Z'; }))
      return false;
    previous = word.code;
  }
  return true;
}

template <std::size_t N>
consteval std::uint8_t code_of(const Word (&table)[N], std::string_view text) {
  for (const Word& word : table) {
    if (word.text == text) return word.code;
  }
  return 0;
}

static_assert(std::size(keywords) == 75);
static_assert(well_formed(keywords, 100, 206));
static_assert(std::size(functions) == 18);
static_assert(well_formed(functions, 10, 28));
static_assert(std::none_of(std::begin(functions), std::end(functions),
                           [](const Word& word) { return word.code == 19; }));
static_assert(code_of(functions, "SQRT") == code::sqrt);

// A word is looked up in the keywords, then the functions, then the system values: each word must
// stand in one table only, or the later entry could never be found.
consteval bool words_distinct() {
  std::array<std::string_view,
             std::size(keywords) + std::size(functions) + std::size(system_values)>
      words{};
  auto out = words.begin();
  for (const Word& word : keywords) *out++ = word.text;
  for (const Word& word : functions) *out++ = word.text;
  for (const Word& word : system_values) *out++ = word.text;
  std::sort(words.begin(), words.end());
  return std::adjacent_find(words.begin(), words.end()) == words.end();
}
static_assert(words_distinct());

constexpr std::uint8_t call_code = code_of(keywords, "CALL");
constexpr std::uint8_t label_code = code_of(keywords, "LABEL");
static_assert(call_code != 0 && label_code != 0);

constexpr double number_limit = 1e15;
constexpr double pi = 3.141592653589793;
constexpr double radians_per_degree = 0.017453292519943295;

// Code page 437 characters with a meaning of their own.

struct SymbolCode {
  unsigned char character;
  std::uint8_t code;
};

// One-character tokens; every character not listed here and not handled by the scanner itself is
// invalid.
constexpr SymbolCode symbol_codes[] = {
    {'^', code::power},
    {'(', '('},
    {')', ')'},
    {'*', '*'},
    {'+', '+'},
    {'-', '-'},
    {'/', '/'},
    {'[', '['},
    {']', ']'},
    {'$', '$'},
    {'<', '<'},
    {'=', '='},
    {'>', '>'},
    {':', 53},
    {',', 54},
    // The region operators of MARK.
    {17, 49},           // left-pointing triangle
    {16, 50},           // right-pointing triangle
    {30, 51},           // up-pointing triangle
    {31, 52},           // down-pointing triangle
    {239, 55},          // intersection sign
    {254, 56},          // black square
    {174, 63},          // left guillemet
    {175, 64},          // right guillemet
    {251, code::sqrt},  // square-root sign
};

consteval std::array<std::uint8_t, 256> make_symbol_table() {
  std::array<std::uint8_t, 256> table{};
  table.fill(code::invalid);
  for (const SymbolCode& symbol : symbol_codes) table[symbol.character] = symbol.code;
  return table;
}
constexpr std::array<std::uint8_t, 256> symbol_table = make_symbol_table();

constexpr char to_upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// The line is zero-terminated text: a NUL inside the string ends it.
std::size_t text_end(std::string_view text) {
  return std::min(text.find('\0'), text.size());
}

std::int64_t saturating_decimal(std::string_view digits) {
  constexpr std::int64_t cap = 1'000'000'000;
  std::int64_t value = 0;
  for (char c : digits) value = std::min(cap, value * 10 + (c - '0'));
  return value;
}

// The parts of a well-formed number: digits [. digits] [E [-] digits].
struct DecimalText {
  std::string_view all;
  std::string_view integer;
  std::string_view fraction;
  std::string_view exponent;
  bool negative_exponent = false;
};

// from_chars leaves the value untouched when it is beyond double's range, and then says only
// that; which side it fell off follows from the decimal order of the first significant digit.
bool beyond_largest_double(const DecimalText& number) {
  std::int64_t order = 0;
  if (std::size_t first = number.integer.find_first_not_of('0'); first != std::string_view::npos) {
    order = static_cast<std::int64_t>(number.integer.size() - first) - 1;
  } else if (first = number.fraction.find_first_not_of('0'); first != std::string_view::npos) {
    order = -static_cast<std::int64_t>(first) - 1;
  } else {
    return false;
  }
  const std::int64_t exponent = saturating_decimal(number.exponent);
  return order + (number.negative_exponent ? -exponent : exponent) > 0;
}

// Locale-independent decimal conversion; a value too small for a double reads as zero, one too
// large as infinity.
double decimal_value(const DecimalText& number) {
  double value = 0.0;
  const char* first = number.all.data();
  const std::from_chars_result result =
      portable::from_chars(first, first + number.all.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    return beyond_largest_double(number) ? std::numeric_limits<double>::infinity() : 0.0;
  }
  return value;
}

std::uint8_t word_code(std::string_view word) {
  if (const std::uint8_t keyword = find_statement_keyword(word)) return keyword;
  if (const std::uint8_t function = find_function_keyword(word)) return function;
  for (const Word& value : system_values) {
    if (match_keyword(value.text, word)) return value.code;
  }
  return 0;
}

// Scans one line into tokens, which the caller has reserved to count_tokens records so that the
// scan itself never reallocates.
class Scanner {
 public:
  Scanner(std::string& text, TokenLine& tokens)
      : text_(text), tokens_(tokens), end_(text_end(text)) {}

  void run() {
    while (pos_ < end_) {
      const unsigned char c = at(pos_);
      if (c == ' ') {
        if (blanks_ < 255) ++blanks_;  // saturate: lines are untrusted
        ++pos_;
      } else if (is_digit(c)) {
        scan_number();
      } else if (is_letter(c)) {
        scan_word();
      } else if (c == '"') {
        scan_string();
      } else {
        ++pos_;
        scan_symbol(c);
      }
    }
    emit(code::end);  // carries the trailing blanks
  }

 private:
  unsigned char at(std::size_t index) const { return static_cast<unsigned char>(text_[index]); }
  unsigned char peek() const { return pos_ < end_ ? at(pos_) : 0; }
  bool previous_is(std::uint8_t token_code) const {
    return !tokens_.empty() && tokens_.back().code == token_code;
  }

  std::string_view skip_digits() {
    const std::size_t start = pos_;
    while (is_digit(peek())) ++pos_;
    return std::string_view(text_).substr(start, pos_ - start);
  }

  Token& emit(std::uint8_t token_code) {
    Token& token = tokens_.emplace_back();
    token.code = token_code;
    token.blanks = static_cast<std::uint8_t>(blanks_);
    blanks_ = 0;
    return token;
  }
  void emit_number(float value) { emit(code::number).set_number(value); }
  void emit_reference(std::uint8_t token_code, std::size_t offset) {
    emit(token_code).set_offset(static_cast<std::uint32_t>(offset));
  }

  // digits [. digits] [E [-] digits]; a dot or exponent letter without digits after it makes the
  // token invalid, and scanning resumes after what was consumed (so 1E+5 is invalid, +, 5).
  void scan_number() {
    const std::size_t start = pos_;
    DecimalText number;
    number.integer = skip_digits();
    bool malformed = false;
    if (peek() == '.') {
      ++pos_;
      number.fraction = skip_digits();
      malformed = number.fraction.empty();
    }
    if (!malformed && (peek() == 'E' || peek() == 'e')) {
      ++pos_;
      if (peek() == '-') {
        number.negative_exponent = true;
        ++pos_;
      }
      number.exponent = skip_digits();
      malformed = number.exponent.empty();
    }
    if (malformed) {
      emit(code::invalid);
      return;
    }
    number.all = std::string_view(text_).substr(start, pos_ - start);
    const double value = decimal_value(number);
    if (value > number_limit) {
      emit(code::invalid);
    } else {
      emit_number(static_cast<float>(value));
    }
  }

  // A lone letter is a variable; a longer run is a word of at most 12 characters, and what is
  // left of the run starts the next token.
  void scan_word() {
    const std::size_t start = pos_;
    if (pos_ + 1 >= end_ || !is_alnum(at(pos_ + 1))) {
      text_[pos_] = to_upper(text_[pos_]);
      emit(static_cast<std::uint8_t>(text_[pos_]));
      ++pos_;
      return;
    }
    while (pos_ < end_ && pos_ - start < max_word_length && is_alnum(at(pos_))) ++pos_;
    const std::string_view word = std::string_view(text_).substr(start, pos_ - start);
    if (const std::uint8_t known = word_code(word)) {
      emit(known);
    } else {
      const bool is_label = previous_is(call_code) || previous_is(label_code);
      emit_reference(is_label ? code::label : code::name, start);
    }
  }

  void scan_string() {
    const std::size_t first = ++pos_;
    while (pos_ < end_ && at(pos_) != '"') {
      text_[pos_] = to_upper(text_[pos_]);
      ++pos_;
    }
    if (pos_ == end_) {
      emit(code::invalid);  // unterminated
      return;
    }
    ++pos_;  // the closing quote
    emit_reference(code::string, first);
  }

  // The previous number absorbs a following pi or degree sign: 2 pi is one number, 90 degrees is
  // pi/2, since the language's angles are radians.
  void scale_previous_number(double factor) {
    Token& previous = tokens_.back();
    previous.set_number(static_cast<float>(static_cast<double>(previous.number()) * factor));
  }

  // c has been consumed.
  void scan_symbol(unsigned char c) {
    switch (c) {
      case '/':
        // The comment mark ends the statement. Only the first slash is consumed; the tokens after
        // this terminator are never read.
        emit(peek() == '/' ? code::end : '/');
        return;
      case '<':
        if (peek() == '=' || peek() == '>') {
          emit(peek() == '=' ? 57 : 58);  // <= or <>
          ++pos_;
        } else {
          emit('<');
        }
        return;
      case '>':
        if (peek() == '=') {
          emit(59);  // >=
          ++pos_;
        } else {
          emit('>');
        }
        return;
      case glyph::pi:
        if (previous_is(code::number)) {
          scale_previous_number(pi);
        } else {
          emit_number(static_cast<float>(pi));
        }
        return;
      case glyph::degree:
        if (previous_is(code::number)) {
          scale_previous_number(radians_per_degree);
        } else {
          emit(code::invalid);
        }
        return;
      case glyph::superscript_two:
        emit(code::power);
        emit_number(2.0f);
        return;
      default:
        emit(symbol_table[c]);
        return;
    }
  }

  std::string& text_;
  TokenLine& tokens_;
  const std::size_t end_;
  std::size_t pos_ = 0;
  unsigned blanks_ = 0;
};

template <std::size_t N>
std::uint8_t find_in(const Word (&table)[N], std::string_view word) {
  for (const Word& entry : table) {
    if (match_keyword(entry.text, word)) return entry.code;
  }
  return 0;
}

}  // namespace

// The line ends at its first NUL, if any: it is zero-terminated text, and what follows a NUL is
// neither read nor changed.
std::optional<TokenLine> tokenize_line(std::string& text, platform::BreakChannel* channel) {
  try {
    TokenLine work;
    work.reserve(count_tokens(text));
    Scanner(text, work).run();
    return TokenLine(work.begin(), work.end());  // exactly n + 1 records
  } catch (const std::bad_alloc&) {
    if (channel != nullptr) channel->raise(platform::error_code::no_memory);
    return std::nullopt;
  }
}

std::uint8_t find_statement_keyword(std::string_view word) {
  return find_in(keywords, word);
}

std::uint8_t find_function_keyword(std::string_view word) {
  return find_in(functions, word);
}

std::vector<std::string_view> statement_keywords() {
  std::vector<std::string_view> words;
  for (const Word& word : keywords) words.push_back(word.text);
  return words;
}

bool match_keyword(std::string_view keyword, std::string_view text) {
  if (text.size() < keyword.size()) return false;
  for (std::size_t i = 0; i < keyword.size(); ++i) {
    if (to_upper(text[i]) != to_upper(keyword[i])) return false;
  }
  return keyword.size() == text.size() ||
         !is_alnum(static_cast<unsigned char>(text[keyword.size()]));
}

// Never below what tokenize_line makes: a run of digits holds at most one token start, a run of
// letters one per started 12 (a word may begin inside the run only where the previous token
// ended, and then every 12), and every other character at most one, the superscript two two.
std::size_t count_tokens(std::string_view text) {
  const std::size_t end = text_end(text);
  std::size_t count = 1;  // the terminator
  std::size_t i = 0;
  while (i < end) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == ' ') {
      ++i;
    } else if (is_digit(c)) {
      while (i < end && is_digit(static_cast<unsigned char>(text[i]))) ++i;
      ++count;
    } else if (is_letter(c)) {
      const std::size_t start = i;
      while (i < end && is_letter(static_cast<unsigned char>(text[i]))) ++i;
      count += (i - start + max_word_length - 1) / max_word_length;
    } else {
      count += c == glyph::superscript_two ? 2 : 1;
      ++i;
    }
  }
  return count;
}

}  // namespace korvand::language
