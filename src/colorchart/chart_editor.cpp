/*
 * Runs the colour chart screen: a grid of colour cells with the values of the selected one below
 * it. After the fixed layout is drawn, each pass of the loop draws the parts that change, waits
 * for one key, erases those parts and lets act_on_key alter the selection or the chart. Changed
 * colours are copied to the colour registers, so they show at once without redrawing the grid. The
 * console keeps the selection, so the next call starts at the same cell.
 */
#include "colorchart/chart_editor.h"

#include <algorithm>
#include <array>
#include <string>

#include "colorchart/chart_edits.h"
#include "video/graphics.h"

namespace korvand::colorchart {
namespace {

using render::Screen;

// Colours of group 0, which the chart editor draws its own frame and texts in.
constexpr std::uint8_t black = 0, frame_dark = 4, frame_light = 8, text_colour = 10, bright = 15;

constexpr int mouse_click = 5;     // what translate_mouse queues for the left button
constexpr int wait_slice_ms = 50;  // how often the mouse is read while no key waits

// The grid: a cell is 15 x 7 pixels on a 16 x 8 pitch.
constexpr int grid_x = 32, grid_y = 20, cell_pitch_x = 16, cell_pitch_y = 8;
// One pixel less than the pitch each way, which leaves a line of background between the cells.
constexpr int cell_width = 15, cell_height = 7;

// Three lines of values under the grid, 10 pixels apart.
constexpr std::array<int, 3> line_y = {160, 170, 180};
constexpr int label_x = 104, value_x = 130, info_x = 194;
constexpr std::array<const char*, 3> component_labels = {"RED:", "GRN:", "BLU:"};

int cell_x(int group) {
  return grid_x + cell_pitch_x * group;
}
int cell_y(int row) {
  return grid_y + cell_pitch_y * row;
}

// Both corners belong to the rectangle, hence the + 1: std::fill stops before its end. No clipping
// is done, so the corners must lie on the screen.
void fill_rectangle(Screen& screen, int x1, int y1, int x2, int y2, std::uint8_t colour) {
  for (int y = y1; y <= y2; ++y) {
    const auto row = screen.begin() + y * render::screen_width;
    std::fill(row + x1, row + x2 + 1, colour);
  }
}

void draw_layout(Screen& screen) {
  video::fill_screen(screen, black);
  video::draw_outline(screen, 0, 0, 319, 199, frame_dark);
  video::draw_outline(screen, 1, 1, 318, 198, frame_light);
  video::draw_outline(screen, 2, 2, 317, 197, frame_dark);
  video::draw_outline(screen, 28, 16, 290, 150, frame_dark);
  video::draw_outline(screen, 29, 17, 289, 149, frame_light);
  video::draw_outline(screen, 30, 18, 288, 148, frame_dark);
  for (int group = 0; group < group_count; ++group) {
    for (int row = 0; row < shade_count; ++row) {
      // Each cell is filled with its own colour number. The grid need not be drawn again when a
      // colour is edited, because the register behind that number changes instead.
      const Selection cell{group, row};
      fill_rectangle(screen, cell_x(group), cell_y(row), cell_x(group) + cell_width - 1,
                     cell_y(row) + cell_height - 1, static_cast<std::uint8_t>(cell.colour()));
    }
  }
  // The title twice, one pixel apart, for a shadow.
  video::draw_text(screen, 120, 7, text_colour, "COLOR CHART");
  video::draw_text(screen, 120, 6, bright, "COLOR CHART");
  video::draw_text(screen, 156, line_y[0], text_colour, "COLOR:");
  video::draw_text(screen, 156, line_y[1], text_colour, "GROUP:");
  video::draw_text(screen, 156, line_y[2], text_colour, "SHADE:");
  video::draw_text(screen, 221, line_y[0], text_colour, "<CTRL \x1B\x18\x19\x1A>");
  video::draw_text(screen, 224, line_y[1], text_colour, "<RGB> <+->");
  video::draw_text(screen, 227, line_y[2], text_colour, "<CTRL PG>");
}

void draw_labels(Screen& screen, Component selected) {
  for (int i = 0; i < 3; ++i) {
    // The component's value is one more than the index of its label, so a value of 1 lights
    // "RED:". A value outside 1 to 3 lights none.
    const bool lit = static_cast<int>(selected) == i + 1;
    video::draw_text(screen, label_x, line_y[static_cast<std::size_t>(i)],
                     lit ? bright : text_colour, component_labels[static_cast<std::size_t>(i)]);
  }
}

// Drawn in the text colour, and again in black to erase them before they change.
void draw_numbers(Screen& screen, const environment::ColorChart& chart, Selection selection,
                  std::uint8_t colour) {
  // To erase, a call must get the same selection and chart values as the call that drew. Otherwise
  // black digits are drawn over other digits and parts of the old ones stay.
  const platform::Rgb6 value = chart[static_cast<std::size_t>(selection.colour())];
  const std::array<int, 3> values = {value.red, value.green, value.blue};
  const std::array<int, 3> info = {selection.colour(), selection.group, selection.shade()};
  for (std::size_t i = 0; i < 3; ++i) {
    video::draw_number(screen, value_x, line_y[i], colour, values[i]);
    video::draw_number(screen, info_x, line_y[i], colour, info[i]);
  }
}

// The two outlines along the cell's border; drawing them in the cell's colour unmarks it.
void draw_marker(Screen& screen, Selection selection, std::uint8_t outer, std::uint8_t inner) {
  const int x = cell_x(selection.group), y = cell_y(selection.row);
  // The outer outline follows the edge of the 15 x 7 cell and the inner one lies a pixel further
  // in, at 13 x 5. Both stay inside the cell, so nothing around it needs repair.
  video::draw_outline(screen, x, y, x + cell_width - 1, y + cell_height - 1, outer);
  video::draw_outline(screen, x + 1, y + 1, x + cell_width - 2, y + cell_height - 2, inner);
}

void set_registers(platform::VideoMemory& video, const environment::ColorChart& chart,
                   RegisterBlock block) {
  for (int i = block.first; i < block.first + block.count; ++i) {
    const platform::Rgb6 value = chart[static_cast<std::size_t>(i)];
    // Just the low six bits of each value reach a register: 63 stays 63, and 64 would become 0.
    video.colour_registers[static_cast<std::size_t>(i)] = {
        static_cast<std::uint8_t>(value.red & 63), static_cast<std::uint8_t>(value.green & 63),
        static_cast<std::uint8_t>(value.blue & 63)};
  }
}

// One key as a character or an extended code, the mouse's codes as the keys they stand for;
// keys typed ahead are dropped.
textui::StrokeKey read_chart_key(textui::Console& console, bool mouse_present) {
  auto& machine = console.machine;
  auto& keyboard = machine.keyboard();
  // Mouse movement left from before this call is forgotten, so it can't count towards the next
  // key.
  console.mouse_horizontal = 0;
  console.mouse_vertical = 0;
  for (;;) {
    // This must come before the test for a waiting key, because it puts the mouse's codes into the
    // same queue. Without a mouse the loop just waits in slices for the keyboard.
    if (mouse_present) textui::translate_mouse(console);
    if (keyboard.key_waiting()) break;
    machine.wait_for_input(wait_slice_ms);
  }
  // If no stroke can be read after all, an empty one is used in its place.
  textui::StrokeKey key =
      textui::stroke_key(keyboard.read_stroke().value_or(platform::Keyboard::Stroke{}));
  keyboard.discard_all();
  // A left click becomes Enter, which leaves the editor. The test for extended matters because an
  // extended code may have the same number as a plain character.
  if (!key.extended && key.code == mouse_click) key.code = textui::key::enter;
  return key;
}

bool leaves(textui::StrokeKey key) {
  return !key.extended && (key.code == textui::key::enter || key.code == textui::key::esc);
}

Selection remembered_selection(const textui::Console& console) {
  // The remembered values index the grid and the chart, so they are forced into range before use.
  return {std::clamp(console.remembered.chart_group, 0, group_count - 1),
          std::clamp(console.remembered.chart_row, 0, shade_count - 1)};
}

}  // namespace

int edit_color_chart(textui::Console& console, environment::ColorChart& chart, bool& saved) {
  platform::VideoMemory& video = console.machine.video();
  // A reference to the video memory's own pixels, not a copy: whatever is drawn here goes straight
  // into them.
  Screen& screen = video.pixels;
  draw_layout(screen);
  const bool mouse_present = textui::init_mouse(console, 'Y');

  EditorState state{remembered_selection(console), Component::none};
  for (;;) {
    // A copy, because act_on_key may move state.selection while the erasing below has to reach the
    // cell that was marked.
    const Selection shown = state.selection;
    const auto colour = static_cast<std::uint8_t>(shown.colour());
    draw_labels(screen, state.component);
    draw_numbers(screen, chart, shown, text_colour);
    draw_marker(screen, shown, bright, black);
    // A sample of the selected colour, 64 x 32 pixels, to the left of the values.
    fill_rectangle(screen, 32, 158, 95, 189, colour);

    const textui::StrokeKey key = read_chart_key(console, mouse_present);
    // The marker and numbers are removed before act_on_key runs. Afterwards the chart could hold
    // new values, and the old digits could no longer be erased. It also means that leaving the
    // loop leaves no marker behind.
    draw_marker(screen, shown, colour, colour);
    draw_numbers(screen, chart, shown, black);
    if (leaves(key)) break;

    const RegisterBlock edited = act_on_key(state, chart, key);
    // An empty block means that the key changed no colours, perhaps just the selection. The
    // registers and saved then stay as they were; this function clears saved but doesn't set it.
    if (!edited.empty()) {
      set_registers(video, chart, edited);
      saved = false;
    }
    console.remembered.chart_group = state.selection.group;
    console.remembered.chart_row = state.selection.row;
  }
  // The colour number of the last selected cell is returned whether Enter or Esc ended the loop,
  // and edits made to the chart are kept in both cases.
  return state.selection.colour();
}

}  // namespace korvand::colorchart
