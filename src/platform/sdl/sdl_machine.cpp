#include "platform/sdl/sdl_machine.h"

#include <poll.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/cp437.h"
#include "platform/key_strokes.h"
#include "platform/picture.h"

namespace korvand::platform::sdl {
namespace {

constexpr const char* window_title = "KORVAND 3D";
constexpr int initial_width = 1280, initial_height = 960;
constexpr int logical_width = text_columns * glyph_size;  // 640: the mouse counts in these
constexpr int logical_height = text_rows * glyph_size;    // 400
// During long work events are pumped and the picture shown at capped rates, so that polling
// between statements stays cheap.
constexpr std::uint64_t pump_interval_ms = 10;
constexpr std::uint64_t present_interval_ms = 33;

using strokes::character;
using strokes::Navigation;

// The navigation keys, and the same key on the keypad with Num Lock off.
struct NavigationKey {
  SDL_Keycode key;
  SDL_Keycode keypad;
  Navigation navigation;
};

constexpr std::array<NavigationKey, 10> navigation_keys{{
    {SDLK_HOME, SDLK_KP_7, Navigation::home},
    {SDLK_UP, SDLK_KP_8, Navigation::up},
    {SDLK_PAGEUP, SDLK_KP_9, Navigation::page_up},
    {SDLK_LEFT, SDLK_KP_4, Navigation::left},
    {SDLK_RIGHT, SDLK_KP_6, Navigation::right},
    {SDLK_END, SDLK_KP_1, Navigation::end},
    {SDLK_DOWN, SDLK_KP_2, Navigation::down},
    {SDLK_PAGEDOWN, SDLK_KP_3, Navigation::page_down},
    {SDLK_INSERT, SDLK_KP_0, Navigation::insert},
    {SDLK_DELETE, SDLK_KP_PERIOD, Navigation::del},
}};

std::optional<Keyboard::Stroke> navigation(SDL_Keycode key, Uint16 modifiers) {
  const bool num_lock = (modifiers & KMOD_NUM) != 0;
  for (const NavigationKey& n : navigation_keys) {
    if (key != n.key && (key != n.keypad || num_lock)) continue;
    return strokes::navigation(n.navigation, (modifiers & KMOD_CTRL) != 0,
                               (modifiers & KMOD_ALT) != 0);
  }
  return std::nullopt;
}

std::optional<Keyboard::Stroke> function_key(SDL_Keycode key) {
  if (key >= SDLK_F1 && key <= SDLK_F12) return strokes::function_key(1 + key - SDLK_F1);
  return std::nullopt;
}

// Drivers that show the picture to a person: left to itself SDL falls back to an invisible
// offscreen one. Wayland is tried only where a compositor can be, as it complains otherwise.
std::string display_drivers() {
  std::string drivers = "x11";
  if (std::getenv("WAYLAND_DISPLAY") != nullptr || std::getenv("XDG_RUNTIME_DIR") != nullptr) {
    drivers += ",wayland";
  }
  return drivers + ",KMSDRM";
}

Uint64 ticks_since(std::chrono::steady_clock::time_point start) {
  return static_cast<Uint64>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now() - start)
                                 .count());
}

// One 32-bit pixel a palette index, as the streaming textures hold them.
void upload(SDL_Texture* texture, const IndexedImage& image) {
  std::array<Uint32, 256> colours{};
  for (std::size_t i = 0; i < image.palette.size() && i < colours.size(); ++i) {
    const Rgb8& c = image.palette[i];
    colours[i] =
        0xFF000000u | static_cast<Uint32>(c.red) << 16 | static_cast<Uint32>(c.green) << 8 | c.blue;
  }
  void* memory = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture, nullptr, &memory, &pitch) != 0) return;
  for (int y = 0; y < image.height; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<std::uint8_t*>(memory) + y * pitch);
    const std::uint8_t* source = &image.pixels[static_cast<std::size_t>(y * image.width)];
    for (int x = 0; x < image.width; ++x) row[x] = colours[source[x]];
  }
  SDL_UnlockTexture(texture);
}

}  // namespace

std::optional<Keyboard::Stroke> map_key(SDL_Keycode key, Uint16 modifiers) {
  const bool ctrl = (modifiers & KMOD_CTRL) != 0;
  switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return character(ctrl ? strokes::ctrl_enter : strokes::enter);
    case SDLK_ESCAPE:
      return character(strokes::esc);
    case SDLK_BACKSPACE:
      return character(strokes::backspace);
    case SDLK_TAB:
      return character(strokes::tab);
    default:
      break;
  }
  // With Ctrl held the window sends no text for a letter, so the control code comes from here.
  if (ctrl && key >= SDLK_a && key <= SDLK_z) {
    return character(static_cast<std::uint8_t>(1 + key - SDLK_a));
  }
  if (auto stroke = function_key(key)) return stroke;
  return navigation(key, modifiers);
}

SDL_Rect letterbox(int output_width, int output_height) {
  SDL_Rect rect{0, 0, output_width, output_height};
  if (output_width * 3 > output_height * 4) {
    rect.w = output_height * 4 / 3;
  } else {
    rect.h = output_width * 3 / 4;
  }
  rect.x = (output_width - rect.w) / 2;
  rect.y = (output_height - rect.h) / 2;
  return rect;
}

SdlMachine::SdlMachine(GlyphSet glyphs) : glyphs_(glyphs) {
  open_window();
}

SdlMachine::~SdlMachine() {
  graphics_texture_.reset();
  text_texture_.reset();
  renderer_.reset();
  window_.reset();
  if (sdl_started_) SDL_Quit();
}

// Without a display every step fails quietly and the machine serves the terminal instead.
void SdlMachine::open_window() {
  if (std::getenv("SDL_VIDEODRIVER") == nullptr) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, display_drivers().c_str());
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    SDL_Quit();  // also gives Ctrl-C and termination back to the terminal
    return;
  }
  sdl_started_ = true;
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  int width = initial_width, height = initial_height;
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 &&
      (usable.w < initial_width || usable.h < initial_height)) {
    width = initial_width / 2;
    height = initial_height / 2;
  }
  window_.reset(SDL_CreateWindow(window_title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 width, height, SDL_WINDOW_RESIZABLE));
  if (window_) renderer_.reset(SDL_CreateRenderer(window_.get(), -1, 0));
  if (renderer_) {
    text_texture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888,
                                          SDL_TEXTUREACCESS_STREAMING, logical_width,
                                          logical_height));
    graphics_texture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888,
                                              SDL_TEXTUREACCESS_STREAMING, graphics_width,
                                              graphics_height));
  }
  if (!text_texture_ || !graphics_texture_) {
    graphics_texture_.reset();
    text_texture_.reset();
    renderer_.reset();
    window_.reset();
    SDL_Quit();
    sdl_started_ = false;
    return;
  }
  SDL_SetWindowMinimumSize(window_.get(), logical_width / 2, logical_width * 3 / 8);
  SDL_StartTextInput();
  present();
}

int SdlMachine::display_code() {
  return has_window() ? vga_colour_display : 0;
}

void SdlMachine::console_line(std::string_view text) {
  std::fputs((cp437_to_utf8(text) + "\n").c_str(), stdout);
  std::fflush(stdout);
}

bool SdlMachine::ctrl_held() {
  return has_window() && (SDL_GetModState() & KMOD_CTRL) != 0;
}

bool SdlMachine::reset_mouse() {
  motion_x_ = motion_y_ = 0.0;
  left_presses_ = right_presses_ = 0;
  return has_window();
}

MouseMotion SdlMachine::read_mouse_motion() {
  // Whole logical pixels only; the fraction waits for the next reading.
  const double x = std::trunc(motion_x_), y = std::trunc(motion_y_);
  motion_x_ -= x;
  motion_y_ -= y;
  return {static_cast<int>(x), static_cast<int>(y)};
}

int SdlMachine::read_button_presses(MouseButton button) {
  int& presses = button == MouseButton::left ? left_presses_ : right_presses_;
  const int count = presses;
  presses = 0;
  return count;
}

bool SdlMachine::button_held(MouseButton button) {
  if (!has_window()) return false;
  const Uint32 mask = SDL_BUTTON(button == MouseButton::left ? SDL_BUTTON_LEFT : SDL_BUTTON_RIGHT);
  return (SDL_GetMouseState(nullptr, nullptr) & mask) != 0;
}

std::uint64_t SdlMachine::milliseconds() {
  return ticks_since(start_);
}

LocalTime SdlMachine::local_time() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
          tm.tm_min,         tm.tm_sec,     tm.tm_wday};
}

void SdlMachine::wait_for_input(int max_ms) {
  if (!has_window()) {
    read_standard_input(max_ms);
    return;
  }
  present();
  SDL_Event event;
  if (SDL_WaitEventTimeout(&event, max_ms > 0 ? max_ms : 0) != 0) handle(event);
  pump_events();
}

void SdlMachine::poll_events() {
  if (!has_window()) return;
  const std::uint64_t now = milliseconds();
  if (now - last_pump_ms_ >= pump_interval_ms) pump_events();
  if (now - last_present_ms_ >= present_interval_ms) present();
}

void SdlMachine::pump_events() {
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) handle(event);
  last_pump_ms_ = milliseconds();
}

void SdlMachine::handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      // Closing the window (which also sends a window event, not counted again) walks out
      // through the program's Esc paths, so no unsaved work is lost.
      keyboard().type_character(strokes::esc);
      break;
    case SDL_TEXTINPUT:
      handle_text(event.text.text);
      break;
    case SDL_KEYDOWN:
      if (auto stroke = map_key(event.key.keysym.sym, event.key.keysym.mod)) {
        keyboard().type(*stroke);
      }
      break;
    case SDL_MOUSEMOTION:
      handle_motion(event.motion.xrel, event.motion.yrel);
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.button == SDL_BUTTON_LEFT) ++left_presses_;
      if (event.button.button == SDL_BUTTON_RIGHT) ++right_presses_;
      break;
    default:
      break;
  }
}

void SdlMachine::handle_text(const char* utf8) {
  std::string_view text(utf8);
  while (!text.empty()) {
    const char32_t c = next_utf8(text);
    // Control characters arrive as key presses; text never carries them twice.
    if (c < 32 || c == 127) continue;
    if (auto code = unicode_to_cp437(c)) keyboard().type_character(*code);
  }
}

void SdlMachine::handle_motion(int x_relative, int y_relative) {
  int width = 0, height = 0;
  SDL_GetWindowSize(window_.get(), &width, &height);
  const SDL_Rect picture = letterbox(width, height);
  if (picture.w <= 0 || picture.h <= 0) return;
  motion_x_ += x_relative * static_cast<double>(logical_width) / picture.w;
  motion_y_ += y_relative * static_cast<double>(logical_height) / picture.h;
}

void SdlMachine::present() {
  const bool text = video().mode == DisplayMode::text;
  SDL_Texture* texture = text ? text_texture_.get() : graphics_texture_.get();
  upload(texture, text ? render_text_screen(video(), glyphs_) : render_graphics_screen(video()));
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(renderer_.get(), &width, &height);
  const SDL_Rect picture = letterbox(width, height);
  SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
  SDL_RenderClear(renderer_.get());
  SDL_RenderCopy(renderer_.get(), texture, nullptr, &picture);
  SDL_RenderPresent(renderer_.get());
  last_present_ms_ = milliseconds();
}

// Each byte a key and a newline Enter, one line a wait: a terminal hands over a line at a time,
// and as the program discards what follows a key it reads, each line is one answer. The end of
// input is one Esc, which leads out of the screen that waits; after it the program waits as for
// a user who has walked away.
void SdlMachine::read_standard_input(int max_ms) {
  int timeout_ms = max_ms > 0 ? max_ms : 0;
  if (input_ == StandardInput::ended) throw InputEnded{};
  if (input_ == StandardInput::ending) {
    input_ = StandardInput::ended;
    keyboard().type_character(strokes::esc);
    return;
  }
  pollfd descriptor{STDIN_FILENO, POLLIN, 0};
  bool typed = false;
  while (poll(&descriptor, 1, timeout_ms) > 0) {
    char byte = 0;
    if (read(STDIN_FILENO, &byte, 1) != 1) {
      // After part of a line the Esc comes with the next wait, so it is not discarded with it.
      input_ = typed ? StandardInput::ending : StandardInput::ended;
      if (!typed) keyboard().type_character(strokes::esc);
      return;
    }
    const auto code = static_cast<std::uint8_t>(byte);
    if (code == '\n') {
      keyboard().type_character(strokes::enter);
      return;
    }
    if (code != '\r' && code < 128) keyboard().type_character(code);
    typed = true;
    timeout_ms = 0;
  }
}

std::unique_ptr<Machine> make_sdl_machine(GlyphSet glyphs) {
  return std::make_unique<SdlMachine>(glyphs);
}

}  // namespace korvand::platform::sdl
