/*
 * Checks the drawing layer of the text screen cell by cell, counting columns and rows from 1. The
 * fixture gives a test a cleared TextScreen over its own video memory. Text goes out at the
 * position and attribute set by place, while boxes and nested pages rely on a stack of saved areas
 * that restore_area takes back, last one first.
 */
#include <gtest/gtest.h>

#include "support/scripted_console.h"
#include "textui/textui.h"

namespace korvand::textui {
namespace {

using korvand::testing::attribute_at;
using korvand::testing::cells_text;

struct ScreenFixture : ::testing::Test {
  // The screen is built from this memory, so it must be declared first.
  platform::VideoMemory video;
  TextScreen screen{video.text};
  void SetUp() override { clear_screen(screen); }
};

TEST_F(ScreenFixture, PutFieldCutsAndPads) {
  struct Case {
    std::string text;
    int width;
    std::string shown;
  } cases[] = {{"ABCDEFGH", 3, "ABC"}, {"", 4, "    "}, {"AB", 4, "AB  "}};
  for (const auto& c : cases) {
    place(screen, 10, 5, 0x7A);
    put_field(screen, c.text, c.width);
    EXPECT_EQ(cells_text(screen, 5, 10, 9 + c.width), c.shown) << c.text;
    // The column moves by the field width, not by the text length: eight letters in a field of 3
    // starting at column 10 leave it at 13.
    EXPECT_EQ(screen.column, 10 + c.width);
  }
}

TEST_F(ScreenFixture, LineWindowShowsSeventyTwoCellsFromTheOffset) {
  std::string line(100, 'x');
  line[0] = 'A';
  line[80] = 'B';
  place(screen, 1, 7, 0x7A);
  put_line_window(screen, line, 0);
  EXPECT_EQ(cells_text(screen, 7, 1, 72), "A" + std::string(71, 'x'));
  EXPECT_EQ(cells_text(screen, 7, 73, 73), " ");
  place(screen, 1, 7, 0x7A);
  // From offset 80 a line of 100 has 20 characters left, so 52 blanks must follow to wipe the
  // earlier window. An offset past the end gives 72 blanks.
  put_line_window(screen, line, 80);
  EXPECT_EQ(cells_text(screen, 7, 1, 72), "B" + std::string(19, 'x') + std::string(52, ' '));
  place(screen, 1, 7, 0x7A);
  put_line_window(screen, line, 150);
  EXPECT_EQ(cells_text(screen, 7, 1, 72), std::string(72, ' '));
}

TEST_F(ScreenFixture, BoxWithShadowRestoresExactly) {
  for (int row = 1; row <= 50; ++row) {
    place(screen, 1, row, 0x1E);
    for (int i = 0; i < 80; ++i) put_char(screen, static_cast<std::uint8_t>('a' + (row + i) % 26));
  }
  const auto before = video.text;
  // The saved area reaches one column and one row beyond the box, to 21 and 16, because the shadow
  // falls there. Saving just the box would leave the shadow behind after the restore.
  save_area(screen, 10, 10, 21, 16);
  draw_box(screen, 10, 10, 20, 15, 0x4E);
  EXPECT_EQ(attribute_at(screen, 10, 10), 0x4E);
  EXPECT_EQ(attribute_at(screen, 21, 11), 0x80);  // right shadow starts one row down
  EXPECT_EQ(attribute_at(screen, 21, 10), 0x1E);
  EXPECT_EQ(attribute_at(screen, 11, 16), 0x80);  // bottom shadow starts one column right
  EXPECT_EQ(attribute_at(screen, 10, 16), 0x1E);
  EXPECT_EQ(screen.at(11, 16).character, before[15 * 80 + 10].character);  // shadow keeps text
  restore_area(screen);
  EXPECT_EQ(video.text, before);
  EXPECT_TRUE(screen.saved.empty());
}

TEST_F(ScreenFixture, FramesUseTheirCorners) {
  draw_frame(screen, 2, 2, 6, 4, 0x7A);
  EXPECT_EQ(cells_text(screen, 2, 2, 6), "\xDA\xC4\xC4\xC4\xBF");
  EXPECT_EQ(cells_text(screen, 3, 2, 6), "\xB3   \xB3");
  EXPECT_EQ(cells_text(screen, 4, 2, 6), "\xC0\xC4\xC4\xC4\xD9");
  draw_double_frame(screen, 2, 2, 6, 4, 0x02);
  EXPECT_EQ(cells_text(screen, 2, 2, 6), "\xC9\xCD\xCD\xCD\xBB");
  EXPECT_EQ(cells_text(screen, 4, 2, 6), "\xC8\xCD\xCD\xCD\xBC");
}

TEST_F(ScreenFixture, NestedPagesShadowTheirParent) {
  draw_page(screen, 0);
  draw_page(screen, 1);
  draw_page(screen, 2);
  // The main page saves nothing, so three pages leave two saved areas. Levels 0, 1 and 2 have
  // their corners at column 1 row 5, column 2 row 6 and column 3 row 7.
  EXPECT_EQ(screen.saved.size(), 2u);
  // Level 1's frame stays visible one column left and one row above level 2, recoloured.
  EXPECT_EQ(cells_text(screen, 6, 2, 2), "\xDA");
  EXPECT_EQ(attribute_at(screen, 2, 6), 0x8A);
  EXPECT_EQ(attribute_at(screen, 10, 6), 0x8A);
  EXPECT_EQ(attribute_at(screen, 3, 7), 0x7A);  // level 2's own corner
  EXPECT_EQ(cells_text(screen, 7, 3, 3), "\xDA");
  restore_area(screen);
  restore_area(screen);
  EXPECT_TRUE(screen.saved.empty());
  EXPECT_EQ(attribute_at(screen, 2, 6), 0x7A);  // only the main page remains
  EXPECT_EQ(cells_text(screen, 5, 1, 1), "\xDA");
}

TEST_F(ScreenFixture, WritesOutsideTheScreenAreDropped) {
  place(screen, 79, 50, 0x7A);
  put_text(screen, "ABCD");
  EXPECT_EQ(cells_text(screen, 50, 79, 80), "AB");
  draw_box(screen, 75, 48, 80, 50, 0x1E);  // its shadow falls off the screen
  restore_area(screen);                    // nothing saved: no change, no crash
  SUCCEED();
}

TEST(TextScreen, InitSetsTheRoleColoursInTheirSlots) {
  platform::VideoMemory video;
  std::array<platform::Rgb6, 16> colours{};
  // Red carries the role number, so a colour read back from a slot tells which role was put there.
  // The values stay within the six bits of a colour register.
  for (int role = 0; role < 16; ++role)
    colours[static_cast<std::size_t>(role)] = {static_cast<std::uint8_t>(role), 1, 2};
  init_text_screen(video, colours);
  EXPECT_FALSE(video.default_palette_loading);
  for (int role = 0; role < 16; ++role) {
    EXPECT_EQ(platform::slot_colour(video, role_slot[static_cast<std::size_t>(role)]).red, role);
  }
}

}  // namespace
}  // namespace korvand::textui
