#include "editors/frame_editor.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "colorchart/chart_editor.h"
#include "documents/documents.h"
#include "editors/detail_editor.h"
#include "editors/document_ui.h"
#include "editors/help_viewer.h"
#include "editors/mouse_paint.h"
#include "framelang/frame_details.h"
#include "language/syntax.h"
#include "video/graphics.h"

namespace korvand::editors {
namespace {

namespace key = textui::key;
namespace attr = textui::attr;
using textui::Console;

constexpr std::string_view hint_codes = "02X";
constexpr std::string_view function_codes = "128";  // F1 help, F2 save, F8 execute
constexpr int level = 1;
constexpr int details_level = 2;
constexpr int help_context = 2;

// The selectable fields, top to bottom.
constexpr int name_field = 0;
constexpr int first_description_field = 1;
constexpr int details_field = 5;
constexpr int function_key_field = 6;

constexpr int label_column = 8;
constexpr int name_row = 12;
constexpr int name_column = 27;
constexpr int description_row = 16;
constexpr int description_column = 22;
constexpr int name_length = 8;
constexpr int description_length = 46;
constexpr int box_top = 22;

void draw_fields(Console& console, const documents::FrameDocument& document) {
  textui::TextScreen& screen = console.screen;
  textui::place(screen, 11, 6, attr::page_highlight);
  textui::put_text(screen, "Video Frame Editor");
  textui::place(screen, label_column, name_row, attr::page);
  textui::put_text(screen, "Video editor file: ");
  textui::put_text(screen, documents::field_text(document.name));
  textui::place(screen, label_column, description_row, attr::page);
  textui::put_text(screen, "Description : ");
  textui::put_text(screen, documents::field_text(document.description[0]));
  for (std::size_t k = 1; k < documents::description_count; ++k) {
    textui::place(screen, 20, description_row + static_cast<int>(k), attr::page);
    textui::put_text(screen, ": ");
    textui::put_text(screen, documents::field_text(document.description[k]));
  }
}

void draw_details_box(Console& console, const documents::FrameDocument& document) {
  textui::TextScreen& screen = console.screen;
  textui::place(screen, label_column, box_top, attr::page);
  textui::put_text(screen, "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF");
  textui::place(screen, label_column, box_top + 1, attr::page);
  textui::put_text(screen,
                   "\xB3"
                   "Frame details\xC3\xC4 ");
  textui::put_number(screen, static_cast<long>(document.lines.size()));
  textui::put_text(screen, "  ");
  textui::place(screen, label_column, box_top + 2, attr::page);
  textui::put_text(screen, "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9");
}

template <std::size_t N>
int edit_text_field(Console& console, std::array<char, N>& field, int column, int row,
                    int max_length, textui::FieldKind kind, bool& saved) {
  std::string text = documents::field_text(field);
  const int ended = textui::edit_field(console, text, column, row, max_length, kind, saved);
  documents::set_field(field, text);
  return ended;
}

// Enter on "Frame details" opens the lines in the detail editor on a page of their own.
void edit_frame_lines(Console& console, environment::Environment& environment,
                      documents::FrameDocument& document) {
  textui::draw_page(console.screen, details_level);
  textui::place(console.screen, 12, 7, attr::page_highlight);
  textui::put_text(console.screen, "Frame details");
  const int count = edit_details(console, environment, "", document.lines,
                                 static_cast<int>(documents::max_frame_lines), section::frame,
                                 details_level, document.saved);
  if (count >= 0 && static_cast<std::size_t>(count) < document.lines.size()) {
    document.lines.resize(static_cast<std::size_t>(count));
  }
  textui::restore_area(console.screen);
  textui::show_key_hints(console, hint_codes, function_codes, 0);
}

// The field's own input; returns the key that ended it, or 0 when the key has been handled.
int handle_field(Console& console, environment::Environment& environment,
                 documents::FrameDocument& document, int field) {
  if (field == name_field) {
    return edit_text_field(console, document.name, name_column, name_row, name_length,
                           textui::FieldKind::file_name, document.saved);
  }
  if (field < details_field) {
    const auto line = static_cast<std::size_t>(field - first_description_field);
    return edit_text_field(console, document.description[line], description_column,
                           description_row + static_cast<int>(line), description_length,
                           textui::FieldKind::description, document.saved);
  }
  if (field == details_field) {
    textui::place(console.screen, label_column + 1, box_top + 1, attr::page_highlight);
    textui::put_text(console.screen, "Frame details");
    const int pressed = textui::read_key(console);
    if (pressed != key::enter) return pressed;
    edit_frame_lines(console, environment, document);
    return 0;
  }
  return textui::choose_function_key(console, hint_codes, function_codes);
}

int syntax_errors(const documents::DetailText& lines) {
  int errors = 0;
  for (const std::string& line : lines) {
    std::string text = line;  // the check tokenises its text in place
    errors += language::check_frame_line(text).errors;
  }
  return errors;
}

void load_colour_registers(platform::VideoMemory& video, const environment::ColorChart& chart) {
  for (std::size_t i = 0; i < chart.size(); ++i) {
    video.colour_registers[i] = {static_cast<std::uint8_t>(chart[i].red & 63),
                                 static_cast<std::uint8_t>(chart[i].green & 63),
                                 static_cast<std::uint8_t>(chart[i].blue & 63)};
  }
}

// The window's side of the statements that need it.
framelang::FrameHooks window_hooks(Console& console) {
  platform::VideoMemory& video = console.machine.video();
  framelang::FrameHooks hooks;
  hooks.edit_color_chart = [&console, &video](environment::ColorChart& chart, render::Screen&) {
    bool chart_saved = true;  // the environment's chart belongs to no document
    const int colour = colorchart::edit_color_chart(console, chart, chart_saved);
    load_colour_registers(video, chart);
    return colour;
  };
  hooks.paint_with_mouse = [&console](render::Screen& screen, framelang::MousePaint& paint) {
    return paint_with_mouse(console, screen, paint);
  };
  hooks.chart_changed = [&video](const environment::ColorChart& chart) {
    load_colour_registers(video, chart);
  };
  return hooks;
}

// F8: the details run on the graphics screen itself, so the user watches them work.
void execute(Console& console, environment::Environment& environment,
             const documents::FrameDocument& document) {
  if (syntax_errors(document.lines) > 0) {
    textui::ask_key(console, "Syntax Error", attr::error, level);
    return;
  }
  if (document.lines.empty()) {
    textui::ask_key(console, "Nothing to execute", attr::error, level);
    return;
  }
  platform::Machine& machine = console.machine;
  textui::save_area(console.screen, 1, 1, 80, 50);
  const std::uint64_t start_ms = machine.milliseconds();
  video::set_graphics_mode(machine.video(), environment.chart);
  framelang::FrameInputs inputs{environment, machine.video().pixels, machine,
                                environment.draw_state, window_hooks(console)};
  framelang::run_frame_details(document.lines, inputs);
  textui::init_text_screen(machine.video(), environment.colours);
  textui::init_mouse(console,
                     environment::setting_switch(environment, environment::Setting::mouse_driver));
  const std::uint64_t end_ms = machine.milliseconds();
  textui::restore_area(console.screen);

  if (machine.keyboard().key_waiting()) {
    const int code = textui::read_key(console);
    const language::DrawState& d = environment.draw_state;
    textui::report_error_code(console, code, {d.run_message, d.line_message, d.current_line});
    return;
  }
  textui::report_processing_time(console, static_cast<long>((end_ms - start_ms) / 1000 + 1), 0);
}

bool is_yes(int answer) {
  return answer == 'y' || answer == 'Y' || answer == key::enter;
}

// Esc: the exit question, then the save of unsaved work; true when the editor is left.
bool leave(Console& console, environment::Environment& environment,
           documents::FrameDocument& document) {
  if (environment::setting_switch(environment, environment::Setting::prompt_on_exit) != 'N' &&
      !is_yes(textui::ask_key(console, "Exit video frame editor ? (Y/N)", attr::error, level))) {
    return false;
  }
  return document.saved || save_frame_document(console, environment, document) != key::esc;
}

int move_field(int field, int pressed) {
  switch (pressed) {
    case key::down:
    case key::enter:
      return field < function_key_field ? field + 1 : field;
    case key::up:
      return field > name_field ? field - 1 : field;
    case key::home:
    case key::page_up:
      return name_field;
    case key::end:
    case key::page_down:
      return function_key_field;
    default:
      return field;
  }
}

}  // namespace

void run_frame_editor(Console& console, environment::Environment& environment) {
  std::optional<documents::FrameDocument> opened = open_frame_document(console, environment);
  if (!opened) return;
  documents::FrameDocument& document = *opened;
  textui::show_key_hints(console, hint_codes, function_codes, 0);
  draw_fields(console, document);
  int field = details_field;
  for (;;) {
    environment::to_start_directory(environment);
    draw_details_box(console, document);
    const int pressed = handle_field(console, environment, document, field);
    field = move_field(field, pressed);
    switch (pressed) {
      case key::f2:
        save_frame_document(console, environment, document);
        break;
      case key::f8:
        execute(console, environment, document);
        break;
      case key::f1:
        show_help(console, environment, help_context);
        textui::show_key_hints(console, hint_codes, function_codes, 0);
        break;
      case key::esc:
        if (leave(console, environment, document)) {
          textui::restore_area(console.screen);
          return;
        }
        break;
      default:
        break;
    }
  }
}

}  // namespace korvand::editors
