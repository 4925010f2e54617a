#pragma once
// A headless machine that lets a test look at the display each time the program waits for
// input, that is, once before every command of the key script is taken.

#include <functional>
#include <string>

#include "platform/headless/headless_machine.h"
#include "support/scripted_console.h"

namespace korvand::testing {

class ObservedMachine : public platform::headless::HeadlessMachine {
 public:
  using Observer = std::function<void(const platform::VideoMemory&)>;

  ObservedMachine(const std::string& script, Observer observer)
      : HeadlessMachine(script_of(script), platform::LocalTime{2026, 12, 20, 13, 5, 9, 0}),
        observer_(std::move(observer)) {}

  void wait_for_input(int max_ms) override {
    if (observer_) observer_(video());
    HeadlessMachine::wait_for_input(max_ms);
  }

 private:
  Observer observer_;
};

// Characters of a row of a text memory, columns first to last counted from 1.
inline std::string row_text(const platform::VideoMemory& video, int row, int first = 1,
                            int last = 80) {
  std::string text;
  for (int column = first; column <= last; ++column) {
    text += static_cast<char>(
        video.text[static_cast<std::size_t>((row - 1) * 80 + column - 1)].character);
  }
  return text;
}

inline std::uint8_t attribute_of(const platform::VideoMemory& video, int column, int row) {
  return video.text[static_cast<std::size_t>((row - 1) * 80 + column - 1)].attribute;
}

}  // namespace korvand::testing
