/*
 * Checks the questions asked before the configuration and the colour chart are written, and
 * whether a file results. A test builds an environment rooted in a temporary directory, feeds
 * scripted keys to a recording machine and calls the save function. It then compares the answer,
 * the saved flag, the rows seen and the directory's contents. The tables reuse one directory, so
 * each case first removes the file it is about to look for.
 */
#include "startup/environment_questions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "platform/files.h"
#include "support/scripted_console.h"

namespace korvand::startup {
namespace {

namespace fs = std::filesystem;
using korvand::testing::RecordingMachine;

struct SaveQuestions : ::testing::Test {
  fs::path root;

  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "korvand-save-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root = pattern;
  }
  void TearDown() override { fs::remove_all(root); }

  // Inside the body environment:: still names the namespace, because a name before :: is looked up
  // without regard to functions.
  environment::Environment environment(char prompt_on_save) const {
    environment::Environment e;
    environment::decode_configuration(e, environment::default_configuration());
    // Set after decoding, which would otherwise put the default answer back.
    environment::set_setting(e, environment::Setting::prompt_on_save,
                             std::string(1, prompt_on_save));
    e.start_directory = root;
    // Differs from the start directory, so the later check can tell that saving moved back there.
    e.current_directory = root / "elsewhere";
    return e;
  }
};

// Searches the rows recorded while the script ran, since the question's box is gone once the call
// returns.
bool saw(const RecordingMachine& machine, std::string_view text) {
  const auto& rows = machine.seen_rows();
  return std::any_of(rows.begin(), rows.end(),
                     [&](const std::string& row) { return row.find(text) != std::string::npos; });
}

TEST_F(SaveQuestions, ConfigurationAnswers) {
  // The key itself is returned, in the case it was typed. Y, Space and Enter agree; N and Esc
  // decline. With prompting off no key is read and the result is 13, as if Enter had been pressed.
  const struct {
    char prompt;
    const char* script;
    int answer;
    bool written;
  } cases[] = {
      {'Y', "type y\n", 'y', true},
      {'Y', "key space\n", ' ', true},
      {'Y', "key enter\n", 13, true},
      {'Y', "type n\n", 'n', false},
      {'Y', "type N\n", 'N', false},
      {'Y', "key esc\n", 27, false},
      {'N', "", 13, true},
  };
  for (const auto& c : cases) {
    fs::remove(root / "KORVAND.CFG");
    RecordingMachine machine(c.script, 41);  // the question's box at level 1
    textui::Console console(machine);
    environment::Environment e = environment(c.prompt);
    bool saved = false;
    EXPECT_EQ(save_configuration(console, e, saved), c.answer) << c.script;
    EXPECT_EQ(saved, c.written) << c.script;
    EXPECT_EQ(fs::exists(root / "KORVAND.CFG"), c.written) << c.script;
    EXPECT_EQ(saw(machine, "Save configuration ? (Y/N)"), c.prompt == 'Y') << c.script;
    // Holds for declined saves as well as for written ones.
    EXPECT_EQ(e.current_directory, root);
    EXPECT_TRUE(machine.script_used_up());
    EXPECT_TRUE(console.screen.saved.empty());
  }
}

TEST_F(SaveQuestions, WriteFailureIsShownAndLeavesTheFlag) {
  fs::create_directories(root / "KORVAND.CFG");  // cannot be replaced by a file
  // The first key agrees to save, and Enter then dismisses the error message.
  RecordingMachine machine("type y\nkey enter\n", 41);
  textui::Console console(machine);
  environment::Environment e = environment('Y');
  bool saved = false;
  EXPECT_EQ(save_configuration(console, e, saved), 'y');
  // The answer is still 'y', so a caller has to look at the flag to learn whether the file was
  // written.
  EXPECT_FALSE(saved);
  EXPECT_TRUE(saw(machine, "Cannot write KORVAND.CFG"));
  EXPECT_TRUE(machine.script_used_up());
  EXPECT_TRUE(fs::is_directory(root / "KORVAND.CFG"));
}

TEST_F(SaveQuestions, ColorChartLevelAndPrompt) {
  // Level -1 writes without asking even when prompting is on. Otherwise the level moves the box:
  // row 41 at level 1, row 42 at level 2.
  const struct {
    char prompt;
    int level;
    const char* script;
    bool written;
    int question_row;  // 0: no question
  } cases[] = {
      {'Y', -1, "", true, 0},          {'Y', 1, "type y\n", true, 41},
      {'Y', 2, "type n\n", false, 42}, {'Y', 1, "key esc\n", false, 41},
      {'N', 1, "", true, 0},
  };
  for (const auto& c : cases) {
    fs::remove(root / "KORVAND.RGB");
    RecordingMachine machine(c.script, c.question_row == 0 ? 41 : c.question_row);
    textui::Console console(machine);
    environment::Environment e = environment(c.prompt);
    // A marked colour shows that the file holds this environment's chart; 768 bytes are 256
    // colours of three components.
    e.chart[7] = {1, 2, 3};
    save_color_chart(console, e, c.level);
    EXPECT_EQ(fs::exists(root / "KORVAND.RGB"), c.written) << c.level << c.script;
    EXPECT_EQ(saw(machine, "Save color chart ? (Y/N)"), c.question_row != 0) << c.level;
    EXPECT_TRUE(machine.script_used_up());
    if (c.written) {
      EXPECT_EQ(environment::decode_color_chart(
                    platform::read_file(root / "KORVAND.RGB", 768).value())[7],
                (platform::Rgb6{1, 2, 3}));
    }
  }
}

}  // namespace
}  // namespace korvand::startup
