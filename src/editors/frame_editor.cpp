/*
 * Opens a video frame document and runs the screen on which its name, description and detail lines
 * are edited, saved and executed. The base screen owns the loop and calls back into the class here
 * for labels, line count, the details box, saving and the one extra key. That key checks the
 * lines, switches the machine to graphics, runs them through hooks back to the console, then
 * rebuilds the text screen. The text fields and the saved flag refer straight into the document,
 * so it has to outlive the screen.
 */
#include "editors/frame_editor.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "colorchart/chart_editor.h"
#include "documents/documents.h"
#include "editors/detail_editor.h"
#include "editors/document_ui.h"
#include "editors/editor_screen.h"
#include "editors/mouse_paint.h"
#include "framelang/frame_details.h"
#include "language/syntax.h"
#include "video/graphics.h"

namespace korvand::editors {
namespace {

namespace key = textui::key;
namespace attr = textui::attr;
using textui::Console;

constexpr int level = 1;

constexpr int label_column = 8;
constexpr int name_row = 12;
// The label starts at column 8 and is 19 characters long with its trailing blank, so the value
// begins at 8 + 19 = 27.
constexpr int name_column = 27;
constexpr int description_row = 16;
constexpr int name_length = 8;
// A box with its top edge at row 22 has its label on row 23.
constexpr SectionBox details_box = {"Frame details", 22};

void draw_frame_labels(textui::TextScreen& screen) {
  textui::place(screen, 11, 6, attr::page_highlight);
  textui::put_text(screen, "Video Frame Editor");
  textui::place(screen, label_column, name_row, attr::page);
  textui::put_text(screen, "Video editor file: ");
  draw_description_labels(screen, description_row);
}

// The name, then the four description lines.
std::vector<TextSlot> text_fields(documents::FrameDocument& document) {
  std::vector<TextSlot> slots;
  // The order of the slots is the order in which the field moves visit them.
  slots.emplace_back(document.name, name_column, name_row, name_length,
                     textui::FieldKind::file_name);
  add_description_slots(slots, document.description, description_row);
  return slots;
}

// Sums the errors of all lines. An empty document gives 0, so passing this check does not mean
// there is anything to run.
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
    // The mask keeps the low six bits of each component: 63 stays 63, while 64 would become 0.
    video.colour_registers[i] = {static_cast<std::uint8_t>(chart[i].red & 63),
                                 static_cast<std::uint8_t>(chart[i].green & 63),
                                 static_cast<std::uint8_t>(chart[i].blue & 63)};
  }
}

// The window's side of the statements that need it.
framelang::FrameHooks window_hooks(Console& console) {
  platform::VideoMemory& video = console.machine.video();
  framelang::FrameHooks hooks;
  // The hooks are called after this function has returned. Their captures stay valid because
  // console and video are themselves references, to the caller's console and the machine's video
  // memory.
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
  // Keeps the whole text page, which the graphics run replaces; it is put back only after the text
  // screen has been set up again.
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

  // A key waiting after the run is taken as its error code. Reading it here also removes it, so
  // the editor's loop does not receive it as input.
  if (machine.keyboard().key_waiting()) {
    const int code = textui::read_key(console);
    const language::DrawState& d = environment.draw_state;
    textui::report_error_code(console, code, {d.run_message, d.line_message, d.current_line});
    return;
  }
  // Whole seconds plus one, so a short run never shows zero: 300 ms gives 1 and 2,400 ms gives 3.
  textui::report_processing_time(console, static_cast<long>((end_ms - start_ms) / 1000 + 1), 0);
}

class FrameEditor : public EditorScreen {
 public:
  // The base is built before document_, so its arguments use the parameter. The opening name is
  // copied here and stays the same when the name field is edited.
  FrameEditor(Console& console, environment::Environment& environment,
              documents::FrameDocument& document)
      : EditorScreen(console, environment, document.saved, documents::field_text(document.name),
                     {"02X", "128", "Exit video frame editor ? (Y/N)"}, text_fields(document),
                     {details_box}),
        document_(document) {}

 private:
  void draw_labels() override { draw_frame_labels(console_.screen); }

  int box_count(std::size_t) const override { return static_cast<int>(document_.lines.size()); }

  // The lines in the detail editor on a page of their own.
  void open_box(std::size_t box) override {
    edit_box_lines(box, document_.lines, documents::max_frame_lines, section::frame);
    textui::restore_area(console_.screen);
    show_hints();
  }

  // F8 counts as taken even when execute refuses to run the lines.
  bool act(int key_code) override {
    if (key_code != key::f8) return false;
    execute(console_, environment_, document_);
    return true;
  }

  int save() override { return save_frame_document(console_, environment_, document_, own_name_); }

  documents::FrameDocument& document_;
};

}  // namespace

void run_frame_editor(Console& console, environment::Environment& environment) {
  std::optional<documents::FrameDocument> opened = open_frame_document(console, environment);
  if (!opened) return;
  // The temporary editor is destroyed at the end of this statement, before the reset frees the
  // document its fields refer to.
  FrameEditor(console, environment, *opened).run();
  opened.reset();
  textui::restore_area(console.screen);  // the page that opening drew
}

}  // namespace korvand::editors
