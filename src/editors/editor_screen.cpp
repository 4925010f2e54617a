/*
 * Runs an editor page made of text fields, section boxes and a row of function keys, and supplies
 * the drawing and chart helpers such a page uses. One number selects the field: the texts come
 * first, then the boxes, and last_field is the function key row. Each round of run redraws the
 * boxes and texts, lets handle_field work on the selected field, and then acts on the key that
 * comes back or passes it to move_field. Boxes open through open_box, and leaving goes through
 * may_leave, which can call save.
 */
#include "editors/editor_screen.h"

#include <algorithm>
#include <utility>

#include "colorchart/chart_editor.h"
#include "editors/detail_editor.h"
#include "editors/help_viewer.h"
#include "video/graphics.h"

namespace korvand::editors {
namespace {

namespace key = textui::key;
namespace attr = textui::attr;
using textui::Console;

constexpr int box_column = 8;
constexpr int description_column = 22;
constexpr int description_length = 46;
// Lines are edited one level above the editor's own page, which lies at level 1.
constexpr int box_lines_level = 2;
constexpr int message_level = 1;
constexpr int help_context = 2;

bool is_yes(int answer) {
  return answer == 'y' || answer == 'Y';
}

// The page is saved while text mode is still on; leave_graphics restores it after setting text
// mode up again. A return between the two would leave the user in graphics.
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

// Takes the rows top to top + 2 and is as wide as the label plus its two edges. A negative count
// means the section has none, and the right side is closed; from 0 up it opens into a short line
// followed by the number.
void draw_section_box(textui::TextScreen& screen, int top, std::string_view label, int count) {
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

// Nothing needs to undo this: the next round of run draws the box again in the normal attribute.
void highlight_section_label(textui::TextScreen& screen, int top, std::string_view label) {
  textui::place(screen, box_column + 1, top + 1, attr::page_highlight);
  textui::put_text(screen, label);
}

// Stops at both ends instead of wrapping: with last at 5, down from 5 stays at 5 and up from 0
// stays at 0. A key it does not know leaves the field where it is.
int move_field(int field, int key_code, int last) {
  switch (key_code) {
    case key::down:
    case key::enter:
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

// The colons line up: the label starts in column 8 and its colon is the thirteenth character, in
// column 20. With the blank after it, the text begins in column 22, which is description_column.
void draw_description_labels(textui::TextScreen& screen, int first_row) {
  textui::place(screen, 8, first_row, attr::page);
  textui::put_text(screen, "Description : ");
  for (int row = first_row + 1; row < first_row + 4; ++row) {
    textui::place(screen, 20, row, attr::page);
    textui::put_text(screen, ": ");
  }
}

// first_row must be the one given to draw_description_labels, or the texts and their colons end up
// on different rows.
void add_description_slots(std::vector<TextSlot>& slots, documents::Descriptions& description,
                           int first_row) {
  for (std::size_t i = 0; i < description.size(); ++i) {
    slots.emplace_back(description[i], description_column, first_row + static_cast<int>(i),
                       description_length, textui::FieldKind::description);
  }
}

// Only ever shortens: of 10 lines, a count of 7 keeps 7 and a count of 12 keeps all 10. The test
// for a negative count must come before the cast, which would turn -1 into a huge size.
void keep_lines(documents::DetailText& lines, int count) {
  if (count >= 0 && static_cast<std::size_t>(count) < lines.size()) {
    lines.resize(static_cast<std::size_t>(count));
  }
}

// Follows the same rule as keep_lines, so a negative or larger count changes nothing.
void keep_groups(std::vector<documents::DetailGroup>& groups, int count) {
  if (count >= 0 && static_cast<std::size_t>(count) < groups.size()) {
    groups.resize(static_cast<std::size_t>(count));
  }
}

void show_image(Console& console, const environment::Environment& environment,
                const environment::ColorChart& chart, const video::VideoFrame& image) {
  enter_graphics(console, chart);
  video::draw_video_frame(console.machine.video().pixels, image);
  // Holds the picture on screen until a key is pressed; without it the text page would return at
  // once.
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
  // Only y or Y goes on; Enter and every other key leave the system chart as it was.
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
  // The document's chart is about to be replaced, so it counts as unsaved even if the two charts
  // happen to be equal.
  saved = false;
  chart = environment.chart;
  textui::ask_key(console, "Loaded", attr::message, message_level);
}

// The text is fetched anew on each call, so a redraw shows the present value and not one from when
// the slot was made.
void TextSlot::show(textui::TextScreen& screen) const {
  textui::place(screen, column_, row_, attr::page);
  textui::put_field(screen, text_(), length_);
}

// The selection starts just after the texts: with three of them field_ is 3, the first box. The
// size is read from the member texts_ because the parameter has been moved from by then, so texts_
// must be declared before field_.
EditorScreen::EditorScreen(Console& console, environment::Environment& environment, bool& saved,
                           std::string own_name, Look look, std::vector<TextSlot> texts,
                           std::vector<SectionBox> boxes)
    : console_(console),
      environment_(environment),
      saved_(saved),
      own_name_(std::move(own_name)),
      look_(look),
      texts_(std::move(texts)),
      boxes_(std::move(boxes)),
      field_(static_cast<int>(texts_.size())) {}

void EditorScreen::show_hints() {
  show_editor_hints(console_, look_.hint_codes, look_.function_codes);
}

void EditorScreen::edit_box_lines(std::size_t box, documents::DetailText& lines,
                                  std::size_t capacity, int type) {
  textui::draw_page(console_.screen, box_lines_level);
  textui::place(console_.screen, 12, 7, attr::page_highlight);
  textui::put_text(console_.screen, boxes_[box].label);
  // edit_details reports how many lines count, and keep_lines drops what lies beyond them. The
  // group name is empty because only section types 1 and 2 show one.
  keep_lines(lines, edit_details(console_, environment_, "", lines, static_cast<int>(capacity),
                                 type, box_lines_level, saved_));
}

void EditorScreen::run() {
  show_hints();
  // The labels are drawn once, outside the loop, so whatever covers the page must put it back.
  draw_labels();
  for (;;) {
    // Repeated every round because the work done for a key, such as opening or saving a file, can
    // change the directory.
    environment::to_start_directory(environment_);
    for (std::size_t box = 0; box < boxes_.size(); ++box) {
      draw_section_box(console_.screen, boxes_[box].top, boxes_[box].label, box_count(box));
    }
    for (const TextSlot& text : texts_) text.show(console_.screen);
    const std::optional<int> key_code = handle_field();
    // The field has used up its key, so only a redraw is due, which also picks up a changed line
    // count.
    if (!key_code) continue;
    switch (*key_code) {
      case key::esc:
        if (may_leave()) return;
        break;
      case key::f1:
        show_help(console_, environment_, help_context);
        // The hints are put back after the help, which also sets the function key index to 0
        // again.
        show_hints();
        break;
      case key::f2:
        save();
        break;
      default:
        // act gets the key first; only a key it declines moves the selection.
        if (!act(*key_code)) field_ = move_field(field_, *key_code, last_field());
        break;
    }
  }
}

// Edits or shows the selected field; the key left for the loop, or nothing when the field took
// it (Enter on a box opens it).
std::optional<int> EditorScreen::handle_field() {
  const auto field = static_cast<std::size_t>(field_);
  if (field < texts_.size()) return texts_[field].edit(console_, saved_);
  if (field_ == last_field()) {
    return textui::choose_function_key(console_, look_.hint_codes, look_.function_codes);
  }
  // With three texts, field 4 is box 1. The texts and the function key row were dealt with above,
  // so the subtraction cannot go below 0.
  const std::size_t box = field - texts_.size();
  highlight_section_label(console_.screen, boxes_[box].top, boxes_[box].label);
  const int key_code = textui::read_key(console_);
  // Enter must not go back to run, where move_field would take it as a step down.
  if (key_code != key::enter) return key_code;
  open_box(box);
  return std::nullopt;
}

// Esc: the exit question, then the save of unsaved work; an Esc to that save stays.
bool EditorScreen::may_leave() {
  if (!confirm_leaving(console_, environment_, look_.exit_question)) return false;
  // Saved work leaves without calling save. With unsaved work an N also leaves, and the changes
  // are dropped.
  return saved_ || save() != key::esc;
}

// True means the key was a chart key, even if the user then declined the question behind it.
bool EditorScreen::chart_key(int key_code, environment::ColorChart& chart) {
  switch (key_code) {
    case key::f10:
      edit_document_chart(console_, environment_, chart, saved_);
      return true;
    case key::f11:
      save_chart_to_system(console_, environment_, chart);
      return true;
    case key::f12:
      load_system_chart(console_, environment_, chart, saved_);
      return true;
    default:
      return false;
  }
}

bool confirm_leaving(Console& console, const environment::Environment& environment,
                     std::string_view question) {
  // Only an N in the setting skips the question; any other value asks.
  if (environment::setting_switch(environment, environment::Setting::prompt_on_exit) == 'N') {
    return true;
  }
  const int answer = textui::ask_key(console, question, attr::error, message_level);
  // Enter counts as a yes here, unlike in the chart questions above.
  return is_yes(answer) || answer == key::enter;
}

}  // namespace korvand::editors
