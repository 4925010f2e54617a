/*
 * Joins the program's machine to a browser page: small JavaScript functions cross into
 * Module.korvand, and the methods work on the state those calls bring back. Events stay in the
 * page's queue until take_events drains it, at both ends of wait_for_input and after a yield in
 * poll_events, so strokes, held buttons and the virtual clock move on only there. Pictures go the
 * other way: present renders the video state to RGBA and hands it over before the program gives up
 * the processor. Time is either the browser's, counted from construction, or a virtual count fed
 * by advance events.
 */
#include "platform/web/web_machine.h"

#include <emscripten.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/cp437.h"
#include "platform/headless/headless_machine.h"
#include "platform/picture.h"
#include "platform/web/browser_keys.h"

namespace korvand::platform::web {
namespace {

// During long work the page gets the processor back this often, to take events and show the
// picture (as the window presents at most ~30 times a second).
constexpr double yield_interval_ms = 33.0;

// Event kinds as web/korvand.js queues them.
enum EventKind : int { key = 0, motion = 1, button_down = 2, button_up = 3, advance = 4, ctrl = 5 };

// Event numbers: [0] ctrl, [1] alt, [2] shift (key); dx, dy (motion); button (0 left, 2 right);
// milliseconds (advance); held (ctrl). The key's name goes into text.
EM_JS(int, take_event, (int* numbers, char* text, int text_size), {
  const event = Module.korvand.takeEvent();
  if (!event) return -1;
  for (let i = 0; i < 4; ++i) HEAP32[(numbers >> 2) + i] = event.numbers[i] | 0;
  stringToUTF8(event.text || "", text, text_size);
  return event.kind;
});

// Resolves at the first queued event or after ms; marks the program idle meanwhile.
EM_ASYNC_JS(void, wait_for_event, (int ms), { await Module.korvand.waitForEvent(ms); });

// The page gets a view into the program's memory, not a copy; it goes stale once the buffer is
// refilled or the heap grows.
EM_JS(void, show_picture, (const std::uint8_t* rgba, int width, int height), {
  Module.korvand.showPicture(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height);
});

// The text screen as a headless snapshot gives it, for the tests' comparisons.
EM_JS(void, show_cells, (const char* text, const char* attributes),
      { Module.korvand.showCells(UTF8ToString(text), UTF8ToString(attributes)); });

EM_JS(void, page_tick, (), { Module.korvand.tick(); });

// allocateUTF8 takes the string from the program's heap, so the caller owns it and must free it.
EM_JS(char*, page_clock_option, (), { return allocateUTF8(Module.korvand.clockOption()); });

// Where the page's script puts the font (see web/page.js).
constexpr const char* page_font = "/page/font.psf";

}  // namespace

WebMachine::WebMachine(GlyphSet glyphs, WebOptions options)
    : glyphs_(glyphs), options_(options), start_ms_(emscripten_get_now()) {
  // Without this the first poll_events would measure its interval from zero instead of from
  // construction.
  last_yield_ms_ = start_ms_;
}

void WebMachine::console_line(std::string_view text) {
  std::fputs((cp437_to_utf8(text) + "\n").c_str(), stdout);
  std::fflush(stdout);
}

bool WebMachine::reset_mouse() {
  // Held states stay as they are: a button still down after the reset is not counted as a new
  // press.
  motion_x_ = motion_y_ = 0.0;
  left_presses_ = right_presses_ = 0;
  return true;
}

MouseMotion WebMachine::read_mouse_motion() {
  // Truncation is toward zero and the remainder stays, so slow motion adds up: -2.7 returns -2 and
  // leaves -0.7.
  const double x = std::trunc(motion_x_), y = std::trunc(motion_y_);
  motion_x_ -= x;
  motion_y_ -= y;
  return {static_cast<int>(x), static_cast<int>(y)};
}

int WebMachine::read_button_presses(MouseButton button) {
  // A reference, so that the zeroing below clears the member itself and each press is reported
  // once.
  int& presses = button == MouseButton::left ? left_presses_ : right_presses_;
  const int count = presses;
  presses = 0;
  return count;
}

bool WebMachine::button_held(MouseButton button) {
  return button == MouseButton::left ? left_held_ : right_held_;
}

std::uint64_t WebMachine::milliseconds() {
  if (options_.virtual_clock) return virtual_ms_;
  return static_cast<std::uint64_t>(emscripten_get_now() - start_ms_);
}

LocalTime WebMachine::local_time() {
  if (options_.virtual_clock)
    return headless::add_milliseconds(*options_.virtual_clock, virtual_ms_);
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  // std::tm counts years from 1900 and months from 0, hence the two additions.
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
          tm.tm_min,         tm.tm_sec,     tm.tm_wday};
}

bool WebMachine::take_events() {
  bool input = false;
  std::array<int, 4> numbers{};
  std::array<char, 64> text{};
  for (;;) {
    const int kind = take_event(numbers.data(), text.data(), static_cast<int>(text.size()));
    if (kind < 0) return input;
    // Any event counts, even a key without a stroke or a clock advance, so wait_for_input returns
    // to let its caller look again.
    input = true;
    switch (kind) {
      case key: {
        const KeyModifiers modifiers{numbers[0] != 0, numbers[1] != 0, numbers[2] != 0};
        if (auto stroke = map_browser_key(text.data(), modifiers)) keyboard().type(*stroke);
        break;
      }
      case motion:
        // The page hands motion in logical pixels of the 640 x 400 text screen, times 1000.
        motion_x_ += numbers[0] / 1000.0;
        motion_y_ += numbers[1] / 1000.0;
        break;
      case button_down:
      case button_up: {
        const bool down = kind == button_down;
        if (numbers[0] == 0) {
          // Only the change from up to down counts, so the old held state must be read before the
          // next line replaces it.
          left_presses_ += down && !left_held_;
          left_held_ = down;
        } else if (numbers[0] == 2) {
          right_presses_ += down && !right_held_;
          right_held_ = down;
        }
        break;
      }
      case advance:
        // A negative step becomes 0; cast to unsigned it would throw the clock far ahead.
        virtual_ms_ += static_cast<std::uint64_t>(numbers[0] < 0 ? 0 : numbers[0]);
        break;
      case ctrl:
        ctrl_held_ = numbers[0] != 0;
        break;
      default:
        break;
    }
  }
}

void WebMachine::present() {
  const IndexedImage image = render_screen(video(), glyphs_);
  rgba_.resize(static_cast<std::size_t>(image.width * image.height) * 4);
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    const Rgb8& c = image.palette[image.pixels[i]];
    rgba_[i * 4] = c.red;
    rgba_[i * 4 + 1] = c.green;
    rgba_[i * 4 + 2] = c.blue;
    rgba_[i * 4 + 3] = 255;
  }
  show_picture(rgba_.data(), image.width, image.height);
  // The snapshots' temporary strings live until show_cells returns, and the script has made its
  // own strings by then.
  if (options_.virtual_clock) {
    const bool text = video().mode == DisplayMode::text;
    show_cells(text ? headless::text_snapshot(video()).c_str() : "",
               text ? headless::attribute_snapshot(video()).c_str() : "");
  }
}

void WebMachine::wait_for_input(int max_ms) {
  // Events already queued must end the wait before it starts, or the program would sleep on input
  // it has.
  if (take_events() || keyboard().key_waiting()) return;
  present();
  page_tick();
  wait_for_event(max_ms > 0 ? max_ms : 0);
  // The wait itself gave the page time, so the yield interval starts again here.
  last_yield_ms_ = emscripten_get_now();
  take_events();
}

void WebMachine::poll_events() {
  const double now = emscripten_get_now();
  if (now - last_yield_ms_ < yield_interval_ms) return;
  present();
  // Even a sleep of 0 returns to the browser's event loop, where new events can be queued and the
  // canvas shown.
  emscripten_sleep(0);
  last_yield_ms_ = emscripten_get_now();
  take_events();
}

std::unique_ptr<Machine> make_web_machine() {
  WebOptions options;
  char* clock = page_clock_option();
  if (clock != nullptr && *clock != '\0') options.virtual_clock = headless::parse_clock(clock);
  // The options hold a parsed time, not the text, so the string can go; free accepts null.
  std::free(clock);
  return std::make_unique<WebMachine>(load_glyphs_from(page_font), options);
}

}  // namespace korvand::platform::web
