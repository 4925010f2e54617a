/*
 * Checks the scripted input of the headless machine from text to effect. Key scripts are parsed
 * into commands, and a machine built on a script carries out one command, or one typed character,
 * at each wait_for_input, after which the tests read its keyboard, buttons and clock. Faulty
 * scripts must be refused with the number of their line. The clock functions and the text dumps of
 * video memory are checked on their own.
 */
#include <gtest/gtest.h>

#include "platform/headless/headless_machine.h"

namespace korvand::platform::headless {
namespace {

// A key gives either a character with scan 0 or, for keys such as F1 and Up, character 0 with a
// scan code.
struct Key {
  int character;
  int scan;
};

// Collects the key strokes and skips other commands. EXPECT is used since ASSERT cannot return
// from a function with a result; a failed parse gives an empty list, which the callers' size
// checks catch.
std::vector<Key> keys_of(const std::string& text) {
  std::string error;
  const auto script = parse_key_script(text, error);
  EXPECT_TRUE(script) << text << ": " << error;
  std::vector<Key> keys;
  if (!script) return keys;
  for (const auto& command : script->commands) {
    if (command.kind == Command::Kind::key) {
      keys.push_back({command.stroke.character, command.stroke.scan});
    }
  }
  return keys;
}

// Names ignore case. A plain number below 256 is a character; from 256 on the rest is the scan
// code, so 328 is 256 + 72, the same as Up.
TEST(KeyScript, KeyNamesGiveTheirCodes) {
  struct Case {
    const char* line;
    int character;
    int scan;
  } cases[] = {
      {"key Enter", 13, 0},      {"key esc", 27, 0},        {"key Tab", 9, 0},
      {"key Backspace", 8, 0},   {"key F1", 0, 59},         {"key F10", 0, 68},
      {"key F11", 0, 133},       {"key F12", 0, 134},       {"key Up", 0, 72},
      {"key PgDn", 0, 81},       {"key Ins", 0, 82},        {"key Del", 0, 83},
      {"key Ctrl-Left", 0, 115}, {"key Ctrl-Home", 0, 119}, {"key Ctrl-PgUp", 0, 132},
      {"key Ctrl-Up", 0, 141},   {"key Ctrl-Down", 0, 145}, {"key Ctrl-Del", 0, 147},
      {"key Ctrl-Enter", 10, 0}, {"key Alt-PgUp", 0, 153},  {"key Alt-PgDn", 0, 161},
      {"key Ctrl-A", 1, 0},      {"key Ctrl-z", 26, 0},     {"key 65", 65, 0},
      {"key 328", 0, 72},        {"key 0", 0, 0},
  };
  for (const auto& c : cases) {
    const auto keys = keys_of(c.line);
    ASSERT_EQ(keys.size(), 1u) << c.line;
    EXPECT_EQ(keys[0].character, c.character) << c.line;
    EXPECT_EQ(keys[0].scan, c.scan) << c.line;
  }
}

TEST(KeyScript, TypeSendsEveryCharacterInCodePage437) {
  const auto keys = keys_of("type  a b\xC2\xB0\xCF\x80\n");  // two blanks: one is part of the text
  // The two UTF-8 pairs each become one key: C2 B0, the degree sign, is 248 and CF 80, the small
  // pi, is 227. With the four plain characters that makes six.
  const int expected[] = {' ', 'a', ' ', 'b', 248, 227};
  ASSERT_EQ(keys.size(), std::size(expected));
  for (std::size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(keys[i].character, expected[i]) << i;
  EXPECT_EQ(keys_of("type #1\n").size(), 2u);  // no comment inside typed text
}

TEST(KeyScript, OtherCommandsAndComments) {
  std::string error;
  const auto script = parse_key_script(
      "# a comment\n\nctrl down\nctrl up\nmouse -3 17\nclick right\nwait 1500 # long\nsnap "
      "menu\r\n",
      error);
  ASSERT_TRUE(script) << error;
  // Eight lines give six commands, as the comment and the blank line count for nothing. The
  // indexing below relies on this size.
  ASSERT_EQ(script->commands.size(), 6u);
  EXPECT_TRUE(script->commands[0].held);
  EXPECT_FALSE(script->commands[1].held);
  EXPECT_EQ(script->commands[2].motion.horizontal, -3);
  EXPECT_EQ(script->commands[2].motion.vertical, 17);
  EXPECT_EQ(script->commands[3].button, MouseButton::right);
  EXPECT_EQ(script->commands[4].ms, 1500u);
  EXPECT_EQ(script->commands[5].name, "menu");
}

TEST(KeyScript, AHeldButtonCountsOnePressUntilReleased) {
  std::string error;
  auto script = parse_key_script("press left\npress left\nrelease left\n", error);
  ASSERT_TRUE(script) << error;
  // Each wait takes one command, so the presses and the release can be looked at one by one. The
  // count is read after both presses and is still 1, because the second finds the button already
  // down.
  HeadlessMachine machine(*script, LocalTime{});
  machine.wait_for_input(0);
  EXPECT_TRUE(machine.button_held(MouseButton::left));
  EXPECT_FALSE(machine.button_held(MouseButton::right));
  machine.wait_for_input(0);
  EXPECT_EQ(machine.read_button_presses(MouseButton::left), 1) << "held on, not pressed again";
  machine.wait_for_input(0);
  EXPECT_FALSE(machine.button_held(MouseButton::left));
}

TEST(KeyScript, FaultsNameTheirLine) {
  struct Case {
    const char* text;
    const char* error_start;
  } cases[] = {
      {"key Enter\nkey Banana\n", "line 2"},
      {"jump\n", "line 1"},
      {"mouse 1\n", "line 1"},
      {"wait -5\n", "line 1"},
      {"snap ../x\n", "line 1"},
      {"ctrl sideways\n", "line 1"},
      {"key 512\n", "line 1"},
      {"click middle\n", "line 1"},
      {"press\n", "line 1"},
      {"release left right\n", "line 1"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(parse_key_script(c.text, error)) << c.text;
    // Searching backwards from position 0 can match only at the start, so the message must begin
    // with the line number.
    EXPECT_EQ(error.rfind(c.error_start, 0), 0u) << error;
  }
}

TEST(Clock, ParsesAndAdvances) {
  const auto time = parse_clock("2026-12-20 13:05:09");
  ASSERT_TRUE(time);
  EXPECT_EQ(time->weekday, 0);  // a Sunday
  // 11:54:51 after 13:05:09 is 25:00:00, that is 01:00:00 on the next day, so seconds, minutes,
  // hours, day and weekday all carry.
  const auto later = add_milliseconds(*time, (11 * 3600 + 54 * 60 + 51) * 1000ull);
  EXPECT_EQ(later.day, 21);
  EXPECT_EQ(later.hour, 1);
  EXPECT_EQ(later.minute, 0);
  EXPECT_EQ(later.weekday, 1);
  for (const char* bad : {"2026-13-01 00:00:00", "2026-04-31 00:00:00", "2026-12-20 24:00:00",
                          "2026-12-20", "yesterday"}) {
    EXPECT_FALSE(parse_clock(bad)) << bad;
  }
}

TEST(HeadlessMachine, DeliversOneInputPerWaitAndEndsWhenUsedUp) {
  std::string error;
  HeadlessMachine machine(*parse_key_script("type ab\nwait 2000\n", error), LocalTime{});
  machine.wait_for_input(50);
  EXPECT_EQ(machine.keyboard().read(), 'a');
  EXPECT_FALSE(machine.keyboard().key_waiting());
  machine.wait_for_input(50);
  EXPECT_EQ(machine.keyboard().read(), 'b');
  machine.wait_for_input(50);
  // The script's wait moves the clock by its own 2000 ms, whatever timeout the caller passed. The
  // two waits that delivered keys added nothing, or the sum would be higher.
  EXPECT_EQ(machine.milliseconds(), 2000u);
  EXPECT_EQ(machine.local_time().second, 2);
  // With no command left, the wait throws instead of returning, which ends a program that would
  // otherwise wait for input forever.
  EXPECT_THROW(machine.wait_for_input(50), ScriptEnded);
}

TEST(Snapshot, TextAndAttributesAreFiftyLinesOfEighty) {
  VideoMemory video;
  // A cell is a character code followed by its attribute. Only the first is set, so the attribute
  // dump begins with 4E and goes on with the default 07.
  video.text[0] = {0xC9, 0x4E};
  const std::string text = text_snapshot(video);
  const std::string attributes = attribute_snapshot(video);
  EXPECT_EQ(text.substr(0, 3), "\xE2\x95\x94");  // the corner in UTF-8
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 50);
  // A line is 80 cells of two hex digits and a newline, 161 bytes. The text dump is checked by
  // counting newlines instead, as a character may take several bytes in UTF-8.
  EXPECT_EQ(attributes.size(), 50u * 161u);
  EXPECT_EQ(attributes.substr(0, 4), "4E07");
}

}  // namespace
}  // namespace korvand::platform::headless
