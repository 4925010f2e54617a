// TEXT, PRINT, MARK and the region test.

#include "execution/text_regions.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "language/codes.h"
#include "language/expressions.h"
#include "language/strings.h"

namespace korvand::execution {
namespace {

using language::LineRef;
using language::VariableSet;

constexpr std::size_t print_capacity = 63;
constexpr double glyph_cell = 1.08;  // a cell is this many glyph widths: the rest is the gap

constexpr bool is_edge(std::uint8_t code) {
  return code >= region::edge_left && code <= region::edge_down;
}

// Walks a region's tokens, evaluating its expressions in one set.
class RegionReader {
 public:
  RegionReader(LineRef line, VariableSet& set, std::size_t index)
      : line_(line), set_(set), next_(index) {}

  double number() {
    next_ = language::evaluate_expression(line_, next_, set_);
    return set_.value;
  }
  // x , y
  void pair(double& x, double& y) {
    x = number();
    take(region::separator);
    y = number();
  }
  std::uint8_t peek() const { return line_.code(next_); }
  bool take(std::uint8_t code) {
    if (peek() != code || code == language::code::end) return false;
    ++next_;
    return true;
  }
  std::size_t position() const { return next_; }

 private:
  LineRef line_;
  VariableSet& set_;
  std::size_t next_;
};

// A term whose radius is not above 0 counts as 0.
double ellipse_term(double centre, double point, double radius) {
  if (!(radius > 0.0)) return 0.0;
  const double t = (centre - point) / radius;
  return t * t;
}

// x , y « rx [, ry]  or  x , y » rx [, ry], the marker still unread.
int ellipse_vote(RegionReader& reader, double x1, double y1, double px, double py) {
  const bool inside_marker = reader.peek() == region::ellipse_in;
  reader.take(reader.peek());
  const double rx = reader.number();
  const double ry = reader.take(region::separator) ? reader.number() : rx;
  const double d = std::sqrt(ellipse_term(x1, px, rx) + ellipse_term(y1, py, ry));
  if (inside_marker) return d <= 1.0 ? 1 : -1;
  return d >= 1.0 ? 1 : -1;
}

// What one edge from a to b adds to the item's count: +1 for a crossing on the side its marker
// names, -1 for one on the other side, 0 when it does not cross the point's line.
int edge_count(std::uint8_t marker, double xa, double ya, double xb, double yb, double px,
               double py) {
  if (marker == region::edge_left || marker == region::edge_right) {
    if (!((ya <= py && py < yb) || (yb <= py && py < ya))) return 0;
    const double xc = xa + (py - ya) * (xa - xb) / (ya - yb);
    if (marker == region::edge_left) return xc >= px ? 1 : -1;
    return xc <= px ? 1 : -1;
  }
  if (!((xa <= px && px < xb) || (xb <= px && px < xa))) return 0;
  const double yc = ya + (px - xa) * (ya - yb) / (xa - xb);
  if (marker == region::edge_up) return py < yc ? -1 : 1;
  return py > yc ? -1 : 1;
}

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
  return count > 0 ? 1 : (count < 0 ? -1 : 0);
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

std::int16_t letter_index(std::uint8_t code) {
  return language::is_letter_code(code) ? static_cast<std::int16_t>(code - 'A') : 0;
}

}  // namespace

std::size_t region_test(LineRef line, std::size_t index, VariableSet& set, float px, float py) {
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

void text_statement(LineRef line, VariableSet& c0, TextSetting& text) {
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

void print_statement(LineRef line, VariableSet& c0, const TextSetting& text, Font font) {
  c0.condition = 0;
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
  region_test({*font[slot].tokens, *font[slot].text}, 0, c0, static_cast<float>(fx),
              static_cast<float>(fy));
}

// MARK px , py : region
void mark_statement(LineRef line, VariableSet& c0) {
  RegionReader reader(line, c0, 1);
  const auto px = static_cast<float>(reader.number());
  reader.take(reader.peek());  // the separator, whatever it is
  const auto py = static_cast<float>(reader.number());
  region_test(line, reader.position(), c0, px, py);
}

}  // namespace korvand::execution
