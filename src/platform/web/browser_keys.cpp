#include "platform/web/browser_keys.h"

#include <array>

#include "platform/cp437.h"
#include "platform/key_strokes.h"

namespace korvand::platform::web {
namespace {

using strokes::character;
using strokes::Navigation;

// The keypad's keys with Num Lock off come with the same names.
struct NavigationKey {
  std::string_view name;
  Navigation navigation;
};

constexpr std::array<NavigationKey, 10> navigation_keys{{
    {"Home", Navigation::home},
    {"ArrowUp", Navigation::up},
    {"PageUp", Navigation::page_up},
    {"ArrowLeft", Navigation::left},
    {"ArrowRight", Navigation::right},
    {"End", Navigation::end},
    {"ArrowDown", Navigation::down},
    {"PageDown", Navigation::page_down},
    {"Insert", Navigation::insert},
    {"Delete", Navigation::del},
}};

std::optional<Keyboard::Stroke> function_key(std::string_view key) {
  if (key.size() < 2 || key.size() > 3 || key[0] != 'F') return std::nullopt;
  int number = 0;
  for (const char c : key.substr(1)) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + (c - '0');
  }
  return strokes::function_key(number);
}

}  // namespace

std::optional<Keyboard::Stroke> map_browser_key(std::string_view key, KeyModifiers modifiers) {
  if (key == "Enter") return character(modifiers.ctrl ? strokes::ctrl_enter : strokes::enter);
  if (key == "Escape") return character(strokes::esc);
  if (key == "Backspace") return character(strokes::backspace);
  if (key == "Tab") return character(strokes::tab);
  if (auto stroke = function_key(key)) return stroke;
  for (const NavigationKey& n : navigation_keys) {
    if (key == n.name) return strokes::navigation(n.navigation, modifiers.ctrl, modifiers.alt);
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
