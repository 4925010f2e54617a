// The forms that several statements share: expected tokens, conditions, string lists, array
// references and the two kinds of assignment.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "language/codes.h"
#include "language/syntax.h"
#include "language/syntax_rules.h"
#include "language/tokens.h"

namespace korvand::language {

using syntax::RuleReader;

void SyntaxCheck::fail(std::size_t token, std::string_view reason) {
  if (errors == 0) first_fault = SyntaxFault{token, 0, reason};
  ++errors;
}

namespace syntax {

void RuleReader::expect(std::uint8_t token_code, std::string_view reason) {
  if (!at(token_code)) fail(reason);
  pass();
}

void RuleReader::expect_variable(std::string_view reason) {
  if (!is_letter_code(code())) fail(reason);
  pass();
}

void RuleReader::expect_axis() {
  if (!at('X') && !at('Y') && !at('Z')) fail("expected the axis X, Y or Z");
  pass();
}

void RuleReader::expect_end() {
  if (!at(code::end)) fail("expected the end of the statement");
}

// condition := E { op E }, op := = <> < > <= >= AND OR. No comparison is demanded: IF X passes.
void RuleReader::condition() {
  expression();
  while (is_comparison_code(code()) || at(keyword::and_) || at(keyword::or_)) {
    pass();
    expression();
  }
}

void RuleReader::values(int count) {
  for (int i = 0; i < count; ++i) {
    if (i > 0) expect(symbol::comma, "expected , between the values");
    expression();
  }
}

void RuleReader::variables(int count) {
  for (int i = 0; i < count; ++i) {
    if (i > 0) expect(symbol::comma, "expected , between the letters");
    expect_variable();
  }
}

}  // namespace syntax

// S := item { , item }, item := string | V $ | E; the list ends at the terminator or a keyword,
// which is how FRAME and DELTA follow a file name without a comma.
std::size_t check_string_list(const TokenLine& tokens, std::size_t start, SyntaxCheck& check) {
  RuleReader reader(tokens, check, start);
  while (!reader.errors_counted()) {
    if (reader.at(code::string)) {
      reader.pass();
    } else if (is_letter_code(reader.code()) && reader.next_code() == symbol::dollar) {
      reader.pass();
      reader.pass();
    } else {
      reader.expression();
    }
    if (reader.at(code::end) || is_keyword_code(reader.code())) break;
    reader.expect(symbol::comma, "expected , between the items");
  }
  return reader.index();
}

// REF := V [ E ] [ [ E ] ]
std::size_t check_array_reference(const TokenLine& tokens, std::size_t start, SyntaxCheck& check) {
  RuleReader reader(tokens, check, start);
  reader.expect_variable("expected the letter of an array");
  reader.expect(symbol::open_bracket, "expected [ after the array letter");
  reader.expression();
  reader.expect(symbol::close_bracket, "expected ] after the index");
  if (reader.at(symbol::open_bracket)) {
    reader.pass();
    reader.expression();
    reader.expect(symbol::close_bracket, "expected ] after the index");
  }
  return reader.index();
}

// V $ = S end
// V [ [ E ] [ [ E ] ] ] = E end
// V [ [ E ] [ [ E ] ] ] = PIXEL E , E end
std::size_t check_assignment(const TokenLine& tokens, std::size_t start, SyntaxCheck& check) {
  RuleReader reader(tokens, check, start);
  reader.expect_variable();
  if (reader.at(symbol::dollar)) {
    reader.pass();
    reader.expect(symbol::equal, "expected = after the string variable");
    reader.string_list();
    reader.expect_end();
    return reader.index();
  }
  for (int index = 0; index < 2 && reader.at(symbol::open_bracket); ++index) {
    reader.pass();
    reader.expression();
    reader.expect(symbol::close_bracket, "expected ] after the index");
  }
  reader.expect(symbol::equal, "expected = after the variable");
  if (reader.at(keyword::pixel)) {
    reader.pass();
    reader.expression();
    reader.expect(symbol::comma, "expected , between the coordinates");
  }
  reader.expression();
  reader.expect_end();
  return reader.index();
}

// V = E end
std::size_t check_simple_assignment(const TokenLine& tokens, std::size_t start,
                                    SyntaxCheck& check) {
  RuleReader reader(tokens, check, start);
  reader.expect_variable();
  reader.expect(symbol::equal, "expected = after the variable");
  reader.expression();
  reader.expect_end();
  return reader.index();
}

}  // namespace korvand::language
