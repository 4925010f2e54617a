/*
 * Draws and steps through the pieces that the editors' screens have in common, and copies colour
 * charts between a document and the environment. Both graphics screens go through the same pair of
 * helpers: enter_graphics saves the text screen and then changes the mode, and leave_graphics sets
 * up the text mode again before it puts the saved text back. The chart copies ask a yes or no
 * question first, and a copy into the document marks it unsaved.
 */
#include "editors/editor_screen.h"

#include <algorithm>

#include "colorchart/chart_editor.h"
#include "video/graphics.h"

namespace korvand::editors {
namespace {

namespace key = textui::key;
namespace attr = textui::attr;
using textui::Console;

constexpr int box_column = 8;
constexpr int message_level = 1;

// Enter is no yes here, so the chart questions need an explicit y; confirm_leaving accepts Enter
// by a test of its own.
bool is_yes(int answer) {
  return answer == 'y' || answer == 'Y';
}

void enter_graphics(Console& console, const environment::ColorChart& chart) {
  textui::save_area(console.screen, 1, 1, 80, 50);
  video::set_graphics_mode(console.machine.video(), chart);
}

void leave_graphics(Console& console, const environment::Environment& environment) {
  textui::init_text_screen(console.machine.video(), environment.colours);
  textui::restore_area(console.screen);
}

}  // namespace

void show_editor_hints(Console& console, std::string_view hint_codes,
                       std::string_view function_codes) {
  textui::show_key_hints(console, hint_codes, function_codes, 0);
  console.function_key_index = 0;
}

void draw_section_box(textui::TextScreen& screen, int top, std::string_view label, int count) {
  // The edges take their length from the label, so frame and text line up: a label of 5 characters
  // gets 5 line cells between the corners.
  const std::string edge(label.size(), '\xC4');
  textui::place(screen, box_column, top, attr::page);
  textui::put_text(screen, "\xDA" + edge + "\xBF");
  textui::place(screen, box_column, top + 1, attr::page);
  textui::put_char(screen, 0xB3);
  textui::put_text(screen, label);
  if (count < 0) {
    textui::put_char(screen, 0xB3);
  } else {
    // The blanks cover a digit left over from a longer count.
    textui::put_text(screen, "\xC3\xC4 " + std::to_string(count) + "  ");
  }
  textui::place(screen, box_column, top + 2, attr::page);
  textui::put_text(screen, "\xC0" + edge + "\xD9");
}

void highlight_section_label(textui::TextScreen& screen, int top, std::string_view label) {
  textui::place(screen, box_column + 1, top + 1, attr::page_highlight);
  textui::put_text(screen, label);
}

int move_field(int field, int key_code, int last) {
  switch (key_code) {
    case key::down:
    case key::enter:
      // The limits at both ends keep the result a valid field: with last 6, Down on 6 stays 6 and
      // Up on 0 stays 0.
      return std::min(field + 1, last);
    case key::up:
      return std::max(field - 1, 0);
    case key::home:
    case key::page_up:
      return 0;
    case key::end:
    case key::page_down:
      return last;
    default:
      return field;
  }
}

void keep_lines(documents::DetailText& lines, int count) {
  // The sign is tested before the cast, which would turn a negative count into a huge size. A
  // negative count leaves the lines alone, as does one at or above their number, so resize never
  // adds blank lines.
  if (count >= 0 && static_cast<std::size_t>(count) < lines.size()) {
    lines.resize(static_cast<std::size_t>(count));
  }
}

void keep_groups(std::vector<documents::DetailGroup>& groups, int count) {
  // Same rule as keep_lines: with 5 groups a count of 2 keeps the first two, while -1 or 5 changes
  // nothing.
  if (count >= 0 && static_cast<std::size_t>(count) < groups.size()) {
    groups.resize(static_cast<std::size_t>(count));
  }
}

void show_image(Console& console, const environment::Environment& environment,
                const environment::ColorChart& chart, const video::VideoFrame& image) {
  enter_graphics(console, chart);
  video::draw_video_frame(console.machine.video().pixels, image);
  textui::read_key(console);
  leave_graphics(console, environment);
}

void edit_document_chart(Console& console, const environment::Environment& environment,
                         environment::ColorChart& chart, bool& saved) {
  enter_graphics(console, chart);
  colorchart::edit_color_chart(console, chart, saved);
  leave_graphics(console, environment);
}

void save_chart_to_system(Console& console, environment::Environment& environment,
                          const environment::ColorChart& chart) {
  if (!is_yes(textui::ask_key(console, "Save color chart to system ? (Y/N)", attr::error,
                              message_level))) {
    return;
  }
  // Memory only: KORVAND.RGB is written by the configuration screen.
  environment.chart = chart;
  textui::ask_key(console, "Saved", attr::message, message_level);
}

void load_system_chart(Console& console, const environment::Environment& environment,
                       environment::ColorChart& chart, bool& saved) {
  if (!is_yes(textui::ask_key(console, "Load system color chart ? (Y/N)", attr::error,
                              message_level))) {
    return;
  }
  // The document counts as changed from here on, even when the two charts were equal.
  saved = false;
  chart = environment.chart;
  textui::ask_key(console, "Loaded", attr::message, message_level);
}

bool confirm_leaving(Console& console, const environment::Environment& environment,
                     std::string_view question) {
  // Only 'N' skips the question; with any other value of the setting the user is asked.
  if (environment::setting_switch(environment, environment::Setting::prompt_on_exit) == 'N') {
    return true;
  }
  const int answer = textui::ask_key(console, question, attr::error, message_level);
  return is_yes(answer) || answer == key::enter;
}

}  // namespace korvand::editors
