/*
 * Runs the whole text program on a headless machine fed by key scripts, then checks its exit
 * status, console lines and screens. A test fills its own temporary workspace with init(), and
 * run() starts the program there at a fixed clock time. A snap line in a script saves the screen
 * at that moment, and snap() reads it back by name after the run, so one script can be checked at
 * several points.
 */
#include "startup/program.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/cp437.h"
#include "platform/files.h"
#include "platform/headless/headless_machine.h"
#include "startup/workspace.h"
#include "support/scripted_console.h"

namespace korvand::startup {
namespace {

namespace fs = std::filesystem;
using platform::headless::HeadlessMachine;

// A text-screen snapshot read back: rows of code page 437 characters and of attributes.
struct Snapshot {
  std::vector<std::string> rows;
  std::vector<std::vector<int>> attributes;

  // Row and columns count from 1 and both ends are included: text(2, 51, 77) takes 27 characters
  // from index 50 of rows[1]. This works because a row holds one byte per cell.
  std::string text(int row, int first, int last) const {
    return rows[static_cast<std::size_t>(row - 1)].substr(
        static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1));
  }
  // Takes the column first, the other way round from text(): attribute(4, 48) reads
  // attributes[47][3].
  int attribute(int column, int row) const {
    return attributes[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
  }
};

// A file that cannot be opened reads as an empty string, which gives a snapshot without rows.
std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

Snapshot read_snapshot(const fs::path& base) {
  Snapshot snapshot;
  std::istringstream text(read_text(base.string() + ".txt"));
  for (std::string line; std::getline(text, line);) {
    snapshot.rows.push_back(platform::utf8_to_cp437(line));
  }
  std::istringstream attributes(read_text(base.string() + ".attr"));
  for (std::string line; std::getline(attributes, line);) {
    std::vector<int> row;
    // Each cell is two hex digits, so "7F0C" becomes 0x7F and 0x0C. The bound leaves out a single
    // character left over at the end of the line.
    for (std::size_t i = 0; i + 1 < line.size(); i += 2) {
      row.push_back(std::stoi(line.substr(i, 2), nullptr, 16));
    }
    snapshot.attributes.push_back(row);
  }
  return snapshot;
}

class NoDisplay : public HeadlessMachine {
 public:
  using HeadlessMachine::HeadlessMachine;
  // With this code the program asks whether to go on without VGA before it shows the menu.
  int display_code() override { return 4; }
};

struct ProgramFixture : ::testing::Test {
  fs::path workspace;
  fs::path snapshots;

  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The test name and process id keep tests that run at the same time out of each other's files.
    workspace = fs::temp_directory_path() /
                (std::string("korvand-program-") + info->name() + "-" + std::to_string(getpid()));
    fs::remove_all(workspace);
    snapshots = workspace / "snapshots";
    fs::create_directories(snapshots);
  }
  void TearDown() override { fs::remove_all(workspace); }

  void init() {
    std::string message;
    ASSERT_EQ(init_workspace(workspace, false, message), 0) << message;
  }

  // The clock starts at 13:05:09, which the expected title line depends on. The console lines are
  // copied after the catch, while the machine still exists, so a caller gets them even when the
  // script ran out.
  template <typename Machine = HeadlessMachine>
  int run(const std::string& script, std::vector<std::string>* console = nullptr) {
    Machine machine(korvand::testing::script_of(script),
                    platform::LocalTime{2026, 12, 20, 13, 5, 9, 0}, snapshots);
    int status = -1;
    try {
      status = run_program(machine, workspace);
    } catch (const platform::headless::ScriptEnded&) {
      status = 100;  // still waiting when the keys ran out
    }
    if (console) *console = machine.console();
    return status;
  }

  Snapshot snap(const std::string& name) const { return read_snapshot(snapshots / name); }
};

// The files are looked for in the order CFG, RGB, FNF and the first one missing decides the code.
// With only KORVAND.CFG present two are missing, yet the answer is 3, for KORVAND.RGB.
TEST_F(ProgramFixture, MissingStartupFilesEndWithTheirCodes) {
  struct Case {
    std::vector<std::string> present;
    int code;
    const char* line;
  } cases[] = {
      {{}, 2, "* Error - File KORVAND.CFG not found"},
      {{"KORVAND.RGB", "KORVAND.FNF"}, 2, "* Error - File KORVAND.CFG not found"},
      {{"KORVAND.CFG", "KORVAND.FNF"}, 3, "* Error - File KORVAND.RGB not found"},
      {{"KORVAND.CFG"}, 3, "* Error - File KORVAND.RGB not found"},
      {{"KORVAND.CFG", "KORVAND.RGB"}, 4, "* Error - File KORVAND.FNF not found"},
  };
  for (const auto& c : cases) {
    // Starting from an empty directory gives each case the full set of defaults, from which the
    // files not listed as present are then deleted.
    fs::remove_all(workspace);
    init();
    for (const char* name : {"KORVAND.CFG", "KORVAND.RGB", "KORVAND.FNF"}) {
      if (std::find(c.present.begin(), c.present.end(), name) == c.present.end()) {
        fs::remove(workspace / name);
      }
    }
    std::vector<std::string> console;
    EXPECT_EQ(run("key Esc\nkey y\n", &console), c.code) << c.line;
    EXPECT_EQ(console, std::vector<std::string>{c.line});
  }
}

TEST_F(ProgramFixture, ShortFilesStillStart) {
  init();
  // Settings stand 8 bytes apart, so 100 bytes cut the file in the middle of a slot. A short file
  // must not count as a missing one.
  fs::resize_file(workspace / "KORVAND.CFG", 100);
  fs::resize_file(workspace / "KORVAND.RGB", 10);
  EXPECT_EQ(run("key Esc\nkey y\n"), 0);
}

TEST_F(ProgramFixture, WithoutVgaTheAnswerDecides) {
  init();
  std::vector<std::string> console;
  // Enter declines here, whereas at the exit question it means yes.
  for (const char* declined : {"key n\n", "key Esc\n", "key Enter\n"}) {
    EXPECT_EQ(run<NoDisplay>(declined, &console), 1) << declined;
    EXPECT_EQ(console, std::vector<std::string>{"* Error - VGA required - Continue ? (Y/N)"});
  }
  // "y" goes on; the menu then reads its own key, so Esc and "y" leave the program.
  EXPECT_EQ(run<NoDisplay>("key y\nkey Esc\nkey y\n"), 0);
}

TEST_F(ProgramFixture, TitleBandClockAndMenu) {
  init();
  // One second of waiting takes the clock from 13:05:09 to the 1:05:10 pm expected below.
  EXPECT_EQ(run("wait 1000\nsnap menu\nkey Esc\nkey y\n"), 0);
  const Snapshot s = snap("menu");
  EXPECT_EQ(s.text(1, 1, 48), "\xC9" + std::string(46, '\xCD') + "\xBB");
  EXPECT_EQ(s.text(2, 1, 48), "\xBA  -=\xF0KORVAND 3D\xF0=- Animated Graphics Compiler \xBA");
  EXPECT_EQ(s.attribute(1, 1), 0x02);
  EXPECT_EQ(s.attribute(4, 2), 0x0C);
  EXPECT_EQ(s.attribute(20, 2), 0x0C);  // the blank after the title
  EXPECT_EQ(s.attribute(21, 2), 0x03);
  EXPECT_EQ(s.text(1, 49, 80), "\xDA" + std::string(30, '\xC4') + "\xBF");
  EXPECT_EQ(s.text(2, 51, 77), " 1:05:10 pm Sun 20 Dec 2026");
  EXPECT_EQ(s.attribute(51, 2), 0x03);
  EXPECT_EQ(s.text(5, 1, 19), "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4Main Menu\xC4");
  EXPECT_EQ(s.attribute(10, 5), 0x7F);
  EXPECT_EQ(s.attribute(76, 43), 0x7A);
  const char* labels[] = {"Object Editor",  "Animation Editor", "Video Frame Editor",
                          "Video Playback", "Configuration",    "Exit Program"};
  // Item k fills rows 4k+8 to 4k+10 with its label on the middle one: item 1 on row 13, item 6 on
  // row 33. The first item is selected at the start.
  for (int k = 1; k <= 6; ++k) {
    EXPECT_EQ(s.text(4 * k + 8, 6, 8), "\xDA\xC4\xBF");
    EXPECT_EQ(s.text(4 * k + 9, 6, 10), "\xB3" + std::to_string(k) + "\xC3\xC4 ");
    EXPECT_EQ(s.text(4 * k + 10, 6, 8), "\xC0\xC4\xD9");
    EXPECT_EQ(s.text(4 * k + 9, 11, 10 + static_cast<int>(strlen(labels[k - 1]))), labels[k - 1]);
    EXPECT_EQ(s.attribute(7, 4 * k + 9), k == 1 ? 0x7F : 0x7A) << k;
    EXPECT_EQ(s.attribute(11, 4 * k + 9), k == 1 ? 0x7F : 0x7A) << k;
  }
  EXPECT_EQ(s.text(48, 1, 10), " F1-Help  ");
  EXPECT_EQ(s.attribute(4, 48), 0x03);
  EXPECT_EQ(s.text(49, 1, 80), std::string(80, '\xC4'));
  EXPECT_EQ(s.text(50, 1, 29), "\x18\x19 <Enter>-Select <Esc>-Exit ");
}

TEST_F(ProgramFixture, SelectionMovesWithKeysLettersAndMouse) {
  init();
  // P and H share their codes with the Down and Up arrows, so they move the selection by one
  // instead of looking for a label: from item 1, P leads to 2 and H back to 1. The Esc after 4
  // closes what 4 opened, and the menu goes on to answer the mouse.
  const char* script =
      "key Down\nsnap down\n"
      "key End\nsnap row\n"
      "key Up\nsnap up_from_row\n"
      "key Home\nkey P\nsnap letter_p\n"
      "key H\nsnap letter_h\n"
      "key PgDn\nkey Down\nsnap still_row\n"
      "key Home\ntype 4\nkey Esc\nsnap after_playback\n"
      "mouse 0 20\nsnap mouse_down\n"
      "key Esc\nkey y\n";
  EXPECT_EQ(run(script), 0);
  // Gives the number of the lit item, 0 when none is lit because the selection is on the
  // function-key row, and -1 when more than one is.
  const auto selected = [&](const std::string& name) {
    const Snapshot s = snap(name);
    int found = 0;
    for (int k = 1; k <= 6; ++k) {
      if (s.attribute(11, 4 * k + 9) == 0x7F) found = found ? -1 : k;
    }
    return found;
  };
  EXPECT_EQ(selected("down"), 2);
  EXPECT_EQ(selected("row"), 0);
  EXPECT_EQ(snap("row").attribute(4, 48), 0x0F);  // F1 lit on the function-key row
  EXPECT_EQ(selected("up_from_row"), 6);
  EXPECT_EQ(selected("letter_p"), 2);
  EXPECT_EQ(selected("letter_h"), 1);
  EXPECT_EQ(selected("still_row"), 0);
  EXPECT_EQ(selected("after_playback"), 1);
  EXPECT_EQ(selected("mouse_down"), 2);
}

TEST_F(ProgramFixture, ExitQuestion) {
  init();
  EXPECT_EQ(run("key Esc\nsnap question\nkey n\nsnap back\ntype 6\nkey Y\n"), 0);
  const Snapshot q = snap("question");
  // 23 characters at level 0: the box spans columns 48 to 74, rows 39 to 41.
  EXPECT_EQ(q.text(40, 48, 74), "  Exit KORVAND 3D ? (Y/N)  ");
  EXPECT_EQ(q.attribute(48, 39), 0x4E);
  EXPECT_EQ(q.attribute(74, 41), 0x4E);
  EXPECT_EQ(q.attribute(75, 40), 0x80);
  const Snapshot back = snap("back");
  // Closing the question must bring back both the characters and the colour that the box covered.
  EXPECT_EQ(back.text(40, 48, 74), std::string(27, ' '));
  EXPECT_EQ(back.attribute(48, 40), 0x7A);
  EXPECT_EQ(run("key Esc\nkey Enter\n"), 0);
  // Running out of keys while the question waits ends the run there.
  EXPECT_EQ(run("key Esc\n"), 100);
}

TEST_F(ProgramFixture, PromptOnExitOffLeavesAtOnce) {
  init();
  auto bytes = platform::read_file(workspace / "KORVAND.CFG", 192).value();
  // Overwrites the first byte of the setting's 8-byte slot. With the prompt on, this same one-key
  // script would end with 100, still waiting for an answer.
  bytes[8 * static_cast<int>(environment::Setting::prompt_on_exit)] = 'N';
  std::string error;
  ASSERT_TRUE(platform::write_file_atomically(workspace / "KORVAND.CFG", bytes, error));
  EXPECT_EQ(run("key Esc\n"), 0);
}

TEST_F(ProgramFixture, ScriptEndWritesTheLastSnapshot) {
  init();
  EXPECT_EQ(run("key Down\n"), 100);
  EXPECT_TRUE(fs::exists(snapshots / "end.png"));
  // Row 17 is the label row of item 2 (4 * 2 + 9), so the snapshot shows the screen after the Down
  // key was handled.
  EXPECT_EQ(snap("end").attribute(11, 17), 0x7F);
}

}  // namespace
}  // namespace korvand::startup
