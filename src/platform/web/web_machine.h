#pragma once
// The machine as a web page: the screens drawn into the page's canvas, keys and mouse from the
// page's events, the waits yielding to the browser (the build runs with Asyncify). The page's
// script (web/korvand.js) queues the events; this side takes them at its waits and polls.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/glyphs.h"
#include "platform/platform.h"

namespace korvand::platform::web {

struct WebOptions {
  // Set: a virtual clock starting there, which only the page's advance() moves, and the text
  // screen handed to the page as snapshots give it (the browser tests, so that the page shows
  // what a key script shows headless).
  std::optional<LocalTime> virtual_clock;
};

class WebMachine : public Machine {
 public:
  WebMachine(GlyphSet glyphs, WebOptions options);

  int display_code() override { return vga_colour_display; }
  void console_line(std::string_view text) override;
  bool ctrl_held() override { return ctrl_held_; }
  bool reset_mouse() override;
  MouseMotion read_mouse_motion() override;
  int read_button_presses(MouseButton button) override;
  bool button_held(MouseButton button) override;
  std::uint64_t milliseconds() override;
  LocalTime local_time() override;
  void wait_for_input(int max_ms) override;

  // Draws the current screen into the canvas.
  void present();

 protected:
  void poll_events() override;

 private:
  // Takes every queued event; whether any was input.
  bool take_events();

  GlyphSet glyphs_;
  WebOptions options_;
  double start_ms_ = 0.0;
  double last_yield_ms_ = 0.0;
  std::uint64_t virtual_ms_ = 0;
  bool ctrl_held_ = false;
  // Motion in 640 x 400 logical pixels, with the fraction that has not yet made a whole one.
  double motion_x_ = 0.0;
  double motion_y_ = 0.0;
  int left_presses_ = 0;
  int right_presses_ = 0;
  bool left_held_ = false;
  bool right_held_ = false;
  std::vector<std::uint8_t> rgba_;  // the picture handed to the canvas
};

// The page's machine with the options the page gives (its address's clock=...) and the font the
// page brings.
std::unique_ptr<Machine> make_web_machine();

}  // namespace korvand::platform::web
