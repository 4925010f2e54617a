#pragma once
// The strokes the PC keyboard gives for the keys that carry no character of their own, for the
// backends that turn their own key events into them.

#include <cstdint>
#include <optional>

#include "platform/platform.h"

namespace korvand::platform::strokes {

inline constexpr std::uint8_t enter = 13, esc = 27, backspace = 8, tab = 9, ctrl_enter = 10;

inline Keyboard::Stroke character(std::uint8_t c) {
  return {c, 0};
}
inline Keyboard::Stroke extended(std::uint8_t scan) {
  return {0, scan};
}

enum class Navigation { home, up, page_up, left, right, end, down, page_down, insert, del };

// With Ctrl or Alt held, the combination's own scan code where the keyboard has one, else the
// plain key's.
Keyboard::Stroke navigation(Navigation key, bool ctrl, bool alt);
// F1 to F12; nothing for another number.
std::optional<Keyboard::Stroke> function_key(int number);

}  // namespace korvand::platform::strokes
