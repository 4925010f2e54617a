/*
 * Runs the animation editor from opening a document to leaving the page. The editor class fills in
 * what its base screen leaves open: labels, box counts, the opening of a box, function keys and
 * saving. Everything works on one document held by reference, so edits land in it directly, and
 * the saved flag is handed along to the editing helpers. Detail sections open in shared editors,
 * while the time details have a dialog of their own here.
 */
#include "editors/animation_editor.h"

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "editors/compile_ui.h"
#include "editors/detail_editor.h"
#include "editors/document_ui.h"
#include "editors/editor_screen.h"
#include "editors/group_list.h"

namespace korvand::editors {
namespace {

namespace key = textui::key;
namespace attr = textui::attr;
using documents::AnimationDocument;
using environment::Environment;
using textui::Console;
using textui::FieldKind;

constexpr int name_row = 12;
constexpr int video_row = 14;
constexpr int first_description_row = 17;
// Each value starts right after its label, which is drawn from column 8: "Animation file : " has
// 17 characters, giving 25, and "Video file : " has 13, giving 21. Changing a label means changing
// its column too.
constexpr int name_column = 25;
constexpr int video_column = 21;
constexpr int name_length = 8;

// The boxes in their order on the screen.
constexpr std::size_t objects_box = 0;
constexpr std::size_t camera_box = 1;
constexpr std::size_t time_box = 3;
// The order must match the box constants above. Index 2, the light details, has no constant: it is
// what the default case in box_count and the last else in open_box handle.
constexpr std::array<SectionBox, 4> boxes = {{{"Object action details", 23},
                                              {"Camera details", 28},
                                              {"Light details", 33},
                                              {"Time details", 38}}};

// The three fields of the time details dialog.
struct TimeField {
  std::string_view label;
  int row;
  int length;
  FieldKind kind;
};
// The order must match the cases of time_value. Seven characters leave room for the terminator in
// an eight-byte field, and four digits keep the count at 9999 or less.
constexpr std::array<TimeField, 3> time_fields = {
    {{"Starting time    : ", 36, 7, FieldKind::real_number},
     {"Time increment   : ", 38, 7, FieldKind::real_number},
     {"Number of frames : ", 40, 4, FieldKind::whole_number}}};
constexpr int time_label_column = 48;
// The labels are 19 characters wide, so 48 + 19 gives 67. Eight columns from there end at 74, just
// inside the dialog's right edge at 75.
constexpr int time_value_column = 67;
constexpr int time_value_width = 8;

// Maps an index into time_fields to the document's own field, by reference so that editing changes
// the document itself. The return type is qualified because the plain name means the dialog's row
// struct here.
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

void draw_animation_labels(textui::TextScreen& screen) {
  textui::place(screen, 11, 6, attr::page_highlight);
  textui::put_text(screen, "Animation Editor");
  textui::place(screen, 8, name_row, attr::page);
  textui::put_text(screen, "Animation file : ");
  textui::place(screen, 8, video_row, attr::page);
  textui::put_text(screen, "Video file : ");
  draw_description_labels(screen, first_description_row);
}

// The two names, then the four description lines.
std::vector<TextSlot> text_fields(AnimationDocument& document) {
  std::vector<TextSlot> slots;
  slots.emplace_back(document.name, name_column, name_row, name_length, FieldKind::file_name);
  slots.emplace_back(document.output_name, video_column, video_row, name_length,
                     FieldKind::file_name);
  add_description_slots(slots, document.description, first_description_row);
  return slots;
}

class AnimationEditor : public EditorScreen {
 public:
  // The base is built before document_ is set, so its arguments come from the parameter. The
  // document must outlive the editor, which keeps a reference to it.
  AnimationEditor(Console& console, Environment& environment, AnimationDocument& document)
      : EditorScreen(console, environment, document.saved, documents::field_text(document.name),
                     {"02X", "125SL", "Exit animation editor ? (Y/N)"}, text_fields(document),
                     {boxes.begin(), boxes.end()}),
        document_(document) {}

 private:
  void draw_labels() override { draw_animation_labels(console_.screen); }

  // The time details show no count.
  int box_count(std::size_t box) const override {
    switch (box) {
      case objects_box:
        return static_cast<int>(document_.objects.size());
      case camera_box:
        return static_cast<int>(document_.camera_lines.size());
      case time_box:
        // Not 0, which is the count an empty section gives.
        return -1;
      default:
        return static_cast<int>(document_.light_lines.size());
    }
  }

  void open_box(std::size_t box) override {
    // Returns early because the dialog saves and restores its own area; the restore at the end of
    // this method belongs to the other boxes.
    if (box == time_box) {
      edit_time_details();
      return;
    }
    if (box == objects_box) {
      keep_groups(document_.objects,
                  edit_group_list(console_, environment_, "Object index", document_.objects,
                                  section::group_action, saved_));
    } else if (box == camera_box) {
      // The capacity passed here and for the light lines is the section's limit in the file
      // format, 30 lines each.
      edit_box_lines(box, document_.camera_lines, documents::max_camera_lines, section::camera);
    } else {
      edit_box_lines(box, document_.light_lines, documents::max_light_lines, section::light);
    }
    textui::restore_area(console_.screen);
    show_hints();
  }

  // A box over the dimmed editor until Esc; the selected time field stays for the next visit.
  void edit_time_details() {
    textui::TextScreen& screen = console_.screen;
    // Saved before the dimming, so that the single restore at the end brings back the undimmed
    // page. The rectangle also encloses the dialog drawn below, which therefore vanishes with it.
    textui::save_area(screen, 2, 6, 77, 44);
    for (int row = 6; row <= 44; ++row) {
      for (int column = 2; column <= 77; ++column) {
        // Only the attribute changes, so the page's characters stay readable behind the dialog.
        screen.at(column, row).attribute = attr::box_shadow;
      }
    }
    textui::fill_area(screen, 46, 34, 75, 42, attr::page);
    textui::draw_frame(screen, 46, 34, 75, 42, attr::page);
    textui::place(screen, 50, 34, attr::page_highlight);
    textui::put_text(screen, "Time details");
    // All three values are drawn up front, since the loop below edits one field at a time.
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
                          field.length, field.kind, saved_);
      if (key_code == key::esc) break;
      // Any other key except Esc leaves the selection alone, so the loop edits the same field
      // again.
      if (key_code == key::down || key_code == key::enter || key_code == key::up) {
        time_selected_ = move_field(time_selected_, key_code, last);
      }
    }
    textui::restore_area(screen);
  }

  // Returns true for a key dealt with here, whatever the check found; other keys are offered to
  // the colour chart handling.
  bool act(int key_code) override {
    switch (key_code) {
      case key::f5:
        if (check_animation_document(console_, environment_, document_) == 0) {
          textui::ask_key(console_, "No problems", attr::message, 1);
        }
        return true;
      case key::f7:
        // Compiling starts only when the check returns 0, the same condition under which F5
        // reports no problems.
        if (check_animation_document(console_, environment_, document_) == 0) {
          compile_animation(console_, environment_, document_);
        }
        return true;
      default:
        return chart_key(key_code, document_.chart);
    }
  }

  int save() override {
    return save_animation_document(console_, environment_, document_, own_name_);
  }

  AnimationDocument& document_;
  // Index into time_fields, 0 to 2. It lives as long as the editor, so a newly opened one starts
  // at the starting time.
  int time_selected_ = 0;
};

}  // namespace

void run_animation_editor(Console& console, Environment& environment) {
  std::optional<AnimationDocument> document = open_animation_document(console, environment);
  // Without a document nothing is run, and the screen area is not restored here either.
  if (!document) return;
  // The editor is a temporary that is gone at the end of this statement, so its references into
  // the document end before the reset destroys it.
  AnimationEditor(console, environment, *document).run();
  document.reset();
  textui::restore_area(console.screen);  // the page that opening drew
}

}  // namespace korvand::editors
