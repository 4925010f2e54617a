#include "platform/picture.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <memory>

namespace korvand::platform {
namespace {

Rgb8 to_rgb8(const Rgb6& c) {
  return {to_8bit(c.red), to_8bit(c.green), to_8bit(c.blue)};
}

// Draws one cell's glyph with palette indices foreground and background.
void draw_cell(IndexedImage& image, int column, int row, const Glyph& glyph,
               std::uint8_t foreground, std::uint8_t background) {
  for (int y = 0; y < glyph_size; ++y) {
    const std::uint8_t bits = glyph[static_cast<std::size_t>(y)];
    auto* out = &image.pixels[static_cast<std::size_t>((row * glyph_size + y) * image.width +
                                                       column * glyph_size)];
    for (int x = 0; x < glyph_size; ++x) out[x] = (bits & (0x80 >> x)) ? foreground : background;
  }
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// libpng reports errors through longjmp. Everything the jump can cross lives in this plain
// record and in write_png_body below, which owns no C++ object, so no destructor is skipped.
struct PngErrorState {
  std::jmp_buf jump;
  char message[160];
};

void on_png_error(png_structp png, png_const_charp message) {
  auto* state = static_cast<PngErrorState*>(png_get_error_ptr(png));
  std::snprintf(state->message, sizeof state->message, "%s", message);
  std::longjmp(state->jump, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

// Writes the image through png and info, which the caller owns and destroys. False when libpng
// gave up; the message is in state.
bool write_png_body(png_structp png, png_infop info, std::FILE* file, PngErrorState& state,
                    const IndexedImage& image, const png_color* palette, int palette_size,
                    png_bytep* rows) {
  if (setjmp(state.jump) != 0) return false;
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
               static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette, palette_size);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, info);
  return true;
}

// Owns the write and info structures of one PNG.
class PngWriter {
 public:
  explicit PngWriter(PngErrorState& state)
      : png_(png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, on_png_error, on_png_warning)),
        info_(png_ ? png_create_info_struct(png_) : nullptr) {}
  ~PngWriter() { png_destroy_write_struct(png_ ? &png_ : nullptr, info_ ? &info_ : nullptr); }
  PngWriter(const PngWriter&) = delete;
  PngWriter& operator=(const PngWriter&) = delete;

  bool ready() const { return png_ != nullptr && info_ != nullptr; }
  png_structp png() const { return png_; }
  png_infop info() const { return info_; }

 private:
  png_structp png_;
  png_infop info_;
};

bool well_formed(const IndexedImage& image) {
  return image.width > 0 && image.height > 0 && !image.palette.empty() &&
         image.palette.size() <= 256 &&
         image.pixels.size() == static_cast<std::size_t>(image.width) * image.height;
}

}  // namespace

IndexedImage render_text_screen(const VideoMemory& video, const GlyphSet& glyphs) {
  IndexedImage image;
  image.width = text_columns * glyph_size;
  image.height = text_rows * glyph_size;
  image.pixels.resize(static_cast<std::size_t>(image.width * image.height));
  for (int slot = 0; slot < 16; ++slot) image.palette.push_back(to_rgb8(slot_colour(video, slot)));
  for (int row = 0; row < text_rows; ++row) {
    for (int column = 0; column < text_columns; ++column) {
      const TextCell& cell = video.text[static_cast<std::size_t>(row * text_columns + column)];
      draw_cell(image, column, row, glyphs.glyphs[cell.character],
                static_cast<std::uint8_t>(cell.attribute & 15),
                static_cast<std::uint8_t>(cell.attribute >> 4));
    }
  }
  return image;
}

IndexedImage render_graphics_screen(const VideoMemory& video) {
  IndexedImage image;
  image.width = graphics_width;
  image.height = graphics_height;
  image.pixels.assign(video.pixels.begin(), video.pixels.end());
  for (const Rgb6& c : video.colour_registers) image.palette.push_back(to_rgb8(c));
  return image;
}

IndexedImage render_screen(const VideoMemory& video, const GlyphSet& glyphs) {
  return video.mode == DisplayMode::text ? render_text_screen(video, glyphs)
                                         : render_graphics_screen(video);
}

bool write_png(const std::filesystem::path& path, const IndexedImage& image, std::string& error) {
  if (!well_formed(image)) {
    error = "cannot write " + path.string() + ": malformed image";
    return false;
  }
  const File file(std::fopen(path.c_str(), "wb"));
  if (!file) {
    error = "cannot create " + path.string();
    return false;
  }
  std::vector<png_color> palette;
  for (const Rgb8& c : image.palette) palette.push_back({c.red, c.green, c.blue});
  std::vector<png_bytep> rows;
  // libpng takes row pointers to mutable bytes but only reads them when writing.
  auto* pixels = const_cast<png_bytep>(image.pixels.data());
  for (int y = 0; y < image.height; ++y) rows.push_back(pixels + y * image.width);

  PngErrorState state{};
  PngWriter writer(state);
  if (!writer.ready()) {
    error = "cannot write " + path.string() + ": out of memory";
    return false;
  }
  const bool written =
      write_png_body(writer.png(), writer.info(), file.get(), state, image, palette.data(),
                     static_cast<int>(palette.size()), rows.data());
  if (written && std::fflush(file.get()) == 0 && std::ferror(file.get()) == 0) return true;
  error = "cannot write " + path.string() + (written ? "" : std::string(": ") + state.message);
  // No half-written picture is left behind.
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
  return false;
}

}  // namespace korvand::platform
