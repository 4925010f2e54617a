#include "platform/web/browser_keys.h"

#include <array>

#include "platform/cp437.h"

namespace korvand::platform::web {
namespace {

constexpr std::uint8_t enter = 13, esc = 27, backspace = 8, tab = 9, ctrl_enter = 10;

Keyboard::Stroke character(std::uint8_t c) {
  return {c, 0};
}
Keyboard::Stroke extended(std::uint8_t scan) {
  return {0, scan};
}

// Scan codes of the navigation keys: plain, with Ctrl and with Alt (0 where the keyboard has no
// own code for the combination and gives the plain one). The keypad's keys with Num Lock off
// come with the same names.
struct NavigationKey {
  std::string_view name;
  std::uint8_t plain, with_ctrl, with_alt;
};

constexpr std::array<NavigationKey, 10> navigation_keys{{
    {"Home", 71, 119, 0},
    {"ArrowUp", 72, 141, 0},
    {"PageUp", 73, 132, 153},
    {"ArrowLeft", 75, 115, 0},
    {"ArrowRight", 77, 116, 0},
    {"End", 79, 117, 0},
    {"ArrowDown", 80, 145, 0},
    {"PageDown", 81, 118, 161},
    {"Insert", 82, 146, 0},
    {"Delete", 83, 147, 0},
}};

std::optional<Keyboard::Stroke> function_key(std::string_view key) {
  if (key.size() < 2 || key.size() > 3 || key[0] != 'F') return std::nullopt;
  int number = 0;
  for (const char c : key.substr(1)) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + (c - '0');
  }
  if (number >= 1 && number <= 10) return extended(static_cast<std::uint8_t>(58 + number));
  if (number == 11) return extended(133);
  if (number == 12) return extended(134);
  return std::nullopt;
}

}  // namespace

std::optional<Keyboard::Stroke> map_browser_key(std::string_view key, KeyModifiers modifiers) {
  if (key == "Enter") return character(modifiers.ctrl ? ctrl_enter : enter);
  if (key == "Escape") return character(esc);
  if (key == "Backspace") return character(backspace);
  if (key == "Tab") return character(tab);
  if (auto stroke = function_key(key)) return stroke;
  for (const NavigationKey& n : navigation_keys) {
    if (key != n.name) continue;
    if (modifiers.ctrl && n.with_ctrl != 0) return extended(n.with_ctrl);
    if (modifiers.alt && n.with_alt != 0) return extended(n.with_alt);
    return extended(n.plain);
  }
  // A printable key names its character; anything longer is a named key we do not use.
  std::string_view rest = key;
  const char32_t c = next_utf8(rest);
  if (!rest.empty() || key.empty() || c < 32 || c == 127) return std::nullopt;
  // Ctrl with Alt is AltGr on many layouts, which types a character.
  const bool control = modifiers.ctrl && !modifiers.alt;
  if (control && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) {
    return character(static_cast<std::uint8_t>(1 + ((c | 0x20) - 'a')));
  }
  if (control) return std::nullopt;
  if (auto code = unicode_to_cp437(c)) return character(*code);
  return std::nullopt;
}

}  // namespace korvand::platform::web
