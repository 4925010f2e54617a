/*
 * Feeds mouse and keyboard into one stream of key codes and keeps the clock running while the
 * program waits. wait_input polls: it writes the clock, lets translate_mouse queue codes for
 * movement and buttons, and returns on a key or a change of Ctrl. read_key and stroke_key then
 * turn the queued mouse codes into ordinary keys. Movement adds up in the Console and starts from
 * zero with each wait.
 */
#include <array>
#include <cstdio>

#include "textui/textui.h"

namespace korvand::textui {
namespace {

// Codes that translate_mouse queues, and the keys read_key makes of them.
constexpr int mouse_up = 1, mouse_left = 2, mouse_right = 3, mouse_down = 4, mouse_click = 5;
constexpr int mouse_threshold = 16;  // driver units before a movement counts as an arrow
constexpr int wait_slice_ms = 50;    // the clock is rewritten at least this often while waiting

int map_mouse_code(int code) {
  switch (code) {
    case mouse_up:
      return key::up;
    case mouse_left:
      return key::left;
    case mouse_right:
      return key::right;
    case mouse_down:
      return key::down;
    case mouse_click:
      return key::enter;
    default:
      return code;
  }
}

}  // namespace

bool init_mouse(Console& console, char setting) {
  // The mouse is reset only when the setting is 'Y'; with another setting it counts as absent.
  console.mouse_present = setting == 'Y' && console.machine.reset_mouse();
  return console.mouse_present;
}

std::string clock_text(const platform::LocalTime& time) {
  static constexpr std::array<const char*, 7> weekdays = {"Sun", "Mon", "Tue", "Wed",
                                                          "Thu", "Fri", "Sat"};
  static constexpr std::array<const char*, 12> months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // Hours 0 and 12 both show as 12, and 15 shows as 3 pm.
  const int hour12 = time.hour % 12 == 0 ? 12 : time.hour % 12;
  // The remainders below keep the table indexes and field widths in range for values that aren't
  // negative. Month 1 gives index 0 and month 12 gives 11.
  std::array<char, 64> text{};
  std::snprintf(text.data(), text.size(), "%2d:%02d:%02d %s %s %2d %s %04d", hour12,
                time.minute % 60, time.second % 60, time.hour < 12 ? "am" : "pm",
                weekdays[static_cast<std::size_t>(time.weekday % 7)], time.day % 100,
                months[static_cast<std::size_t>((time.month + 11) % 12)], time.year % 10000);
  return text.data();
}

void write_clock(Console& console) {
  place(console.screen, 51, 2, attr::title_text);
  put_text(console.screen, clock_text(console.machine.local_time()));
}

void translate_mouse(Console& console) {
  auto& machine = console.machine;
  const platform::MouseMotion motion = machine.read_mouse_motion();
  // Slow movement adds up over several slices: 10 and then 7 units pass the threshold, while
  // exactly 16 do not.
  console.mouse_horizontal += motion.horizontal;
  console.mouse_vertical += motion.vertical;
  // Every test pushes; the one-key slot keeps the first.
  if (console.mouse_vertical < -mouse_threshold) machine.raise(mouse_up);
  if (console.mouse_horizontal < -mouse_threshold) machine.raise(mouse_left);
  if (console.mouse_horizontal > mouse_threshold) machine.raise(mouse_right);
  if (console.mouse_vertical > mouse_threshold) machine.raise(mouse_down);
  if (machine.read_button_presses(platform::MouseButton::left) > 0) machine.raise(mouse_click);
  if (machine.read_button_presses(platform::MouseButton::right) > 0) machine.raise(key::esc);
}

int wait_input(Console& console) {
  auto& machine = console.machine;
  const bool ctrl_at_entry = machine.ctrl_held();
  console.mouse_horizontal = 0;
  console.mouse_vertical = 0;
  for (;;) {
    write_clock(console);
    const bool ctrl_now = machine.ctrl_held();
    // 0 is Ctrl up throughout, 1 pressed during the wait, 2 released, 3 held throughout.
    const int result = ctrl_now ? (ctrl_at_entry ? 3 : 1) : (ctrl_at_entry ? 2 : 0);
    if (console.mouse_present) translate_mouse(console);
    // A change of Ctrl returns even without a key, so callers must not assume that one is waiting.
    if (machine.keyboard().key_waiting() || result == 1 || result == 2) return result;
    machine.wait_for_input(wait_slice_ms);
  }
}

StrokeKey stroke_key(platform::Keyboard::Stroke stroke) {
  // A character of 0 marks an extended key, whose code is in the scan part.
  if (stroke.character == 0) return {stroke.scan, true};
  if (stroke.character >= mouse_up && stroke.character <= mouse_down) {
    // The four movement codes become arrow keys. A click stays a character, because the field
    // editor gives it a meaning that depends on the kind of field.
    return {map_mouse_code(stroke.character), true};
  }
  return {stroke.character, false};
}

int read_key(Console& console) {
  auto& keyboard = console.machine.keyboard();
  while (!keyboard.key_waiting()) wait_input(console);
  const int code = map_mouse_code(keyboard.read().value_or(0));
  // Drops what has piled up behind the key, such as repeats, so that it doesn't answer the next
  // question.
  keyboard.discard_all();
  return code;
}

}  // namespace korvand::textui
