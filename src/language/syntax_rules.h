#pragma once
// Inside the syntax checks: the codes of the MARK region, the reader every rule walks a line
// with, and the table of statement rules by section. Not for use outside the syntax_*.cpp files.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "language/codes.h"
#include "language/syntax.h"
#include "language/tokens.h"
#include "platform/break_channel.h"

namespace korvand::language::syntax {

// The codes of the MARK region, which the module's code table leaves out.
namespace region {
inline constexpr std::uint8_t intersection = 55, square = 56;  // join the tests
constexpr bool is_arrow(std::uint8_t code) {
  return code >= 49 && code <= 52;  // left, right, up and down triangles: an edge
}
constexpr bool is_guillemet(std::uint8_t code) {
  return code == 63 || code == 64;  // a radius, inside or outside
}
}  // namespace region

// Walks the tokens of one line for the rules. It never moves past the first terminator, so a
// rule that reads on after the end of a statement keeps reading the terminator and never the
// tokens of a comment, nor anything beyond the line.
class RuleReader {
 public:
  RuleReader(const TokenLine& tokens, SyntaxCheck& check, std::size_t index = 0)
      : tokens_(tokens), check_(check), index_(index) {}

  std::size_t index() const { return index_; }
  std::uint8_t code() const { return code_at(index_); }
  std::uint8_t next_code() const { return code() == code::end ? code::end : code_at(index_ + 1); }
  bool at(std::uint8_t token_code) const { return code() == token_code; }
  bool errors_counted() const { return check_.errors != 0; }
  SyntaxCheck& check() { return check_; }

  void pass() {
    if (code() != code::end) ++index_;
  }
  void fail(std::string_view reason) { check_.fail(index_, reason); }
  // One expected token: counts an error when it is wrong or missing, and is passed over either
  // way, so the rest of the rule is read at the places the rule gives it.
  void expect(std::uint8_t token_code, std::string_view reason);
  void expect_variable(std::string_view reason = "expected a single-letter variable");
  void expect_axis();
  void expect_end();

  void expression() { index_ = check_expression(tokens_, index_, check_); }
  void string_list() { index_ = check_string_list(tokens_, index_, check_); }
  void array_reference() { index_ = check_array_reference(tokens_, index_, check_); }
  void assignment() { index_ = check_assignment(tokens_, index_, check_); }
  void simple_assignment() { index_ = check_simple_assignment(tokens_, index_, check_); }
  // E { op E }, op a comparison, AND or OR.
  void condition();
  // E { , E }, `count` expressions in all.
  void values(int count);
  // V { , V }, `count` letters in all.
  void variables(int count);

 private:
  std::uint8_t code_at(std::size_t index) const {
    return index < tokens_.size() ? tokens_[index].code : code::end;
  }

  const TokenLine& tokens_;
  SyntaxCheck& check_;
  std::size_t index_;
};

// The sections by the rules their lines follow. The editors' section types and the documents'
// section kinds say where lines stand (a group, a document's own lines), which this does not.
enum class Section : std::uint8_t { object_part, action, camera, light, frame };

// The sections a rule is used in, one bit each.
using Sections = std::uint8_t;
constexpr Sections in(Section section) {
  return static_cast<Sections>(1u << static_cast<unsigned>(section));
}
inline constexpr Sections Part = in(Section::object_part), Act = in(Section::action),
                          Cam = in(Section::camera), Lgt = in(Section::light),
                          Frm = in(Section::frame);

// Object part, action and frame details take the full assignment, camera and light the simple.
constexpr bool takes_full_assignment(Section section) {
  return section != Section::camera && section != Section::light;
}

// A rule reads its line from the first token on; the line check has already seen that the
// keyword is the rule's.
using Rule = void (*)(RuleReader& reader, Section section);

struct StatementRule {
  std::uint8_t keyword;
  Rule check;
  Sections used_in;
};

// The statement rules of every section, and those of the frame details alone.
std::span<const StatementRule> statement_rules();
std::span<const StatementRule> frame_rules();

// The line check of one section: tokenises, tries every rule of the section, and finds the
// column of the first fault.
LineVerdict check_line(std::string& text, Section section, platform::BreakChannel* channel);

}  // namespace korvand::language::syntax
