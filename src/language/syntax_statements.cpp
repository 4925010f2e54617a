// The statement rules of object part, action, camera and light details, and those of them that
// frame details share. Each rule reads its line from the keyword on; the table at the end says
// which sections use it.
//
// Notation: E expression, V single-letter variable, N name, L label name, S string list,
// AXIS the letter X, Y or Z, REF an array reference, end the terminator.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>

#include "language/codes.h"
#include "language/syntax.h"
#include "language/syntax_rules.h"
#include "language/tokens.h"

namespace korvand::language::syntax {
namespace {

void assignment_after_let(RuleReader& r, Section section) {
  if (takes_full_assignment(section)) {
    r.assignment();
  } else {
    r.simple_assignment();
  }
}

// IF condition [ LET assignment ] end
void if_statement(RuleReader& r, Section section) {
  r.pass();
  r.condition();
  if (r.at(code::end)) return;
  if (r.at(keyword::let)) {
    r.pass();
    assignment_after_let(r, section);
    return;
  }
  r.fail("expected LET or the end of the statement after the condition");
}

// ELSE end | ELSE IF ... | ELSE LET assignment
void else_statement(RuleReader& r, Section section) {
  r.pass();
  if (r.at(code::end)) return;
  if (r.at(keyword::if_)) {
    if_statement(r, section);
    return;
  }
  if (r.at(keyword::let)) {
    r.pass();
    assignment_after_let(r, section);
    return;
  }
  r.fail("expected IF, LET or the end of the statement after ELSE");
}

// WHILE condition end
void while_statement(RuleReader& r, Section) {
  r.pass();
  r.condition();
  r.expect_end();
}

// FOR V = E TO E [ STEP E ] end
void for_statement(RuleReader& r, Section) {
  r.pass();
  r.expect_variable("expected the letter of the loop variable");
  r.expect(symbol::equal, "expected = after the loop variable");
  r.expression();
  r.expect(keyword::to, "expected TO");
  r.expression();
  if (r.at(keyword::step)) {
    r.pass();
    r.expression();
  }
  r.expect_end();
}

// CALL L end | LABEL L end
void label_statement(RuleReader& r, Section) {
  r.pass();
  r.expect(code::label, "expected a label name");
  r.expect_end();
}

// keyword end
void keyword_alone(RuleReader& r, Section) {
  r.pass();
  r.expect_end();
}

// keyword E end
void one_value(RuleReader& r, Section) {
  r.pass();
  r.expression();
  r.expect_end();
}

// keyword E , E , E end
void three_values(RuleReader& r, Section) {
  r.pass();
  r.values(3);
  r.expect_end();
}

// keyword S end
void string_list_statement(RuleReader& r, Section) {
  r.pass();
  r.string_list();
  r.expect_end();
}

// COMPILE end | COMPILE S end
void compile_statement(RuleReader& r, Section) {
  r.pass();
  if (!r.at(code::end)) r.string_list();
  r.expect_end();
}

// keyword AXIS , E { , E } end, with `count` expressions.
void axis_and_values(RuleReader& r, int count) {
  r.pass();
  r.expect_axis();
  r.expect(symbol::comma, "expected , after the axis");
  r.values(count);
  r.expect_end();
}

// SHIFT|ROTATE AXIS , E end
void axis_and_one(RuleReader& r, Section) {
  axis_and_values(r, 1);
}

// POLAR AXIS , E , E end
void axis_and_two(RuleReader& r, Section) {
  axis_and_values(r, 2);
}

// ALIGN AXIS , E , E , E end
void axis_and_three(RuleReader& r, Section) {
  axis_and_values(r, 3);
}

// LIGHT CAMERA end | LIGHT E , E , E end
void light_statement(RuleReader& r, Section) {
  r.pass();
  if (r.at(keyword::camera)) {
    r.pass();
  } else {
    r.values(3);
  }
  r.expect_end();
}

// DISTANCE|PIXEL E , E = E end
void point_gets_value(RuleReader& r, Section) {
  r.pass();
  r.values(2);
  r.expect(symbol::equal, "expected = after the point");
  r.expression();
  r.expect_end();
}

// keyword E { , E } TO V { , V } end
void values_to_variables(RuleReader& r, int values, int variables) {
  r.pass();
  r.values(values);
  r.expect(keyword::to, "expected TO");
  r.variables(variables);
  r.expect_end();
}

// COMPASS E , E TO V , V end
void compass_statement(RuleReader& r, Section) {
  values_to_variables(r, 2, 2);
}

// CONVERT E , E , E TO V , V end
void convert_statement(RuleReader& r, Section) {
  values_to_variables(r, 3, 2);
}

// ZBUFFER E , E TO V , V , V end
void zbuffer_statement(RuleReader& r, Section) {
  values_to_variables(r, 2, 3);
}

// DRAW V = E TO E end
void draw_statement(RuleReader& r, Section) {
  r.pass();
  r.expect_variable("expected the letter of the loop variable");
  r.expect(symbol::equal, "expected = after the loop variable");
  r.expression();
  r.expect(keyword::to, "expected TO");
  r.expression();
  r.expect_end();
}

// POLYGON point { : point } end, point := E , E , E; 2 to 16 points.
void polygon_statement(RuleReader& r, Section) {
  constexpr int fewest = 2, most = 16;
  const std::size_t keyword_at = r.index();
  r.pass();
  int points = 0;
  std::size_t beyond_most = 0;  // where the point after the 16th begins
  for (;;) {
    if (++points == most + 1) beyond_most = r.index();
    const std::size_t point_at = r.index();
    int coordinates = 0;
    for (;;) {
      r.expression();
      ++coordinates;
      if (!r.at(symbol::comma)) break;
      r.pass();
    }
    if (coordinates != 3) r.check().fail(point_at, "a point takes 3 coordinates");
    if (!r.at(symbol::colon)) break;
    r.pass();
  }
  if (points < fewest || points > most) {
    r.check().fail(points > most ? beyond_most : keyword_at, "POLYGON takes 2 to 16 points");
  }
  r.expect_end();
}

// keyword V , V , V , V AT E , E [ , E ] SIZE E , E [ , E ] end, and the like.
void placed_shape(RuleReader& r, int letters, int position, int size) {
  r.pass();
  r.variables(letters);
  r.expect(keyword::at, "expected AT");
  r.values(position);
  r.expect(keyword::size, "expected SIZE");
  r.values(size);
  r.expect_end();
}

// DISK V , V , V , V AT E , E SIZE E , E end
void disk_statement(RuleReader& r, Section) {
  placed_shape(r, 4, 2, 2);
}

// CYLINDER V , V , V , V AT E , E , E SIZE E , E , E end
void cylinder_statement(RuleReader& r, Section) {
  placed_shape(r, 4, 3, 3);
}

// SPHERE V , V AT E , E , E SIZE E end
void sphere_statement(RuleReader& r, Section) {
  placed_shape(r, 2, 3, 1);
}

// TEXT V , V AT E , E SIZE E , E end
void text_statement(RuleReader& r, Section) {
  placed_shape(r, 2, 2, 2);
}

// test := E , E edge { edge } | E , E guillemet E [ , E ];  edge := arrow E , E
void region_test(RuleReader& r) {
  r.values(2);
  if (region::is_arrow(r.code())) {
    while (region::is_arrow(r.code())) {
      r.pass();
      r.values(2);
    }
  } else if (region::is_guillemet(r.code())) {
    r.pass();
    r.expression();
    if (r.at(symbol::comma)) {
      r.pass();
      r.expression();
    }
  } else {
    r.fail("expected an arrow or a guillemet after the point");
  }
}

// MARK E any E any test { join test } end, join := intersection | square. The tokens written
// "any" are passed over unexamined, as is each joining symbol before its test.
void mark_statement(RuleReader& r, Section) {
  r.pass();
  r.expression();
  r.pass();
  r.expression();
  do {
    r.pass();
    region_test(r);
  } while (r.at(region::intersection) || r.at(region::square));
  r.expect_end();
}

// FLOAT|CHAR REF end
void array_statement(RuleReader& r, Section) {
  r.pass();
  r.array_reference();
  r.expect_end();
}

void expect_array_type(RuleReader& r) {
  if (!r.at(keyword::float_) && !r.at(keyword::char_)) r.fail("expected FLOAT or CHAR");
  r.pass();
}

// READ S FLOAT|CHAR REF end
void read_statement(RuleReader& r, Section) {
  r.pass();
  r.string_list();
  expect_array_type(r);
  r.array_reference();
  r.expect_end();
}

// WRITE S FLOAT|CHAR V end
void write_statement(RuleReader& r, Section) {
  r.pass();
  r.string_list();
  expect_array_type(r);
  r.expect_variable("expected the letter of an array");
  r.expect_end();
}

// SET N = E end
void set_statement(RuleReader& r, Section) {
  r.pass();
  r.expect(code::name, "expected the name of a global variable");
  r.expect(symbol::equal, "expected = after the name");
  r.expression();
  r.expect_end();
}

constexpr Sections everywhere = Part | Act | Cam | Lgt | Frm;

constexpr StatementRule rules[] = {
    // keyword           rule                   used in
    {keyword::set, set_statement, Part | Act | Cam | Lgt},
    {keyword::if_, if_statement, everywhere},
    {keyword::else_, else_statement, everywhere},
    {keyword::while_, while_statement, Part | Act | Frm},
    {keyword::for_, for_statement, Part | Act | Frm},
    {keyword::call, label_statement, Part | Act | Frm},
    {keyword::label, label_statement, Part | Act | Frm},
    {keyword::end, keyword_alone, Part | Act | Frm},
    {keyword::post, keyword_alone, Part | Act},
    {keyword::wire, keyword_alone, Part | Act},
    {keyword::normal, keyword_alone, Part | Act | Frm},
    {keyword::fast, keyword_alone, Part | Act | Frm},
    {keyword::gapfill, keyword_alone, Act},
    {keyword::compile, compile_statement, Act},
    {keyword::shift, axis_and_one, Part | Act | Cam},
    {keyword::rotate, axis_and_one, Part | Act | Cam},
    {keyword::polar, axis_and_two, Part | Act | Cam},
    {keyword::align, axis_and_three, Part | Act},
    {keyword::position, three_values, Part | Act | Cam},
    {keyword::displace, three_values, Part | Act | Cam},
    {keyword::direction, three_values, Cam},
    {keyword::plot, three_values, Part},
    {keyword::radial, one_value, Part | Act | Lgt},
    {keyword::quality, one_value, Part | Act},
    {keyword::color, one_value, Part | Act},
    {keyword::luster, one_value, Part | Act},
    {keyword::randomize, one_value, Part | Act},
    {keyword::mode, one_value, Part | Act},
    {keyword::screen, one_value, Cam | Frm},
    {keyword::focus, one_value, Cam},
    {keyword::aspect, one_value, Cam},
    {keyword::intensity, one_value, Lgt},
    {keyword::ambience, one_value, Lgt},
    {keyword::specular, one_value, Lgt},
    {keyword::light, light_statement, Lgt},
    {keyword::distance, point_gets_value, Part},
    {keyword::pixel, point_gets_value, Part | Frm},
    {keyword::compass, compass_statement, Part},
    {keyword::convert, convert_statement, Part},
    {keyword::zbuffer, zbuffer_statement, Part},
    {keyword::draw, draw_statement, Part},
    {keyword::polygon, polygon_statement, Part},
    {keyword::disk, disk_statement, Part},
    {keyword::cylinder, cylinder_statement, Part},
    {keyword::sphere, sphere_statement, Part},
    {keyword::text, text_statement, Part | Frm},
    {keyword::print, string_list_statement, Part | Frm},
    {keyword::mark, mark_statement, Part | Frm},
    {keyword::diagnose, string_list_statement, Part | Act | Frm},
    {keyword::float_, array_statement, Part | Act | Frm},
    {keyword::char_, array_statement, Part | Act | Frm},
    {keyword::read, read_statement, Part | Act | Frm},
    {keyword::write, write_statement, Part | Act | Frm},
};

// A keyword listed twice would count the errors of its line twice.
consteval bool keywords_distinct() {
  for (std::size_t i = 0; i < std::size(rules); ++i) {
    for (std::size_t j = i + 1; j < std::size(rules); ++j) {
      if (rules[i].keyword == rules[j].keyword) return false;
    }
  }
  return true;
}
static_assert(keywords_distinct());

}  // namespace

std::span<const StatementRule> statement_rules() {
  return rules;
}

}  // namespace korvand::language::syntax
