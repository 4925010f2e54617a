/*
 * Holds the named code constants to the codes the tokenizer really produces, so the two cannot
 * drift apart unnoticed. Each test walks a local table of spelling and code pairs. Statement and
 * function words go straight to their lookup functions, while a symbol is tokenised as a whole
 * line and the code of its first token is compared. A mismatch is reported with its word and the
 * loop goes on, so one run lists all the wrong rows of a table.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "language/codes.h"
#include "language/tokens.h"

namespace korvand::language {
namespace {

// One table row. The view does not own its characters, which is enough here because the rows are
// built from string literals.
struct Named {
  std::string_view word;
  std::uint8_t code;
};

// Every named keyword code is the one the tokenizer gives its word.
TEST(TokenCodes, KeywordsMatchTheTokenizer) {
  // A trailing underscore marks names that C++ reserves, such as if_, and_ and delete_; the
  // spelling looked up has none.
  const Named keywords[] = {
      {"IF", keyword::if_},
      {"AND", keyword::and_},
      {"OR", keyword::or_},
      {"ELSE", keyword::else_},
      {"LET", keyword::let},
      {"FOR", keyword::for_},
      {"STEP", keyword::step},
      {"CALL", keyword::call},
      {"LABEL", keyword::label},
      {"END", keyword::end},
      {"WHILE", keyword::while_},
      {"SHIFT", keyword::shift},
      {"ROTATE", keyword::rotate},
      {"POSITION", keyword::position},
      {"DIRECTION", keyword::direction},
      {"POLAR", keyword::polar},
      {"ALIGN", keyword::align},
      {"POST", keyword::post},
      {"DRAW", keyword::draw},
      {"TO", keyword::to},
      {"RADIAL", keyword::radial},
      {"QUALITY", keyword::quality},
      {"DISTANCE", keyword::distance},
      {"PLOT", keyword::plot},
      {"COMPASS", keyword::compass},
      {"DISPLACE", keyword::displace},
      {"POLYGON", keyword::polygon},
      {"PIXEL", keyword::pixel},
      {"DISK", keyword::disk},
      {"CYLINDER", keyword::cylinder},
      {"SPHERE", keyword::sphere},
      {"SIZE", keyword::size},
      {"CONVERT", keyword::convert},
      {"ZBUFFER", keyword::zbuffer},
      {"COLOR", keyword::color},
      {"LUSTER", keyword::luster},
      {"TEXT", keyword::text},
      {"PRINT", keyword::print},
      {"MARK", keyword::mark},
      {"AT", keyword::at},
      {"FLOAT", keyword::float_},
      {"SET", keyword::set},
      {"RANDOMIZE", keyword::randomize},
      {"CHAR", keyword::char_},
      {"COMPILE", keyword::compile},
      {"NORMAL", keyword::normal},
      {"WIRE", keyword::wire},
      {"DIAGNOSE", keyword::diagnose},
      {"GAPFILL", keyword::gapfill},
      {"FAST", keyword::fast},
      {"SCREEN", keyword::screen},
      {"MODE", keyword::mode},
      {"LIGHT", keyword::light},
      {"INTENSITY", keyword::intensity},
      {"AMBIENCE", keyword::ambience},
      {"SPECULAR", keyword::specular},
      {"CAMERA", keyword::camera},
      {"FOCUS", keyword::focus},
      {"ASPECT", keyword::aspect},
      {"LOAD", keyword::load},
      {"OVERLAY", keyword::overlay},
      {"FRAME", keyword::frame},
      {"SAVE", keyword::save},
      {"DELTA", keyword::delta},
      {"DELETE", keyword::delete_},
      {"MOUSE", keyword::mouse},
      {"CHANGE", keyword::change},
      {"FILTER", keyword::filter},
      {"MOVE", keyword::move},
      {"LOADCHART", keyword::loadchart},
      {"SAVECHART", keyword::savechart},
      {"COLORCHART", keyword::colorchart},
      {"CHART", keyword::chart},
      {"READ", keyword::read},
      {"WRITE", keyword::write},
  };
  // Counts the rows of this table, so a row added or dropped has to change the number as well.
  static_assert(std::size(keywords) == 75);
  for (const Named& k : keywords) EXPECT_EQ(find_statement_keyword(k.word), k.code) << k.word;
}

// Function words have a lookup of their own, separate from the one for statement words.
TEST(TokenCodes, FunctionsMatchTheTokenizer) {
  const Named functions[] = {
      {"SIN", function::sin},     {"COS", function::cos},   {"TAN", function::tan},
      {"ASIN", function::asin},   {"ACOS", function::acos}, {"ATAN", function::atan},
      {"HSIN", function::hsin},   {"HCOS", function::hcos}, {"HTAN", function::htan},
      {"SQRT", function::sqrt},   {"LOGE", function::loge}, {"LOG", function::log},
      {"ABS", function::abs},     {"INT", function::int_},  {"GROUP", function::group},
      {"SHADE", function::shade}, {"FRAC", function::frac}, {"MOD", function::mod},
  };
  static_assert(std::size(functions) == 18);
  for (const Named& f : functions) EXPECT_EQ(find_function_keyword(f.word), f.code) << f.word;
}

// The two-character signs matter most here: if "<=" were split, the first token would carry the
// code of "<" and the row would fail.
TEST(TokenCodes, SymbolsMatchTheTokenizer) {
  const Named symbols[] = {
      {"^", symbol::power},          {"$", symbol::dollar},       {"(", symbol::open},
      {")", symbol::close},          {"*", symbol::times},        {"+", symbol::plus},
      {"-", symbol::minus},          {"/", symbol::divide},       {":", symbol::colon},
      {",", symbol::comma},          {"<=", symbol::less_equal},  {"<>", symbol::not_equal},
      {">=", symbol::greater_equal}, {"<", symbol::less},         {"=", symbol::equal},
      {">", symbol::greater},        {"[", symbol::open_bracket}, {"]", symbol::close_bracket},
  };
  for (const Named& s : symbols) {
    // The tokens refer into the text they were made from, so the string has to live as long as
    // they do.
    std::string text(s.word);
    const auto tokens = tokenize_line(text);
    // Stops the test before an empty result is dereferenced; the symbols after it then go
    // unchecked.
    ASSERT_TRUE(tokens.has_value());
    // Only the front token is compared, because a terminator follows it in the line.
    EXPECT_EQ(tokens->front().code, s.code) << s.word;
  }
}

}  // namespace
}  // namespace korvand::language
