#include "startup/configuration_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "editors/observed_machine.h"
#include "language/draw_state.h"
#include "platform/files.h"
#include "support/scripted_console.h"

namespace korvand::startup {
namespace {

namespace fs = std::filesystem;
using environment::Setting;
using korvand::testing::ObservedMachine;
using korvand::testing::row_text;

using Bytes = std::vector<std::uint8_t>;

// Rows of the level-1 boxes: the questions and messages of the configuration screen.
constexpr int question_row = 41;

// A start directory with the default KORVAND.CFG and KORVAND.RGB, and the environment read from
// it as the program reads it at start-up.
struct ConfigurationScreen : ::testing::Test {
  fs::path root;
  environment::Environment environment;
  std::vector<std::string> questions;  // the question row each time the program waited

  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "korvand-config-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root = pattern;
    environment = {};
    write(environment::configuration_file, environment::default_configuration());
    write(environment::color_chart_file, environment::default_color_chart());
    ASSERT_TRUE(environment::load_environment(environment, root));
    ASSERT_TRUE(environment::load_color_chart(environment));
  }
  void TearDown() override { fs::remove_all(root); }
  // A fresh directory and environment for the next case of a table.
  void reset() {
    TearDown();
    SetUp();
  }

  template <typename Container>
  void write(std::string_view name, const Container& bytes) {
    std::string error;
    ASSERT_TRUE(
        platform::write_file_atomically(root / name, Bytes(bytes.begin(), bytes.end()), error))
        << error;
  }
  Bytes file(std::string_view name) const {
    return platform::read_file(root / name, 4096).value_or(Bytes{});
  }
  void set(Setting setting, std::string_view text) {
    environment::set_setting(environment, setting, text);
  }

  // Runs the screen to its end; the machine is handed back for a look at what it shows.
  std::unique_ptr<ObservedMachine> run(const std::string& script) {
    questions.clear();
    auto machine = std::make_unique<ObservedMachine>(script, [this](const auto& video) {
      questions.push_back(row_text(video, question_row, 40, 78));
    });
    textui::Console console(*machine);
    textui::init_text_screen(machine->video(), environment.colours);
    run_configuration(console, environment);
    EXPECT_TRUE(machine->script_used_up()) << script;
    EXPECT_TRUE(console.screen.saved.empty()) << script;
    return machine;
  }
  bool asked(std::string_view question) const {
    return std::any_of(questions.begin(), questions.end(), [&](const std::string& row) {
      return row.find(question) != std::string::npos;
    });
  }
};

// Leaves the screen after a change: the exit question, then the save question declined.
constexpr const char* leave_unsaved = "key esc\ntype y\ntype n\n";
constexpr const char* leave_saved = "key esc\ntype y\n";

std::string downs(int count) {
  std::string keys;
  for (int i = 0; i < count; ++i) keys += "key down\n";
  return keys;
}

TEST_F(ConfigurationScreen, ShowsTheBuildsVersionLineAndTheFileValues) {
  std::vector<std::string> rows;
  ObservedMachine machine(leave_saved, [&](const platform::VideoMemory& video) {
    if (rows.empty()) {
      for (int row = 1; row <= 50; ++row) rows.push_back(row_text(video, row));
    }
  });
  textui::Console console(machine);
  run_configuration(console, environment);
  ASSERT_EQ(rows.size(), 50u);
  const std::string version =
      language::has_point_mode ? "Korvand 3D DOS VGA AT MATHS 87" : "Korvand 3D DOS VGA AT";
  EXPECT_EQ(rows[8].substr(7, 20 + version.size() + 1), "Software version  : " + version + " ");
  EXPECT_EQ(rows[10].substr(7, 47), "Resolution        : 320 x 200 pixels 256 colors");
  const std::string colour = environment::setting_text(environment, Setting::object_color);
  EXPECT_EQ(rows[13].substr(7, 21 + colour.size()), "Object color      : " + colour + " ");
  EXPECT_EQ(rows[33].substr(7, 20), "Work directory    : ");
  EXPECT_EQ(rows[33].substr(27, environment::directory_text(environment.work_directory).size()),
            environment::directory_text(environment.work_directory));
  EXPECT_EQ(rows[38].substr(7, 29), "Integrated environment colors");
  EXPECT_EQ(rows[40].substr(7, 18), "System color chart");
  EXPECT_NE(rows[47].find("F10-Colorchart"), std::string::npos);
}

TEST_F(ConfigurationScreen, EachFieldKindTakesOnlyItsCharacters) {
  const struct {
    int field;
    const char* typed;
    Setting setting;  // unused for the directory
    const char* stored;
  } cases[] = {
      {0, "a1-2.9x3", Setting::object_color, "129"},  // digits, three at most
      {1, "x+7", Setting::object_luster, "7"},
      {2, "a.5", Setting::object_quality, ".5"},  // a real number's characters
      {2, "-e", Setting::object_quality, "-e"},
      {3, "1.5", Setting::system_draw_mode, "15"},
      {4, "5y", Setting::system_wire_mode, "Y"},  // digits refused, lower case raised
      {5, "nY", Setting::system_fast_mode, "N"},  // one character: the second finds it full
      {6, "e33", Setting::playback_speed, "33"},
      {9, "xn", Setting::mouse_driver, "N"},
      {10, "1c:\\work.dir_x", Setting::object_color, "C:\\WORKDIRX"},  // letter first; no . _
  };
  for (const auto& c : cases) {
    reset();
    const std::string script =
        downs(c.field) + "key ctrl-del\ntype " + c.typed + "\nkey up\n" + leave_unsaved;
    run(script);
    const std::string stored = c.field == 10
                                   ? environment::directory_text(environment.work_directory)
                                   : environment::setting_text(environment, c.setting);
    EXPECT_EQ(stored, c.stored) << c.field << " " << c.typed;
    EXPECT_TRUE(asked("Save configuration ? (Y/N)")) << c.typed;
  }
}

TEST_F(ConfigurationScreen, EscapeFromEveryKindOfFieldAsksBeforeLeaving) {
  // Fields 0 (a setting), 10 (a directory), 12 and 13 (the two entries) and 14 (the key row).
  for (const int field : {0, 10, 12, 13, 14}) {
    const std::string script = downs(field) + "key esc\ntype n\nkey esc\nkey enter\n";
    run(script);
    EXPECT_EQ(std::count_if(questions.begin(), questions.end(),
                            [](const std::string& row) {
                              return row.find("Exit configuration ? (Y/N)") != std::string::npos;
                            }),
              2)
        << field;
  }
  set(Setting::prompt_on_exit, "N");
  run("key down\nkey esc\n");
  EXPECT_FALSE(asked("Exit configuration ? (Y/N)"));
}

TEST_F(ConfigurationScreen, DecliningTheSaveQuestionLeavesTheFileAlone) {
  const Bytes before = file(environment::configuration_file);
  // To the colours entry, then "+" on the red of "Text highlight", which is already 63.
  ASSERT_EQ(environment.colours[3].red, 63);
  run("key pgdn\nkey up\nkey up\nkey enter\n" + downs(3) + "type +\nkey esc\n" + leave_unsaved);
  EXPECT_TRUE(asked("Save configuration ? (Y/N)"));
  EXPECT_EQ(environment.colours[3].red, 63);
  EXPECT_EQ(file(environment::configuration_file), before);

  // Esc on the save question keeps the screen open.
  run(std::string("key ctrl-del\ntype 7\nkey esc\ntype y\nkey esc\n") + leave_unsaved);
  EXPECT_EQ(file(environment::configuration_file), before);
}

TEST_F(ConfigurationScreen, F2WritesTheFile) {
  const struct {
    const char* prompt_on_save;
    const char* answer;  // to the save question, when one is asked
  } cases[] = {{"Y", "type y\n"}, {"Y", "key space\n"}, {"N", ""}};
  for (const auto& c : cases) {
    reset();
    set(Setting::prompt_on_save, c.prompt_on_save);
    run(std::string("key ctrl-del\ntype 77\nkey f2\n") + c.answer + leave_saved);
    EXPECT_EQ(asked("Save configuration ? (Y/N)"), *c.answer != '\0');
    environment::Environment written;
    environment::decode_configuration(written, file(environment::configuration_file));
    EXPECT_EQ(environment::setting_text(written, Setting::object_color), "77")
        << c.prompt_on_save << c.answer;
    EXPECT_EQ(environment::setting_text(written, Setting::prompt_on_save), c.prompt_on_save);
  }
}

TEST_F(ConfigurationScreen, F3DiscardsTheChanges) {
  const std::string file_colour = environment::setting_text(environment, Setting::object_color);
  const platform::Rgb6 file_page = environment.colours[0];
  std::string shown_after_load;
  platform::Rgb6 register_after_load;
  // Change a setting and the "Page open" colour, reload, look, leave: nothing is left to save.
  ObservedMachine machine(
      "key ctrl-del\ntype 9\nkey pgdn\nkey up\nkey up\nkey enter\ntype ++\nkey esc\n"
      "key f3\ntype y\nkey esc\ntype y\n",
      [&](const platform::VideoMemory& video) {
        const std::string row = row_text(video, question_row, 40, 78);
        EXPECT_EQ(row.find("Save configuration"), std::string::npos);
        if (row.find("Exit configuration") != std::string::npos) {  // the reloaded screen behind
          shown_after_load = row_text(video, 14, 28, 34);
          register_after_load = video.colour_registers[7];
        }
      });
  textui::Console console(machine);
  textui::init_text_screen(machine.video(), environment.colours);
  run_configuration(console, environment);
  EXPECT_TRUE(machine.script_used_up());
  EXPECT_EQ(environment::setting_text(environment, Setting::object_color), file_colour);
  EXPECT_EQ(environment.colours[0], file_page);
  EXPECT_EQ(shown_after_load, file_colour + std::string(7 - file_colour.size(), ' '));
  EXPECT_EQ(register_after_load, file_page);

  // Any answer but yes keeps the changes.
  run("key ctrl-del\ntype 9\nkey f3\ntype n\n" + std::string(leave_unsaved));
  EXPECT_EQ(environment::setting_text(environment, Setting::object_color), "9");
}

TEST_F(ConfigurationScreen, AnUnchangedChartIsNotWritten) {
  const Bytes chart = file(environment::color_chart_file);
  fs::remove(root / environment::color_chart_file);
  // Enter leaves the chart editor; it also ends the configuration field, so the script holds
  // whichever of them reads it.
  auto machine = run(std::string("key pgdn\nkey up\nkey enter\nkey enter\n") + leave_saved);
  EXPECT_FALSE(asked("Save color chart ? (Y/N)"));
  EXPECT_FALSE(fs::exists(root / environment::color_chart_file));
  EXPECT_EQ(machine->video().mode, platform::DisplayMode::text);
  EXPECT_EQ(environment.chart, environment::decode_color_chart(chart));
}

TEST_F(ConfigurationScreen, LeavingRestoresTheScreenBelow) {
  ObservedMachine machine(std::string("key f10\nkey enter\nkey pgdn\nkey up\nkey up\nkey "
                                      "enter\nkey esc\n") +
                              leave_saved,
                          nullptr);
  textui::Console console(machine);
  textui::init_text_screen(machine.video(), environment.colours);
  textui::place(console.screen, 1, 20, 0x2B);
  textui::put_text(console.screen, "underneath");
  const auto before = machine.video().text;
  run_configuration(console, environment);
  const auto& after = machine.video().text;
  // The clock moves on rows 1 to 3; rows 48 to 50 belong to whichever screen draws its hints
  // next.
  EXPECT_TRUE(
      std::equal(before.begin() + 3 * 80, before.begin() + 47 * 80, after.begin() + 3 * 80));
}

// The colours screen alone.
TEST_F(ConfigurationScreen, ColourKeysChangeTheSelectedComponentAndItsRegister) {
  const struct {
    const char* keys;
    int role;
    int component;
    int change;
  } cases[] = {
      {"key up\ntype +\n", 0, 0, +1},  // Up at the first role stays there
      {"key end\nkey right\nkey right\nkey right\ntype -\n", 15, 2, 0},  // Backgound blue is 0
      {"key pgdn\nkey home\nkey right\ntype +\n", 0, 1, +1},
      {"key down\nkey left\ntype -\n", 1, 0, -1},
      {"key pgdn\nkey pgup\nkey down\nkey down\nkey down\ntype +\n", 3, 0, 0},  // 63 stays
      {"key down\nkey down\ntype ---\n", 2, 0, -3},
  };
  for (const auto& c : cases) {
    reset();
    const auto before = environment.colours;
    platform::Rgb6 register_seen;
    const int slot = textui::role_slot[static_cast<std::size_t>(c.role)];
    ObservedMachine machine(std::string(c.keys) + "key esc\n", [&](const auto& video) {
      register_seen = video.colour_registers[static_cast<std::size_t>(slot)];
    });
    textui::Console console(machine);
    textui::init_text_screen(machine.video(), environment.colours);
    bool saved = true;
    edit_environment_colours(console, environment, saved);
    EXPECT_TRUE(machine.script_used_up()) << c.keys;
    EXPECT_FALSE(saved) << c.keys;
    EXPECT_TRUE(console.screen.saved.empty());

    auto expected = before;
    auto& colour = expected[static_cast<std::size_t>(c.role)];
    std::uint8_t& value = c.component == 0   ? colour.red
                          : c.component == 1 ? colour.green
                                             : colour.blue;
    value = static_cast<std::uint8_t>(value + c.change);
    EXPECT_EQ(environment.colours, expected) << c.keys;
    EXPECT_EQ(register_seen, colour) << c.keys;  // already while the screen waits
  }
}

TEST_F(ConfigurationScreen, MovingAroundTheColoursChangesNothing) {
  std::vector<std::uint8_t> name_attributes;
  ObservedMachine machine("key down\nkey right\nkey end\nkey esc\n", [&](const auto& video) {
    name_attributes.push_back(korvand::testing::attribute_of(video, 9, 9 + 2 * 15));
  });
  textui::Console console(machine);
  bool saved = true;
  const auto before = environment.colours;
  edit_environment_colours(console, environment, saved);
  EXPECT_TRUE(saved);
  EXPECT_EQ(environment.colours, before);
  EXPECT_EQ(name_attributes, (std::vector<std::uint8_t>{0x7A, 0x7A, 0x7A, 0x7F}));
}

}  // namespace
}  // namespace korvand::startup
