/*
 * Checks how a key name from a web page, together with the modifiers held, becomes a keyboard
 * stroke, or nothing for a key that gives no input. One table drives a single loop, which compares
 * both halves of each stroke: ordinary keys carry a character with scan 0, extended keys a scan
 * code with character 0.
 */
#include "platform/web/browser_keys.h"

#include <gtest/gtest.h>

#include <vector>

namespace korvand::platform::web {
namespace {

struct KeyCase {
  const char* key;
  KeyModifiers modifiers;
  std::optional<Keyboard::Stroke> expected;
};

std::optional<Keyboard::Stroke> ch(std::uint8_t c) {
  return Keyboard::Stroke{c, 0};
}
std::optional<Keyboard::Stroke> ext(std::uint8_t scan) {
  return Keyboard::Stroke{0, scan};
}
// The flags stand in the order Ctrl, Alt, Shift; AltGr counts as Ctrl and Alt together, and must
// still give the character typed.
constexpr KeyModifiers none{}, ctrl{true, false, false}, alt{false, true, false},
    shift{false, false, true}, altgr{true, true, false};

// The page's keys give what the window's give (see the window's key table test).
TEST(BrowserKeys, KeysMapToTheCodesTheProgramReads) {
  // Ctrl with a letter gives its place in the alphabet, in either case: a is 1, Z is 26. The bytes
  // C3 A9 are é in UTF-8, which is 130 in code page 437; the euro sign has no code there. F1 to
  // F10 are 58 plus their number, but F11 and F12 jump to 133 and 134. Alt changes the scan code
  // of PageUp and PageDown, while Home keeps 71.
  const std::vector<KeyCase> cases = {
      {"Enter", none, ch(13)},
      {"Enter", ctrl, ch(10)},
      {"Escape", none, ch(27)},
      {"Backspace", none, ch(8)},
      {"Tab", none, ch(9)},
      {"Tab", shift, ch(9)},
      {"a", ctrl, ch(1)},
      {"Z", ctrl, ch(26)},
      {"n", ctrl, ch(14)},
      {"w", ctrl, ch(23)},
      {"1", ctrl, std::nullopt},
      {"a", none, ch('a')},
      {"A", shift, ch('A')},
      {" ", none, ch(' ')},
      {"7", none, ch('7')},
      {"@", altgr, ch('@')},
      {"x", alt, ch('x')},
      {"\xC3\xA9", none, ch(130)},
      {"\xE2\x82\xAC", none, std::nullopt},
      {"Shift", shift, std::nullopt},
      {"Control", ctrl, std::nullopt},
      {"CapsLock", none, std::nullopt},
      {"Dead", none, std::nullopt},
      {"Unidentified", none, std::nullopt},
      {"", none, std::nullopt},
      {"F1", none, ext(59)},
      {"F5", none, ext(63)},
      {"F10", none, ext(68)},
      {"F11", none, ext(133)},
      {"F12", none, ext(134)},
      {"F13", none, std::nullopt},
      {"F0", none, std::nullopt},
      {"Home", none, ext(71)},
      {"ArrowUp", none, ext(72)},
      {"PageUp", none, ext(73)},
      {"ArrowLeft", none, ext(75)},
      {"ArrowRight", none, ext(77)},
      {"End", none, ext(79)},
      {"ArrowDown", none, ext(80)},
      {"PageDown", none, ext(81)},
      {"Insert", none, ext(82)},
      {"Delete", none, ext(83)},
      {"ArrowLeft", ctrl, ext(115)},
      {"ArrowRight", ctrl, ext(116)},
      {"End", ctrl, ext(117)},
      {"PageDown", ctrl, ext(118)},
      {"Home", ctrl, ext(119)},
      {"PageUp", ctrl, ext(132)},
      {"ArrowUp", ctrl, ext(141)},
      {"ArrowDown", ctrl, ext(145)},
      {"Insert", ctrl, ext(146)},
      {"Delete", ctrl, ext(147)},
      {"PageUp", alt, ext(153)},
      {"PageDown", alt, ext(161)},
      {"Home", alt, ext(71)},
  };
  for (const KeyCase& c : cases) {
    const auto got = map_browser_key(c.key, c.modifiers);
    // Once both sides agree on having a stroke, c.expected can be dereferenced below; a mismatch
    // ends the test here.
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.key;
    if (got) {
      EXPECT_EQ(got->character, c.expected->character) << c.key;
      EXPECT_EQ(got->scan, c.expected->scan) << c.key;
    }
  }
}

}  // namespace
}  // namespace korvand::platform::web
