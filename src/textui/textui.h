#pragma once
// The 80 x 50 text screen of every menu, editor and box: output primitives, pages and the
// saved-area stack, keys with the mouse turned into keys, message boxes, key hints, reports and
// the one line editor. Screens draw into cells; the machine presents them.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace korvand::textui {

using platform::TextCell;

// Key codes: a character, or the scan code alone for an extended key (so Up and "H" share 72).
namespace key {
inline constexpr int ctrl_enter = 10;
inline constexpr int backspace = 8;
inline constexpr int tab = 9;
inline constexpr int enter = 13;
inline constexpr int esc = 27;
inline constexpr int f1 = 59, f2 = 60, f3 = 61, f4 = 62, f5 = 63, f6 = 64, f7 = 65, f8 = 66,
                     f9 = 67, f10 = 68, f11 = 133, f12 = 134;
inline constexpr int home = 71, up = 72, page_up = 73, left = 75, right = 77, end = 79, down = 80,
                     page_down = 81, ins = 82, del = 83;
inline constexpr int ctrl_left = 115, ctrl_right = 116, ctrl_end = 117, ctrl_page_down = 118,
                     ctrl_home = 119, ctrl_page_up = 132, ctrl_up = 141, ctrl_down = 145,
                     ctrl_ins = 146, ctrl_del = 147, alt_page_up = 153, alt_page_down = 161;
inline constexpr int redraw = 255;  // edit_field of a detail line: the caller must redraw
constexpr int ctrl(char letter) {
  return letter - 'A' + 1;
}
}  // namespace key

// Attributes of the colour roles as the whole system uses them.
namespace attr {
inline constexpr std::uint8_t title_border = 0x02, title_text = 0x03, cleared = 0x07,
                              title_highlight = 0x0C, hint_selected = 0x0F, message = 0x1E,
                              saving = 0x1F, error = 0x4E, video_error = 0x4F, not_found = 0x5F,
                              memory_error = 0x6E, page = 0x7A, page_highlight = 0x7F,
                              field_text = 0x79, field = 0x59, field_ctrl = 0x5F, cursor = 0xDB,
                              box_shadow = 0x80, page_shadow = 0x8A;
}

// Text-screen colour slot of each environment colour role, in the roles' stored order.
inline constexpr std::array<int, 16> role_slot = {7,  8, 10, 15, 11, 13, 9, 5,
                                                  14, 1, 4,  6,  3,  12, 2, 0};

struct SavedArea {
  int left = 0, top = 0, right = 0, bottom = 0;
  std::vector<TextCell> cells;  // row by row
};

// The screen model: cells (the display's text memory), output position and attribute, and the
// stack of saved areas through which every window restores what it covered.
struct TextScreen {
  explicit TextScreen(std::array<TextCell, platform::text_cell_count>& memory) : cells(memory) {}
  std::array<TextCell, platform::text_cell_count>& cells;
  int column = 1;  // 1 to 80
  int row = 1;     // 1 to 50
  std::uint8_t attribute = attr::cleared;
  std::vector<SavedArea> saved;

  TextCell& at(int col, int r) { return cells[static_cast<std::size_t>((r - 1) * 80 + col - 1)]; }
};

// Output primitives. Coordinates count from 1; writes outside the screen are dropped.
void clear_screen(TextScreen& screen);
void place(TextScreen& screen, int column, int row, std::uint8_t attribute);
void set_colour(TextScreen& screen, std::uint8_t attribute);
void put_text(TextScreen& screen, std::string_view text);
void put_field(TextScreen& screen, std::string_view text, int width);
void put_char(TextScreen& screen, std::uint8_t character);
void put_number(TextScreen& screen, long number);
void put_line_window(TextScreen& screen, std::string_view line, int offset);
void draw_box(TextScreen& screen, int left, int top, int right, int bottom, std::uint8_t attribute);
void fill_area(TextScreen& screen, int left, int top, int right, int bottom,
               std::uint8_t attribute);
void draw_frame(TextScreen& screen, int left, int top, int right, int bottom,
                std::uint8_t attribute);
void draw_double_frame(TextScreen& screen, int left, int top, int right, int bottom,
                       std::uint8_t attribute);
void save_area(TextScreen& screen, int left, int top, int right, int bottom);
void restore_area(TextScreen& screen);
void redraw_saved_area(TextScreen& screen);
void draw_page(TextScreen& screen, int level);

// Sets the text mode and the sixteen slots to the environment colours (stored role order).
void init_text_screen(platform::VideoMemory& video, const std::array<platform::Rgb6, 16>& colours);

// State of the line editor that the detail editor shares: cursor and horizontal offset.
struct FieldState {
  int cursor = 0;
  int offset = 0;
};

// Everything a screen needs to talk to the user: the machine, the text screen and the state
// that the key, mouse and field routines keep between calls.
struct Console {
  explicit Console(platform::Machine& m) : machine(m), screen(m.video().text) {}
  platform::Machine& machine;
  TextScreen screen;
  bool mouse_present = false;
  int mouse_horizontal = 0;  // accumulated driver units while waiting
  int mouse_vertical = 0;
  std::size_t function_key_index = 0;  // highlighted code on the function-key row
  FieldState field;
  // What the screens remember for the whole run of the program.
  struct Remembered {
    int chart_group = 0;  // the colour chart editor's selection: colour 16 * group + 15 - row
    int chart_row = 5;
    // The help viewer's last section or subsection key: 0 the index, a letter its section, a
    // letter + 256 * digit character its subsection.
    int help_key = 0;
  } remembered;
};

// Keys.
bool init_mouse(Console& console, char setting);
int wait_input(Console& console);
void translate_mouse(Console& console);
int read_key(Console& console);
// One key as the screens that read strokes themselves see it: a character, or an extended key's
// scan code (so that a typed "H" is not Up), with the mouse's movement codes turned into arrows.
struct StrokeKey {
  int code = 0;
  bool extended = false;
};
StrokeKey stroke_key(platform::Keyboard::Stroke stroke);
void write_clock(Console& console);
std::string clock_text(const platform::LocalTime& time);

// Boxes and rows 48 to 50.
void show_message(Console& console, std::string_view text, std::uint8_t attribute, int level);
int ask_key(Console& console, std::string_view text, std::uint8_t attribute, int level);
void show_key_hints(Console& console, std::string_view hint_codes, std::string_view function_codes,
                    char highlighted);
std::string processing_time_text(long seconds);
void report_processing_time(Console& console, long seconds, long memory_bytes);

// The three report values of the drawing state.
struct ReportValues {
  std::string_view run_message;
  std::string_view line_message;
  int current_line = -1;
};
void report_error_code(Console& console, int code, const ReportValues& values);

// Field kinds of edit_field.
enum class FieldKind {
  file_name = 1,
  whole_number = 2,
  description = 3,
  part_name = 4,
  detail_line = 5,
  real_number = 6,
  directory = 8,
  yes_no = 9,
  search_text = 10
};

// Edits buffer (at most max_length characters) at column, row. Returns the key that ended the
// input, or key::redraw for a detail line whose window must be redrawn. Any change of the text
// clears saved.
int edit_field(Console& console, std::string& buffer, int column, int row, int max_length,
               FieldKind kind, bool& saved);
int ask_text(Console& console, std::string_view prompt, std::string& buffer, int max_length,
             std::uint8_t attribute, int level);
int choose_function_key(Console& console, std::string_view hint_codes,
                        std::string_view function_codes);
// The key a function-key code stands for ("1" F1 ... "L" F10), 0 for an unknown code.
int function_key_of(char code);

}  // namespace korvand::textui
