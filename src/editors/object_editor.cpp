/*
 * Runs the screen on which one object document is edited: its name, its description and four boxes
 * of parts, action, camera and light lines. run_object_editor opens the document and owns it while
 * the screen runs. ObjectEditor keeps only a reference to it and supplies what EditorScreen asks
 * of it: labels, box counts, the opening of a box, function keys and saving.
 */
#include "editors/object_editor.h"

#include <array>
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
using documents::ObjectDocument;
using environment::Environment;
using textui::Console;
using textui::FieldKind;

constexpr int name_row = 12;
constexpr int first_description_row = 15;
// The label "Object file : " starts in column 8 and is 14 characters long, so its value begins in
// column 22.
constexpr int value_column = 22;
constexpr int name_length = 8;

// The boxes in their order on the screen.
constexpr std::size_t parts_box = 0;
constexpr std::size_t action_box = 1;
constexpr std::size_t camera_box = 2;
// A box's index here is the number that box_count and open_box receive, so the order must agree
// with the constants above. The light box is index 3 and has no constant: both methods take it as
// the remaining case.
constexpr std::array<SectionBox, 4> boxes = {{{"Object details", 22},
                                              {"Action details", 27},
                                              {"Camera details", 32},
                                              {"Light details", 37}}};

void draw_object_labels(textui::TextScreen& screen) {
  textui::place(screen, 11, 6, attr::page_highlight);
  textui::put_text(screen, "Object Editor");
  textui::place(screen, 8, name_row, attr::page);
  textui::put_text(screen, "Object file : ");
  draw_description_labels(screen, first_description_row);
}

// The name, then the four description lines.
std::vector<TextSlot> text_fields(ObjectDocument& document) {
  std::vector<TextSlot> slots;
  slots.emplace_back(document.name, value_column, name_row, name_length, FieldKind::file_name);
  add_description_slots(slots, document.description, first_description_row);
  return slots;
}

class ObjectEditor : public EditorScreen {
 public:
  // The base is built before document_ is set, so its arguments come from the parameter and not
  // from the member.
  ObjectEditor(Console& console, Environment& environment, ObjectDocument& document)
      : EditorScreen(console, environment, document.saved, documents::field_text(document.name),
                     {"02X", "12569L", "Exit object editor ? (Y/N)"}, text_fields(document),
                     {boxes.begin(), boxes.end()}),
        document_(document) {}

 private:
  void draw_labels() override { draw_object_labels(console_.screen); }

  int box_count(std::size_t box) const override {
    switch (box) {
      case parts_box:
        return static_cast<int>(document_.parts.size());
      case action_box:
        return static_cast<int>(document_.action_lines.size());
      case camera_box:
        return static_cast<int>(document_.camera_lines.size());
      default:
        return static_cast<int>(document_.light_lines.size());
    }
  }

  void open_box(std::size_t box) override {
    if (box == parts_box) {
      keep_groups(document_.parts, edit_group_list(console_, environment_, "Object part index",
                                                   document_.parts, section::object_part, saved_));
    } else if (box == action_box) {
      edit_box_lines(box, document_.action_lines, documents::max_action_lines,
                     section::object_action);
    } else if (box == camera_box) {
      edit_box_lines(box, document_.camera_lines, documents::max_camera_lines, section::camera);
    } else {
      edit_box_lines(box, document_.light_lines, documents::max_light_lines, section::light);
    }
    // Each branch ends here, so the page and its hints come back whichever box was opened.
    textui::restore_area(console_.screen);
    show_hints();
  }

  bool act(int key_code) override {
    switch (key_code) {
      case key::f5:
        if (check_object_document(console_, document_) == 0) {
          textui::ask_key(console_, "No problems", attr::message, 1);
        }
        return true;
      case key::f6:
        // F6 repeats the check of F5, because the document may have changed in between; a result
        // other than 0 keeps it from being displayed.
        if (check_object_document(console_, document_) == 0) {
          display_object(console_, environment_, document_);
        }
        return true;
      case key::f9:
        // Without image data F9 does nothing, but still returns true.
        if (!document_.image.data.empty()) {
          show_image(console_, environment_, document_.chart, document_.image);
        }
        return true;
      default:
        return chart_key(key_code, document_.chart);
    }
  }

  int save() override { return save_object_document(console_, environment_, document_, own_name_); }

  ObjectDocument& document_;
};

}  // namespace

void run_object_editor(Console& console, Environment& environment) {
  std::optional<ObjectDocument> document = open_object_document(console, environment);
  if (!document) return;
  // The editor is a temporary that ends with this statement, so its reference is gone before reset
  // destroys the document.
  ObjectEditor(console, environment, *document).run();
  document.reset();
  textui::restore_area(console.screen);  // the page that opening drew
}

}  // namespace korvand::editors
