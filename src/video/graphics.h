#pragma once
// The graphics screen's small shared operations: entering the 320 x 200 x 256 mode with a colour
// chart, filling, a one-pixel outline, and texts and numbers in a built-in 5 x 7 font that needs
// no font file. None of them writes outside the screen, whatever the coordinates.

#include <cstdint>
#include <string_view>

#include "platform/platform.h"
#include "render/screen.h"
#include "video/palette.h"

namespace korvand::video {

using render::Screen;

// Pixels a glyph of the built-in font advances.
inline constexpr int glyph_advance = 6;

// The adapter reloads its default colours on mode changes from now on; the screen is clear.
void set_graphics_mode(platform::VideoMemory& video, const Palette& chart);
void fill_screen(Screen& screen, std::uint8_t colour);
// Columns x1 and x2 from row y1 to y2 and rows y1 and y2 from column x1 to x2, inclusive.
void draw_outline(Screen& screen, int x1, int y1, int x2, int y2, std::uint8_t colour);
// One character with its top-left corner at (x, y): set bits in the colour, no background.
// Digits, capitals, ". , : + - < > e" and the arrows 24 to 27 have glyphs; every other
// character is blank.
void draw_glyph(Screen& screen, int x, int y, std::uint8_t colour, char character);
// Returns x after the text, 6 pixels a character.
int draw_text(Screen& screen, int x, int y, std::uint8_t colour, std::string_view text);
// Decimal, a minus sign before negative numbers; returns x after the number.
int draw_number(Screen& screen, int x, int y, std::uint8_t colour, long number);

}  // namespace korvand::video
