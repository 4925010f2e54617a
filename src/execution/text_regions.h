#pragma once
// TEXT, PRINT and MARK: conditions, not drawing. Inside a draw loop the body computes a point of
// a surface; PRINT and MARK are true when the loop's surface coordinates fall inside a letter of
// a text or inside a region written on the MARK line, so a body that changes the colour in
// their block paints letters and marks onto any surface.
//
// Regions are outlines written in tokens (the glyphs of the user font are regions too):
//   region := group { ∩ group }          inside when inside any group
//   group  := item { ■ item }            inside when an item votes in and none votes out
//   item   := x , y « rx [, ry]          ellipse: in when d <= 1, else out
//           | x , y » rx [, ry]          ellipse: in when d >= 1, else out
//           | x , y edge { edge }        edges from vertex to vertex, see below
//           | x , y                      no vote
//   edge   := ◄ x , y | ► x , y | ▲ x , y | ▼ x , y
// An edge's marker tells on which side of it the region lies: ◄ left, ► right, ▲ above,
// ▼ below. ◄ and ► count where the edge crosses the horizontal line through the point, ▲ and ▼
// where it crosses the vertical one; a crossing on the region's side counts +1, on the other
// side -1, and the item votes by the sign of the sum. A closed outline marked on its inner side
// therefore votes in for a point inside it and not at all beside it; marked on its outer side
// it votes out inside, which carves a hole into its group.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "execution/execution_state.h"
#include "execution/region_shapes.h"
#include "language/tokens.h"
#include "language/variables.h"

namespace korvand::execution {

// Region tokens: code          character (code page 437)
namespace region {
inline constexpr std::uint8_t edge_left = 49;    // ◄ (17): the region lies on its left
inline constexpr std::uint8_t edge_right = 50;   // ► (16): on its right
inline constexpr std::uint8_t edge_up = 51;      // ▲ (30): above it
inline constexpr std::uint8_t edge_down = 52;    // ▼ (31): below it
inline constexpr std::uint8_t separator = 54;    // , between coordinates and radii
inline constexpr std::uint8_t cap = 55;          // ∩ (239): joins groups
inline constexpr std::uint8_t square = 56;       // ■ (254): joins the items of a group
inline constexpr std::uint8_t ellipse_in = 63;   // « (174)
inline constexpr std::uint8_t ellipse_out = 64;  // » (175)
}  // namespace region

// A glyph of the user font as its owner keeps it: the tokens and the text they were made from.
// Token 0 is the character; the region starts at token 1. Empty when the font has no glyph.
struct GlyphLine {
  const language::TokenLine* tokens = nullptr;
  std::string* text = nullptr;
};

inline constexpr int first_glyph_code = 32;
inline constexpr std::size_t glyph_count = 64;  // codes 32 to 95
// Indexed by character code - 32; a shorter span simply has no glyphs beyond it.
using Font = std::span<const GlyphLine>;

// Tests the point against the region that follows the token at index, evaluating its
// expressions in set; leaves 1 (inside) or 0 in set.condition and returns the index after the
// region. Reads no further than the line's terminator.
std::size_t region_test(const language::LineRef& line, std::size_t index,
                        language::VariableSet& set, float px, float py);
// The same, from the shape the region had when it was last read here (read anew when it starts
// elsewhere): a region of plain numbers is read once.
std::size_t region_test(const language::LineRef& line, std::size_t index,
                        language::VariableSet& set, float px, float py, RegionShape& shape);

// TEXT U , V AT x , y SIZE w , h: the variables that locate a point in the text, the corner
// where the text starts, the width of a character cell and the height of the text.
void text_statement(const language::LineRef& line, language::VariableSet& c0, TextSetting& text);

// PRINT string list: the text (at most 63 characters) laid out from the TEXT corner, one cell
// of width w per character, of which the glyph takes the first 1 / 1.08 and the rest is the gap.
// Leaves 1 in C0's condition when the point (U, V) lies on a glyph's region. Before any TEXT,
// with a zero width or height, on a blank, a lower-case letter or a character the font lacks,
// the result is 0.
void print_statement(const language::LineRef& line, language::VariableSet& c0,
                     const TextSetting& text, Font font);
// The same, keeping the glyphs' regions read in glyph_shapes (by character code - 32).
void print_statement(const language::LineRef& line, language::VariableSet& c0,
                     const TextSetting& text, Font font, std::span<RegionShape> glyph_shapes);

// MARK px , py : region: leaves the region test of the point in C0's condition.
void mark_statement(const language::LineRef& line, language::VariableSet& c0);
// The same, keeping the region read in shape.
void mark_statement(const language::LineRef& line, language::VariableSet& c0, RegionShape& shape);

}  // namespace korvand::execution
