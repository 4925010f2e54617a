#pragma once
// A work folder, an environment and a machine that keeps every screen shown while a key was
// awaited, for the tests of the object and animation editors.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "environment/environment.h"
#include "support/scripted_console.h"

namespace korvand::testing {

// One screen as it stood when the program began to wait for input.
struct ShownScreen {
  platform::DisplayMode mode = platform::DisplayMode::text;
  std::array<platform::TextCell, platform::text_cell_count> text{};
  std::array<std::uint8_t, platform::graphics_size> pixels{};  // graphics mode only
  std::array<platform::Rgb6, 256> colours{};                   // graphics mode only

  std::string row(int r) const {
    std::string line;
    for (int c = 1; c <= platform::text_columns; ++c) {
      line += static_cast<char>(text[static_cast<std::size_t>((r - 1) * 80 + c - 1)].character);
    }
    return line;
  }
  std::string cells(int r, int first, int last) const {
    return row(r).substr(static_cast<std::size_t>(first - 1),
                         static_cast<std::size_t>(last - first + 1));
  }
  std::uint8_t attribute(int c, int r) const {
    return text[static_cast<std::size_t>((r - 1) * 80 + c - 1)].attribute;
  }
  bool contains(const std::string& words) const {
    if (mode != platform::DisplayMode::text) return false;
    for (int r = 1; r <= platform::text_rows; ++r) {
      if (row(r).find(words) != std::string::npos) return true;
    }
    return false;
  }
};

class ScreenKeepingMachine : public platform::headless::HeadlessMachine {
 public:
  explicit ScreenKeepingMachine(const std::string& script)
      : HeadlessMachine(script_of(script), platform::LocalTime{2026, 12, 20, 13, 5, 9, 0}) {}

  void wait_for_input(int max_ms) override {
    ShownScreen shown{video().mode, video().text, {}, {}};
    if (shown.mode == platform::DisplayMode::graphics) {
      shown.pixels = video().pixels;
      shown.colours = video().colour_registers;
    }
    // The clock changes no cell that matters here; keep one copy of a screen that waits on.
    if (screens_.empty() || screens_.back().text != shown.text ||
        screens_.back().mode != shown.mode || screens_.back().pixels != shown.pixels) {
      screens_.push_back(shown);
    }
    HeadlessMachine::wait_for_input(max_ms);
  }
  const std::vector<ShownScreen>& screens() const { return screens_; }

 private:
  std::vector<ShownScreen> screens_;
};

// What a run of an editor showed, and whether it was left before the keys ran out.
struct EditorRun {
  bool left = false;
  std::vector<ShownScreen> screens;
  ShownScreen last;  // the screen when the editor returned or the keys ran out

  bool showed(const std::string& words) const {
    return std::any_of(screens.begin(), screens.end(),
                       [&](const ShownScreen& s) { return s.contains(words); });
  }
  int times_shown(const std::string& words) const {
    // A run of screens that all show the words is one showing.
    int count = 0;
    bool before = false;
    for (const ShownScreen& s : screens) {
      const bool now = s.contains(words);
      if (now && !before) ++count;
      before = now;
    }
    return count;
  }
};

// A start directory with its work folder WORK; both prompts on.
class EditorFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    root = std::filesystem::temp_directory_path() /
           ("korvand-editor-" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
            std::to_string(getpid()));
    std::filesystem::remove_all(root);
    work = root / "WORK";
    std::filesystem::create_directories(work);
    environment::decode_configuration(environment, environment::default_configuration());
    environment.chart = environment::decode_color_chart(environment::default_color_chart());
    environment.start_directory = root;
    environment.current_directory = root;
    environment::set_directory(environment.work_directory, "C:\\WORK");
    environment::set_setting(environment, environment::Setting::prompt_on_save, "Y");
    environment::set_setting(environment, environment::Setting::prompt_on_exit, "Y");
  }
  void TearDown() override { std::filesystem::remove_all(root); }

  template <typename Editor>
  EditorRun run(Editor editor, const std::string& script) {
    ScreenKeepingMachine machine(script);
    textui::Console console(machine);
    textui::init_text_screen(machine.video(), environment.colours);
    EditorRun result;
    try {
      editor(console, environment);
      result.left = true;
    } catch (const platform::headless::ScriptEnded&) {
      result.left = false;
    }
    result.screens = machine.screens();
    result.last = {machine.video().mode, machine.video().text, machine.video().pixels,
                   machine.video().colour_registers};
    return result;
  }

  std::filesystem::path root;
  std::filesystem::path work;
  environment::Environment environment;
};

}  // namespace korvand::testing
