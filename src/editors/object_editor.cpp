/*
 * Runs a form over one object document: a name, four description lines, four sections and a
 * function-key row, with one integer telling which is selected. Each round of the loop redraws the
 * counts and values, hands control to the selected field and gets back the key it did not use;
 * that key then leaves, runs a command or moves the selection. Nested editors take over the page,
 * so the code that opens them restores it and its key hints. The document's saved flag goes to the
 * editing calls, and leaving reads it to decide whether a save is due.
 */
#include "editors/object_editor.h"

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
using documents::ObjectDocument;
using environment::Environment;
using textui::Console;
using textui::FieldKind;

constexpr std::string_view hint_codes = "02X";
constexpr std::string_view function_codes = "12569L";

// The selected field: the name, the four description lines, the four sections, the key row.
constexpr int name_field = 0;
constexpr int first_description = 1;
// The four section fields must stay consecutive and in the order of the sections table, because
// section_of finds its entry by subtracting this number.
constexpr int parts_field = 5;
constexpr int action_field = 6;
constexpr int camera_field = 7;
constexpr int light_field = 8;
constexpr int function_row = 9;

constexpr int name_row = 12;
constexpr int first_description_row = 15;
constexpr int value_column = 22;
constexpr int name_length = 8;
constexpr int description_length = 46;
constexpr int section_level = 2;

struct Section {
  std::string_view label;
  int top;  // the box's top edge
};
constexpr std::array<Section, 4> sections = {{{"Object details", 22},
                                              {"Action details", 27},
                                              {"Camera details", 32},
                                              {"Light details", 37}}};

// Valid only for fields 5 to 8: field 7 gives index 2, "Camera details". The index is not checked,
// so a caller must rule out the other fields first.
const Section& section_of(int field) {
  return sections[static_cast<std::size_t>(field - parts_field)];
}

// Any field that is not one of the first three sections gets the count of the light lines, so this
// has a meaning for section fields only.
int section_count(const ObjectDocument& document, int field) {
  switch (field) {
    case parts_field:
      return static_cast<int>(document.parts.size());
    case action_field:
      return static_cast<int>(document.action_lines.size());
    case camera_field:
      return static_cast<int>(document.camera_lines.size());
    default:
      return static_cast<int>(document.light_lines.size());
  }
}

void draw_labels(textui::TextScreen& screen) {
  textui::place(screen, 11, 6, attr::page_highlight);
  textui::put_text(screen, "Object Editor");
  textui::place(screen, 8, name_row, attr::page);
  textui::put_text(screen, "Object file : ");
  textui::place(screen, 8, first_description_row, attr::page);
  textui::put_text(screen, "Description : ");
  // Rows 16 to 18 have a colon only. Column 20 puts it under the colon of "Description : ", which
  // starts at column 8 and has 12 characters before it.
  for (int row = first_description_row + 1; row < first_description_row + 4; ++row) {
    textui::place(screen, 20, row, attr::page);
    textui::put_text(screen, ": ");
  }
}

// The values, drawn every round: a save may have named the document NONAME.
void draw_values(textui::TextScreen& screen, const ObjectDocument& document) {
  show_text_field(screen, document.name, value_column, name_row, name_length);
  // The field numbers leave room for exactly four lines, 1 to 4; a different description_count
  // would need the section fields renumbered and the rows moved.
  for (std::size_t i = 0; i < documents::description_count; ++i) {
    show_text_field(screen, document.description[i], value_column,
                    first_description_row + static_cast<int>(i), description_length);
  }
}

class ObjectEditor {
 public:
  ObjectEditor(Console& console, Environment& environment, ObjectDocument& document)
      : console_(console), environment_(environment), document_(document) {}

  void run() {
    show_editor_hints(console_, hint_codes, function_codes);
    draw_labels(console_.screen);
    for (;;) {
      // Done in every round, so that a command which changed the directory does not affect the
      // next one.
      environment::to_start_directory(environment_);
      // Redrawn each round because editing a section changes its count, and because the label of
      // the selected section was highlighted in the round before.
      for (int field = parts_field; field <= light_field; ++field) {
        const Section& box = section_of(field);
        draw_section_box(console_.screen, box.top, box.label, section_count(document_, field));
      }
      draw_values(console_.screen, document_);
      const std::optional<int> key_code = handle_field();
      // A section was opened and closed again: the same field stays selected and the next round
      // shows its new count.
      if (!key_code) continue;
      // When leaving is refused, the Esc goes on to act, where no case takes it and it ends in
      // move_field like any other key.
      if (*key_code == key::esc && may_leave()) return;
      act(*key_code);
    }
  }

 private:
  // Edits or shows the selected field; the key left for the table, or nothing when the field
  // took it (Enter on a section opens it).
  std::optional<int> handle_field() {
    bool& saved = document_.saved;
    if (field_ == name_field) {
      return edit_text_field(console_, document_.name, value_column, name_row, name_length,
                             FieldKind::file_name, saved);
    }
    if (field_ < parts_field) {
      const int line = field_ - first_description;
      return edit_text_field(console_, document_.description[static_cast<std::size_t>(line)],
                             value_column, first_description_row + line, description_length,
                             FieldKind::description, saved);
    }
    if (field_ == function_row) {
      return textui::choose_function_key(console_, hint_codes, function_codes);
    }
    // Only the section fields get this far, since the name, the descriptions and the function row
    // have returned above; that keeps the index of section_of in range.
    const Section& box = section_of(field_);
    highlight_section_label(console_.screen, box.top, box.label);
    const int key_code = textui::read_key(console_);
    if (key_code != key::enter) return key_code;
    open_section();
    return std::nullopt;
  }

  // The parts are a list of groups with an editor of their own. The other three sections share a
  // titled page and one line editor, and differ only in the list, its capacity and its type.
  void open_section() {
    bool& saved = document_.saved;
    if (field_ == parts_field) {
      keep_groups(document_.parts, edit_group_list(console_, environment_, "Object part index",
                                                   document_.parts, section::object_part, saved));
    } else {
      textui::draw_page(console_.screen, section_level);
      textui::place(console_.screen, 12, 7, attr::page_highlight);
      textui::put_text(console_.screen, section_of(field_).label);
      if (field_ == action_field) {
        edit_lines(document_.action_lines, documents::max_action_lines, section::object_action);
      } else if (field_ == camera_field) {
        edit_lines(document_.camera_lines, documents::max_camera_lines, section::camera);
      } else {
        edit_lines(document_.light_lines, documents::max_light_lines, section::light);
      }
    }
    // Runs after either kind of section. The hints are shown again because the nested editor may
    // have replaced them.
    textui::restore_area(console_.screen);
    show_editor_hints(console_, hint_codes, function_codes);
  }

  void edit_lines(documents::DetailText& lines, std::size_t capacity, int type) {
    keep_lines(lines, edit_details(console_, environment_, "", lines, static_cast<int>(capacity),
                                   type, section_level, document_.saved));
  }

  // Gets the keys that the selected field left over. A function key keeps the selection where it
  // is; a key without a case goes to move_field, whose result becomes the new selection.
  void act(int key_code) {
    switch (key_code) {
      case key::f1:
        show_help(console_, environment_, 2);
        show_editor_hints(console_, hint_codes, function_codes);
        return;
      case key::f2:
        save_object_document(console_, environment_, document_);
        return;
      case key::f5:
        // Zero from the check means nothing was found, and only then is this message shown.
        if (check_object_document(console_, document_) == 0) {
          textui::ask_key(console_, "No problems", attr::message, 1);
        }
        return;
      case key::f6:
        // The object is displayed only if the check finds nothing; otherwise the key does no more
        // than F5 would.
        if (check_object_document(console_, document_) == 0) {
          display_object(console_, environment_, document_);
        }
        return;
      case key::f9:
        // Without image data the key does nothing.
        if (!document_.image.data.empty()) {
          show_image(console_, environment_, document_.chart, document_.image);
        }
        return;
      case key::f10:
        edit_document_chart(console_, environment_, document_.chart, document_.saved);
        return;
      case key::f11:
        // Takes the chart without the saved flag, unlike F10 and F12, which are handed both.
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
    if (!confirm_leaving(console_, environment_, "Exit object editor ? (Y/N)")) return false;
    // The order matters: a document already saved leaves without a save. For an unsaved one, every
    // result of the save except Esc lets the editor close.
    return document_.saved || save_object_document(console_, environment_, document_) != key::esc;
  }

  Console& console_;
  Environment& environment_;
  ObjectDocument& document_;
  int field_ = parts_field;
};

}  // namespace

void run_object_editor(Console& console, Environment& environment) {
  std::optional<ObjectDocument> document = open_object_document(console, environment);
  if (!document) return;
  // The editor only refers to the document and is gone at the end of this statement, so the
  // document can be dropped on the next line.
  ObjectEditor(console, environment, *document).run();
  document.reset();
  textui::restore_area(console.screen);  // the page that opening drew
}

}  // namespace korvand::editors
