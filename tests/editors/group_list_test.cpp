/*
 * Drives the list of object parts or actions with key scripts and checks the groups, the screen
 * and the saved flag afterwards. A test fills a vector of groups, and Session runs the list editor
 * on it in place, so the changes are read straight from that vector. The flag starts as true and
 * is expected to turn false only when the groups change. Most scripts have to close whatever they
 * open and leave the list with a last Esc, because Session reports a script that ends too early or
 * too late as a failure.
 */
#include "editors/group_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "editors/detail_editor.h"
#include "editors/observed_machine.h"
#include "support/scripted_console.h"

namespace korvand::editors {
namespace {

using documents::DetailGroup;
using documents::DetailText;
using korvand::testing::RecordingMachine;

constexpr int message_row = 42;  // the text row of a message box at level 2
// Three bytes of the horizontal line character in code page 437. The case table writes it as "---"
// to stay readable, and the test that uses the table converts between the two.
const std::string divider = "\xC4\xC4\xC4";

// Goes through set_field because the name is a stored field and not a plain string; names() turns
// it back with field_text.
DetailGroup group(const std::string& name, DetailText lines = {}) {
  DetailGroup g;
  documents::set_field(g.name, name);
  g.lines = std::move(lines);
  return g;
}

std::vector<std::string> names(const std::vector<DetailGroup>& groups) {
  std::vector<std::string> out;
  for (const auto& g : groups) out.push_back(documents::field_text(g.name));
  return out;
}

// The list on a console fed by a key script; the script must end by leaving it.
struct Session {
  explicit Session(const std::string& script, int watched_row = message_row)
      : machine(script, watched_row), console(machine) {}

  // Runs the list once and checks what holds for any proper exit: the returned count matches the
  // vector, the whole script was read, and exactly one saved screen remains. A list that leaves
  // too early fails on the unread script, and one that stays open ends in the exception below.
  int run(std::vector<DetailGroup>& groups, int type) {
    environment::Environment environment;
    const char* title = type == section::object_part ? "Object part index" : "Object index";
    try {
      const int count = edit_group_list(console, environment, title, groups, type, saved);
      EXPECT_EQ(count, static_cast<int>(groups.size()));
      EXPECT_TRUE(machine.script_used_up()) << "the list was left before the script ended";
      EXPECT_EQ(console.screen.saved.size(), 1u) << "the list's page, for the caller to remove";
      return count;
    } catch (const platform::InputEnded&) {
      ADD_FAILURE() << "the list was still open when the script ended";
      return -1;
    }
  }

  bool saw(const std::string& text) const {
    return std::any_of(machine.seen_rows().begin(), machine.seen_rows().end(),
                       [&](const std::string& row) { return row.find(text) != std::string::npos; });
  }
  // Both columns are included: 12 to 28 are the 17 characters of "Object part index".
  std::string text(int row, int first, int last) const {
    return korvand::testing::cells_text(console.screen, row, first, last);
  }

  // The machine is declared before the console because members are built in this order and the
  // console's constructor takes the machine.
  RecordingMachine machine;
  textui::Console console;
  bool saved = true;
};

TEST(GroupList, ShowsTheNamesAndTheSelectedCount) {
  std::vector<DetailGroup> groups = {group("BODY", {"COLOR 1", "SPHERE A, B AT 0, 0, 0 SIZE 1"}),
                                     group(divider), group("WHEEL", {"COLOR 2"})};
  // Two steps down from BODY pass the divider and select WHEEL, whose single line gives the count
  // of 1. BODY has two lines, but its count stays blank.
  Session session("key down\nkey down\nkey esc\n");
  session.run(groups, section::object_part);
  EXPECT_EQ(session.text(7, 12, 28), "Object part index");
  EXPECT_EQ(session.text(10, 7, 16), "     BODY ") << "only the selected row shows its count";
  EXPECT_EQ(session.text(11, 7, 14), "     " + divider);
  EXPECT_EQ(session.text(12, 7, 16), "  1  WHEEL");
  // The row after the last group is the empty one for a new name, blank over all 42 columns from 7
  // to 48.
  EXPECT_EQ(session.text(13, 7, 48), std::string(42, ' '));
  EXPECT_EQ(session.text(50, 1, 4), "\x18\x19 <") << "the list's key hints";
  EXPECT_TRUE(session.saved);
}

TEST(GroupList, CtrlHeldHighlightsTheCount) {
  std::vector<DetailGroup> groups = {group("BODY", {"COLOR 1"})};
  std::vector<std::uint8_t> seen;
  // Samples the place where the first group's count ends, here the 1 for its single line. There is
  // one sample for each script line, taken before that line has its effect, so the highlight shows
  // up in the second.
  korvand::testing::ObservedMachine machine(
      "ctrl down\nctrl up\nkey esc\n", [&](const platform::VideoMemory& video) {
        seen.push_back(korvand::testing::attribute_of(video, 9, 10));
      });
  textui::Console console(machine);
  environment::Environment environment;
  bool saved = true;
  edit_group_list(console, environment, "Object part index", groups, section::object_part, saved);
  using textui::attr::page;
  using textui::attr::page_highlight;
  EXPECT_EQ(seen, (std::vector<std::uint8_t>{page, page_highlight, page}));
}

TEST(GroupList, ANameOnTheEmptyRowMakesAGroupAndOpensIt) {
  struct Case {
    int type;
    const char* typed;
    const char* name;
    const char* details_title;
  };
  for (const Case& c : {Case{section::object_part, "wheel", "WHEEL", "Object part details"},
                        Case{section::group_action, "car", "CAR", "Action details"}}) {
    std::vector<DetailGroup> groups = {group("FIRST")};
    // End selects the empty row below FIRST, and Enter both makes the group and opens it. Down
    // goes from the name row to the first detail line. The first Esc closes the details and the
    // second the list.
    Session session(std::string("key end\ntype ") + c.typed +
                        "\nkey enter\nkey down\ntype COLOR 3\nkey esc\nkey esc\n",
                    8);
    // The session watches row 8 instead of the message row, because the title of the details page
    // has to be caught there while that page is open.
    session.run(groups, c.type);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(documents::field_text(groups[1].name), c.name);
    EXPECT_EQ(groups[1].lines, DetailText{"COLOR 3"});
    EXPECT_TRUE(session.saw(c.details_title)) << "the details page over the list";
    EXPECT_FALSE(session.saved);
  }
}

TEST(GroupList, AnEmptyNameMakesADividerThatDoesNotOpen) {
  std::vector<DetailGroup> groups;
  // Enter on the divider must not open it: the next Esc leaves the list.
  Session session("key enter\nkey enter\nkey esc\n");
  session.run(groups, section::object_part);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(documents::field_text(groups[0].name), divider);
  EXPECT_TRUE(documents::is_divider(groups[0]));
  EXPECT_TRUE(groups[0].lines.empty());
  EXPECT_FALSE(session.saved);
}

TEST(GroupList, AnotherKeyOnTheEmptyRowMakesNothing) {
  std::vector<DetailGroup> groups = {group("A")};
  // Moving off the empty row with Up throws the half-typed name away, and the list still counts as
  // saved.
  Session session("key down\ntype half\nkey up\nkey esc\n");
  session.run(groups, section::object_part);
  EXPECT_EQ(names(groups), std::vector<std::string>{"A"});
  EXPECT_TRUE(session.saved);
}

TEST(GroupList, EnterOpensAGroupWithItsLines) {
  std::vector<DetailGroup> groups = {group("BODY", {"COLOR 1"})};
  // Down reaches the first line and End the place behind its last character, so the 5 turns COLOR
  // 1 into COLOR 15.
  Session session("key enter\nkey down\nkey end\ntype 5\nkey esc\nkey esc\n");
  session.run(groups, section::object_part);
  EXPECT_EQ(groups[0].lines, DetailText{"COLOR 15"});
}

// Moving, copying and deleting: the names afterwards and whether the document changed.
struct ListCase {
  const char* what;
  std::string script;
  std::vector<std::string> expected;
  bool changed;
  // The text of the confirming question; empty when the case has none to check.
  std::string question = {};
};

// Lets GoogleTest print the description of a failing case instead of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const ListCase& c) {
  return out << c.what;
}

// Each script starts on A in the list A, B, divider, C. End and PgDn go to the empty row below C,
// so one Up from there selects C. Esc counts as no to a question. The letters P and S are tried
// because their character codes, 50h and 53h, equal the PC scan codes of Down and Del, and a list
// that looked at the bare code would mistake them.
const ListCase list_cases[] = {
    {"Ctrl-Down moves the group down", "key ctrl-down\n", {"B", "A", "---", "C"}, true},
    {"Ctrl-Right as Ctrl-Down, the selection following",
     "key ctrl-right\nkey ctrl-right\n",
     {"B", "---", "A", "C"},
     true},
    {"Ctrl-Up moves the group up", "key end\nkey up\nkey ctrl-up\n", {"A", "B", "C", "---"}, true},
    {"Ctrl-Left on the first group does nothing", "key ctrl-left\n", {"A", "B", "---", "C"}, false},
    {"Ctrl-Down on the last group does nothing",
     "key end\nkey up\nkey ctrl-down\n",
     {"A", "B", "---", "C"},
     false},
    {"Ins asks and copies",
     "key ins\nkey y\n",
     {"A", "A", "B", "---", "C"},
     true,
     "Copy A ? (Y/N)"},
    {"a divider is copied like a group",
     "key down\nkey down\nkey ins\nkey Y\n",
     {"A", "B", "---", "---", "C"},
     true,
     "Copy --- ? (Y/N)"},
    {"no copy on no", "key ins\nkey n\n", {"A", "B", "---", "C"}, false, "Copy A ? (Y/N)"},
    {"Del asks and deletes",
     "key pgdn\nkey up\nkey del\nkey y\n",
     {"A", "B", "---"},
     true,
     "Delete C ? (Y/N)"},
    {"a divider is deleted like a group",
     "key down\nkey down\nkey del\nkey y\n",
     {"A", "B", "C"},
     true,
     "Delete --- ? (Y/N)"},
    {"no delete on no", "key del\nkey esc\n", {"A", "B", "---", "C"}, false, "Delete A ? (Y/N)"},
    {"Ins and Del on the empty row do nothing",
     "key end\nkey ins\nkey del\n",
     {"A", "B", "---", "C"},
     false},
    {"letters are no arrow keys", "type P\ntype S\n", {"A", "B", "---", "C"}, false},
};

class ListOperations : public ::testing::TestWithParam<ListCase> {};

TEST_P(ListOperations, ChangeTheGroupsAsExpected) {
  const ListCase& c = GetParam();
  std::vector<DetailGroup> groups = {group("A", {"COLOR 1"}), group("B", {"COLOR 2"}),
                                     group(divider), group("C")};
  // The closing Esc is added here, so the scripts in the table must end with the list in front and
  // no question open.
  Session session(c.script + "key esc\n");
  session.run(groups, section::object_part);
  std::vector<std::string> shown = names(groups);
  // The names are converted to the table's spelling before the comparison, while the question
  // below is converted the other way, since the recorded rows hold the real characters.
  std::replace(shown.begin(), shown.end(), divider, std::string("---"));
  EXPECT_EQ(shown, c.expected);
  EXPECT_EQ(session.saved, !c.changed);
  if (!c.question.empty()) {
    std::string question = c.question;
    if (const auto at = question.find("---"); at != std::string::npos) {
      question.replace(at, 3, divider);
    }
    EXPECT_TRUE(session.saw(question));
  }
}

INSTANTIATE_TEST_SUITE_P(GroupList, ListOperations, ::testing::ValuesIn(list_cases));

TEST(GroupList, ACopyHasItsOwnLines) {
  std::vector<DetailGroup> groups = {group("A", {"COLOR 1"}), group("B")};
  // Copy the first group, then change the copy's line.
  Session session("key ins\nkey y\nkey enter\nkey down\ntype x\nkey esc\nkey esc\n");
  session.run(groups, section::object_part);
  EXPECT_EQ(names(groups), (std::vector<std::string>{"A", "A", "B"}));
  EXPECT_EQ(groups[0].lines, DetailText{"xCOLOR 1"});
  EXPECT_EQ(groups[1].lines, DetailText{"COLOR 1"});
}

TEST(GroupList, ThirtyGroupsLeaveNoEmptyRow) {
  std::vector<DetailGroup> groups;
  for (int k = 0; k < 30; ++k) groups.push_back(group("G" + std::to_string(k + 1), {"COLOR 1"}));
  // End selects the 30th group, Down stays there, Ins cannot copy, and Ctrl-Up moves it.
  Session session("key end\nkey down\nkey ins\nkey ctrl-up\nkey esc\n");
  session.run(groups, section::object_part);
  ASSERT_EQ(groups.size(), 30u);
  EXPECT_EQ(documents::field_text(groups[28].name), "G30");
  EXPECT_EQ(documents::field_text(groups[29].name), "G29");
}

TEST(GroupList, TheDetailsNameRowRenamesTheGroup) {
  std::vector<DetailGroup> groups = {group("CAR", {"COMPILE"})};
  // The details open on the name row with the cursor behind CAR, so typing S without moving first
  // gives CARS and leaves the lines alone.
  Session session("key enter\ntype S\nkey esc\nkey esc\n");
  session.run(groups, section::group_action);
  EXPECT_EQ(names(groups), std::vector<std::string>{"CARS"});
  EXPECT_EQ(groups[0].lines, DetailText{"COMPILE"});
  EXPECT_FALSE(session.saved);
}

}  // namespace
}  // namespace korvand::editors
