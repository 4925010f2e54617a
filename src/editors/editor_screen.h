#pragma once
// What the object, animation and frame editors share: the screen's run loop with its field moves
// and way out, the fixed-width text fields, the section boxes and the colour chart keys.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "documents/documents.h"
#include "environment/environment.h"
#include "textui/textui.h"

namespace korvand::editors {

// The hints of an editor screen; the function-key row starts on its first code again.
void show_editor_hints(textui::Console& console, std::string_view hint_codes,
                       std::string_view function_codes);

// A labelled box of three rows at column 8 from top: the label's middle row, with the section's
// count after it when count is 0 or more, or closed at once when count is negative.
void draw_section_box(textui::TextScreen& screen, int top, std::string_view label, int count);
// The label of a box drawn at top, lit while its section is selected.
void highlight_section_label(textui::TextScreen& screen, int top, std::string_view label);

// The field that a key selects: Down and Enter the next, Up the previous, Home and PgUp the
// first, End and PgDn the last; any other key leaves it.
int move_field(int field, int key, int last);

// A fixed-width field of a document edited as text; the field is rewritten only when its text
// changed, so that what follows its terminator survives an edit that changes nothing.
template <std::size_t N>
int edit_text_field(textui::Console& console, std::array<char, N>& field, int column, int row,
                    int max_length, textui::FieldKind kind, bool& saved) {
  std::string text = documents::field_text(field);
  const int key = textui::edit_field(console, text, column, row, max_length, kind, saved);
  if (text != documents::field_text(field)) documents::set_field(field, text);
  return key;
}

// A fixed-width field of the document as one of an editor's text fields, and where it stands.
class TextSlot {
 public:
  template <std::size_t N>
  TextSlot(std::array<char, N>& field, int column, int row, int length, textui::FieldKind kind)
      : column_(column),
        row_(row),
        length_(length),
        kind_(kind),
        edit_([&field](textui::Console& console, int column, int row, int length,
                       textui::FieldKind kind, bool& saved) {
          return edit_text_field(console, field, column, row, length, kind, saved);
        }),
        text_([&field] { return documents::field_text(field); }) {}

  int edit(textui::Console& console, bool& saved) const {
    return edit_(console, column_, row_, length_, kind_, saved);
  }
  // The value in as many cells as the field has characters.
  void show(textui::TextScreen& screen) const;

 private:
  int column_, row_, length_;
  textui::FieldKind kind_;
  std::function<int(textui::Console&, int, int, int, textui::FieldKind, bool&)> edit_;
  std::function<std::string()> text_;
};

// A document's four description lines: "Description : " at column 8 of first_row, the values
// from column 22.
void draw_description_labels(textui::TextScreen& screen, int first_row);
void add_description_slots(std::vector<TextSlot>& slots, documents::Descriptions& description,
                           int first_row);

// A section's box on an editor's screen.
struct SectionBox {
  std::string_view label;
  int top;  // the box's top edge
};

// The screen of an editor: its text fields from the top, its section boxes, the function-key
// row last. Each round draws the boxes and values (a save may have named the document NONAME),
// lets the selected field take its input and acts on the key that ended it. F1, F2, Esc and the
// field moves are the same everywhere; the rest is the editor's.
class EditorScreen {
 public:
  struct Look {
    std::string_view hint_codes;
    std::string_view function_codes;
    std::string_view exit_question;
  };

  virtual ~EditorScreen() = default;
  EditorScreen(const EditorScreen&) = delete;
  EditorScreen& operator=(const EditorScreen&) = delete;

  // Until the user leaves.
  void run();

 protected:
  // The field selected first is the first box; own_name is the name the document was opened as.
  EditorScreen(textui::Console& console, environment::Environment& environment, bool& saved,
               std::string own_name, Look look, std::vector<TextSlot> texts,
               std::vector<SectionBox> boxes);

  // The fixed texts, drawn once.
  virtual void draw_labels() = 0;
  // The count shown after a box's label, or -1 for none.
  virtual int box_count(std::size_t box) const = 0;
  // Enter on a box: opens it and, when it is gone, leaves the screen as it found it.
  virtual void open_box(std::size_t box) = 0;
  // The editor's own keys; false for a key it does not take.
  virtual bool act(int key_code) = 0;
  // The document's save; returns its answer, Esc when nothing was written.
  virtual int save() = 0;

  void show_hints();
  // A box's detail lines on a page of their own under the box's label; lines past what the
  // editor returns are dropped. The caller restores the screen.
  void edit_box_lines(std::size_t box, documents::DetailText& lines, std::size_t capacity,
                      int type);
  // F10, F11 and F12 on the document's chart; false for any other key.
  bool chart_key(int key_code, environment::ColorChart& chart);

  textui::Console& console_;
  environment::Environment& environment_;
  bool& saved_;
  std::string own_name_;  // the document's own file, for the saves (document_ui.h)

 private:
  std::optional<int> handle_field();
  bool may_leave();
  int last_field() const { return static_cast<int>(texts_.size() + boxes_.size()); }

  Look look_;
  std::vector<TextSlot> texts_;
  std::vector<SectionBox> boxes_;
  int field_;
};

// The value of a fixed-width field at column, row in width cells of the page.
template <std::size_t N>
void show_text_field(textui::TextScreen& screen, const std::array<char, N>& field, int column,
                     int row, int width) {
  textui::place(screen, column, row, textui::attr::page);
  textui::put_field(screen, documents::field_text(field), width);
}

// A section's line count after its editor: lines past the count it returns are dropped.
void keep_lines(documents::DetailText& lines, int count);
void keep_groups(std::vector<documents::DetailGroup>& groups, int count);

// F9 and F10: the graphics screen with the document's chart, over the saved text screen.
void show_image(textui::Console& console, const environment::Environment& environment,
                const environment::ColorChart& chart, const video::VideoFrame& image);
void edit_document_chart(textui::Console& console, const environment::Environment& environment,
                         environment::ColorChart& chart, bool& saved);
// F11 and F12: the document's chart to the system chart in memory, or back; each asks first.
void save_chart_to_system(textui::Console& console, environment::Environment& environment,
                          const environment::ColorChart& chart);
void load_system_chart(textui::Console& console, const environment::Environment& environment,
                       environment::ColorChart& chart, bool& saved);

// Esc: asks question unless "Prompt on exit" is "N"; true on "y", "Y" or Enter.
bool confirm_leaving(textui::Console& console, const environment::Environment& environment,
                     std::string_view question);

}  // namespace korvand::editors
