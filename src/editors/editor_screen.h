#pragma once
// What the object and animation editors share on their screens: the fixed-width text fields,
// the section boxes, the field moves, the colour chart keys and the way out.

#include <array>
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
