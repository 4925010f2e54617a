#include "platform/platform.h"

namespace korvand::platform {

std::array<Rgb6, 256> default_colour_registers() {
  // The sixteen text colours: the low three bits pick blue, green and red at 2/3 intensity,
  // bit 3 adds 1/3 to all; brown is dark yellow with half its green.
  std::array<Rgb6, 256> registers{};
  for (int i = 0; i < 16; ++i) {
    const auto base = [&](int bit) { return static_cast<std::uint8_t>((i & bit) ? 42 : 0); };
    const std::uint8_t bright = (i & 8) ? 21 : 0;
    Rgb6 c{static_cast<std::uint8_t>(base(4) + bright), static_cast<std::uint8_t>(base(2) + bright),
           static_cast<std::uint8_t>(base(1) + bright)};
    if (i == 6) c.green = 21;
    registers[static_cast<std::size_t>(i)] = c;
  }
  for (int i = 16; i < 256; ++i) {
    const auto grey = static_cast<std::uint8_t>((i - 16) * 63 / 239);
    registers[static_cast<std::size_t>(i)] = {grey, grey, grey};
  }
  return registers;
}

namespace {
void reset_registers(VideoMemory& video) {
  if (!video.default_palette_loading) return;
  video.colour_registers = default_colour_registers();
  for (int slot = 0; slot < 16; ++slot) {
    video.palette_registers[static_cast<std::size_t>(slot)] = static_cast<std::uint8_t>(slot);
  }
}
}  // namespace

void set_text_mode(VideoMemory& video) {
  video.mode = DisplayMode::text;
  video.text.fill(TextCell{});
  reset_registers(video);
}

void set_graphics_mode(VideoMemory& video) {
  video.mode = DisplayMode::graphics;
  video.pixels.fill(0);
  reset_registers(video);
}

Rgb6 slot_colour(const VideoMemory& video, int slot) {
  return video.colour_registers[video.palette_registers[static_cast<std::size_t>(slot & 15)]];
}

}  // namespace korvand::platform
