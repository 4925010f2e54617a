#pragma once
// The machine in memory: a virtual clock, input from a key script and snapshots of the screen.
// Tests drive the whole program through it, and `korvand --keys` exposes it for automation.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/glyphs.h"
#include "platform/platform.h"

namespace korvand::platform::headless {

// One step of a key script.
struct Command {
  enum class Kind { key, ctrl, mouse, click, button, wait, snap };
  Kind kind = Kind::key;
  Keyboard::Stroke stroke;                 // key: a character or an extended scan code
  bool held = false;                       // ctrl, button: down or up
  MouseMotion motion;                      // mouse
  MouseButton button = MouseButton::left;  // click, button
  std::uint64_t ms = 0;                    // wait
  std::string name;                        // snap
};

struct Script {
  std::vector<Command> commands;
};

// Parses the key-script language; on a fault, nothing and error names the line.
std::optional<Script> parse_key_script(std::string_view text, std::string& error);

// Thrown out of wait_for_input when the script is used up while the program waits for input.
struct ScriptEnded : InputEnded {};

class HeadlessMachine : public Machine {
 public:
  // snapshot_directory empty: snap commands are ignored (tests that look at cells directly).
  HeadlessMachine(Script script, LocalTime start, std::filesystem::path snapshot_directory = {},
                  GlyphSet glyphs = {});

  int display_code() override { return vga_colour_display; }
  void console_line(std::string_view text) override;
  bool ctrl_held() override { return ctrl_held_; }
  bool reset_mouse() override { return true; }
  MouseMotion read_mouse_motion() override;
  int read_button_presses(MouseButton button) override;
  bool button_held(MouseButton button) override {
    return button == MouseButton::left ? left_held_ : right_held_;
  }
  std::uint64_t milliseconds() override { return clock_ms_; }
  LocalTime local_time() override;
  void wait_for_input(int max_ms) override;

  // Writes NAME.png (and in text mode NAME.txt, NAME.attr); false with a message on failure.
  bool snapshot(const std::string& name, std::string& error);
  // What console_line printed, one entry a line (code page 437).
  const std::vector<std::string>& console() const { return console_; }
  bool script_used_up() const { return next_ >= script_.commands.size(); }
  // Snapshots asked for (the script's and the one at its end) and those that could not be
  // written, whose reason went to stderr.
  int snapshots_asked() const { return snapshots_asked_; }
  int snapshots_failed() const { return snapshots_failed_; }

 private:
  void apply(const Command& command);
  bool write_snapshot(const std::string& name, std::string& error);

  Script script_;
  std::size_t next_ = 0;
  LocalTime start_;
  std::uint64_t clock_ms_ = 0;
  std::filesystem::path snapshot_directory_;
  GlyphSet glyphs_;
  bool ctrl_held_ = false;
  MouseMotion motion_;
  int left_presses_ = 0;
  int right_presses_ = 0;
  bool left_held_ = false;
  bool right_held_ = false;
  std::vector<std::string> console_;
  int snapshots_asked_ = 0;
  int snapshots_failed_ = 0;
};

// Text snapshots: 50 lines of 80 characters in UTF-8, and 50 lines of 80 hexadecimal attributes.
std::string text_snapshot(const VideoMemory& video);
std::string attribute_snapshot(const VideoMemory& video);

// "YYYY-MM-DD HH:MM:SS" with the weekday computed; nothing when malformed.
std::optional<LocalTime> parse_clock(std::string_view text);
LocalTime add_milliseconds(const LocalTime& time, std::uint64_t ms);

}  // namespace korvand::platform::headless
