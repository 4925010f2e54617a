/*
 * Draws text, boxes and frames into an array of cells, with positions counted from 1. The writing
 * functions share the column, row and colour that place sets, and put_char moves the column on.
 * Writes outside 80 by 50 are dropped cell by cell, so callers may draw over the edge. Saved areas
 * form a stack: what was saved last is restored first, so saves and restores must nest.
 */
#include <algorithm>
#include <string>

#include "textui/textui.h"

namespace korvand::textui {
namespace {

bool on_screen(int column, int row) {
  return column >= 1 && column <= 80 && row >= 1 && row <= 50;
}

void write_cell(TextScreen& screen, int column, int row, std::uint8_t character,
                std::uint8_t attribute) {
  if (on_screen(column, row)) screen.at(column, row) = {character, attribute};
}

void set_attribute(TextScreen& screen, int column, int row, std::uint8_t attribute) {
  if (on_screen(column, row)) screen.at(column, row).attribute = attribute;
}

// The order of the members matters, as the two tables below fill them by position.
struct FrameChars {
  std::uint8_t horizontal, vertical, top_left, top_right, bottom_left, bottom_right;
};
constexpr FrameChars single_frame{196, 179, 218, 191, 192, 217};
constexpr FrameChars double_frame{205, 186, 201, 187, 200, 188};

void frame(TextScreen& screen, int left, int top, int right, int bottom, std::uint8_t attribute,
           const FrameChars& chars) {
  // The sides are drawn first and the corners last, because the sides run through three of the
  // corner cells.
  for (int c = left; c < right; ++c) {
    write_cell(screen, c, top, chars.horizontal, attribute);
    write_cell(screen, c, bottom, chars.horizontal, attribute);
  }
  for (int r = top; r < bottom; ++r) {
    write_cell(screen, left, r, chars.vertical, attribute);
    write_cell(screen, right, r, chars.vertical, attribute);
  }
  write_cell(screen, left, top, chars.top_left, attribute);
  write_cell(screen, right, top, chars.top_right, attribute);
  write_cell(screen, left, bottom, chars.bottom_left, attribute);
  write_cell(screen, right, bottom, chars.bottom_right, attribute);
}

void write_area(TextScreen& screen, const SavedArea& area) {
  std::size_t i = 0;
  for (int r = area.top; r <= area.bottom; ++r) {
    // The index moves on for cells off the screen too, since save_area stored a filler for them;
    // otherwise the following cells would shift.
    for (int c = area.left; c <= area.right; ++c, ++i) {
      if (on_screen(c, r)) screen.at(c, r) = area.cells[i];
    }
  }
}

}  // namespace

void clear_screen(TextScreen& screen) {
  screen.cells.fill(TextCell{' ', attr::cleared});
}

void place(TextScreen& screen, int column, int row, std::uint8_t attribute) {
  // The position isn't checked here; cells off the screen are skipped when written.
  screen.column = column;
  screen.row = row;
  screen.attribute = attribute;
}

void set_colour(TextScreen& screen, std::uint8_t attribute) {
  screen.attribute = attribute;
}

void put_char(TextScreen& screen, std::uint8_t character) {
  write_cell(screen, screen.column, screen.row, character, screen.attribute);
  // Moves on even when the cell was dropped. There is no wrap: text past column 80 is lost and
  // doesn't continue on the next row.
  ++screen.column;
}

void put_text(TextScreen& screen, std::string_view text) {
  for (char c : text) put_char(screen, static_cast<std::uint8_t>(c));
}

// Writes exactly width cells, cutting longer text and filling shorter text with blanks, so it also
// wipes what was there before.
void put_field(TextScreen& screen, std::string_view text, int width) {
  for (int i = 0; i < width; ++i) {
    const auto index = static_cast<std::size_t>(i);
    put_char(screen, index < text.size() ? static_cast<std::uint8_t>(text[index]) : ' ');
  }
}

void put_number(TextScreen& screen, long number) {
  put_text(screen, std::to_string(number));
}

void put_line_window(TextScreen& screen, std::string_view line, int offset) {
  const auto start = static_cast<std::size_t>(std::max(offset, 0));
  // substr throws for a start past the end, so that case gives an empty view and 72 blanks. A line
  // of 80 characters at offset 70 shows its last 10.
  put_field(screen, start < line.size() ? line.substr(start) : std::string_view{}, 72);
}

void fill_area(TextScreen& screen, int left, int top, int right, int bottom,
               std::uint8_t attribute) {
  for (int r = top; r <= bottom; ++r) {
    for (int c = left; c <= right; ++c) write_cell(screen, c, r, ' ', attribute);
  }
}

void draw_box(TextScreen& screen, int left, int top, int right, int bottom,
              std::uint8_t attribute) {
  fill_area(screen, left, top, right, bottom, attribute);
  // The shadow changes the colour only, so the text under it stays readable. A box from 10,5 to
  // 20,8 shades column 21 in rows 6 to 9 and row 9 in columns 11 to 20; a saved area must be that
  // much larger than the box.
  for (int r = top + 1; r <= bottom + 1; ++r) set_attribute(screen, right + 1, r, attr::box_shadow);
  for (int c = left + 1; c <= right; ++c) set_attribute(screen, c, bottom + 1, attr::box_shadow);
}

void draw_frame(TextScreen& screen, int left, int top, int right, int bottom,
                std::uint8_t attribute) {
  frame(screen, left, top, right, bottom, attribute, single_frame);
}

void draw_double_frame(TextScreen& screen, int left, int top, int right, int bottom,
                       std::uint8_t attribute) {
  frame(screen, left, top, right, bottom, attribute, double_frame);
}

void save_area(TextScreen& screen, int left, int top, int right, int bottom) {
  SavedArea area{left, top, right, bottom, {}};
  for (int r = top; r <= bottom; ++r) {
    for (int c = left; c <= right; ++c) {
      // A filler for cells off the screen keeps the count at rows times columns, which write_area
      // relies on.
      area.cells.push_back(on_screen(c, r) ? screen.at(c, r) : TextCell{});
    }
  }
  screen.saved.push_back(std::move(area));
}

void restore_area(TextScreen& screen) {
  if (screen.saved.empty()) return;  // an unpaired restore must not touch the screen
  write_area(screen, screen.saved.back());
  screen.saved.pop_back();
}

// Puts the saved cells back but keeps them on the stack, so a restore_area is still due.
void redraw_saved_area(TextScreen& screen) {
  if (!screen.saved.empty()) write_area(screen, screen.saved.back());
}

void draw_page(TextScreen& screen, int level) {
  const int n = level;
  // Pages above level 0 cover another one and leave a saved area for the caller to restore. It
  // starts one column and one row before the page to include the shadow, which here lies to the
  // left and above.
  if (n > 0) save_area(screen, n, n + 4, n + 76, n + 43);
  fill_area(screen, n + 1, n + 5, n + 76, n + 43, attr::page);
  draw_frame(screen, n + 1, n + 5, n + 76, n + 43, attr::page);
  if (n > 0) {
    for (int c = n; c <= n + 75; ++c) set_attribute(screen, c, n + 4, attr::page_shadow);
    for (int r = n + 4; r <= n + 42; ++r) set_attribute(screen, n, r, attr::page_shadow);
  }
}

void init_text_screen(platform::VideoMemory& video, const std::array<platform::Rgb6, 16>& colours) {
  // The mode is set twice: with this flag on before the registers are filled, and with it off
  // afterwards.
  video.default_palette_loading = true;
  platform::set_text_mode(video);
  video.default_palette_loading = false;
  for (std::size_t role = 0; role < role_slot.size(); ++role) {
    const auto slot = static_cast<std::size_t>(role_slot[role]);
    // The palette entry points to the colour register of the same number, so a slot's colour is
    // found under its own index.
    video.palette_registers[slot] = static_cast<std::uint8_t>(slot);
    // Keeps the low six bits, so a value above 63 wraps instead of stopping at the top: 70 becomes
    // 6.
    video.colour_registers[slot] = {static_cast<std::uint8_t>(colours[role].red & 63),
                                    static_cast<std::uint8_t>(colours[role].green & 63),
                                    static_cast<std::uint8_t>(colours[role].blue & 63)};
  }
  platform::set_text_mode(video);
}

}  // namespace korvand::textui
