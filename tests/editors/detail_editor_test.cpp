/*
 * Runs the detail editor on a console fed by a key script and checks what is left afterwards: the
 * lines, the saved flag, the final screen and, for messages that may be gone by then, the recorded
 * contents of one watched row. Session owns the console and makes the runs, while DetailEditorTest
 * gives each test its own folder for the store KORVAND.TXT. Two tables cover the editing keys and
 * the window's movement; separate tests cover names, search, replace, checking, storing and
 * recalling. A script for Session has to end by leaving the editor, as one that still waits for
 * keys fails the test.
 */
#include "editors/detail_editor.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "language/syntax.h"
#include "support/scripted_console.h"

namespace korvand::editors {
namespace {

namespace fs = std::filesystem;
using documents::DetailText;
using korvand::testing::cells_text;
using korvand::testing::RecordingMachine;

// Shows the key hints or, in their place, the fault of a checked line.
constexpr int hint_row = 50;
constexpr int level2_message_row = 42;  // the text row of a message box at level 2

std::string repeat(const std::string& command, int times) {
  std::string script;
  for (int i = 0; i < times; ++i) script += command;
  return script;
}

// Lines "L1", "L2", ... so that a line's text tells its number.
DetailText numbered(int count) {
  DetailText lines;
  for (int k = 1; k <= count; ++k) lines.push_back("L" + std::to_string(k));
  return lines;
}

// One run of the editor on a console fed by a key script, with the page drawn as the callers
// draw it.
class Session {
 public:
  // One row is recorded, and it is fixed before the run, so a test that needs both the message box
  // and the hint row uses two sessions. The default 0 serves runs that never call saw.
  explicit Session(const std::string& script, int watched_row = 0)
      : machine(script, watched_row), console(machine) {}

  // Fails the test from either side: when the editor returns before the script is used up, and
  // when it asks for a key after the end, which arrives as InputEnded and gives -1. Otherwise the
  // editor's count is returned, compared first with the size of lines.
  int edit(environment::Environment& environment, DetailText& lines, int type, int capacity,
           int level = 2, std::string_view name = {}) {
    textui::draw_page(console.screen, level);
    try {
      const int count =
          edit_details(console, environment, name, lines, capacity, type, level, saved);
      EXPECT_EQ(count, static_cast<int>(lines.size()));
      EXPECT_TRUE(machine.script_used_up()) << "the editor was left before the script ended";
      return count;
    } catch (const platform::InputEnded&) {
      ADD_FAILURE() << "the editor was still open when the script ended";
      return -1;
    }
  }

  // Runs the variant that can also change the group's name, at level 3. What happened to the group
  // is left for the caller to check.
  int edit_group(environment::Environment& environment, documents::DetailGroup& group, int type) {
    textui::draw_page(console.screen, 3);
    try {
      return edit_group_details(console, environment, group, type, 3, saved);
    } catch (const platform::InputEnded&) {
      ADD_FAILURE() << "the editor was still open when the script ended";
      return -1;
    }
  }

  // Searches the recorded states of the watched row, so a message counts even when the final
  // screen no longer shows it.
  bool saw(const std::string& text) const {
    return std::any_of(machine.seen_rows().begin(), machine.seen_rows().end(),
                       [&](const std::string& row) { return row.find(text) != std::string::npos; });
  }
  std::string text(int row, int first, int last) const {
    return cells_text(console.screen, row, first, last);
  }
  // The number in the title "line N" of a level-2 section.
  int title_line() const { return std::stoi(text(7, 69, 71)); }

  // machine has to stay above console: members are built in the order of their declaration, and
  // console is built from machine.
  RecordingMachine machine;
  textui::Console console;
  // Handed to the editor, which clears it on a change, so true after a run means that nothing was
  // changed.
  bool saved = true;
};

struct DetailEditorTest : ::testing::Test {
  fs::path directory;
  environment::Environment environment;

  void SetUp() override {
    // The test name and process id keep simultaneous runs apart. The name of a table-driven test
    // contains a slash, as in PlaceTheCursorAndTheWindow/3, so the path can be two levels deep and
    // needs create_directories.
    directory = fs::temp_directory_path() /
                ("korvand-detail-editor-" +
                 std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                 "-" + std::to_string(getpid()));
    fs::remove_all(directory);
    fs::create_directories(directory);
    environment.start_directory = directory;
    environment.current_directory = directory;
  }
  void TearDown() override { fs::remove_all(directory); }

  // Gives an empty string when there is no file, which the F7 case answered with n relies on.
  std::string stored() const {
    std::ifstream in(directory / "KORVAND.TXT", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // The stream is a temporary, so the file is flushed and closed by the end of the statement,
  // before the editor reads it.
  void store(const std::string& text) const {
    std::ofstream(directory / "KORVAND.TXT", std::ios::binary) << text;
  }
};

// Editing keys on camera details (capacity 30 unless told): the lines afterwards and whether
// the document counts as changed. Typing "x" at the end shows where the cursor was left.
struct LineCase {
  const char* what;
  DetailText lines;
  std::string script;
  DetailText expected;
  // The opposite of the saved flag after the run. A case that types x to show the cursor is
  // changed by that alone, so only cases without typing can expect false.
  bool changed;
  int capacity = 30;
};

std::ostream& operator<<(std::ostream& out, const LineCase& c) {
  return out << c.what;
}

// These stand above the table because it copies them while it is built, and objects like these in
// one source file are built in order. Joined they have 300 characters; the cut at 255 keeps the
// 200 A and 55 B.
const std::string long_a(200, 'A');
const std::string long_b(100, 'B');

// Ctrl-PgDn marks the cursor line and moves down, Ctrl-PgUp marks it and moves up. Four steps down
// from L1 reach L5, so three marks take L5 to L7 and leave the cursor on L8, where x lands after
// the deletion. Six steps down and three marks upwards take the same lines but end on L4. Deleting
// a block asks first, hence the y; a single line goes without a question. With capacity 4 and
// three lines present, only the first of two marked lines can be copied.
const LineCase line_cases[] = {
    {"Enter splits before the cursor, cutting the blank",
     {"ONE TWO THREE"},
     repeat("key right\n", 8) + "key enter\n",
     {"ONE TWO", "THREE"},
     true},
    {"Enter at the end opens an empty line below",
     {"A", "B"},
     "key end\nkey enter\ntype x\n",
     {"A", "x", "B"},
     true},
    {"Del at the end joins after the last non-blank",
     {"SHIFT X,", "10"},
     "key end\nkey del\n",
     {"SHIFT X,10"},
     true},
    {"a join is cut at 255 characters",
     {long_a, long_b},
     "key end\nkey del\n",
     {long_a + std::string(55, 'B')},
     true},
    {"Del on the last line joins nothing", {"A"}, "key end\nkey del\n", {"A"}, false},
    {"Ctrl-Y removes the line", {"A", "B", "C"}, "key down\nkey ctrl-y\n", {"A", "C"}, true},
    {"Ctrl-Del removes the line",
     {"A", "B", "C"},
     "key down\nkey ctrl-del\ntype x\n",
     {"A", "xC"},
     true},
    {"Ins puts an empty line above",
     {"A", "B"},
     "key down\nkey ins\ntype x\n",
     {"A", "x", "B"},
     true},
    {"Ctrl-Up moves the line and the cursor with it",
     {"A", "B", "C"},
     "key down\nkey down\nkey ctrl-up\nkey ctrl-o\n",
     {"C", "A", "B"},
     true},
    {"Ctrl-Down moves the line down",
     {"A", "B", "C"},
     "key ctrl-down\nkey ctrl-l\n",
     {"B", "C", "A"},
     true},
    {"Ctrl-Down on the last line does nothing",
     {"A", "B"},
     "key down\nkey ctrl-down\n",
     {"A", "B"},
     false},
    {"moving about changes nothing",
     {"A", "B"},
     "key down\nkey up\nkey pgdn\nkey ctrl-home\n",
     {"A", "B"},
     false},
    {"typing below the last line appends lines",
     {"A"},
     "key down\ntype B\nkey enter\ntype C\n",
     {"A", "B", "C"},
     true},
    {"an untouched row below the last line makes no line",
     {"A"},
     "key down\nkey down\nkey up\n",
     {"A"},
     false},
    {"leaving drops empty lines at the end only",
     {"A", "", "B", "", "", ""},
     "",
     {"A", "", "B"},
     false},
    {"Ctrl-Ins puts a copy above and stays on the line",
     {"A", "B"},
     "key down\nkey ctrl-ins\ntype x\n",
     {"A", "B", "xB"},
     true},
    {"Ctrl-K copies too", {"A"}, "key ctrl-k\ntype x\n", {"A", "xA"}, true},
    {"a block is copied above the cursor line",
     {"A", "B", "C", "D"},
     "key ctrl-pgdn\nkey ctrl-pgdn\nkey down\nkey ctrl-ins\ntype x\n",
     {"A", "B", "C", "A", "B", "xD"},
     true},
    {"a block below the cursor is copied whole",
     {"A", "B", "C"},
     "key down\nkey ctrl-pgdn\nkey ctrl-pgdn\nkey ctrl-home\nkey ctrl-ins\ntype x\n",
     {"B", "C", "xA", "B", "C"},
     true},
    {"no copy with the cursor in the block",
     {"A", "B"},
     "key ctrl-pgdn\nkey ctrl-pgdn\nkey up\nkey ctrl-ins\n",
     {"A", "B"},
     false},
    {"a copy stops at the capacity",
     {"A", "B", "C"},
     "key ctrl-pgdn\nkey ctrl-pgdn\nkey ctrl-ins\ntype x\n",
     {"A", "B", "A", "xC"},
     true,
     4},
    {"a full section neither splits nor inserts",
     {"A", "B", "C"},
     "key down\nkey down\nkey down\ntype x\nkey enter\nkey ins\n",
     {"A", "B", "xC"},
     true,
     3},
    {"marking three lines down and deleting them",
     numbered(10),
     repeat("key down\n", 4) + repeat("key ctrl-pgdn\n", 3) + "key ctrl-y\nkey y\ntype x\n",
     {"L1", "L2", "L3", "L4", "xL8", "L9", "L10"},
     true},
    {"Alt-PgDn marks as Ctrl-PgDn",
     numbered(10),
     repeat("key down\n", 4) + repeat("key alt-pgdn\n", 3) + "key ctrl-del\nkey Y\ntype x\n",
     {"L1", "L2", "L3", "L4", "xL8", "L9", "L10"},
     true},
    {"marking upwards, the cursor above the block stays",
     numbered(10),
     repeat("key down\n", 6) + repeat("key ctrl-pgup\n", 3) + "key ctrl-y\nkey y\ntype x\n",
     {"L1", "L2", "L3", "xL4", "L8", "L9", "L10"},
     true},
    {"Ins on the block's first line moves the block down",
     {"A", "B", "C", "D"},
     "key down\nkey ctrl-pgdn\nkey ctrl-pgdn\nkey up\nkey up\nkey ins\nkey ctrl-y\nkey y\n",
     {"A", "", "D"},
     true},
    {"no to the block question keeps the lines",
     numbered(3),
     "key ctrl-pgdn\nkey ctrl-pgdn\nkey ctrl-y\nkey n\ntype x\n",
     {"L1", "L2", "xL3"},
     true},
    {"Ctrl-Enter cancels the block, so Ctrl-Y takes one line",
     {"A", "B", "C"},
     "key ctrl-pgdn\nkey ctrl-enter\nkey ctrl-y\n",
     {"A", "C"},
     true},
    {"moving a line cancels the block",
     {"A", "B", "C"},
     "key ctrl-pgdn\nkey ctrl-pgdn\nkey ctrl-up\nkey ctrl-y\n",
     {"A", "B"},
     true},
};

class LineOperations : public DetailEditorTest, public ::testing::WithParamInterface<LineCase> {};

// In the last case Ctrl-Up drops the block on A and B and moves C between them, so Ctrl-Y takes C
// alone. Ins on the first marked line pushes the block B, C down by one, so the new empty line
// survives the deletion.
TEST_P(LineOperations, LeaveTheSectionAsExpected) {
  const LineCase& c = GetParam();
  DetailText lines = c.lines;
  Session session(c.script + "key esc\n");
  session.edit(environment, lines, section::camera, c.capacity);
  // Empty lines at the end are dropped on leaving, and this alone does not count as a change.
  EXPECT_EQ(lines, c.expected);
  EXPECT_EQ(session.saved, !c.changed);
}

INSTANTIATE_TEST_SUITE_P(DetailEditor, LineOperations, ::testing::ValuesIn(line_cases));

TEST_F(DetailEditorTest, TheBlockIsShownHighlighted) {
  DetailText lines = numbered(10);
  Session session(repeat("key down\n", 4) + repeat("key ctrl-pgdn\n", 3) + "key esc\n");
  session.edit(environment, lines, section::frame, 100);
  for (int index = 0; index < 10; ++index) {
    // Four steps down and three marks take indexes 4 to 6, which stand on rows 13 to 15 because
    // index 0 is on row 9.
    const bool in_block = index >= 4 && index <= 6;
    EXPECT_EQ(korvand::testing::attribute_at(session.console.screen, 5, 9 + index),
              in_block ? textui::attr::page_highlight : textui::attr::page)
        << "line index " << index;
  }
  EXPECT_EQ(session.title_line(), 8) << "the cursor on the line after the block";
}

// The window's moves over 100 frame details (or other sections where told): the title's line
// number and the line shown on the first row afterwards.
struct MoveCase {
  const char* what;
  int count;
  int type;
  std::string script;
  int title;
  std::string first_row;
};

std::ostream& operator<<(std::ostream& out, const MoveCase& c) {
  return out << c.what;
}

// The window has 36 rows, so L1 to L36 and L65 to L100 are whole windows. PgDn first goes to the
// last row, then turns by 35 lines and keeps one in view: from 36 to 71 with L36 on top; the next
// step would reach 106 and is held at 100. PgUp mirrors this, from 65 to 30. After 40 steps down
// the cursor is on 41 and the top line is 41 - 35 = 6.
const MoveCase move_cases[] = {
    {"PgDn goes to the window's last row", 100, section::frame, "key pgdn\n", 36, "L1"},
    {"PgDn again turns a page", 100, section::frame, "key pgdn\nkey pgdn\n", 71, "L36"},
    {"PgDn stops at the last line", 100, section::frame, repeat("key pgdn\n", 4), 100, "L65"},
    {"Ctrl-End shows the last window", 100, section::frame, "key ctrl-end\n", 100, "L65"},
    {"PgUp goes to the first row", 100, section::frame, "key ctrl-end\nkey pgup\n", 65, "L65"},
    {"PgUp again turns a page back", 100, section::frame, "key ctrl-end\nkey pgup\nkey pgup\n", 30,
     "L30"},
    {"Ctrl-Home goes back to the start", 100, section::frame, "key ctrl-end\nkey ctrl-home\n", 1,
     "L1"},
    {"Down below the last row scrolls", 100, section::frame, repeat("key down\n", 40), 41, "L6"},
    {"Up at the first line stays", 100, section::frame, "key up\n", 1, "L1"},
    {"Down stops on the last line of a full section", 100, section::frame,
     "key ctrl-end\nkey down\n", 100, "L65"},
    {"Down from the last line reaches the row for a new line", 10, section::frame,
     "key ctrl-end\nkey down\n", 11, "L1"},
    {"PgDn in a short section goes to the last line", 10, section::camera, "key pgdn\n", 10, "L1"},
    {"Ctrl-End with 35 lines", 35, section::frame, "key ctrl-end\n", 35, "L1"},
    {"a group starts on its name row", 10, section::object_part, "", 0, "Part: "},
    {"Ctrl-End in a group keeps the name row", 10, section::object_part, "key ctrl-end\n", 10,
     "Part: "},
    {"Ctrl-End in a long group", 100, section::object_part, "key ctrl-end\n", 100, "L65"},
    {"Ctrl-Home in a group goes to the name row", 100, section::group_action,
     "key pgdn\nkey pgdn\nkey ctrl-home\n", 0, "Object"},
};

class Moves : public DetailEditorTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(Moves, PlaceTheCursorAndTheWindow) {
  const MoveCase& c = GetParam();
  DetailText lines = numbered(c.count);
  // With a capacity of 100, the cases of 100 lines have a full section, where Down finds no row
  // for a new line.
  const int capacity = c.type == section::camera ? 30 : 100;
  Session session(c.script + "key esc\n");
  session.edit(environment, lines, c.type, capacity, 2, "NAME");
  EXPECT_EQ(session.title_line(), c.title);
  // Only as many cells as first_row has are compared, so a label such as Object can be given
  // without the rest of its row.
  EXPECT_EQ(session.text(9, 5, 4 + static_cast<int>(c.first_row.size())), c.first_row);
}

INSTANTIATE_TEST_SUITE_P(DetailEditor, Moves, ::testing::ValuesIn(move_cases));

TEST_F(DetailEditorTest, TheLevelsPlaceTheWindowAndTitle) {
  struct Case {
    int level;
    int column, first_row, title_column, title_row;
  };
  // Level 3 is level 2 moved one column right and one row down, for window and title alike.
  for (const Case& c : {Case{2, 5, 9, 64, 7}, Case{3, 6, 10, 65, 8}}) {
    DetailText lines = {"FOCUS 1", "SCREEN 2"};
    Session session("key down\nkey esc\n");
    session.edit(environment, lines, section::camera, 30, c.level);
    EXPECT_EQ(session.text(c.first_row, c.column, c.column + 7), "FOCUS 1 ") << c.level;
    EXPECT_EQ(session.text(c.first_row + 1, c.column, c.column + 8), "SCREEN 2 ") << c.level;
    EXPECT_EQ(session.text(c.title_row, c.title_column, c.title_column + 6), "line 2\xC4")
        << c.level;
  }
}

TEST_F(DetailEditorTest, EveryRowFollowsTheHorizontalOffset) {
  // Serves as a ruler on the second row: each digit is its index modulo 10, so the cells read
  // there tell the offset, although the cursor is on the line above.
  const std::string digits =
      "01234567890123456789012345678901234567890123456789"
      "01234567890123456789012345678901234567890123456789";
  {
    DetailText lines = {std::string(100, 'a'), digits};
    Session session("key end\nkey esc\n");
    session.edit(environment, lines, section::frame, 100);
    // The cursor after the 100th character leaves 29 characters left of the window.
    EXPECT_EQ(session.text(10, 5, 14), digits.substr(29, 10));
  }
  {
    DetailText lines = {std::string(100, 'a'), digits};
    Session session("key end\nkey home\nkey esc\n");
    session.edit(environment, lines, section::frame, 100);
    EXPECT_EQ(session.text(10, 5, 14), digits.substr(0, 10));
  }
}

TEST_F(DetailEditorTest, AGroupShowsItsNameOnTheFirstRow) {
  DetailText lines = {"SPHERE A, B AT 0, 0, 0 SIZE 1"};
  Session session("key esc\n");
  // The name row takes the first row of the level 3 window, row 10, and pushes the lines down to
  // row 11.
  session.edit(environment, lines, section::object_part, 100, 3, "BODY");
  EXPECT_EQ(session.text(10, 6, 15), "Part: BODY");
  EXPECT_EQ(korvand::testing::attribute_at(session.console.screen, 6, 10),
            textui::attr::page_highlight);
  EXPECT_EQ(session.text(11, 6, 11), "SPHERE");
  EXPECT_EQ(session.text(8, 65, 71), "line 0\xC4");
}

TEST_F(DetailEditorTest, TheNameRowEditsTheGroupsName) {
  struct Case {
    int type;
    const char* name;
    std::string script;
    const char* expected_name;
  };
  // The cursor starts behind the name: four backspaces empty BODY, and s makes CARS out of CAR.
  // Typed letters become capitals.
  const Case cases[] = {
      {section::object_part, "BODY", repeat("key backspace\n", 4) + "type hull\n", "HULL"},
      {section::group_action, "CAR", "type s\n", "CARS"},
  };
  for (const Case& c : cases) {
    documents::DetailGroup group;
    documents::set_field(group.name, c.name);
    group.lines = {"COLOR 1"};
    // After the name the cursor is back at the start of a line.
    Session session(c.script + "key down\ntype x\nkey esc\n");
    session.edit_group(environment, group, c.type);
    EXPECT_EQ(documents::field_text(group.name), c.expected_name);
    EXPECT_EQ(group.lines, DetailText{"xCOLOR 1"});
    EXPECT_FALSE(session.saved);
  }
}

TEST_F(DetailEditorTest, SearchIgnoresCaseAndStartsAfterTheCurrentLine) {
  DetailText lines = {"COLOR 5", "SPHERE A", "color 7", "COLOR 9"};
  // The second F3 offers the last search text again.
  Session session("key f3\ntype Color\nkey enter\ntype x\nkey f3\nkey enter\ntype y\nkey esc\n");
  session.edit(environment, lines, section::object_action, 100);
  EXPECT_EQ(lines, (DetailText{"COLOR 5", "SPHERE A", "xcolor 7", "yCOLOR 9"}));
}

TEST_F(DetailEditorTest, SearchWithoutAFindSaysSoAndStays) {
  // The other match is above the cursor: the search runs down to the end and does not start over
  // at the top. Space closes the message, and x shows that the cursor has not moved.
  DetailText lines = {"COLOR 5", "COLOR 6"};
  Session session("key down\nkey f3\ntype color\nkey enter\nkey space\ntype x\nkey esc\n",
                  level2_message_row);
  session.edit(environment, lines, section::object_action, 100);
  EXPECT_TRUE(session.saw("Not found"));
  EXPECT_EQ(lines, (DetailText{"COLOR 5", "xCOLOR 6"}));
}

TEST_F(DetailEditorTest, ALineFoundFarDownIsShownOnRow30) {
  DetailText lines = numbered(60);
  Session session("key f3\ntype L50\nkey enter\nkey esc\n");
  session.edit(environment, lines, section::frame, 100);
  EXPECT_EQ(session.title_line(), 50);
  // Row 30 is counted from 0 at the window's top: L50 is on screen row 9 + 30 = 39, which leaves
  // L20 on the first row.
  EXPECT_EQ(session.text(9, 5, 7), "L20");
  EXPECT_EQ(session.text(39, 5, 7), "L50");
}

TEST_F(DetailEditorTest, ReplaceComparesExactly) {
  struct Case {
    const char* what;
    DetailText lines;
    std::string script;
    DetailText expected;
    bool changed;
  };
  // Each A of AAA is replaced once, giving six; the search goes on behind the inserted text, or it
  // would find A again without end. Enter alone at the second question is an empty replacement,
  // which leaves two blanks after SHIFT, while Esc calls the replacing off. In the block case only
  // A 2 is marked.
  const Case cases[] = {
      {"letter case counts",
       {"COLOR 5", "color 5"},
       "key f4\ntype COLOR\nkey enter\ntype LUSTER\nkey enter\n",
       {"LUSTER 5", "color 5"},
       true},
      {"a lower-case text changes no capitals",
       {"COLOR 5"},
       "key f4\ntype color\nkey enter\ntype luster\nkey enter\n",
       {"COLOR 5"},
       false},
      {"every occurrence, going on after each",
       {"AAA"},
       "key f4\ntype A\nkey enter\ntype AA\nkey enter\n",
       {"AAAAAA"},
       true},
      {"the result is cut at 255",
       {std::string(200, 'A')},
       "key f4\ntype A\nkey enter\ntype AB\nkey enter\n",
       {[] {
         // Replacing all 200 would give 400 characters. The loop stops at 256, the first even
         // length past 255, and the cut drops the last B.
         std::string s;
         while (s.size() < 255) s += "AB";
         return s.substr(0, 255);
       }()},
       true},
      {"an empty replacement removes the text",
       {"SHIFT X, 10"},
       "key f4\ntype X,\nkey enter\nkey enter\n",
       {"SHIFT  10"},
       true},
      {"Esc to the second question replaces nothing",
       {"COLOR 5"},
       "key f4\ntype COLOR\nkey enter\nkey esc\n",
       {"COLOR 5"},
       false},
      {"with a block only its lines",
       {"A 1", "A 2", "A 3"},
       "key down\nkey ctrl-pgdn\nkey up\nkey f4\ntype A\nkey enter\ntype B\nkey enter\n",
       {"A 1", "B 2", "A 3"},
       true},
  };
  for (const Case& c : cases) {
    DetailText lines = c.lines;
    Session session(c.script + "key esc\n");
    session.edit(environment, lines, section::frame, 100);
    EXPECT_EQ(lines, c.expected) << c.what;
    EXPECT_EQ(session.saved, !c.changed) << c.what;
  }
}

TEST_F(DetailEditorTest, ReplaceAsksForABlockSearchWhenThereIsABlock) {
  DetailText lines = {"A", "B"};
  // The first Esc closes the question and the second leaves the editor.
  Session session("key ctrl-pgdn\nkey f4\nkey esc\nkey esc\n", level2_message_row);
  session.edit(environment, lines, section::frame, 100);
  EXPECT_TRUE(session.saw("Block search for"));
}

// Ctrl-Enter checks the line with its section's check: a correct line moves the cursor down
// (so "x" lands on the next line), a wrong one keeps it.
TEST_F(DetailEditorTest, CtrlEnterChecksTheLineForItsSection) {
  struct Case {
    int type;
    const char* line;
    bool correct;
  };
  // FOCUS 0.5 is right for a camera and wrong for an object part; pairs like this show that the
  // check follows type.
  const Case cases[] = {
      {section::camera, "FOCUS 0.5", true},
      {section::object_part, "FOCUS 0.5", false},
      {section::object_part, "DRAW A = 1 TO 10", true},
      {section::object_action, "DRAW A = 1 TO 10", false},
      {section::group_action, "COMPILE", true},
      {section::light, "INTENSITY 1", true},
      {section::camera, "INTENSITY 1", false},
      {section::frame, "LOAD \"A\" FRAME 3", true},
      {section::frame, "SET G = 1", false},
  };
  for (const Case& c : cases) {
    DetailText lines = {c.line};
    // These two sections open on the name row, so one step down is needed to reach the line.
    const bool named = c.type == section::object_part || c.type == section::group_action;
    Session session(std::string(named ? "key down\n" : "") + "key ctrl-enter\ntype x\nkey esc\n");
    session.edit(environment, lines, c.type, 100);
    // After a correct line the cursor is on the empty row below, where x becomes a second line.
    const DetailText expected =
        c.correct ? DetailText{c.line, "x"} : DetailText{std::string("x") + c.line};
    EXPECT_EQ(lines, expected) << "type " << c.type << ": " << c.line;
  }
}

TEST_F(DetailEditorTest, AFaultyLineShowsWhereAndWhyUntilTheNextKey) {
  std::string faulty = "SHIFT W, 10";
  // The reason is taken from the checker, so the test does not repeat its wording. Column 7 is the
  // W, counted from 1.
  const language::LineVerdict verdict = language::check_camera_line(faulty);
  ASSERT_GT(verdict.errors, 0);
  ASSERT_EQ(verdict.first_fault.column, 7u);
  const std::string expected = "Line 2, column 7: " + std::string(verdict.first_fault.reason);

  DetailText lines = {"FOCUS 0.5", "SHIFT W, 10"};
  // Key up is the next key, which takes the message away and brings the hints back.
  Session session("key down\nkey ctrl-enter\nkey up\nkey esc\n", hint_row);
  session.edit(environment, lines, section::camera, 30);
  EXPECT_TRUE(session.saw(expected));
  EXPECT_NE(session.text(hint_row, 1, 80).find("<Esc>-Exit"), std::string::npos)
      << "the key hints are back";
}

TEST_F(DetailEditorTest, F5FindsTheFirstFaultyLine) {
  DetailText lines = {"FOCUS 0.5", "SHIFT W, 10", "SHIFT V, 1"};
  Session watch_box("key f5\nkey space\ntype x\nkey esc\n", level2_message_row);
  watch_box.edit(environment, lines, section::camera, 30);
  EXPECT_TRUE(watch_box.saw("Errors"));
  EXPECT_EQ(lines, (DetailText{"FOCUS 0.5", "xSHIFT W, 10", "SHIFT V, 1"}));

  DetailText same = {"FOCUS 0.5", "SHIFT W, 10"};
  Session watch_fault("key f5\nkey space\nkey esc\n", hint_row);
  watch_fault.edit(environment, same, section::camera, 30);
  EXPECT_TRUE(watch_fault.saw("Line 2, column 7: "));
}

TEST_F(DetailEditorTest, F5OnACorrectSectionSaysCorrect) {
  // The empty line and the comment line must not count as errors.
  DetailText lines = {"FOCUS 0.5", "", "// a comment", "SHIFT X, 10"};
  Session session("key f5\nkey space\nkey esc\n", level2_message_row);
  session.edit(environment, lines, section::camera, 30);
  EXPECT_TRUE(session.saw("Correct"));
  EXPECT_FALSE(session.saw("Errors"));
}

TEST_F(DetailEditorTest, F7StoresTheSectionOrTheBlock) {
  struct Case {
    const char* what;
    std::string script;
    std::string question;
    std::string stored;  // empty: no file
  };
  // The byte \xE3 must reach the file unchanged, and each line ends in a line feed, the last one
  // too. Down and two marks take B and C; with a block, both the question and the stored lines are
  // about it.
  const Case cases[] = {
      {"all lines", "key f7\nkey y\n", "Store editor ? (Y/N)", "A \xE3\nB\nC\n"},
      {"the block", "key down\nkey ctrl-pgdn\nkey ctrl-pgdn\nkey f7\nkey Y\n",
       "Store block ? (Y/N)", "B\nC\n"},
      {"nothing on no", "key f7\nkey n\n", "Store editor ? (Y/N)", ""},
  };
  for (const Case& c : cases) {
    // Without this, the case answered with n would find the file of the case before it.
    fs::remove(directory / "KORVAND.TXT");
    DetailText lines = {"A \xE3", "B", "C"};
    Session session(c.script + "key esc\n", level2_message_row);
    session.edit(environment, lines, section::frame, 100);
    EXPECT_TRUE(session.saw(c.question)) << c.what;
    EXPECT_EQ(fs::exists(directory / "KORVAND.TXT"), !c.stored.empty()) << c.what;
    EXPECT_EQ(stored(), c.stored) << c.what;
    EXPECT_TRUE(session.saved) << c.what;
  }
}

TEST_F(DetailEditorTest, F8RecallsTheStoredLinesAboveTheCurrentOne) {
  struct Case {
    const char* what;
    DetailText lines;
    std::string script;
    int capacity;
    DetailText expected;
    bool changed;
  };
  // X, Y and Z go in above B and the cursor stays on B, so z lands there. With capacity 3 and one
  // line present there is room for two. The empty section gets no y, because no question comes up:
  // the key after F8 is already the Esc that leaves.
  const Case cases[] = {
      {"above the line, the cursor staying on it",
       {"A", "B", "", ""},
       "key down\nkey f8\nkey y\ntype z\n",
       100,
       {"A", "X", "Y", "Z", "zB"},
       true},
      {"only as many as there is room for", {"A"}, "key f8\nkey y\n", 3, {"X", "Y", "A"}, true},
      {"nothing on no", {"A"}, "key f8\nkey n\n", 100, {"A"}, false},
      {"nothing in an empty section", {}, "key f8\n", 100, {}, false},
  };
  // The carriage return behind Y must not show up in the recalled line. One store serves all
  // cases, so recalling has to leave the file in place.
  store("X\nY\r\nZ\n");
  for (const Case& c : cases) {
    DetailText lines = c.lines;
    Session session(c.script + "key esc\n");
    session.edit(environment, lines, section::frame, c.capacity);
    EXPECT_EQ(lines, c.expected) << c.what;
    EXPECT_EQ(session.saved, !c.changed) << c.what;
  }
}

TEST_F(DetailEditorTest, F8WithoutAStoreDoesNothing) {
  // The test's folder starts without KORVAND.TXT. saved staying true also means that the y did not
  // end up in the text.
  DetailText lines = {"A", ""};
  Session session("key f8\nkey y\nkey esc\n");
  session.edit(environment, lines, section::frame, 100);
  EXPECT_TRUE(session.saved);
}

TEST_F(DetailEditorTest, StoredLinesTravelToAnotherSection) {
  DetailText from = {"SHIFT X, 1", "ROTATE Y, 2"};
  // The sessions have consoles and texts of their own and share the lines through KORVAND.TXT, so
  // this one has to run first.
  Session storing("key f7\nkey y\nkey esc\n");
  storing.edit(environment, from, section::camera, 30);
  DetailText to = {"END"};
  Session recalling("key f8\nkey y\nkey esc\n");
  recalling.edit(environment, to, section::object_part, 100, 3, "BODY");
  EXPECT_EQ(to, DetailText{"END"}) << "the name row has no line to recall above";
  Session again("key down\nkey f8\nkey y\nkey esc\n");
  again.edit(environment, to, section::object_part, 100, 3, "BODY");
  EXPECT_EQ(to, (DetailText{"SHIFT X, 1", "ROTATE Y, 2", "END"}));
}

}  // namespace
}  // namespace korvand::editors
