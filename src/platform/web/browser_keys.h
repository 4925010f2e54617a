#pragma once
// Browser key events to the strokes the program reads, as the window's keys give them. Plain C++
// (no browser header), so the mapping is tested natively.

#include <optional>
#include <string_view>

#include "platform/platform.h"

namespace korvand::platform::web {

struct KeyModifiers {
  bool ctrl = false;
  bool alt = false;
  bool shift = false;
};

// The stroke of a keydown event with the given KeyboardEvent.key; nothing for keys the program
// has no use for (Shift alone, CapsLock, dead keys, characters code page 437 lacks).
std::optional<Keyboard::Stroke> map_browser_key(std::string_view key, KeyModifiers modifiers);

}  // namespace korvand::platform::web
