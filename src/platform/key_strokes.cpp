/*
 * Maps navigation and function keys to extended strokes. The table is indexed by the Navigation
 * value, so its rows and the enumeration must keep the same order.
 */
#include "platform/key_strokes.h"

#include <array>

namespace korvand::platform::strokes {
namespace {

struct Scans {
  std::uint8_t plain, with_ctrl, with_alt;  // 0: the combination gives the plain code
};

// In the order of Navigation.
constexpr std::array<Scans, 10> navigation_scans{{
    {71, 119, 0},
    {72, 141, 0},
    {73, 132, 153},
    {75, 115, 0},
    {77, 116, 0},
    {79, 117, 0},
    {80, 145, 0},
    {81, 118, 161},
    {82, 146, 0},
    {83, 147, 0},
}};

}  // namespace

Keyboard::Stroke navigation(Navigation key, bool ctrl, bool alt) {
  const Scans& n = navigation_scans[static_cast<std::size_t>(key)];
  // Ctrl is tried before Alt: Page Up with both held gives 132, not 153. Alt with Home has no code
  // of its own and gives the plain 71.
  if (ctrl && n.with_ctrl != 0) return extended(n.with_ctrl);
  if (alt && n.with_alt != 0) return extended(n.with_alt);
  return extended(n.plain);
}

std::optional<Keyboard::Stroke> function_key(int number) {
  // F1 to F10 are consecutive, 59 to 68.
  if (number >= 1 && number <= 10) return extended(static_cast<std::uint8_t>(58 + number));
  if (number == 11) return extended(133);
  if (number == 12) return extended(134);
  return std::nullopt;
}

}  // namespace korvand::platform::strokes
