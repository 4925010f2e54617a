/*
 * Draws the main menu and runs the chosen entry until the user confirms leaving. run_main_menu
 * reads a key, lets move_selection adjust the highlighted row, and turns Enter and Esc into the
 * digit of an entry, so that typed digits and selected rows share one path into run_entry or
 * confirm_exit. After an entry returns, the loop redraws the menu with the selection unchanged.
 */
#include <array>
#include <string_view>

#include "editors/animation_editor.h"
#include "editors/frame_editor.h"
#include "editors/help_viewer.h"
#include "editors/object_editor.h"
#include "editors/playback_screen.h"
#include "startup/configuration_screen.h"
#include "startup/program.h"

namespace korvand::startup {
namespace {

using textui::attr::page;
using textui::attr::page_highlight;
namespace key = textui::key;

constexpr std::array<std::string_view, menu_entries> menu_labels = {
    "Object Editor",  "Animation Editor", "Video Frame Editor",
    "Video Playback", "Configuration",    "Exit Program"};

constexpr std::string_view menu_hints = "02X";
constexpr std::string_view menu_function_keys = "1";

// Rows count from 1, and the function-key row after the entries is the last stop. The selection
// does not wrap, and a key that is not a movement key leaves it alone.
int move_selection(int selection, int key_code) {
  switch (key_code) {
    case key::down:
      return selection < function_key_row ? selection + 1 : selection;
    case key::up:
      return selection > 1 ? selection - 1 : selection;
    case key::home:
    case key::page_up:
      return 1;
    case key::end:
    case key::page_down:
      return function_key_row;
    default:
      return selection;
  }
}

void run_entry(textui::Console& console, environment::Environment& environment, int entry) {
  switch (entry) {
    case 1:
      editors::run_object_editor(console, environment);
      break;
    case 2:
      editors::run_animation_editor(console, environment);
      break;
    case 3:
      editors::run_frame_editor(console, environment);
      break;
    case 4:
      editors::play_videos(console, environment);
      break;
    case 5:
      run_configuration(console, environment);
      // The configuration screen may have changed the mouse setting, so the mouse is set up again
      // from the current value.
      textui::init_mouse(
          console, environment::setting_switch(environment, environment::Setting::mouse_driver));
      break;
    default:
      break;
  }
}

}  // namespace

// The two frames share rows 1 to 3, meeting between columns 48 and 49 to fill the 80-column width.
void draw_title_band(textui::TextScreen& screen) {
  using namespace textui;
  draw_double_frame(screen, 1, 1, 48, 3, attr::title_border);
  place(screen, 4, 2, attr::title_highlight);
  put_text(screen, "-=\xF0KORVAND 3D\xF0=- ");
  set_colour(screen, attr::title_text);
  put_text(screen, "Animated Graphics Compiler");
  draw_frame(screen, 49, 1, 80, 3, attr::title_border);
  draw_page(screen, 0);
  place(screen, 10, 5, attr::page_highlight);
  put_text(screen, "Main Menu");
}

void draw_main_menu(textui::TextScreen& screen, int selection) {
  for (int k = 1; k <= menu_entries; ++k) {
    const std::uint8_t attribute = k == selection ? page_highlight : page;
    // Entry k occupies rows 4k+8 to 4k+10, so entry 1 takes 12 to 14 and entry 2 takes 16 to 18.
    // The box is drawn first because its middle row leaves a blank at column 7, where the digit
    // goes.
    textui::place(screen, 6, 4 * k + 8, page);
    textui::put_text(screen, "\xDA\xC4\xBF");
    textui::place(screen, 6, 4 * k + 9, page);
    textui::put_text(screen, "\xB3 \xC3\xC4");
    textui::place(screen, 6, 4 * k + 10, page);
    textui::put_text(screen, "\xC0\xC4\xD9");
    textui::place(screen, 7, 4 * k + 9, attribute);
    textui::put_char(screen, static_cast<std::uint8_t>('0' + k));
    textui::place(screen, 11, 4 * k + 9, attribute);
    textui::put_text(screen, menu_labels[static_cast<std::size_t>(k - 1)]);
  }
}

bool confirm_exit(textui::Console& console, const environment::Environment& environment) {
  // Any setting other than 'N' leads to the question.
  if (environment::setting_switch(environment, environment::Setting::prompt_on_exit) == 'N')
    return true;
  const int answer = textui::ask_key(console, "Exit KORVAND 3D ? (Y/N)", textui::attr::error, 0);
  return answer == 'y' || answer == 'Y' || answer == key::enter;
}

void run_main_menu(textui::Console& console, environment::Environment& environment) {
  int selection = 1;
  for (;;) {
    textui::show_key_hints(console, menu_hints, menu_function_keys, 0);
    console.function_key_index = 0;
    draw_main_menu(console.screen, selection);
    // On the row past the entries, the function-key chooser supplies the key instead of a plain
    // read.
    int key_code = selection <= menu_entries
                       ? textui::read_key(console)
                       : textui::choose_function_key(console, menu_hints, menu_function_keys);
    selection = move_selection(selection, key_code);
    // Esc becomes the exit entry's digit and Enter the selected one's: with selection 3, Enter
    // becomes '3' and opens the frame editor. A typed digit runs its entry without moving the
    // highlight.
    if (key_code == key::esc) key_code = '6';
    if (key_code == key::enter && selection <= menu_entries) key_code = '0' + selection;
    if (key_code == key::f1) {
      editors::show_help(console, environment, 1);
      continue;
    }
    if (key_code >= '1' && key_code <= '5') run_entry(console, environment, key_code - '0');
    // A refused exit simply goes round the loop again.
    if (key_code == '6' && confirm_exit(console, environment)) return;
  }
}

}  // namespace korvand::startup
