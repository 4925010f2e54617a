/*
 * Runs the screen on which an animation document is edited, from opening the document to leaving
 * it. Each round of the main loop draws the boxes and values, gives the keyboard to the selected
 * field and passes on the key that the field leaves over, which either runs a function or moves
 * the selection. The section editors, the time dialog and the chart functions work on that same
 * document and its saved flag. On leaving, that flag decides whether a save is started.
 */
#include "editors/animation_editor.h"

#include <array>
#include <optional>
#include <string_view>

#include "editors/compile_ui.h"
#include "editors/detail_editor.h"
#include "editors/document_ui.h"
#include "editors/editor_screen.h"
#include "editors/group_list.h"
#include "editors/help_viewer.h"

namespace korvand::editors {
namespace {

namespace key = textui::key;
namespace attr = textui::attr;
using documents::AnimationDocument;
using environment::Environment;
using textui::Console;
using textui::FieldKind;

// The hint display and the chooser of the key row are given the same two strings, so both work
// from one set of keys.
constexpr std::string_view hint_codes = "02X";
constexpr std::string_view function_codes = "125SL";

// The selected field: the two names, the four description lines, the four boxes, the key row.
constexpr int name_field = 0;
constexpr int video_field = 1;
// The four description lines are fields 2 to 5, so the boxes have to start at 6.
constexpr int first_description = 2;
constexpr int objects_field = 6;
constexpr int camera_field = 7;
constexpr int light_field = 8;
constexpr int time_field = 9;
constexpr int function_row = 10;

constexpr int name_row = 12;
constexpr int video_row = 14;
constexpr int first_description_row = 17;
// Each value starts where its label ends. The labels begin at column 8, and the one for the
// animation file has 17 characters, which gives 25; the video label has 13, which gives 21.
constexpr int name_column = 25;
constexpr int video_column = 21;
constexpr int description_column = 22;
constexpr int name_length = 8;
constexpr int description_length = 46;
constexpr int section_level = 2;

struct Section {
  std::string_view label;
  int top;  // the box's top edge
};
// Must stay in the order of the fields from objects_field to time_field, because section_of turns
// the field number into an index.
constexpr std::array<Section, 4> sections = {{{"Object action details", 23},
                                              {"Camera details", 28},
                                              {"Light details", 33},
                                              {"Time details", 38}}};

// Takes objects_field to time_field only, and callers rule out the other fields first. For
// camera_field, 7 less 6 gives index 1.
const Section& section_of(int field) {
  return sections[static_cast<std::size_t>(field - objects_field)];
}

// The box's count; the time details show none.
int section_count(const AnimationDocument& document, int field) {
  switch (field) {
    case objects_field:
      return static_cast<int>(document.objects.size());
    case camera_field:
      return static_cast<int>(document.camera_lines.size());
    case light_field:
      return static_cast<int>(document.light_lines.size());
    default:
      // Not 0, which is the count of an empty section.
      return -1;
  }
}

// The three fields of the time details dialog.
struct TimeField {
  std::string_view label;
  int row;
  int length;
  FieldKind kind;
};
// Entry i describes the value that time_value returns for index i, so the two orders must agree.
// Seven characters fill an 8-byte field up to its terminator.
constexpr std::array<TimeField, 3> time_fields = {
    {{"Starting time    : ", 36, 7, FieldKind::real_number},
     {"Time increment   : ", 38, 7, FieldKind::real_number},
     {"Number of frames : ", 40, 4, FieldKind::whole_number}}};
constexpr int time_label_column = 48;
constexpr int time_value_column = 67;
constexpr int time_value_width = 8;

// Returns a reference into the document, so the dialog edits the stored field itself and has
// nothing to copy back.
documents::TimeField& time_value(AnimationDocument& document, std::size_t index) {
  switch (index) {
    case 0:
      return document.start_time;
    case 1:
      return document.time_increment;
    default:
      return document.frame_count;
  }
}

void draw_labels(textui::TextScreen& screen) {
  textui::place(screen, 11, 6, attr::page_highlight);
  textui::put_text(screen, "Animation Editor");
  textui::place(screen, 8, name_row, attr::page);
  textui::put_text(screen, "Animation file : ");
  textui::place(screen, 8, video_row, attr::page);
  textui::put_text(screen, "Video file : ");
  textui::place(screen, 8, first_description_row, attr::page);
  textui::put_text(screen, "Description : ");
  // The first line has its colon in the label, at column 20. The loop puts the colons of the other
  // three lines below it, so that all four texts start at column 22.
  for (int row = first_description_row + 1; row < first_description_row + 4; ++row) {
    textui::place(screen, 20, row, attr::page);
    textui::put_text(screen, ": ");
  }
}

// The values, drawn every round: a save may have named the document NONAME.
void draw_values(textui::TextScreen& screen, const AnimationDocument& document) {
  show_text_field(screen, document.name, name_column, name_row, name_length);
  show_text_field(screen, document.output_name, video_column, video_row, name_length);
  for (std::size_t i = 0; i < documents::description_count; ++i) {
    show_text_field(screen, document.description[i], description_column,
                    first_description_row + static_cast<int>(i), description_length);
  }
}

// One visit to the editor. It refers to the console, environment and document without owning them,
// so they must outlive it. Its own state is the selected field and the selected line of the time
// dialog.
class AnimationEditor {
 public:
  AnimationEditor(Console& console, Environment& environment, AnimationDocument& document)
      : console_(console), environment_(environment), document_(document) {}

  void run() {
    show_editor_hints(console_, hint_codes, function_codes);
    draw_labels(console_.screen);
    for (;;) {
      // The functions called from here may change the current directory; a finished compile, for
      // one, ends in the work directory. Each round therefore begins by going back to the start
      // directory.
      environment::to_start_directory(environment_);
      // The section editors change the counts and handle_field highlights a label, so all four
      // boxes are drawn again before the next key is read.
      for (int field = objects_field; field <= time_field; ++field) {
        const Section& box = section_of(field);
        draw_section_box(console_.screen, box.top, box.label, section_count(document_, field));
      }
      draw_values(console_.screen, document_);
      const std::optional<int> key_code = handle_field();
      if (!key_code) continue;
      // An Esc that may_leave turns down goes on to act, which hands it to move_field like any key
      // without a function.
      if (*key_code == key::esc && may_leave()) return;
      act(*key_code);
    }
  }

 private:
  // Edits or shows the selected field; the key left for the table, or nothing when the field
  // took it (Enter on a box opens it).
  std::optional<int> handle_field() {
    // A reference to the document's own flag, not a copy, so that a change made through it is seen
    // by may_leave.
    bool& saved = document_.saved;
    if (field_ == name_field) {
      return edit_text_field(console_, document_.name, name_column, name_row, name_length,
                             FieldKind::file_name, saved);
    }
    if (field_ == video_field) {
      return edit_text_field(console_, document_.output_name, video_column, video_row, name_length,
                             FieldKind::file_name, saved);
    }
    if (field_ < objects_field) {
      // The two names are dealt with above, so only fields 2 to 5 get here. Field 4, for example,
      // is description index 2 on row 19.
      const int line = field_ - first_description;
      return edit_text_field(console_, document_.description[static_cast<std::size_t>(line)],
                             description_column, first_description_row + line, description_length,
                             FieldKind::description, saved);
    }
    if (field_ == function_row) {
      return textui::choose_function_key(console_, hint_codes, function_codes);
    }
    // Only the four boxes are left at this point, as section_of requires.
    const Section& box = section_of(field_);
    highlight_section_label(console_.screen, box.top, box.label);
    const int key_code = textui::read_key(console_);
    if (key_code != key::enter) return key_code;
    if (field_ == time_field) {
      edit_time_details();
    } else {
      open_section();
    }
    return std::nullopt;
  }

  // Both branches share the restore_area at the end, so each has to leave one saved page behind
  // for it.
  void open_section() {
    bool& saved = document_.saved;
    if (field_ == objects_field) {
      // The list editor runs to its end while the arguments are evaluated; only then does
      // keep_groups receive its result.
      keep_groups(document_.objects,
                  edit_group_list(console_, environment_, "Object index", document_.objects,
                                  section::group_action, saved));
    } else {
      textui::draw_page(console_.screen, section_level);
      textui::place(console_.screen, 12, 7, attr::page_highlight);
      textui::put_text(console_.screen, section_of(field_).label);
      if (field_ == camera_field) {
        edit_lines(document_.camera_lines, documents::max_camera_lines, section::camera);
      } else {
        edit_lines(document_.light_lines, documents::max_light_lines, section::light);
      }
    }
    textui::restore_area(console_.screen);
    show_editor_hints(console_, hint_codes, function_codes);
  }

  void edit_lines(documents::DetailText& lines, std::size_t capacity, int type) {
    keep_lines(lines, edit_details(console_, environment_, "", lines, static_cast<int>(capacity),
                                   type, section_level, document_.saved));
  }

  // A box over the dimmed editor until Esc; the selected time field stays for the next visit.
  void edit_time_details() {
    textui::TextScreen& screen = console_.screen;
    // The saved rectangle covers everything that the dimming and the box touch, so the one
    // restore_area after the loop undoes both.
    textui::save_area(screen, 2, 6, 77, 44);
    for (int row = 6; row <= 44; ++row) {
      for (int column = 2; column <= 77; ++column) {
        // Only the attribute changes, so the characters of the editor stay in place behind the
        // box.
        screen.at(column, row).attribute = attr::box_shadow;
      }
    }
    textui::fill_area(screen, 46, 34, 75, 42, attr::page);
    textui::draw_frame(screen, 46, 34, 75, 42, attr::page);
    textui::place(screen, 50, 34, attr::page_highlight);
    textui::put_text(screen, "Time details");
    // All three values are shown first, because the loop below handles just the selected one.
    for (std::size_t i = 0; i < time_fields.size(); ++i) {
      textui::place(screen, time_label_column, time_fields[i].row, attr::page);
      textui::put_text(screen, time_fields[i].label);
      show_text_field(screen, time_value(document_, i), time_value_column, time_fields[i].row,
                      time_value_width);
    }
    const int last = static_cast<int>(time_fields.size()) - 1;
    for (;;) {
      const auto index = static_cast<std::size_t>(time_selected_);
      const TimeField& field = time_fields[index];
      const int key_code =
          edit_text_field(console_, time_value(document_, index), time_value_column, field.row,
                          field.length, field.kind, document_.saved);
      if (key_code == key::esc) break;
      // Enter moves the selection as the arrows do. Other keys, function keys included, have no
      // effect here, and the same field is edited again.
      if (key_code == key::down || key_code == key::enter || key_code == key::up) {
        time_selected_ = move_field(time_selected_, key_code, last);
      }
    }
    textui::restore_area(screen);
  }

  // Handles the keys that the selected field did not take. The function keys leave the selection
  // where it is; the rest go to move_field.
  void act(int key_code) {
    switch (key_code) {
      case key::f1:
        show_help(console_, environment_, 2);
        show_editor_hints(console_, hint_codes, function_codes);
        return;
      case key::f2:
        save_animation_document(console_, environment_, document_);
        return;
      case key::f5:
        // A result of 0 means that the check found nothing. F7 makes the same check a condition
        // for compiling.
        if (check_animation_document(console_, environment_, document_) == 0) {
          textui::ask_key(console_, "No problems", attr::message, 1);
        }
        return;
      case key::f7:
        if (check_animation_document(console_, environment_, document_) == 0) {
          compile_animation(console_, environment_, document_);
        }
        return;
      case key::f10:
        edit_document_chart(console_, environment_, document_.chart, document_.saved);
        return;
      case key::f11:
        // Gets no saved flag, unlike F10 and F12, which can change the document's chart.
        save_chart_to_system(console_, environment_, document_.chart);
        return;
      case key::f12:
        load_system_chart(console_, environment_, document_.chart, document_.saved);
        return;
      default:
        field_ = move_field(field_, key_code, function_row);
        return;
    }
  }

  // Esc: the exit question, then the save of unsaved work; an Esc to that save stays.
  bool may_leave() {
    if (!confirm_leaving(console_, environment_, "Exit animation editor ? (Y/N)")) return false;
    // The save is started only when the document differs from its file; otherwise the editor may
    // close at once.
    return document_.saved ||
           save_animation_document(console_, environment_, document_) != key::esc;
  }

  Console& console_;
  Environment& environment_;
  AnimationDocument& document_;
  // The visit starts on the object details rather than on the names.
  int field_ = objects_field;
  int time_selected_ = 0;
};

}  // namespace

void run_animation_editor(Console& console, Environment& environment) {
  std::optional<AnimationDocument> document = open_animation_document(console, environment);
  // This return skips the restore_area below, so opening must leave no page behind when it gives
  // no document.
  if (!document) return;
  AnimationEditor(console, environment, *document).run();
  // The editor that referred to the document was a temporary and is gone by now, so the document
  // can be released.
  document.reset();
  textui::restore_area(console.screen);  // the page that opening drew
}

}  // namespace korvand::editors
