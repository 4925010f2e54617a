// The line checks: tokenise a line, try every rule of its section, and say where the first
// fault stands in the text.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "language/codes.h"
#include "language/syntax.h"
#include "language/syntax_rules.h"
#include "language/tokens.h"

namespace korvand::language {
namespace syntax {
namespace {

std::string_view not_a_statement(Section section) {
  switch (section) {
    case Section::object_part:
      return "not a statement of object part details";
    case Section::action:
      return "not a statement of action details";
    case Section::camera:
      return "not a statement of camera details";
    case Section::light:
      return "not a statement of light details";
    case Section::frame:
      break;
  }
  return "not a statement of frame details";
}

void try_rules(std::span<const StatementRule> rules, const TokenLine& tokens, Section section,
               SyntaxCheck& check) {
  for (const StatementRule& rule : rules) {
    if (rule.keyword != tokens.front().code || (rule.used_in & in(section)) == 0) continue;
    ++check.recognised;
    RuleReader reader(tokens, check);
    rule.check(reader, section);
  }
}

// Every rule whose first token the line has is followed to its end, errors or not.
void check_tokens(const TokenLine& tokens, Section section, SyntaxCheck& check) {
  const std::uint8_t first = tokens.front().code;
  if (first == code::end) {
    ++check.recognised;  // a blank or comment line
  } else if (is_letter_code(first)) {
    ++check.recognised;
    if (takes_full_assignment(section)) {
      check_assignment(tokens, 0, check);
    } else {
      check_simple_assignment(tokens, 0, check);
    }
  } else if (first == code::name && section != Section::frame) {
    // N = E end: globals belong to the compile, which frame details run without.
    ++check.recognised;
    RuleReader reader(tokens, check);
    reader.pass();
    reader.expect(symbol::equal, "expected = after the name");
    reader.expression();
    reader.expect_end();
    // A word that no assignment follows is far more often a misspelt statement than a global.
    if (tokens.size() > 1 && tokens[1].code != symbol::equal) {
      check.first_fault = {0, 0, reason::unknown_statement};
    }
  } else {
    try_rules(statement_rules(), tokens, section, check);
    if (section == Section::frame) try_rules(frame_rules(), tokens, section, check);
  }
  if (check.recognised == 0) {
    const bool assigns = tokens.size() > 1 && tokens[1].code == symbol::equal;
    check.fail(
        0, first == code::name && !assigns ? reason::unknown_statement : not_a_statement(section));
  }
}

constexpr unsigned char degree_sign = 248;

// A fault at an invalid token is best told by what made the token invalid.
std::string_view invalid_token_reason(unsigned char first) {
  if (first >= '0' && first <= '9') return "not a number: malformed, or beyond 1E15";
  if (first == '"') return "string without a closing quote";
  if (first == degree_sign) return "degree sign without a number before it";
  if (first == '\t') return "tab character: only blanks separate words";
  return "character not allowed in details";
}

void place(std::string_view text, const TokenLine& tokens, SyntaxFault& fault) {
  const std::size_t offset = token_offset(text, fault.token);
  fault.column = offset + 1;
  if (fault.token < tokens.size() && tokens[fault.token].code == code::invalid &&
      offset < text.size()) {
    fault.reason = invalid_token_reason(static_cast<unsigned char>(text[offset]));
  }
}

}  // namespace

LineVerdict check_line(std::string& text, Section section, platform::BreakChannel* channel) {
  const std::optional<TokenLine> tokens = tokenize_line(text, channel);
  if (!tokens || tokens->empty()) return {-1, SyntaxFault{0, 0, "no memory to check the line"}};
  SyntaxCheck check;
  check_tokens(*tokens, section, check);
  LineVerdict verdict{check.errors, check.first_fault};
  if (verdict.errors > 0) place(text, *tokens, verdict.first_fault);
  return verdict;
}

}  // namespace syntax

LineVerdict check_object_part_line(std::string& text, platform::BreakChannel* channel) {
  return syntax::check_line(text, syntax::Section::object_part, channel);
}

LineVerdict check_action_line(std::string& text, platform::BreakChannel* channel) {
  return syntax::check_line(text, syntax::Section::action, channel);
}

LineVerdict check_camera_line(std::string& text, platform::BreakChannel* channel) {
  return syntax::check_line(text, syntax::Section::camera, channel);
}

LineVerdict check_light_line(std::string& text, platform::BreakChannel* channel) {
  return syntax::check_line(text, syntax::Section::light, channel);
}

}  // namespace korvand::language
