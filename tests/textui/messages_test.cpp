/*
 * Checks what the text-mode dialogue code shows and which keys it returns. Apart from the two
 * formatters at the top, a test scripts key, mouse and ctrl events for a RecordingMachine, puts a
 * Console on it and reads back screen cells or a key code. Raised codes and typed keys reach
 * read_key separately, so some tests supply both and check which one wins.
 */
#include <gtest/gtest.h>

#include "support/scripted_console.h"
#include "textui/textui.h"

namespace korvand::textui {
namespace {

using korvand::testing::attribute_at;
using korvand::testing::cells_text;
using korvand::testing::RecordingMachine;

// The largest unit that reaches one sets the form, and what lies below the second unit is dropped:
// 3725 seconds are 1 hour, 2 minutes and 5 seconds, shown as 1:02 hour. The number before the
// colon picks singular or plural.
TEST(ProcessingTime, TextsOfEveryBranch) {
  struct Case {
    long seconds;
    const char* text;
  } cases[] = {
      {0, "Processing time 0 seconds"},     {1, "Processing time 1 second"},
      {59, "Processing time 59 seconds"},   {60, "Processing time 1:00 minute"},
      {75, "Processing time 1:15 minute"},  {125, "Processing time 2:05 minutes"},
      {3600, "Processing time 1:00 hour"},  {3725, "Processing time 1:02 hour"},
      {7260, "Processing time 2:01 hours"},
  };
  for (const auto& c : cases) EXPECT_EQ(processing_time_text(c.seconds), c.text) << c.seconds;
}

// The last field is the weekday, with 0 for Sunday. Hour 0 reads 12 am and hour 12 reads 12 pm.
// One-digit hours and days are padded with a blank, which keeps the text 27 characters long.
TEST(Clock, FormatsLikeTheTitleBand) {
  EXPECT_EQ(clock_text({2026, 12, 20, 13, 5, 9, 0}), " 1:05:09 pm Sun 20 Dec 2026");
  EXPECT_EQ(clock_text({2027, 1, 4, 0, 0, 0, 1}), "12:00:00 am Mon  4 Jan 2027");
  EXPECT_EQ(clock_text({2027, 1, 4, 12, 30, 0, 1}), "12:30:00 pm Mon  4 Jan 2027");
  EXPECT_EQ(clock_text({2027, 1, 4, 11, 59, 59, 1}).size(), 27u);
}

// The texts that report_error_code shows, one box after the other.
std::vector<std::string> reported(int code, const ReportValues& values) {
  // Row 41 is the text row of a level 1 box, as the MessageBox test shows. The script has one
  // Enter more than the longest report has boxes.
  RecordingMachine machine("key Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\n", 41);
  Console console(machine);
  clear_screen(console.screen);
  report_error_code(console, code, values);
  std::vector<std::string> texts;
  for (const auto& row : machine.seen_rows()) {
    const auto first = row.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    texts.push_back(row.substr(first, row.find_last_not_of(' ') - first + 1));
  }
  return texts;
}

TEST(ReportErrorCode, ShowsTheTextsOfEachCode) {
  const ReportValues values{"Error in object part WHEEL", "Division by zero", 4};
  const ReportValues before_first{"Run", "Bad", -1};
  using Texts = std::vector<std::string>;
  EXPECT_EQ(reported(16, values), Texts{"Cannot be continued"});
  EXPECT_EQ(reported(20, values), Texts{"File not found"});
  // Codes 23, 24 and 28 show the same values but differ in the kind of error named before the
  // detail; 24 names none. Code 25 stops after the first text.
  EXPECT_EQ(reported(23, values), (Texts{"Error in object part WHEEL", "Mathematical error",
                                         "Division by zero", "Line 5"}));
  EXPECT_EQ(reported(24, values),
            (Texts{"Error in object part WHEEL", "Division by zero", "Line 5"}));
  EXPECT_EQ(reported(24, before_first), (Texts{"Run", "Bad"}));
  EXPECT_EQ(reported(25, values), Texts{"Error in object part WHEEL"});
  EXPECT_EQ(reported(26, values), Texts{"Syntax error in object details"});
  EXPECT_EQ(reported(28, values),
            (Texts{"Error in object part WHEEL", "String error", "Division by zero", "Line 5"}));
  for (int code : {13, 19, 27, int{'x'}})
    EXPECT_EQ(reported(code, values), Texts{"User interrupt"});
}

TEST(MessageBox, SitsRightAlignedAndClosesCleanly) {
  RecordingMachine machine("key Enter\n");
  Console console(machine);
  clear_screen(console.screen);
  const auto before = machine.video().text;
  show_message(console, "Saving ", attr::saving, 1);
  // Text of length 7 at level 1: box columns 65 to 75, rows 40 to 42, text from column 67.
  EXPECT_EQ(cells_text(console.screen, 41, 65, 75), "  Saving   ");
  EXPECT_EQ(attribute_at(console.screen, 65, 40), attr::saving);
  // The shadow lies one column right of the box and one row below it, so the saved area must be
  // larger than the box for restore_area to bring back the old text.
  EXPECT_EQ(attribute_at(console.screen, 76, 41), attr::box_shadow);
  EXPECT_EQ(attribute_at(console.screen, 66, 43), attr::box_shadow);
  restore_area(console.screen);
  EXPECT_EQ(machine.video().text, before);
}

// The y is older than the question, so taking it would confirm something the user has not seen
// yet. Esc arrives after the box and is the answer.
TEST(AskKey, DiscardsKeysTypedBeforeTheBox) {
  RecordingMachine machine("key Esc\n");
  Console console(machine);
  machine.keyboard().type_character('y');  // typed ahead, must not answer
  EXPECT_EQ(ask_key(console, "Exit ? (Y/N)", attr::error, 0), key::esc);
}

TEST(ReadKey, TypingAheadGivesOneKeyAndMouseCodesBecomeArrows) {
  RecordingMachine machine("");
  Console console(machine);
  auto& keyboard = machine.keyboard();
  keyboard.type_character('a');
  keyboard.type_character('b');
  keyboard.type_extended(72);
  EXPECT_EQ(read_key(console), 'a');
  EXPECT_FALSE(keyboard.key_waiting());
  const std::pair<int, int> mouse_codes[] = {{1, key::up},   {2, key::left},  {3, key::right},
                                             {4, key::down}, {5, key::enter}, {27, key::esc}};
  for (auto [code, expected] : mouse_codes) {
    // Raised codes 1 to 5 and 27 leave read_key as arrow, Enter and Esc keys, so a caller handles
    // them like typed ones.
    machine.raise(code);
    EXPECT_EQ(read_key(console), expected) << code;
  }
}

TEST(ReadKey, PendingCodeComesBeforeTypedKeysAndTheFirstPushWins) {
  RecordingMachine machine("");
  Console console(machine);
  machine.keyboard().type_character('q');
  machine.raise(22);
  // A second raise does not replace a waiting code, so 22 survives 18. It also overtakes the q
  // typed earlier.
  machine.raise(18);
  EXPECT_EQ(read_key(console), 22);
}

// A diagonal move passes two thresholds at once, and the order of the tests decides: -20 -20 gives
// up rather than left, 20 20 gives right rather than down, even with a click following.
TEST(Mouse, FirstThresholdInTestOrderWins) {
  struct Case {
    const char* script;
    int key_code;
  } cases[] = {
      {"mouse -20 -20\n", key::up},
      {"mouse -20 0\n", key::left},
      {"mouse 20 0\n", key::right},
      {"mouse 0 20\n", key::down},
      {"mouse 0 -10\nmouse 0 -10\n", key::up},  // accumulates while waiting
      {"click left\n", key::enter},
      {"click right\n", key::esc},
      {"mouse 20 20\nclick left\n", key::right},
  };
  for (const auto& c : cases) {
    RecordingMachine machine(c.script);
    Console console(machine);
    console.mouse_present = true;
    EXPECT_EQ(read_key(console), c.key_code) << c.script;
  }
}

TEST(Mouse, IgnoredWithoutTheDriver) {
  RecordingMachine machine("mouse 0 -40\nkey Enter\n");
  Console console(machine);
  EXPECT_FALSE(init_mouse(console, 'N'));
  EXPECT_EQ(read_key(console), key::enter);
}

TEST(WaitInput, FollowsCtrlWithoutAKey) {
  RecordingMachine machine("ctrl down\nctrl up\nkey Enter\n");
  Console console(machine);
  // The result is 1 when Ctrl goes down and 2 when it is released. 0 means that a key is waiting,
  // and it stays in the keyboard for a later read.
  EXPECT_EQ(wait_input(console), 1);
  EXPECT_EQ(wait_input(console), 2);
  EXPECT_EQ(wait_input(console), 0);
  EXPECT_TRUE(machine.keyboard().key_waiting());
}

TEST(KeyHints, RowsFortyEightToFifty) {
  RecordingMachine machine("");
  Console console(machine);
  show_key_hints(console, "02X", "1", 0);
  EXPECT_EQ(cells_text(console.screen, 50, 1, 29), "\x18\x19 <Enter>-Select <Esc>-Exit ");
  EXPECT_EQ(attribute_at(console.screen, 1, 50), attr::title_highlight);
  EXPECT_EQ(attribute_at(console.screen, 3, 50), attr::title_text);
  EXPECT_EQ(attribute_at(console.screen, 4, 50), attr::title_highlight);
  EXPECT_EQ(attribute_at(console.screen, 11, 50), attr::title_text);
  EXPECT_EQ(attribute_at(console.screen, 40, 50), 0x00);
  EXPECT_EQ(cells_text(console.screen, 48, 1, 10), " F1-Help  ");
  EXPECT_EQ(cells_text(console.screen, 49, 1, 80), std::string(80, '\xC4'));
  EXPECT_EQ(attribute_at(console.screen, 80, 49), attr::title_border);

  show_key_hints(console, "1NX", "12C0", '2');
  const std::string arrows_and_signs = "\x1B\x18\x19\x1A <+>-Increase <->-Decrease <Esc>-Exit ";
  EXPECT_EQ(cells_text(console.screen, 50, 1, static_cast<int>(arrows_and_signs.size())),
            arrows_and_signs);
  EXPECT_EQ(cells_text(console.screen, 48, 2, 36), "F1-Help F2-Save F3-Load F10-Colorch");
  // The third argument marks the F2 hint as selected. F1-Help and its blank fill columns 2 to 9
  // and F2 fills 10 and 11, so the label starts at column 12.
  EXPECT_EQ(attribute_at(console.screen, 12, 48), attr::hint_selected);  // "-Save "
  EXPECT_EQ(attribute_at(console.screen, 4, 48), attr::title_text);
}

}  // namespace
}  // namespace korvand::textui
