#include "editors/help_viewer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "editors/help_text.h"
#include "editors/observed_machine.h"
#include "platform/cp437.h"

namespace korvand::editors {
namespace {

namespace fs = std::filesystem;
using korvand::testing::attribute_of;
using korvand::testing::ObservedMachine;
using korvand::testing::row_text;
using Bytes = std::vector<std::uint8_t>;

constexpr int level = 1;
constexpr int first_row = level + 6;  // the page's first text row
constexpr int first_column = level + 2;

// Index, two sections and a subsection; the line above each marker is what the page opens on.
const std::vector<std::string> sample = {
    "▒▒▒▒ Index ▒▒▒▒",   // 0
    "A Alpha  C Gamma",  // 1
    "",                  // 2
    "│A╞ Alpha",         // 3
    "alpha body",        // 4
    "",                  // 5
    "│C╞ Gamma",         // 6
    "gamma body",        // 7
    "",                  // 8
    "│C├┤2 Gamma two",   // 9
    "gamma two body",    // 10
};

struct HelpViewer : ::testing::Test {
  fs::path directory;
  environment::Environment environment;
  std::vector<platform::VideoMemory> seen;  // the display before each script command

  void SetUp() override {
    directory = fs::temp_directory_path() /
                ("korvand-help-" +
                 std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                 "-" + std::to_string(getpid()));
    fs::remove_all(directory);
    fs::create_directories(directory);
    environment.start_directory = directory;
    environment.current_directory = directory;
    install(sample);
  }
  void TearDown() override { fs::remove_all(directory); }

  void write(const std::string& name, const Bytes& bytes) const {
    std::ofstream(directory / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  void install(const std::vector<std::string>& utf8_lines) const {
    std::vector<std::string> lines;
    for (const auto& line : utf8_lines) lines.push_back(platform::utf8_to_cp437(line));
    std::string error;
    const auto packed = help::pack_help(lines, error);
    ASSERT_TRUE(packed) << error;
    write("korvand.hlp", packed->text);
    write("korvand.lex", packed->lexicon);
  }

  // Opens the help once for each entry of calls on one console, each call taking its keys.
  void run(const std::string& script, int calls = 1) {
    seen.clear();
    ObservedMachine machine(script,
                            [&](const platform::VideoMemory& video) { seen.push_back(video); });
    textui::Console console(machine);
    textui::clear_screen(console.screen);
    const platform::VideoMemory before = machine.video();
    for (int i = 0; i < calls; ++i) show_help(console, environment, level);
    for (int row = 3; row <= 47; ++row) {  // all but the clock and the key hints comes back
      EXPECT_EQ(row_text(machine.video(), row), row_text(before, row)) << row;
    }
  }

  // Page row r (0 the top) as the last look before the script's final key saw it.
  std::string page_row(int r, std::size_t look = static_cast<std::size_t>(-1)) const {
    const auto& video = look < seen.size() ? seen[look] : seen.back();
    std::string text = platform::cp437_to_utf8(
        row_text(video, first_row + r, first_column, first_column + help::row_cells - 1));
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }
};

TEST_F(HelpViewer, PageFrameTitleAndHints) {
  run("key esc\n");
  const auto& video = seen.back();
  EXPECT_EQ(row_text(video, level + 5, level + 10, level + 25), "Help information");
  EXPECT_EQ(attribute_of(video, level + 10, level + 5), textui::attr::page_highlight);
  EXPECT_EQ(attribute_of(video, first_column, first_row), textui::attr::page);
  const std::string hints = platform::cp437_to_utf8(row_text(video, 50));
  EXPECT_NE(hints.find("<Home>-Index <Letter>-Section <Number>-Subsection <Esc>-Exit"),
            std::string::npos)
      << hints;
  EXPECT_EQ(page_row(0), "▒▒▒▒ Index ▒▒▒▒");
  EXPECT_EQ(page_row(10), "gamma two body");
  EXPECT_EQ(page_row(11), "");
}

TEST_F(HelpViewer, KeysMoveThePage) {
  struct Case {
    const char* keys;
    int row;
    const char* shows;
  };
  const Case cases[] = {
      {"key down\n", 0, "A Alpha  C Gamma"},
      {"key down\nkey up\nkey up\n", 0, "▒▒▒▒ Index ▒▒▒▒"},  // not before the start
      {"key pgup\n", 0, "▒▒▒▒ Index ▒▒▒▒"},
      {"type a\n", 1, "│A╞ Alpha"},  // opens one line above the marker
      {"type C\n", 1, "│C╞ Gamma"},
      {"type c\ntype 2\n", 1, "│C├┤2 Gamma two"},
      {"type 2\n", 0, "▒▒▒▒ Index ▒▒▒▒"},    // a digit before any letter does nothing
      {"type c\ntype 7\n", 1, "│C╞ Gamma"},  // no such subsection: stays at the section
      {"type z\n", 0, "▒▒▒▒ Index ▒▒▒▒"},    // no such section: the start
      {"type z\ntype 2\n", 0, "▒▒▒▒ Index ▒▒▒▒"},
      {"type c\nkey home\n", 0, "▒▒▒▒ Index ▒▒▒▒"},
      {"type c\nkey f1\n", 0, "▒▒▒▒ Index ▒▒▒▒"},
      {"type c\ntype !\nkey ins\n", 1, "│C╞ Gamma"},  // other keys do nothing
      {"key pgdn\nkey up\nkey up\n", 0, "gamma two body"},
      {"type c\nkey down\n", 0, "│C╞ Gamma"},
  };
  for (const Case& c : cases) {
    run(std::string(c.keys) + "key esc\n");
    EXPECT_EQ(page_row(c.row), c.shows) << c.keys;
  }
}

TEST_F(HelpViewer, DownStopsAtTheEndMarker) {
  std::string keys;
  for (int i = 0; i < 20; ++i) keys += "key down\n";
  // The end marker, then the last line end, then the last line.
  run(keys + "key up\nkey up\nkey esc\n");
  const std::size_t last_down = seen.size() - 3;
  for (int r = 0; r < help::page_rows; ++r) EXPECT_EQ(page_row(r, last_down), "") << r;
  EXPECT_EQ(page_row(0, last_down + 1), "");
  EXPECT_EQ(page_row(0), "gamma two body");
  EXPECT_EQ(page_row(1), "");
}

TEST_F(HelpViewer, RemembersTheSectionForTheWholeRun) {
  run("type c\nkey esc\nkey esc\n", 2);
  EXPECT_EQ(page_row(0, 0), "▒▒▒▒ Index ▒▒▒▒");  // the first help of a run
  EXPECT_EQ(page_row(1), "│C╞ Gamma");           // the second opens where the first left
  run("type c\ntype 2\nkey enter\nkey home\nkey esc\nkey esc\n", 3);
  EXPECT_EQ(page_row(1, 3), "│C├┤2 Gamma two");
  EXPECT_EQ(page_row(0), "▒▒▒▒ Index ▒▒▒▒");  // Home forgot it again
}

TEST_F(HelpViewer, DrawsLexiconWordsAndRuns) {
  // "x", word 1 with the unused bits set, "y"; 20 single rules; blanks then 3 double rules.
  write("korvand.hlp", {'x', 8, 0x05, 0xC0, 'y', 0, 6, 20, 0, 5, 4, 7, 3, 0, 1});
  write("korvand.lex", {'z', 'e', 'r', 'o', 0, 'o', 'n', 'e', 0});
  run("key esc\n");
  EXPECT_EQ(page_row(0), "xoney");
  EXPECT_EQ(page_row(1), "────────────────────");
  EXPECT_EQ(page_row(2), "    ═══");
  EXPECT_EQ(page_row(3), "");
}

TEST_F(HelpViewer, LongLinesContinueOnTheNextRow) {
  // 70 letters, then a run of 10 blanks that straddles the row's end, then "end".
  const std::string text = std::string(70, 'a') + "\x05\x0a" + "end" + '\0' + "next" + '\0' + '\1';
  write("korvand.hlp", Bytes(text.begin(), text.end()));
  run("key esc\n");
  EXPECT_EQ(page_row(0), std::string(70, 'a'));
  EXPECT_EQ(page_row(1), "      end");
  EXPECT_EQ(page_row(2), "next");
}

TEST_F(HelpViewer, MissingFileSaysHelpNotAvailable) {
  for (const char* missing : {"korvand.lex", "korvand.hlp"}) {
    install(sample);
    fs::remove(directory / missing);
    run("key esc\n");
    ASSERT_EQ(seen.size(), 1u) << missing;  // one key closes it: no viewer behind the box
    bool found = false;
    for (int row = 1; row <= 50; ++row) {
      found |= row_text(seen.back(), row).find("Help not available") != std::string::npos;
    }
    EXPECT_TRUE(found) << missing;
  }
}

}  // namespace
}  // namespace korvand::editors
