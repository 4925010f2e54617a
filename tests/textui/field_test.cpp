/*
 * Feeds key scripts to the field editor, the text question and the function-key row, and checks
 * the resulting text, the returned key and the screen cells. Scripted ties a headless machine to a
 * console, and the code under test reads keys from it until one ends the input. When the script
 * runs out first, ScriptEnded is thrown, and the drawing tests rely on this to look at a field
 * that is still open. Cursor and offset live in the console's field state, which detail lines take
 * over from one call to the next and other kinds set afresh.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/headless/headless_machine.h"
#include "textui/textui.h"

namespace korvand::textui {
namespace {

using platform::headless::HeadlessMachine;
using platform::headless::ScriptEnded;

// A console on a headless machine fed by a key script, with the mouse switched on.
class Scripted {
 public:
  // A script that does not parse fails the test and is replaced by an empty one, so the machine
  // can still be built and the run ends at its first wait for a key.
  explicit Scripted(std::string_view script) {
    std::string error;
    auto parsed = platform::headless::parse_key_script(script, error);
    EXPECT_TRUE(parsed) << error;
    machine_.emplace(parsed ? std::move(*parsed) : platform::headless::Script{},
                     platform::LocalTime{});
    console_.emplace(*machine_);
    console_->mouse_present = true;
  }
  Console& console() { return *console_; }
  TextCell cell(int column, int row) { return console_->screen.at(column, row); }
  // Column c lands at index c - 1, so substr(9, 6) of the result covers columns 10 to 15.
  std::string row_text(int row) {
    std::string text;
    for (int c = 1; c <= 80; ++c) text += static_cast<char>(cell(c, row).character);
    return text;
  }

 private:
  // The machine can only be built once the script is parsed, hence the optional. It is declared
  // before the console that is made from it, so it is destroyed after it.
  std::optional<HeadlessMachine> machine_;
  std::optional<Console> console_;
};

struct FieldCase {
  const char* what;
  FieldKind kind;
  int max_length;
  std::string initial;
  const char* script;
  std::string expected;
  int key;
  bool changed;  // whether the saved flag must have been cleared
};

// GoogleTest prints a parameter through this operator, so a failing row is reported by its
// description.
std::ostream& operator<<(std::ostream& out, const FieldCase& c) {
  return out << c.what;
}

class EditFieldTable : public ::testing::TestWithParam<FieldCase> {};

TEST_P(EditFieldTable, TextAndEndingKey) {
  const FieldCase& c = GetParam();
  Scripted run(c.script);
  std::string buffer = c.initial;
  // Starts as true because the editor reports a change by clearing it. Keys that are refused, or
  // that only move the cursor, must leave it set.
  bool saved = true;
  // The position is given as column 5, row 10.
  const int key = edit_field(run.console(), buffer, 5, 10, c.max_length, c.kind, saved);
  EXPECT_EQ(buffer, c.expected);
  EXPECT_EQ(key, c.key);
  EXPECT_EQ(saved, !c.changed);
}

constexpr auto name = FieldKind::file_name;
constexpr auto number = FieldKind::whole_number;
constexpr auto description = FieldKind::description;
constexpr auto part = FieldKind::part_name;
constexpr auto detail = FieldKind::detail_line;
constexpr auto real = FieldKind::real_number;
constexpr auto directory = FieldKind::directory;
constexpr auto yes_no = FieldKind::yes_no;
constexpr auto search = FieldKind::search_text;

// The cursor starts after the text, so typing appends unless a key moves it first. After a full
// field typing does nothing, but End steps back onto the last cell: x typed in "abc" with room for
// 3 then gives "abx" and pushes the c out. Del on the first of six blanks takes four and leaves
// two. The kinds filter single characters, not the form of the whole: a real number accepts
// "-1.5e+3E". Cutting a buffer that is too long does not count as a change.
INSTANTIATE_TEST_SUITE_P(
    Keys, EditFieldTable,
    ::testing::Values(
        // Which characters each kind takes.
        FieldCase{"name starts with a letter", name, 8, "", "type 1abc1\nkey Enter", "ABC1",
                  key::enter, true},
        FieldCase{"name refuses punctuation", name, 8, "", "type a-b.c_\nkey Enter", "ABC",
                  key::enter, true},
        // The cursor may stand past the end; a name still begins with its first letter.
        FieldCase{"name typed after blanks", name, 8, "",
                  "key Right\nkey Right\ntype 4nn\nkey Enter", "NN", key::enter, true},
        FieldCase{"directory typed after blanks", directory, 31, "",
                  "key Right\ntype :c:\\w\nkey Enter", "C:\\W", key::enter, true},
        FieldCase{"letters that share codes with arrows", name, 8, "", "type HKMPGO\nkey Esc",
                  "HKMPGO", key::esc, true},
        FieldCase{"whole number", number, 5, "", "type 1a2.3-\nkey Enter", "123", key::enter, true},
        FieldCase{"real number", real, 10, "", "type -1.5e+3xE\nkey Enter", "-1.5e+3E", key::enter,
                  true},
        FieldCase{"yes/no upper-cases and fills", yes_no, 1, "", "type xyn\nkey Enter", "Y",
                  key::enter, true},
        FieldCase{"directory starts with a letter", directory, 31, "",
                  "type 1:\\c:\\work2\nkey Enter", "C:\\WORK2", key::enter, true},
        FieldCase{"description keeps punctuation", description, 20, "",
                  "type a!@;~\nkey 200\nkey Enter", "a!@;~\xC8", key::enter, true},
        FieldCase{"search text translates symbols", search, 15, "", "type !@%&';\\|{}`~\nkey Enter",
                  "\xAE\xAF\xEF\xFE\xF8\xE3\x1E\x1F\x11\x10\xFB\xFD", key::enter, true},
        FieldCase{"part name upper-cases then translates", part, 31, "", "type ab!\nkey Enter",
                  "AB\xAE", key::enter, true},
        FieldCase{"control characters are ignored", description, 10, "ab",
                  "key Ctrl-F\nkey Ctrl-Z\nkey 286\nkey Enter", "ab", key::enter, false},
        // Inserting at the ends of the field.
        FieldCase{"full field takes nothing at its end", description, 4, "abcd",
                  "type x\nkey Enter", "abcd", key::enter, false},
        FieldCase{"insert pushes the last character out", description, 4, "abcd",
                  "key Home\ntype x\nkey Enter", "xabc", key::enter, true},
        FieldCase{"too long a buffer is cut", description, 4, "abcdefg", "key Enter", "abcd",
                  key::enter, false},
        FieldCase{"bytes above 127 survive", description, 6, "\xFF\xB0",
                  "key Home\ntype a\nkey Enter", "a\xFF\xB0", key::enter, true},
        // Moving.
        FieldCase{"End stops on the last cell of a full field", description, 3, "abc",
                  "key Home\nkey End\ntype x\nkey Enter", "abx", key::enter, true},
        FieldCase{"Home goes to the first non-blank", description, 10, "  ab",
                  "key Home\ntype x\nkey Enter", "  xab", key::enter, true},
        FieldCase{"Left stops at 0", description, 10, "ab", "key Home\nkey Left\ntype x\nkey Enter",
                  "xab", key::enter, true},
        FieldCase{"Right stops at max_length", description, 3, "ab",
                  "key Right\nkey Right\nkey Left\ntype x\nkey Enter", "abx", key::enter, true},
        FieldCase{"Ctrl-Right moves four", description, 10, "abcdefgh",
                  "key Home\nkey Ctrl-Right\ntype X\nkey Enter", "abcdXefgh", key::enter, true},
        FieldCase{"Ctrl-Left moves four", description, 10, "abcdefgh",
                  "key Ctrl-Left\ntype X\nkey Enter", "abcdXefgh", key::enter, true},
        FieldCase{"mouse to the left moves the cursor", description, 10, "ab",
                  "mouse -20 0\ntype x\nkey Enter", "axb", key::enter, true},
        // Deleting.
        FieldCase{"Del on a blank rest ends the field", description, 10, "abc", "key Del", "abc",
                  key::del, false},
        FieldCase{"Del on a blank rest of a detail line", detail, 255, "abc", "key End\nkey Del",
                  "abc", key::del, false},
        FieldCase{"Del removes the character at the cursor", description, 10, "abc",
                  "key Home\nkey Del\nkey Enter", "bc", key::enter, true},
        FieldCase{"Del swallows at most four blanks", description, 10, "a      b",
                  "key Home\nkey Right\nkey Del\nkey Enter", "a  b", key::enter, true},
        FieldCase{"Backspace swallows at most four blanks", description, 10, "ab     c",
                  "key End\nkey Left\nkey Backspace\nkey Enter", "ab c", key::enter, true},
        FieldCase{"Backspace stops before a non-blank", description, 10, "a  c",
                  "key End\nkey Left\nkey Backspace\nkey Enter", "ac", key::enter, true},
        FieldCase{"Backspace of a letter takes one", description, 10, "a bc",
                  "key End\nkey Left\nkey Backspace\nkey Enter", "a c", key::enter, true},
        FieldCase{"Backspace at the start does nothing", description, 10, "ab",
                  "key Home\nkey Backspace\nkey Enter", "ab", key::enter, false},
        // A detail line starts at the console's cursor, here 0.
        FieldCase{"Tab indents a detail line", detail, 255, "ab", "key Tab\nkey Enter", "    ab",
                  key::enter, true},
        FieldCase{"Tab is ignored elsewhere", description, 10, "ab", "key Tab\nkey Enter", "ab",
                  key::enter, false},
        // Keys that end the input.
        FieldCase{"Ctrl-Y clears a description", description, 10, "hello", "key Ctrl-Y", "",
                  key::ctrl_del, true},
        FieldCase{"Ctrl-Del clears a description", description, 10, "hello", "key Ctrl-Del", "",
                  key::ctrl_del, true},
        FieldCase{"Ctrl-Y leaves a detail line to its editor", detail, 255, "hello", "key Ctrl-Y",
                  "hello", key::ctrl_del, false},
        FieldCase{"Ctrl-O", description, 10, "a", "key Ctrl-O", "a", key::ctrl_up, false},
        FieldCase{"Ctrl-L", description, 10, "a", "key Ctrl-L", "a", key::ctrl_down, false},
        FieldCase{"Ctrl-K", description, 10, "a", "key Ctrl-K", "a", key::ctrl_ins, false},
        FieldCase{"Ins", description, 10, "a", "key Ins", "a", key::ins, false},
        FieldCase{"Ctrl-Enter", description, 10, "a", "key Ctrl-Enter", "a", key::ctrl_enter,
                  false},
        FieldCase{"Up", description, 10, "a", "key Up", "a", key::up, false},
        FieldCase{"F5", description, 10, "a", "key F5", "a", key::f5, false},
        FieldCase{"Alt-PgDn", detail, 255, "a", "key Alt-PgDn", "a", key::alt_page_down, false},
        FieldCase{"mouse up", description, 10, "a", "mouse 0 -20", "a", key::up, false},
        FieldCase{"click ends a field as Enter", description, 10, "a", "click left", "a",
                  key::enter, false},
        FieldCase{"click ends a detail line as F1", detail, 255, "a", "click left", "a", key::f1,
                  false},
        FieldCase{"right button is Esc", description, 10, "a", "click right", "a", key::esc, false},
        FieldCase{"a translated symbol before cut blanks", search, 10, "a", "type '  \nkey Enter",
                  "a\xF8", key::enter, true},
        FieldCase{"typed blanks at the end are cut", description, 10, "a", "type b  \nkey Enter",
                  "ab", key::enter, true}));

// Detail lines keep cursor and offset between calls and scroll a 72-cell window.
struct DetailCase {
  const char* what;
  // Written as {cursor, offset}. The cursor counts from the start of the line, not of the window,
  // so {110, 100} stands on the eleventh visible cell.
  FieldState before;
  const char* script;
  FieldState after;
  // In this table 255 comes back when the offset has changed: the call ends without an ending key,
  // and the console's field state holds the place to go on from. A move that keeps the offset
  // stays inside the call, so that row needs an Enter.
  int key;
};

std::ostream& operator<<(std::ostream& out, const DetailCase& c) {
  return out << c.what;
}

class DetailLineWindow : public ::testing::TestWithParam<DetailCase> {};

TEST_P(DetailLineWindow, CursorOffsetAndKey) {
  const DetailCase& c = GetParam();
  Scripted run(c.script);
  // Must be set before the call, since a detail line starts from the cursor and offset it finds
  // here.
  run.console().field = c.before;
  // Three blanks and 150 letters make 153 characters, so Home goes to 3, the first non-blank, and
  // End to 153.
  std::string line = "   " + std::string(150, 'x');
  bool saved = true;
  EXPECT_EQ(edit_field(run.console(), line, 5, 10, 255, detail, saved), c.key);
  EXPECT_EQ(run.console().field.cursor, c.after.cursor);
  EXPECT_EQ(run.console().field.offset, c.after.offset);
}

// The window shows offset to offset + 71. Right from {71, 0} puts the cursor on 72, one past the
// edge, so the offset becomes 1. End puts the cursor on 153 and the offset on 153 - 71 = 82, which
// leaves the cursor on the last visible cell.
INSTANTIATE_TEST_SUITE_P(
    Keys, DetailLineWindow,
    ::testing::Values(
        DetailCase{"Home at offset 100 resets the window", {110, 100}, "key Home", {3, 0}, 255},
        DetailCase{"Left past the window's left edge", {100, 100}, "key Left", {99, 99}, 255},
        DetailCase{"Right past the window's right edge", {71, 0}, "key Right", {72, 1}, 255},
        DetailCase{"typing past the right edge", {71, 0}, "type a", {72, 1}, 255},
        DetailCase{
            "moving inside the window", {10, 5}, "key Right\nkey Enter", {11, 5}, key::enter},
        DetailCase{"End of a long line", {0, 0}, "key End", {153, 82}, 255}));

TEST(EditField, OtherKindsStartAtTheEndOfTheText) {
  Scripted run("type x\nkey Enter");
  // Values such as a detail line might leave behind. A description must ignore them: the cursor
  // goes to 2, after "ab", and the offset back to 0.
  run.console().field = {1, 40};
  std::string buffer = "ab";
  bool saved = true;
  edit_field(run.console(), buffer, 5, 10, 10, description, saved);
  EXPECT_EQ(buffer, "abx");
  EXPECT_EQ(run.console().field.offset, 0);
}

TEST(EditField, DrawsFieldCursorAndFinalColours) {
  Scripted run("type c");
  run.console().screen.at(15, 5) = {'Z', 0x07};  // just right of the field
  std::string buffer = "ab";
  bool saved = true;
  // The script has no ending key, so the exception leaves the screen as it was while the field
  // waited.
  EXPECT_THROW(edit_field(run.console(), buffer, 10, 5, 5, description, saved), ScriptEnded);
  EXPECT_EQ(run.row_text(5).substr(9, 6), "abc  Z");
  for (int c = 10; c <= 14; ++c) {
    // The field covers columns 10 to 14. After "abc" the cursor is at index 3, which is column 13.
    EXPECT_EQ(run.cell(c, 5).attribute, c == 13 ? attr::cursor : attr::field) << c;
  }
  EXPECT_EQ(run.cell(15, 5), (TextCell{'Z', 0x07}));

  // Once Enter ends the input, the whole field takes the page colour and no cursor cell remains.
  Scripted ended("type c\nkey Enter");
  buffer = "ab";
  edit_field(ended.console(), buffer, 10, 5, 5, description, saved);
  for (int c = 10; c <= 14; ++c) EXPECT_EQ(ended.cell(c, 5).attribute, attr::page) << c;
}

// Five characters fill columns 10 to 14, so the cursor stands at column 15, on a cell that does
// not belong to the field. That cell has to be given back with its own character and colour when
// the input ends.
TEST(EditField, CursorAfterAFullFieldIsPutBack) {
  Scripted run("key Enter");
  const TextCell beside{'Z', 0x07};
  run.console().screen.at(15, 5) = beside;
  std::string buffer = "abcde";
  bool saved = true;
  edit_field(run.console(), buffer, 10, 5, 5, description, saved);
  EXPECT_EQ(run.cell(15, 5), beside);

  // An empty script stops at the first wait, while the cursor still covers the neighbouring cell.
  Scripted waiting("");
  waiting.console().screen.at(15, 5) = beside;
  buffer = "abcde";
  EXPECT_THROW(edit_field(waiting.console(), buffer, 10, 5, 5, description, saved), ScriptEnded);
  EXPECT_EQ(waiting.cell(15, 5).attribute, attr::cursor);
}

TEST(EditField, DetailLineShowsSeventyTwoCellsFromTheOffset) {
  Scripted run("");
  // The cursor is drawn at column 5 + (30 - 20) = 15. With 100 characters in the line, the 72
  // cells from offset 20 are all filled, and columns 4 and 77 on either side must stay untouched.
  run.console().field = {30, 20};
  std::string line;
  for (int i = 0; i < 100; ++i) line += static_cast<char>('a' + i % 26);
  bool saved = true;
  EXPECT_THROW(edit_field(run.console(), line, 5, 10, 255, detail, saved), ScriptEnded);
  EXPECT_EQ(run.row_text(10).substr(4, 72), line.substr(20, 72));
  EXPECT_EQ(run.cell(4, 10).attribute, 0x07);
  EXPECT_EQ(run.cell(77, 10).attribute, 0x07);
  for (int c = 5; c <= 76; ++c) {
    EXPECT_EQ(run.cell(c, 10).attribute, c == 15 ? attr::cursor : attr::field) << c;
  }
}

// Pressing or releasing Ctrl only recolours the field and does not end the input. Column 10 is the
// one to look at because the cursor, after "ab", is at column 12 and has its own colour.
TEST(EditField, CtrlChangesTheColourWithoutAKey) {
  Scripted held("ctrl down");
  std::string buffer = "ab";
  bool saved = true;
  EXPECT_THROW(edit_field(held.console(), buffer, 10, 5, 5, description, saved), ScriptEnded);
  EXPECT_EQ(held.cell(10, 5).attribute, attr::field_ctrl);

  Scripted released("ctrl down\nctrl up");
  buffer = "ab";
  EXPECT_THROW(edit_field(released.console(), buffer, 10, 5, 5, description, saved), ScriptEnded);
  EXPECT_EQ(released.cell(10, 5).attribute, attr::field);

  // A letter typed while Ctrl is reported as held is still inserted as text.
  Scripted typing("ctrl down\ntype x\nctrl up\nkey Enter");
  buffer = "ab";
  EXPECT_EQ(edit_field(typing.console(), buffer, 10, 5, 5, description, saved), key::enter);
  EXPECT_EQ(buffer, "abx");
}

TEST(AskText, BoxWithPromptAndFieldIsClosedAfterwards) {
  Scripted run("type a!\nkey Enter");
  // Both strings hold characters only, so the colours of the box's middle row are checked
  // separately below.
  std::string before;
  for (int r = 3; r <= 50; ++r) before += run.row_text(r);  // row 2 holds the running clock
  std::string buffer;
  EXPECT_EQ(ask_text(run.console(), "Search: ", buffer, 15, attr::message, 1), key::enter);
  // The question uses the search-text translation, which turns "!" into the code 0xAE.
  EXPECT_EQ(buffer, "a\xAE");
  std::string after;
  for (int r = 3; r <= 50; ++r) after += run.row_text(r);
  EXPECT_EQ(after, before);
  for (int c = 48; c <= 76; ++c) EXPECT_EQ(run.cell(c, 41).attribute, 0x07) << c;
  // The area saved when the box opened must be taken off again, or later boxes would find it
  // there.
  EXPECT_TRUE(run.console().screen.saved.empty());

  // Level 1, prompt of 8, field of 15: box from column 49, prompt at 51, field 59 to 73.
  Scripted open("type ab");
  buffer.clear();
  EXPECT_THROW(ask_text(open.console(), "Search: ", buffer, 15, attr::message, 1), ScriptEnded);
  // Index 50 is column 51, where the 8 characters of the prompt start. The typed "ab" follows in
  // columns 59 and 60, which puts the cursor at 61.
  EXPECT_EQ(open.row_text(41).substr(50, 10), "Search: ab");
  EXPECT_EQ(open.cell(48, 41).attribute, 0x07);
  EXPECT_EQ(open.cell(49, 41).attribute, attr::message);
  EXPECT_EQ(open.cell(58, 41).attribute, attr::message);
  EXPECT_EQ(open.cell(59, 41).attribute, attr::field);
  EXPECT_EQ(open.cell(61, 41).attribute, attr::cursor);
  EXPECT_EQ(open.cell(73, 41).attribute, attr::field);
  EXPECT_EQ(open.cell(74, 41).attribute, attr::message);
}

struct ChooseCase {
  const char* script;
  int key;
};

std::ostream& operator<<(std::ostream& out, const ChooseCase& c) {
  return out << c.script;
}

class ChooseFunctionKey : public ::testing::TestWithParam<ChooseCase> {};

TEST_P(ChooseFunctionKey, ReturnsTheChosenKey) {
  Scripted run(GetParam().script);
  EXPECT_EQ(choose_function_key(run.console(), "X", "125SL"), GetParam().key);
  // Row 48 holds the function keys, and no highlight may stay there once a key has been chosen.
  for (int c = 1; c <= 80; ++c) EXPECT_NE(run.cell(c, 48).attribute, attr::hint_selected) << c;
}

// The selection starts on F1. Left stays there, one Right reaches F2, three reach F7 and six end
// on F10. Enter and a left click return the highlighted key, while a function key pressed directly
// returns itself: F9 wins although F2 is lit.
INSTANTIATE_TEST_SUITE_P(
    Keys, ChooseFunctionKey,
    ::testing::Values(ChooseCase{"key Enter", key::f1},
                      ChooseCase{"key Right\nkey Right\nkey Right\nkey Enter", key::f7},
                      ChooseCase{"key Left\nkey Enter", key::f1},
                      ChooseCase{"key Right\nkey Right\nkey Right\nkey Right\nkey Right\n"
                                 "key Right\nkey Enter",
                                 key::f10},
                      ChooseCase{"key Right\nclick left", key::f2},
                      ChooseCase{"key Right\nkey Esc", key::esc},
                      ChooseCase{"key Right\nkey F9", key::f9}));

TEST(FunctionKeyRow, HighlightsTheSelectedCode) {
  Scripted run("key Right\nkey Right\nkey Right");
  EXPECT_THROW(choose_function_key(run.console(), "X", "125SL"), ScriptEnded);
  const std::string row = run.row_text(48);
  const auto at = row.find("F7-Execute ");
  ASSERT_NE(at, std::string::npos) << row;
  // find counts from 0 and screen columns from 1.
  const int column = static_cast<int>(at) + 1;
  // "F7-Execute " is 11 characters long. The two of the key name keep their own colour, and the
  // highlight covers the other nine, including the blank at the end.
  for (int c = column; c < column + 2; ++c) EXPECT_EQ(run.cell(c, 48).attribute, 0x0C) << c;
  for (int c = column + 2; c < column + 11; ++c) {
    EXPECT_EQ(run.cell(c, 48).attribute, attr::hint_selected) << c;
  }
  EXPECT_EQ(run.cell(column - 1, 48).attribute, attr::title_text);
}

}  // namespace
}  // namespace korvand::textui
