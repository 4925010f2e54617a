#pragma once
// Pictures of the screen as the window shows it: for snapshots, tests and the window itself.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/glyphs.h"
#include "platform/platform.h"

namespace korvand::platform {

struct Rgb8 {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  bool operator==(const Rgb8&) const = default;
};

struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // width * height palette indices, top row first
  std::vector<Rgb8> palette;
};

// 640 x 400: every cell's glyph in its foreground slot on its background slot; the palette has
// 16 entries, the slots' colours through the palette registers.
IndexedImage render_text_screen(const VideoMemory& video, const GlyphSet& glyphs);
// 320 x 200 with the 256 colour registers as palette.
IndexedImage render_graphics_screen(const VideoMemory& video);
// Whichever screen the current mode shows.
IndexedImage render_screen(const VideoMemory& video, const GlyphSet& glyphs);

// An 8-bit paletted PNG in memory; false with the reason in error.
bool encode_png(const IndexedImage& image, std::vector<std::uint8_t>& bytes, std::string& error);
// Saves an 8-bit paletted PNG as write_file_atomically does; false with a message in error
// ("cannot write PATH: reason") when it cannot.
bool write_png(const std::filesystem::path& path, const IndexedImage& image, std::string& error);

}  // namespace korvand::platform
