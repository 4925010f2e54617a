// The statement rules of frame details alone: loading, overlaying and saving video frames and
// editing the colour chart. The frame details also take the general rules marked for them in
// syntax_statements.cpp. The string lists here are file names; a list ends at the next keyword,
// which is how FRAME and DELTA follow a name without a comma.

#include <cstddef>
#include <span>
#include <string>

#include "language/codes.h"
#include "language/syntax.h"
#include "language/syntax_rules.h"
#include "language/tokens.h"

namespace korvand::language::syntax {
namespace {

// LOAD|OVERLAY S FRAME E end
void load_statement(RuleReader& r, Section) {
  r.pass();
  r.string_list();
  r.expect(keyword::frame, "expected FRAME after the file name");
  r.expression();
  r.expect_end();
}

// SAVE S end | SAVE S DELTA end
void save_statement(RuleReader& r, Section) {
  r.pass();
  r.string_list();
  if (r.at(keyword::delta)) r.pass();
  r.expect_end();
}

// DELETE|LOADCHART S end
void file_statement(RuleReader& r, Section) {
  r.pass();
  r.string_list();
  r.expect_end();
}

// MOUSE V , E COLOR E end
void mouse_statement(RuleReader& r, Section) {
  r.pass();
  r.expect_variable();
  r.expect(symbol::comma, "expected , after the letter");
  r.expression();
  r.expect(keyword::color, "expected COLOR");
  r.expression();
  r.expect_end();
}

// CHANGE E TO E end
void change_statement(RuleReader& r, Section) {
  r.pass();
  r.expression();
  r.expect(keyword::to, "expected TO");
  r.expression();
  r.expect_end();
}

// FILTER end | FILTER E end
void filter_statement(RuleReader& r, Section) {
  r.pass();
  if (!r.at(code::end)) r.expression();
  r.expect_end();
}

// COLORCHART V end
void colorchart_statement(RuleReader& r, Section) {
  r.pass();
  r.expect_variable("expected the letter of an array");
  r.expect_end();
}

// CHART E = E , E , E end | CHART E TO V , V , V end
void chart_statement(RuleReader& r, Section) {
  r.pass();
  r.expression();
  if (r.at(symbol::equal)) {
    r.pass();
    r.values(3);
  } else if (r.at(keyword::to)) {
    r.pass();
    r.variables(3);
  } else {
    r.fail("expected = or TO after the colour number");
    return;
  }
  r.expect_end();
}

// MOVE E , E end
void move_statement(RuleReader& r, Section) {
  r.pass();
  r.values(2);
  r.expect_end();
}

// SAVECHART end
void savechart_statement(RuleReader& r, Section) {
  r.pass();
  r.expect_end();
}

constexpr StatementRule rules[] = {
    {keyword::load, load_statement, Frm},
    {keyword::overlay, load_statement, Frm},
    {keyword::save, save_statement, Frm},
    {keyword::delete_, file_statement, Frm},
    {keyword::loadchart, file_statement, Frm},
    {keyword::mouse, mouse_statement, Frm},
    {keyword::change, change_statement, Frm},
    {keyword::filter, filter_statement, Frm},
    {keyword::colorchart, colorchart_statement, Frm},
    {keyword::chart, chart_statement, Frm},
    {keyword::move, move_statement, Frm},
    {keyword::savechart, savechart_statement, Frm},
};

}  // namespace

std::span<const StatementRule> frame_rules() {
  return rules;
}

}  // namespace korvand::language::syntax

namespace korvand::language {

LineVerdict check_frame_line(std::string& text, platform::BreakChannel* channel) {
  return syntax::check_line(text, syntax::Section::frame, channel);
}

}  // namespace korvand::language
