#pragma once
// The machine as a real window: the text or graphics screen scaled into one 4:3 window, keys and
// mouse from its events. Without a display it still runs, reading keys from standard input, so
// that the start-up display question can be answered.

#include <SDL.h>

#include <chrono>
#include <memory>
#include <optional>

#include "platform/glyphs.h"
#include "platform/platform.h"

namespace korvand::platform::sdl {

// The stroke a key press gives when it produces no text (Enter, Esc, arrows, function keys,
// Ctrl with a letter); nothing for keys whose character arrives as text input instead.
std::optional<Keyboard::Stroke> map_key(SDL_Keycode key, Uint16 modifiers);

// The largest 4:3 rectangle centred in an output of the given size.
SDL_Rect letterbox(int output_width, int output_height);

struct WindowDeleter {
  void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};
struct RendererDeleter {
  void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
};
struct TextureDeleter {
  void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
};

class SdlMachine : public Machine {
 public:
  explicit SdlMachine(GlyphSet glyphs);
  ~SdlMachine() override;
  SdlMachine(const SdlMachine&) = delete;
  SdlMachine& operator=(const SdlMachine&) = delete;

  int display_code() override;
  void console_line(std::string_view text) override;
  bool ctrl_held() override;
  bool reset_mouse() override;
  MouseMotion read_mouse_motion() override;
  int read_button_presses(MouseButton button) override;
  bool button_held(MouseButton button) override;
  std::uint64_t milliseconds() override;
  LocalTime local_time() override;
  void wait_for_input(int max_ms) override;

 protected:
  void poll_events() override;

 private:
  void open_window();
  bool has_window() const { return window_ != nullptr; }
  void handle(const SDL_Event& event);
  void handle_text(const char* utf8);
  void handle_motion(int x_relative, int y_relative);
  void pump_events();
  void present();
  void read_standard_input(int max_ms);

  GlyphSet glyphs_;
  bool sdl_started_ = false;
  std::unique_ptr<SDL_Window, WindowDeleter> window_;
  std::unique_ptr<SDL_Renderer, RendererDeleter> renderer_;
  std::unique_ptr<SDL_Texture, TextureDeleter> text_texture_;
  std::unique_ptr<SDL_Texture, TextureDeleter> graphics_texture_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::uint64_t last_pump_ms_ = 0;
  std::uint64_t last_present_ms_ = 0;
  // Motion in 640 x 400 logical pixels, with the fraction that has not yet made a whole one.
  double motion_x_ = 0.0;
  double motion_y_ = 0.0;
  int left_presses_ = 0;
  int right_presses_ = 0;
  enum class StandardInput { open, ending, ended };
  StandardInput input_ = StandardInput::open;
};

// The window machine (or, without a display, the terminal fallback described above).
std::unique_ptr<Machine> make_sdl_machine(GlyphSet glyphs);

}  // namespace korvand::platform::sdl
