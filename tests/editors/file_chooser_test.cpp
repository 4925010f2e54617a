/*
 * Plays key scripts through choose_file and checks the name it yields, the screens on the way and
 * the files it deletes. The chooser has two stages: a field for typing a name, and a list of
 * matching files that Enter on the empty field opens. The choose helper stores a copy of the
 * display before each script command; listed and cursor_row then read the list window back from
 * those copies. Command 0 is the first line of the script, so the effect of command k is found in
 * seen[k + 1].
 */
#include "editors/file_chooser.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <vector>

#include "editors/observed_machine.h"

namespace korvand::editors {
namespace {

namespace fs = std::filesystem;
using korvand::testing::attribute_of;
using korvand::testing::ObservedMachine;
using korvand::testing::row_text;

// Tests may call choose several times on the same directory: files stay between calls, while the
// stored displays are replaced.
struct Chooser : ::testing::Test {
  fs::path directory;
  std::vector<platform::VideoMemory> seen;  // the display before each script command

  void SetUp() override {
    directory = fs::temp_directory_path() /
                ("korvand-chooser-" +
                 std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                 "-" + std::to_string(getpid()));
    fs::remove_all(directory);
    fs::create_directories(directory);
  }
  void TearDown() override { fs::remove_all(directory); }

  void touch(const std::string& name) const { std::ofstream(directory / name) << "x"; }

  // Runs the chooser with the script; the chosen name, or "<script ended>".
  std::string choose(const std::string& script, std::string_view extension = "WBJ",
                     std::string shown = "C:\\WORK") {
    // Restarts the numbering, so indexes always refer to the latest script.
    seen.clear();
    // The callback has to copy the display, because the machine goes on changing it.
    ObservedMachine machine(script,
                            [&](const platform::VideoMemory& video) { seen.push_back(video); });
    textui::Console console(machine);
    textui::clear_screen(console.screen);
    textui::draw_page(console.screen, 0);
    // A copy from before the chooser opens, to compare with what it leaves behind.
    const platform::VideoMemory page = machine.video();
    // A non-empty start value, so that an empty result proves the chooser cleared the name on Esc.
    std::string name = "OLD";
    try {
      choose_file(console, name, "Load Object File", extension, {directory, shown});
    } catch (const platform::headless::ScriptEnded&) {
      // The chooser was interrupted while still open, so the check for a restored page below does
      // not apply.
      return "<script ended>";
    }
    // Text is compared across columns 1 to 76, attributes in column 1 only.
    for (int row = 5; row <= 43; ++row) {  // the main page it covered
      EXPECT_EQ(row_text(machine.video(), row, 1, 76), row_text(page, row, 1, 76)) << row;
      EXPECT_EQ(attribute_of(machine.video(), 1, row), attribute_of(page, 1, row)) << row;
    }
    return name;
  }

  // The names the list window shows before script command k.
  std::vector<std::string> listed(std::size_t k) const {
    std::vector<std::string> names;
    // The window has 34 name rows, 7 to 40, with eight columns for a name.
    for (int row = 7; row <= 40; ++row) {
      std::string name = row_text(seen.at(k), row, 63, 70);
      // On a blank row the search gives npos, and adding 1 wraps it to 0, so the whole string is
      // erased.
      name.erase(name.find_last_not_of(' ') + 1);
      // Blank rows are kept at first, so a gap between names would show up; only those at the end
      // are dropped afterwards.
      names.push_back(name);
    }
    while (!names.empty() && names.back().empty()) names.pop_back();
    return names;
  }
  // Counts from the top of the list, 0 to 33, and gives -1 if no row is highlighted.
  int cursor_row(std::size_t k) const {
    int found = -1;
    for (int row = 7; row <= 40; ++row) {
      if (attribute_of(seen.at(k), 63, row) == 0x7F) found = found < 0 ? row - 7 : -2;
    }
    return found;
  }
};

TEST_F(Chooser, NameFieldLayoutAndTypedNames) {
  EXPECT_EQ(choose("type abc1\nkey enter\n"), "ABC1");
  // Taken before anything was typed, so the field is still empty.
  const platform::VideoMemory& field = seen.at(0);
  EXPECT_EQ(row_text(field, 10, 29, 44), "Load Object File");
  EXPECT_EQ(attribute_of(field, 29, 10), 0x7F);
  EXPECT_EQ(row_text(field, 12, 29, 36), "C:\\WORK\\");  // 33 - 8 / 2
  EXPECT_EQ(attribute_of(field, 29, 12), 0x7A);
  // Two corners and 41 line cells make 43 characters, exactly columns 16 to 58.
  EXPECT_EQ(row_text(field, 8, 16, 58), "\xDA" + std::string(41, '\xC4') + "\xBF");
  EXPECT_EQ(attribute_of(field, 1, 5), 0x80);  // the page behind is dimmed
  EXPECT_EQ(attribute_of(field, 76, 43), 0x80);
  // The directory fills columns 29 to 36, so typing starts at 37.
  EXPECT_EQ(attribute_of(field, 37, 12), 0xDB);  // the cursor in the field
  EXPECT_EQ(row_text(field, 50, 1, 29), "<Enter>-List files <Esc>-Exit");

  // An odd length: the field starts after the directory's last character.
  choose("key esc\n", "WBJ", "C:\\");
  // Three characters start at 33 - 3 / 2 = 32 and end at 34, so the cursor belongs at 35. Working
  // it out as 33 + 3 / 2 would give 34, on top of the backslash.
  EXPECT_EQ(row_text(seen.at(0), 12, 32, 34), "C:\\");
  EXPECT_EQ(attribute_of(seen.at(0), 35, 12), 0xDB);

  EXPECT_EQ(choose("type abc\nkey esc\n"), "");      // Esc cancels a typed name
  EXPECT_EQ(choose("type abc\nkey down\n"), "ABC");  // any key that ends the field accepts it
}

TEST_F(Chooser, ListsTheExtensionSortedAndPicksByEnter) {
  // Three of these must stay out of the list: one has another extension, one a name of more than
  // eight characters, and one a further suffix after the extension.
  for (const char* file :
       {"ZED.WBJ", "ABC.WBJ", "abd.wbj", "MID.WBJ", "OTHER.WNM", "TOOLONGNAME.WBJ", "X.WBJ.BAK"}) {
    touch(file);
  }
  // A directory with a matching name must not be listed either.
  fs::create_directories(directory / "DIR.WBJ");
  EXPECT_EQ(choose("key enter\nkey down\nkey down\nkey enter\n"), "MID");
  // abd.wbj is shown in capitals and sorted regardless of case; by character code it would come
  // after ZED.
  EXPECT_EQ(listed(1), (std::vector<std::string>{"ABC", "ABD", "MID", "ZED"}));
  EXPECT_EQ(cursor_row(1), 0);
  EXPECT_EQ(cursor_row(3), 2);
  EXPECT_EQ(row_text(seen.at(1), 6, 62, 72), "\xDA" + std::string(9, '\xC4') + "\xBF");
  EXPECT_EQ(row_text(seen.at(1), 50, 1, 38), "\x18\x19 <Enter>-Select <Del>-Delete <Esc>-E");
  EXPECT_EQ(choose("key enter\nkey esc\nkey esc\n"), "");  // Esc in the list, then in the field
}

TEST_F(Chooser, NoMatchingFilesShowNoList) {
  touch("A.WNM");
  EXPECT_EQ(choose("key enter\ntype b\nkey enter\n"), "B");
  // One display for each of the three commands: the empty search did not wait for a key of its
  // own.
  EXPECT_EQ(seen.size(), 3u);  // straight back to the field
  // This cell would be the corner of the list window; it still has the dimmed page's attribute.
  EXPECT_EQ(attribute_of(seen.at(1), 62, 6), 0x80);
}

TEST_F(Chooser, LettersJumpAndHIsNotUp) {
  for (const std::string prefix : {"A", "H", "M", "Q"}) {
    for (int i = 0; i < 20; ++i) touch(prefix + std::to_string(100 + i) + ".WBJ");
  }
  // The Up arrow's extended key code on a PC is 72, which is also the letter H, so a mix-up would
  // move the cursor up from M100 instead of jumping to H100. Letters work in either case.
  EXPECT_EQ(choose("key enter\nkey m\nkey H\nkey z\nkey down\nkey enter\n"), "H101");
  EXPECT_EQ(listed(2).front(), "M100");
  EXPECT_EQ(cursor_row(2), 0);
  EXPECT_EQ(listed(3).front(), "H100");
  EXPECT_EQ(listed(4).front(), "H100");  // no name begins with Z
}

TEST_F(Chooser, ScrollingKeys) {
  // With 100 names and 34 rows, the first listed index can be at most 66 when scrolling.
  for (int i = 0; i < 100; ++i) touch("F" + std::to_string(1000 + i) + ".WBJ");
  const auto name_at = [](int index) { return "F" + std::to_string(1000 + index); };
  // Before command k, the first listed name and the cursor row.
  struct Step {
    const char* key;
    int first;
    int row;
  };
  // Each entry gives the state after its key. Page keys first go to the edge of the window and
  // only then scroll by 33: from first 32, row 0, page down reaches row 33 (index 65), then first
  // 65 (index 98), then stops at first 66 (index 99). The letter m matches no name and changes
  // nothing, while f jumps back to index 0.
  const Step steps[] = {
      {"end", 66, 33},  {"down", 66, 33}, {"up", 66, 32},   {"pgup", 66, 0},
      {"pgup", 33, 0},  {"up", 32, 0},    {"pgdn", 32, 33}, {"pgdn", 65, 33},
      {"pgdn", 66, 33}, {"home", 0, 0},   {"up", 0, 0},     {"pgup", 0, 0},
      {"pgdn", 0, 33},  {"down", 1, 33},  {"m", 1, 33},     {"f", 0, 0},
  };
  std::string script = "key enter\n";
  for (const Step& step : steps) script += std::string("key ") + step.key + "\n";
  EXPECT_EQ(choose(script + "key enter\n"), "F1000");
  for (std::size_t k = 0; k < std::size(steps); ++k) {
    // Two ahead, because Enter is command 0 and the effect of a key shows one display later.
    EXPECT_EQ(listed(k + 2).front(), name_at(steps[k].first))
        << "after " << steps[k].key << " (" << k << ")";
    EXPECT_EQ(cursor_row(k + 2), steps[k].row) << "after " << steps[k].key << " (" << k << ")";
  }
  // A letter jump near the end leaves a short page; page down then stops on the last name.
  touch("Z1.WBJ");
  touch("Z2.WBJ");
  // The jump puts Z1 at the top although only two names are left from there.
  EXPECT_EQ(choose("key enter\nkey z\nkey pgdn\nkey enter\n"), "Z2");
  EXPECT_EQ(listed(2), (std::vector<std::string>{"Z1", "Z2"}));
}

TEST_F(Chooser, DeletingAVideoTakesItsCompileState) {
  for (const char* file : {"ONE.VDO", "ONE.VAR", "TWO.VDO", "TWO.VAR", "THREE.vdo"}) touch(file);
  // The list is ONE, THREE, TWO. The y deletes ONE, which leaves the cursor on THREE, and the n
  // then spares that one.
  EXPECT_EQ(choose("key enter\nkey del\nkey y\nkey del\nkey n\nkey esc\nkey esc\n", "VDO"), "");
  EXPECT_EQ(row_text(seen.at(2), 41, 63, 71), " Delete ?");
  EXPECT_EQ(attribute_of(seen.at(2), 63, 41), 0x4E);
  EXPECT_FALSE(fs::exists(directory / "ONE.VDO"));
  EXPECT_FALSE(fs::exists(directory / "ONE.VAR"));
  EXPECT_TRUE(fs::exists(directory / "TWO.VDO"));
  EXPECT_TRUE(fs::exists(directory / "TWO.VAR"));
  EXPECT_EQ(listed(3), (std::vector<std::string>{"THREE", "TWO"}));
  // The question is wiped from the row once it has been answered.
  EXPECT_EQ(row_text(seen.at(3), 41, 63, 71), std::string(9, ' '));
  // Deleting the last entry moves the cursor up.
  EXPECT_EQ(choose("key enter\nkey end\nkey del\nkey y\nkey enter\n", "VDO"), "THREE");
  EXPECT_FALSE(fs::exists(directory / "TWO.VDO"));
  EXPECT_FALSE(fs::exists(directory / "TWO.VAR"));
  // Removing TWO from the second row leaves only THREE, so the cursor has to go to row 0, and the
  // Enter that follows picks it.
  EXPECT_EQ(cursor_row(4), 0);
  // A file named in lower case is found all the same.
  EXPECT_EQ(choose("key enter\nkey del\nkey y\nkey esc\nkey esc\n", "VDO"), "");
  // This one has no .VAR file beside it, so deleting must also work without one.
  EXPECT_FALSE(fs::exists(directory / "THREE.vdo"));
}

TEST_F(Chooser, DeletingTheOnlyEntryLeavesAnEmptyList) {
  touch("ONLY.WBJ");
  // The capital Y confirms as well. The x only closes the emptied list, and Esc then leaves the
  // field.
  EXPECT_EQ(choose("key enter\nkey del\nkey Y\nkey x\nkey esc\n"), "");
  EXPECT_FALSE(fs::exists(directory / "ONLY.WBJ"));
  EXPECT_EQ(listed(3), std::vector<std::string>{});
  EXPECT_EQ(attribute_of(seen.at(4), 62, 6), 0x80);  // the next key closed it: the field again
}

TEST_F(Chooser, MoreThan500FilesListTheFirst500) {
  for (int i = 0; i < 510; ++i) touch("N" + std::to_string(1000 + i) + ".WBJ");
  // The names run from N1000 to N1509, so the 500th in sorted order is N1499. Directory order is
  // not guaranteed, so the names must be sorted before the list is cut.
  EXPECT_EQ(choose("key enter\nkey end\nkey enter\n"), "N1499");
}

}  // namespace
}  // namespace korvand::editors
