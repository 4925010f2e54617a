/*
 * Checks the drawing routines of the 320 by 200 graphics screen by looking at the bytes they leave
 * in a Screen. Glyphs are read back as rows of bits and compared with the expected table, while
 * text, numbers and outlines are compared by pixel counts, end positions or a second screen drawn
 * glyph by glyph. The last two tests cover clipping at the borders and the switch into graphics
 * mode.
 */
#include "video/graphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace korvand::video {
namespace {

int lit(const Screen& screen, std::uint8_t colour) {
  return static_cast<int>(std::count(screen.begin(), screen.end(), colour));
}

// The glyph drawn at (x, y) as seven rows of five bits, in the font table's form.
std::string rows_at(const Screen& screen, int x, int y, std::uint8_t colour) {
  std::string rows;
  for (int r = 0; r < 7; ++r) {
    int bits = 0;
    for (int c = 0; c < 5; ++c) {
      // The leftmost pixel ends up as the highest of five bits. A row with its three middle pixels
      // lit runs through 0, 1, 3, 7 and 14, which is written as 0E.
      bits = bits * 2 + (screen[static_cast<std::size_t>((y + r) * 320 + x + c)] == colour);
    }
    static constexpr char digits[] = "0123456789ABCDEF";
    rows += {digits[bits >> 4], digits[bits & 15], ' '};
  }
  rows.pop_back();
  return rows;
}

TEST(BuiltInFont, GlyphsAsTabled) {
  const struct {
    char character;
    const char* rows;
  } cases[] = {
      {'0', "0E 11 13 15 19 11 0E"},    {'3', "1F 02 04 02 01 11 0E"},
      {'9', "0E 11 11 0F 01 02 0C"},    {'A', "0E 11 11 1F 11 11 11"},
      {'J', "07 02 02 02 02 12 0C"},    {'Q', "0E 11 11 11 15 12 0D"},
      {'Z', "1F 01 02 04 08 10 1F"},    {'.', "00 00 00 00 00 0C 0C"},
      {':', "00 0C 0C 00 0C 0C 00"},    {'e', "00 00 0E 11 1F 10 0E"},
      {'\x18', "00 04 0E 15 04 04 00"}, {'\x1B', "00 04 08 1F 08 04 00"},
      {'>', "08 04 02 01 02 04 08"},    {' ', "00 00 00 00 00 00 00"},
      {'a', "00 00 00 00 00 00 00"},    {'#', "00 00 00 00 00 00 00"},
  };
  for (const auto& c : cases) {
    Screen screen{};
    draw_glyph(screen, 100, 50, 7, c.character);
    EXPECT_EQ(rows_at(screen, 100, 50, 7), c.rows) << c.character;
    // Nothing outside the 5 x 7 cell.
    int inside = 0;
    for (int r = 0; r < 7; ++r) {
      for (int col = 0; col < 5; ++col)
        inside += screen[static_cast<std::size_t>((50 + r) * 320 + 100 + col)] == 7;
    }
    // Equal counts mean that no pixel of this colour lies outside the cell. For characters without
    // a glyph, such as the small a, both counts are 0.
    EXPECT_EQ(lit(screen, 7), inside) << c.character;
  }
}

TEST(BuiltInFont, TextAndNumbersAdvanceSixPixels) {
  Screen screen{};
  // The result is the x position after the last character, a trailing blank included: 2 + 7 * 6 =
  // 44. A character without a glyph still takes its six pixels, so Hi ends at 22.
  EXPECT_EQ(draw_text(screen, 2, 2, 9, "VIDEO: "), 44);
  Screen hi{};
  EXPECT_EQ(draw_text(hi, 10, 10, 9, "Hi"), 22);
  Screen h{};
  draw_glyph(h, 10, 10, 9, 'H');
  EXPECT_EQ(hi, h);  // the small i draws nothing

  Screen number{};
  EXPECT_EQ(draw_number(number, 30, 20, 5, 125), 48);
  Screen expected{};
  draw_glyph(expected, 30, 20, 5, '1');
  draw_glyph(expected, 36, 20, 5, '2');
  draw_glyph(expected, 42, 20, 5, '5');
  EXPECT_EQ(number, expected);
  Screen negative{};
  EXPECT_EQ(draw_number(negative, 0, 0, 5, -7), 12);
  EXPECT_EQ(rows_at(negative, 0, 0, 5), "00 00 00 1F 00 00 00");
  EXPECT_EQ(draw_text(negative, 0, 0, 5, std::string("AB\0C", 4)), 12);  // a terminator ends it
}

TEST(Outline, TouchesExactlyTheBorder) {
  Screen screen{};
  draw_outline(screen, 0, 0, 319, 199, 3);
  // Two full rows of 320 and two columns of 198 between them make 1036, with the corners counted
  // once. Together with the loops below, this shows that the inside stays untouched.
  EXPECT_EQ(lit(screen, 3), 1036);
  for (int x = 0; x < 320; ++x) {
    EXPECT_EQ(screen[static_cast<std::size_t>(x)], 3);
    EXPECT_EQ(screen[static_cast<std::size_t>(199 * 320 + x)], 3);
  }
  for (int y = 0; y < 200; ++y) {
    EXPECT_EQ(screen[static_cast<std::size_t>(y * 320)], 3);
    EXPECT_EQ(screen[static_cast<std::size_t>(y * 320 + 319)], 3);
  }
}

TEST(Graphics, NothingIsWrittenOutsideTheScreen) {
  // Screens side by side in one block: a stray write would land in a neighbour.
  std::array<Screen, 3> screens{};
  Screen& screen = screens[1];
  // All four sides of this outline lie off the screen, so it must draw nothing. Of the three Ws in
  // the next call the first just fits in columns 315 to 319, and the others start at 321 and 327.
  draw_outline(screen, -5, -5, 330, 210, 4);
  draw_text(screen, 315, 196, 4, "WWW");
  draw_text(screen, -3, -3, 4, "88");
  draw_glyph(screen, 400, 300, 4, '8');
  EXPECT_EQ(lit(screens[0], 4), 0);
  EXPECT_EQ(lit(screens[2], 4), 0);
  // What falls inside is drawn: the W's top corners at (315, 196) and (319, 196), the last row
  // of the first 8 (columns -2 to 0) at y = 3.
  EXPECT_EQ(screen[196 * 320 + 315], 4);
  EXPECT_EQ(screen[196 * 320 + 319], 4);
  EXPECT_EQ(screen[3 * 320 + 0], 4);
  EXPECT_EQ(screen[3 * 320 + 1], 0);
}

TEST(Graphics, ModeSetsTheChart) {
  platform::VideoMemory video;
  // The flag and the pixels start with the opposite of what is expected, so that a call that
  // leaves them alone fails the test.
  video.default_palette_loading = false;
  video.pixels.fill(9);
  Palette chart{};
  for (std::size_t i = 0; i < chart.size(); ++i) {
    chart[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i / 2),
                static_cast<std::uint8_t>(255 - i)};
  }
  set_graphics_mode(video, chart);
  EXPECT_EQ(video.mode, platform::DisplayMode::graphics);
  EXPECT_TRUE(video.default_palette_loading);
  EXPECT_TRUE(std::all_of(video.pixels.begin(), video.pixels.end(), [](auto p) { return p == 0; }));
  // Registers keep the low six bits of a value, so the blue of entry 10, 245, becomes 53, and the
  // red of entry 200 becomes 8.
  EXPECT_EQ(video.colour_registers[10], (platform::Rgb6{10, 5, 245 & 63}));
  EXPECT_EQ(video.colour_registers[200], (platform::Rgb6{200 & 63, 100 & 63, 55}));
  Screen filled{};
  fill_screen(filled, 17);
  EXPECT_EQ(lit(filled, 17), 64000);
}

}  // namespace
}  // namespace korvand::video
