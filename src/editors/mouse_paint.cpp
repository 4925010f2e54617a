#include "editors/mouse_paint.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

namespace korvand::editors {
namespace {

constexpr int arm_length = 3;
constexpr int arm_pixels = 4 * arm_length;
constexpr int wait_slice_ms = 50;
constexpr int first_function_scan = 58;  // an extended key ends the painting as scan - 58

// The pointer: a cross of one-pixel lines with an open centre, the hot spot, drawn as the inverse
// of what it covers; what lay under it comes back when it is hidden.
struct Pointer {
  int horizontal = 0;  // driver units
  int vertical = 0;
  int rest_horizontal = 0;  // mickeys not yet a whole unit
  int rest_vertical = 0;
  bool shown = false;
  int shown_column = 0;
  int shown_row = 0;
  std::array<std::optional<std::uint8_t>, arm_pixels> under{};

  int column() const { return horizontal / 2; }
  int row() const { return vertical; }
};

std::size_t pixel_index(int column, int row) {
  return static_cast<std::size_t>(row * render::screen_width + column);
}

bool on_screen(int column, int row) {
  return column >= 0 && column < render::screen_width && row >= 0 && row < render::screen_height;
}

template <typename Visit>
void for_each_arm_pixel(int column, int row, Visit visit) {
  int k = 0;
  for (int d = 1; d <= arm_length; ++d) {
    visit(k++, column - d, row);
    visit(k++, column + d, row);
    visit(k++, column, row - d);
    visit(k++, column, row + d);
  }
}

void show(Pointer& pointer, render::Screen& screen) {
  if (pointer.shown) return;
  pointer.shown = true;
  pointer.shown_column = pointer.column();
  pointer.shown_row = pointer.row();
  for_each_arm_pixel(pointer.shown_column, pointer.shown_row, [&](int k, int column, int row) {
    auto& under = pointer.under[static_cast<std::size_t>(k)];
    under.reset();
    if (!on_screen(column, row)) return;
    std::uint8_t& pixel = screen[pixel_index(column, row)];
    under = pixel;
    pixel = static_cast<std::uint8_t>(255 - pixel);
  });
}

void hide(Pointer& pointer, render::Screen& screen) {
  if (!pointer.shown) return;
  pointer.shown = false;
  for_each_arm_pixel(pointer.shown_column, pointer.shown_row, [&](int k, int column, int row) {
    const auto& under = pointer.under[static_cast<std::size_t>(k)];
    if (under) screen[pixel_index(column, row)] = *under;
  });
}

// Whole units of motion move the pointer within its limits; the rest waits for more motion.
void move(Pointer& pointer, const platform::MouseMotion& motion) {
  pointer.rest_horizontal += motion.horizontal;
  pointer.rest_vertical += motion.vertical;
  const int units_horizontal = pointer.rest_horizontal / paint_mickeys_horizontal;
  const int units_vertical = pointer.rest_vertical / paint_mickeys_vertical;
  pointer.rest_horizontal -= units_horizontal * paint_mickeys_horizontal;
  pointer.rest_vertical -= units_vertical * paint_mickeys_vertical;
  pointer.horizontal = std::clamp(pointer.horizontal + units_horizontal, 0, paint_horizontal_limit);
  pointer.vertical = std::clamp(pointer.vertical + units_vertical, 0, paint_vertical_limit);
}

// The code a waiting key ends the painting with; 0 when it does not end it (the scan code 58).
int ending_code(platform::Keyboard::Stroke stroke) {
  if (stroke.character != 0) return stroke.character;
  return stroke.scan - first_function_scan;
}

// A button counts while it is held, and once for a press too short to be seen held.
bool button_down(platform::Machine& machine, platform::MouseButton button) {
  const bool pressed = machine.read_button_presses(button) > 0;
  return machine.button_held(button) || pressed;
}

}  // namespace

bool paint_with_mouse(textui::Console& console, render::Screen& screen,
                      framelang::MousePaint& paint) {
  if (!textui::init_mouse(console, 'Y')) return false;
  platform::Machine& machine = console.machine;
  machine.read_mouse_motion();  // motion and presses from before the painting do not count
  machine.read_button_presses(platform::MouseButton::left);
  machine.read_button_presses(platform::MouseButton::right);

  Pointer pointer;
  pointer.horizontal = std::clamp(2 * paint.x, 0, paint_horizontal_limit);
  pointer.vertical = std::clamp(paint_vertical_limit - paint.y, 0, paint_vertical_limit);
  show(pointer, screen);
  int code = 0;
  while (code == 0) {
    machine.wait_for_input(wait_slice_ms);
    move(pointer, machine.read_mouse_motion());
    const bool left = button_down(machine, platform::MouseButton::left);
    const bool right = button_down(machine, platform::MouseButton::right);
    std::uint8_t& under = screen[pixel_index(pointer.column(), pointer.row())];
    if (left && !right) {
      hide(pointer, screen);
      under = static_cast<std::uint8_t>(paint.colour);
      continue;
    }
    if (right && !left) {
      paint.colour = under;
    } else if (left && right) {
      continue;
    }
    if (pointer.shown &&
        (pointer.shown_column != pointer.column() || pointer.shown_row != pointer.row())) {
      hide(pointer, screen);
    }
    show(pointer, screen);
    if (!right) {
      if (const auto stroke = machine.keyboard().read_stroke()) code = ending_code(*stroke);
    }
  }
  hide(pointer, screen);
  if (code == textui::key::esc) machine.raise(platform::error_code::user_break);
  paint.x = pointer.column();
  paint.y = paint_vertical_limit - pointer.row();
  return true;
}

}  // namespace korvand::editors
