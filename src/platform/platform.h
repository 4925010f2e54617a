#pragma once
// The one interface between the program and the machine: display memory and colour registers,
// keyboard with its push-back slot, mouse, clocks and the playback timer. Two backends implement
// `Machine`: sdl (a real window) and headless (memory, a virtual clock, scripted input).

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>

#include "platform/break_channel.h"

namespace korvand::platform {

inline constexpr int text_columns = 80;
inline constexpr int text_rows = 50;
inline constexpr int text_cell_count = text_columns * text_rows;
inline constexpr int graphics_width = 320;
inline constexpr int graphics_height = 200;
inline constexpr int graphics_size = graphics_width * graphics_height;
inline constexpr int glyph_size = 8;  // text cells are 8 x 8 pixels

// The display check answers this code for a VGA with an analogue colour display.
inline constexpr int vga_colour_display = 8;

// The timer's input clock; the playback tick rate is this divided by the divisor.
inline constexpr double timer_input_hz = 1193182.0;

struct Rgb6 {  // one colour register, each component 0 to 63
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  bool operator==(const Rgb6&) const = default;
};

// 6-bit register values to the 8-bit values of today's displays.
constexpr std::uint8_t to_8bit(std::uint8_t six_bit) {
  return static_cast<std::uint8_t>((six_bit & 63) * 255 / 63);
}

struct TextCell {
  std::uint8_t character = ' ';   // code page 437
  std::uint8_t attribute = 0x07;  // background slot * 16 + foreground slot
  bool operator==(const TextCell&) const = default;
};

enum class DisplayMode { text, graphics };

// What the display adapter holds. Program code writes the screen memories directly; the backend
// only reads them to present the picture.
struct VideoMemory {
  DisplayMode mode = DisplayMode::text;
  std::array<TextCell, text_cell_count> text{};      // row by row, top row first
  std::array<std::uint8_t, graphics_size> pixels{};  // 320 per row, top row first
  std::array<Rgb6, 256> colour_registers{};
  std::array<std::uint8_t, 16> palette_registers{};  // text attribute slot -> colour register
  bool default_palette_loading = true;  // whether a mode change reloads the default colours
};

// The adapter's power-on colours: registers 0 to 15 the sixteen text colours, the rest a grey ramp.
std::array<Rgb6, 256> default_colour_registers();
// 80 x 50 colour text; when default palette loading is on the registers are reset too.
void set_text_mode(VideoMemory& video);
// 320 x 200 x 256; when default palette loading is on the registers are reset too.
void set_graphics_mode(VideoMemory& video);
// The colour a text attribute slot shows, through its palette register.
Rgb6 slot_colour(const VideoMemory& video, int slot);

// A keyboard buffer as the BIOS keeps it, with the push-back slot in front of it.
class Keyboard {
 public:
  struct Stroke {
    std::uint8_t character = 0;  // 0 for an extended key
    std::uint8_t scan = 0;
  };

  void type(Stroke stroke);
  void type_character(std::uint8_t character) { type({character, 0}); }
  void type_extended(std::uint8_t scan) { type({0, scan}); }
  // First push wins: a code pushed while another waits is dropped.
  void push_back(int code);
  bool key_waiting() const { return pending_.has_value() || !typed_.empty(); }
  // The next key: the pending code, else the character, else the scan code of an extended key.
  // Empty when nothing waits.
  std::optional<int> read();
  // The next key as the keyboard delivers it, so that "H" and Up (both 72) stay apart: an
  // extended key has character 0. The pending code comes as a character. Empty when nothing waits.
  std::optional<Stroke> read_stroke();
  void discard_all();

 private:
  static constexpr std::size_t capacity_ = 16;  // a full buffer drops further strokes
  std::optional<int> pending_;
  std::deque<Stroke> typed_;
};

struct MouseMotion {
  int horizontal = 0;  // driver units, right positive
  int vertical = 0;    // driver units, down positive
};

enum class MouseButton { left, right };

struct LocalTime {
  int year = 2000;
  int month = 1;  // 1 to 12
  int day = 1;    // 1 to 31
  int hour = 0;   // 0 to 23
  int minute = 0;
  int second = 0;
  int weekday = 6;  // 0 Sunday to 6 Saturday
};

// Thrown out of Machine::wait_for_input when no input can ever come again (a key script used up,
// the end of standard input without a window). Only the program's entry catches it: the run
// then ends as if the user had walked away.
struct InputEnded {};

class Machine : public BreakChannel {
 public:
  VideoMemory& video() { return video_; }
  const VideoMemory& video() const { return video_; }
  Keyboard& keyboard() { return keyboard_; }

  // Read display combination: vga_colour_display when a window can be shown.
  virtual int display_code() = 0;
  // Teletype output of one line (code page 437) followed by line feed and carriage return;
  // only used before the text screen is set up.
  virtual void console_line(std::string_view text) = 0;

  virtual bool ctrl_held() = 0;

  // Non-zero when a mouse can be used.
  virtual bool reset_mouse() = 0;
  // Movement since the last reading.
  virtual MouseMotion read_mouse_motion() = 0;
  // Presses of the button since the last query of that button.
  virtual int read_button_presses(MouseButton button) = 0;
  // Whether the button is held down now. A backend that cannot tell answers false, and then
  // only the presses count.
  virtual bool button_held(MouseButton /*button*/) { return false; }

  virtual std::uint64_t milliseconds() = 0;
  virtual LocalTime local_time() = 0;

  // Shows the current picture and waits until input arrives (a key, a mouse event, a change of
  // Ctrl) or at most max_ms milliseconds pass. The program calls it whenever it waits for a key.
  virtual void wait_for_input(int max_ms) = 0;

  // Playback timer: 1193182 / divisor ticks a second, divisor 0 meaning 65536.
  void set_timer_divisor(std::uint16_t divisor);
  // Ticks since the divisor was last set, derived from the millisecond clock.
  std::uint64_t timer_ticks();

  // BreakChannel
  void raise(int code) override { keyboard_.push_back(code); }
  bool key_waiting() override;
  int wait_key() override;

 protected:
  // Lets a backend process events during long work; called from key_waiting.
  virtual void poll_events() {}

 private:
  VideoMemory video_;
  Keyboard keyboard_;
  std::uint16_t timer_divisor_ = 0;
  std::uint64_t timer_start_ms_ = 0;
};

}  // namespace korvand::platform
