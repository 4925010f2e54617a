#pragma once
// A console on the headless machine, driven by a key script, for tests of screens and keys.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/headless_machine.h"
#include "textui/textui.h"

namespace korvand::testing {

inline platform::headless::Script script_of(const std::string& text) {
  std::string error;
  auto script = platform::headless::parse_key_script(text, error);
  EXPECT_TRUE(script.has_value()) << error;
  return script.value_or(platform::headless::Script{});
}

// Remembers the text of one screen row each time the program starts to wait for input, so that
// a test can see boxes that were open while a key was awaited.
class RecordingMachine : public platform::headless::HeadlessMachine {
 public:
  RecordingMachine(const std::string& script, int watched_row = 0)
      : HeadlessMachine(script_of(script), platform::LocalTime{2026, 12, 20, 13, 5, 9, 0}),
        watched_row_(watched_row) {}

  void wait_for_input(int max_ms) override {
    if (watched_row_ > 0) {
      const std::string row = row_text(watched_row_);
      if (seen_.empty() || seen_.back() != row) seen_.push_back(row);
    }
    HeadlessMachine::wait_for_input(max_ms);
  }

  std::string row_text(int row) const {
    std::string text;
    for (int column = 0; column < platform::text_columns; ++column) {
      text += static_cast<char>(
          video()
              .text[static_cast<std::size_t>((row - 1) * platform::text_columns + column)]
              .character);
    }
    return text;
  }
  const std::vector<std::string>& seen_rows() const { return seen_; }

 private:
  int watched_row_;
  std::vector<std::string> seen_;
};

// Characters of a row from column first to last, counted from 1.
inline std::string cells_text(const textui::TextScreen& screen, int row, int first, int last) {
  std::string text;
  for (int column = first; column <= last; ++column) {
    text += static_cast<char>(
        screen.cells[static_cast<std::size_t>((row - 1) * 80 + column - 1)].character);
  }
  return text;
}

inline std::uint8_t attribute_at(const textui::TextScreen& screen, int column, int row) {
  return screen.cells[static_cast<std::size_t>((row - 1) * 80 + column - 1)].attribute;
}

}  // namespace korvand::testing
