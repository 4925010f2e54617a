// TEXT, PRINT, MARK and the region test.

#include "execution/text_regions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "language/codes.h"
#include "language/expression_plan.h"
#include "language/expressions.h"
#include "language/strings.h"

namespace korvand::execution {
namespace {

using language::LineRef;
using language::VariableSet;

constexpr std::size_t print_capacity = 63;
constexpr double glyph_cell = 1.08;  // a cell is this many glyph widths: the rest is the gap

// This relies on the four edge codes being consecutive, 49 to 52.
constexpr bool is_edge(std::uint8_t code) {
  return code >= region::edge_left && code <= region::edge_down;
}

// A place in a region's tokens.
class RegionCursor {
 public:
  RegionCursor(const LineRef& line, std::size_t index) : line_(line), next_(index) {}

  std::uint8_t peek() const { return line_.code(next_); }
  bool take(std::uint8_t code) {
    // The end code is refused even when it is the one asked for, so take(peek()) cannot move past
    // the line's terminator.
    if (peek() != code || code == language::code::end) return false;
    ++next_;
    return true;
  }
  std::size_t position() const { return next_; }

 protected:
  const LineRef& line_;  // the caller's, which outlives the walk
  std::size_t next_;
};

// Walks a region's tokens, evaluating its expressions in one set.
class RegionReader : public RegionCursor {
 public:
  RegionReader(const LineRef& line, VariableSet& set, std::size_t index)
      : RegionCursor(line, index), set_(set) {}

  double number() {
    // Evaluation returns the index after the expression, which becomes the new place, and leaves
    // the number in the set.
    next_ = language::evaluate_expression(line_, next_, set_);
    return set_.value;
  }
  // x , y
  void pair(double& x, double& y) {
    x = number();
    // A missing separator is no error: the cursor just stays and the next number is read from
    // there.
    take(region::separator);
    y = number();
  }

 private:
  VariableSet& set_;
};

// Reduces a sum of crossings to one vote, so an item with a count of 4 weighs no more than one
// with 1.
int sign_of(int count) {
  return count > 0 ? 1 : (count < 0 ? -1 : 0);
}

// A term whose radius is not above 0 counts as 0.
double ellipse_term(double centre, double point, double radius) {
  // Written as a negation so that a NaN radius counts as 0 too, and the division never meets a
  // zero. With both radii 0 the distance is 0 everywhere.
  if (!(radius > 0.0)) return 0.0;
  const double t = (centre - point) / radius;
  return t * t;
}

int ellipse_vote(bool inside_marker, double x1, double y1, double rx, double ry, double px,
                 double py) {
  const double sum = ellipse_term(x1, px, rx) + ellipse_term(y1, py, ry);
  // Well away from 1 the root lies on the same side of 1 as the sum.
  const bool within = sum < 0.98;
  if (!within && !(sum > 1.02)) {
    const double d = std::sqrt(sum);
    if (inside_marker) return d <= 1.0 ? 1 : -1;
    return d >= 1.0 ? 1 : -1;
  }
  if (inside_marker) return within ? 1 : -1;
  return within ? -1 : 1;
}

// x , y « rx [, ry]  or  x , y » rx [, ry], the marker still unread.
int ellipse_vote(RegionReader& reader, double x1, double y1, double px, double py) {
  const bool inside_marker = reader.peek() == region::ellipse_in;
  reader.take(reader.peek());
  const double rx = reader.number();
  const double ry = reader.take(region::separator) ? reader.number() : rx;
  return ellipse_vote(inside_marker, x1, y1, rx, ry, px, py);
}

// What one edge from a to b adds to the item's count: +1 for a crossing on the side its marker
// names, -1 for one on the other side, 0 when it does not cross the point's line.
int edge_count(std::uint8_t marker, double xa, double ya, double xb, double yb, double px,
               double py) {
  if (marker == region::edge_left || marker == region::edge_right) {
    // Half-open range: the lower end counts and the upper does not, so a vertex between two edges
    // that both rise is crossed once. A level edge has no such range and leaves here, before the
    // division by ya - yb.
    if (!((ya <= py && py < yb) || (yb <= py && py < ya))) return 0;
    // For an edge from (0, 0) to (4, 2) and py = 1, xc is 2. Marked left, it gives +1 for px = 1
    // and -1 for px = 3.
    const double xc = xa + (py - ya) * (xa - xb) / (ya - yb);
    if (marker == region::edge_left) return xc >= px ? 1 : -1;
    return xc <= px ? 1 : -1;
  }
  if (!((xa <= px && px < xb) || (xb <= px && px < xa))) return 0;
  const double yc = ya + (px - xa) * (ya - yb) / (xa - xb);
  if (marker == region::edge_up) return py < yc ? -1 : 1;
  return py > yc ? -1 : 1;
}

// Each edge starts where the one before ended, and nothing joins the last vertex to the first: a
// closed outline must return there itself. Take the square (0, 0) to (2, 2) with its left side
// marked right and its right side marked left: (1, 1) gets +1 and +1 and votes in, (3, 1) gets +1
// and -1 and does not vote.
int edges_vote(RegionReader& reader, double x1, double y1, double px, double py) {
  int count = 0;
  double xa = x1;
  double ya = y1;
  while (is_edge(reader.peek())) {
    const std::uint8_t marker = reader.peek();
    reader.take(marker);
    double xb = 0.0;
    double yb = 0.0;
    reader.pair(xb, yb);
    count += edge_count(marker, xa, ya, xb, yb, px, py);
    xa = xb;
    ya = yb;
  }
  return sign_of(count);
}

// +1 in, -1 out, 0 no vote.
int item_vote(RegionReader& reader, double px, double py) {
  double x1 = 0.0;
  double y1 = 0.0;
  reader.pair(x1, y1);
  const std::uint8_t next = reader.peek();
  if (next == region::ellipse_in || next == region::ellipse_out) {
    return ellipse_vote(reader, x1, y1, px, py);
  }
  if (is_edge(next)) return edges_vote(reader, x1, y1, px, py);
  return 0;
}

// TEXT U , V AT x , y SIZE w , h
//  0   1 2 3 4  5...
constexpr std::size_t text_first_letter = 1;
constexpr std::size_t text_second_letter = 3;
constexpr std::size_t text_box = 5;

// Anything but a letter gives 0, the index of A.
std::int16_t letter_index(std::uint8_t code) {
  return language::is_letter_code(code) ? static_cast<std::int16_t>(code - 'A') : 0;
}

// Reads a region as region_test reads it, each expression through its plan; false when one is
// not a plain number.
class ShapeReader : public RegionCursor {
 public:
  ShapeReader(const LineRef& line, std::size_t index) : RegionCursor(line, index) {}

  // On false neither the value nor the cursor has moved; a constant is taken from the plan without
  // evaluating in a set.
  bool number(double& value) {
    const language::ExpressionPlan plan = language::make_expression_plan(line_, next_);
    if (!plan.constant) return false;
    last_ = plan.value;
    value = plan.value;
    next_ = plan.next;
    return true;
  }
  bool pair(double& x, double& y) {
    if (!number(x)) return false;
    take(region::separator);
    return number(y);
  }
  float last() const { return last_; }

 private:
  float last_ = 0.0f;
};

bool read_item(ShapeReader& reader, RegionShape& shape) {
  RegionItem item;
  if (!reader.pair(item.x, item.y)) return false;
  item.kind = reader.peek();
  if (item.kind == region::ellipse_in || item.kind == region::ellipse_out) {
    reader.take(item.kind);
    if (!reader.number(item.rx)) return false;
    item.ry = item.rx;
    if (reader.take(region::separator) && !reader.number(item.ry)) return false;
  } else if (is_edge(item.kind)) {
    item.first_edge = static_cast<std::uint16_t>(shape.edges.size());
    item.low_x = item.low_y = HUGE_VAL;
    item.high_x = item.high_y = -HUGE_VAL;
    double xa = item.x;
    double ya = item.y;
    while (is_edge(reader.peek())) {
      RegionEdge edge;
      edge.marker = reader.peek();
      reader.take(edge.marker);
      if (!reader.pair(edge.x, edge.y)) return false;
      shape.edges.push_back(edge);
      ++item.edge_count;
      if (edge.marker == region::edge_left || edge.marker == region::edge_right) {
        item.low_y = std::min({item.low_y, ya, edge.y});
        item.high_y = std::max({item.high_y, ya, edge.y});
      } else {
        item.low_x = std::min({item.low_x, xa, edge.x});
        item.high_x = std::max({item.high_x, xa, edge.x});
      }
      xa = edge.x;
      ya = edge.y;
    }
  } else {
    item.kind = 0;
  }
  shape.items.push_back(item);
  return true;
}

bool read_shape(const LineRef& line, std::size_t index, RegionShape& shape) {
  shape.start = index;
  shape.items.clear();
  shape.edges.clear();
  ShapeReader reader(line, index + 1);
  do {
    do {
      if (!read_item(reader, shape)) return false;
    } while (reader.take(region::square));
    shape.items.back().ends_group = true;
  } while (reader.take(region::cap));
  shape.end = reader.position();
  shape.last_value = reader.last();
  return true;
}

// Whether the point lies so far beyond the ellipse along one axis that its distance is above 1
// whatever the other term: a margin of 1 % covers every rounding of the terms and the root.
bool far_beyond(double centre, double point, double radius) {
  return radius > 0.0 && std::fabs(centre - point) > radius * 1.01;
}

int item_vote(const RegionShape& shape, const RegionItem& item, double px, double py) {
  if (item.kind == region::ellipse_in || item.kind == region::ellipse_out) {
    // Not a number in either coordinate leaves the distance not a number: worked out below.
    if (px == px && py == py &&
        (far_beyond(item.x, px, item.rx) || far_beyond(item.y, py, item.ry))) {
      return item.kind == region::ellipse_in ? -1 : 1;
    }
    return ellipse_vote(item.kind == region::ellipse_in, item.x, item.y, item.rx, item.ry, px, py);
  }
  if (item.kind == 0) return 0;
  if (!(py >= item.low_y && py < item.high_y) && !(px >= item.low_x && px < item.high_x)) return 0;
  int count = 0;
  double xa = item.x;
  double ya = item.y;
  for (std::size_t i = item.first_edge; i < item.first_edge + item.edge_count; ++i) {
    const RegionEdge& edge = shape.edges[i];
    count += edge_count(edge.marker, xa, ya, edge.x, edge.y, px, py);
    xa = edge.x;
    ya = edge.y;
  }
  return sign_of(count);
}

// The votes of a kept shape have no effect but the outcome: a group with a vote out is out
// whatever its other items say, and the first group inside decides.
std::size_t shape_test(const RegionShape& shape, VariableSet& set, float px, float py) {
  bool inside = false;
  bool votes_in = false;
  bool votes_out = false;
  for (const RegionItem& item : shape.items) {
    if (!votes_out) {
      const int vote = item_vote(shape, item, px, py);
      votes_in = votes_in || vote > 0;
      votes_out = vote < 0;
    }
    if (item.ends_group) {
      if (votes_in && !votes_out) {
        inside = true;
        break;
      }
      votes_in = false;
      votes_out = false;
    }
  }
  set.value = shape.last_value;
  set.condition = inside ? 1 : 0;
  return shape.end;
}

}  // namespace

std::size_t region_test(const LineRef& line, std::size_t index, VariableSet& set, float px,
                        float py) {
  RegionReader reader(line, set, index + 1);
  bool inside = false;
  // Every item is read and evaluated, whatever the outcome, so that the region always ends at
  // the same token.
  do {
    bool votes_in = false;
    bool votes_out = false;
    do {
      const int vote = item_vote(reader, px, py);
      votes_in = votes_in || vote > 0;
      votes_out = votes_out || vote < 0;
    } while (reader.take(region::square));
    inside = inside || (votes_in && !votes_out);
  } while (reader.take(region::cap));
  set.condition = inside ? 1 : 0;
  return reader.position();
}

std::size_t region_test(const LineRef& line, std::size_t index, VariableSet& set, float px,
                        float py, RegionShape& shape) {
  // An error pending makes every expression keep its start, and the reading end elsewhere.
  if (set.errors != 0) return region_test(line, index, set, px, py);
  if (shape.state == RegionShape::unread || shape.start != index) {
    shape.state = read_shape(line, index, shape) ? RegionShape::read : RegionShape::unreadable;
  }
  if (shape.state == RegionShape::unreadable) return region_test(line, index, set, px, py);
  return shape_test(shape, set, px, py);
}

void text_statement(const LineRef& line, VariableSet& c0, TextSetting& text) {
  RegionReader reader(line, c0, text_box);
  std::array<float, 4> box{};
  for (float& value : box) {
    value = static_cast<float>(reader.number());
    reader.take(reader.peek() == language::keyword::size ? language::keyword::size
                                                         : region::separator);
  }
  if (c0.errors != 0) return;
  text.first_variable = letter_index(line.code(text_first_letter));
  text.second_variable = letter_index(line.code(text_second_letter));
  text.box = box;
}

// Whether the string list from index is written strings alone: building it then evaluates
// nothing, so a point outside the text's height needs no text.
bool strings_alone(const LineRef& line, std::size_t index) {
  for (;;) {
    if (line.code(index) != language::code::string) return false;
    const std::uint8_t after = line.code(++index);
    if (after == language::code::end || language::is_keyword_code(after)) return true;
    if (after != language::symbol::comma) return false;
    ++index;
  }
}

void print_statement(const LineRef& line, VariableSet& c0, const TextSetting& text, Font font,
                     std::span<RegionShape> glyph_shapes) {
  c0.condition = 0;
  {
    const float y = text.box[1];
    const float v = c0.letters[static_cast<std::size_t>(text.second_variable)];
    const auto top = static_cast<float>(double{y} + double{text.box[3]});
    if (!language::lies_between(y, v, top) && strings_alone(line, 1)) return;
  }
  std::array<char, print_capacity + 1> characters{};
  const std::size_t length = language::build_string(line, 1, c0, characters).length;

  const auto [x, y, w, h] = text.box;
  // A zero box, as before any TEXT, holds no letter.
  if (w == 0.0f || h == 0.0f) return;
  const float u = c0.letters[static_cast<std::size_t>(text.first_variable)];
  const float v = c0.letters[static_cast<std::size_t>(text.second_variable)];
  const auto text_end = static_cast<float>(double{x} + double{w} * static_cast<double>(length));
  const auto text_top = static_cast<float>(double{y} + double{h});
  if (!language::lies_between(x, u, text_end) || !language::lies_between(y, v, text_top)) return;

  const double k = (double{u} - x) / w;
  const double cell = std::floor(k);
  if (!(cell >= 0.0 && cell < static_cast<double>(length))) return;
  const auto code = static_cast<unsigned char>(characters[static_cast<std::size_t>(cell)]);
  const double fx = (k - cell) * glyph_cell;
  const double fy = (double{v} - y) / h;
  if (code <= 32 || code >= 96 || !(fx <= 1.0)) return;

  const auto slot = static_cast<std::size_t>(code - first_glyph_code);
  if (slot >= font.size() || font[slot].tokens == nullptr || font[slot].text == nullptr) return;
  const LineRef glyph{*font[slot].tokens, *font[slot].text};
  if (slot < glyph_shapes.size()) {
    region_test(glyph, 0, c0, static_cast<float>(fx), static_cast<float>(fy), glyph_shapes[slot]);
  } else {
    region_test(glyph, 0, c0, static_cast<float>(fx), static_cast<float>(fy));
  }
}

// MARK px , py : region
void print_statement(const LineRef& line, VariableSet& c0, const TextSetting& text, Font font) {
  print_statement(line, c0, text, font, {});
}

void mark_statement(const LineRef& line, VariableSet& c0) {
  RegionReader reader(line, c0, 1);
  const auto px = static_cast<float>(reader.number());
  reader.take(reader.peek());  // the separator, whatever it is
  const auto py = static_cast<float>(reader.number());
  region_test(line, reader.position(), c0, px, py);
}

void mark_statement(const LineRef& line, VariableSet& c0, RegionShape& shape) {
  RegionReader reader(line, c0, 1);
  const auto px = static_cast<float>(reader.number());
  reader.take(reader.peek());  // the separator, whatever it is
  const auto py = static_cast<float>(reader.number());
  region_test(line, reader.position(), c0, px, py, shape);
}

}  // namespace korvand::execution
