/*
 * Turns video memory into indexed images and encodes those as paletted PNG. The display mode
 * selects the text or the graphics renderer; both store palette indices and leave the colours to
 * the palette. encode_png checks the image, prepares palette and row pointers and has
 * write_png_body drive libpng, whose callbacks append to a byte vector or jump back with a
 * message. write_png saves the bytes once encoding has succeeded. Where png.h is not available,
 * rendering works the same and encoding reports an error.
 */
#include "platform/picture.h"

// The browser build has no libpng: it shows pictures in the page and writes none.
#if __has_include(<png.h>)
#include <png.h>
#define KORVAND_HAVE_PNG 1
#endif

#include <csetjmp>
#include <cstdio>
#include <memory>
#include <new>

#include "platform/files.h"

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
    // The highest bit is the leftmost pixel: bits 0xC0 draw two foreground pixels and six
    // background ones.
    for (int x = 0; x < glyph_size; ++x) out[x] = (bits & (0x80 >> x)) ? foreground : background;
  }
}

#if KORVAND_HAVE_PNG
// libpng reports errors through longjmp. Everything the jump can cross lives in this plain
// record and in write_png_body below, which owns no C++ object, so no destructor is skipped.
struct PngErrorState {
  std::jmp_buf jump;
  char message[160];
};

// libpng does not allow its error handler to return, so this one ends in the jump. The message is
// copied first, cut to fit the record if it is too long.
void on_png_error(png_structp png, png_const_charp message) {
  auto* state = static_cast<PngErrorState*>(png_get_error_ptr(png));
  std::snprintf(state->message, sizeof state->message, "%s", message);
  std::longjmp(state->jump, 1);
}

// Replaces libpng's default handler, which would print warnings to stderr.
void on_png_warning(png_structp, png_const_charp) {}

// libpng hands the encoded bytes here; they are kept in memory and saved in one piece.
void on_png_bytes(png_structp png, png_bytep data, png_size_t length) {
  auto* bytes = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  bool stored = true;
  // A C++ exception must not travel through libpng's C frames, so it is caught here and turned
  // into a libpng error.
  try {
    bytes->insert(bytes->end(), data, data + length);
  } catch (const std::bad_alloc&) {
    stored = false;
  }
  // Raised after the handler has ended, because a jump out of the catch block would skip the
  // release of the exception.
  if (!stored) png_error(png, "out of memory");
}

void on_png_flush(png_structp) {}

// Writes the image through png and info, which the caller owns and destroys. False when libpng
// gave up; the message is in state.
bool write_png_body(png_structp png, png_infop info, std::vector<std::uint8_t>& bytes,
                    PngErrorState& state, const IndexedImage& image, const png_color* palette,
                    int palette_size, png_bytep* rows) {
  // Returns 0 when first called and 1 after on_png_error jumps back. The saved position is valid
  // only while this function is running, so the libpng calls that write stay inside it.
  if (setjmp(state.jump) != 0) return false;
  // The order matters: output function, header and palette have to be set before png_write_info
  // emits them, and the rows go between that and png_write_end.
  png_set_write_fn(png, &bytes, on_png_bytes, on_png_flush);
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
  // info_ is created from png_, which works because members are initialised in the order of their
  // declaration. Either may end up null, so callers check ready() first.
  explicit PngWriter(PngErrorState& state)
      : png_(png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, on_png_error, on_png_warning)),
        info_(png_ ? png_create_info_struct(png_) : nullptr) {}
  ~PngWriter() { png_destroy_write_struct(png_ ? &png_ : nullptr, info_ ? &info_ : nullptr); }
  // A copy would destroy the same libpng structures twice.
  PngWriter(const PngWriter&) = delete;
  PngWriter& operator=(const PngWriter&) = delete;

  bool ready() const { return png_ != nullptr && info_ != nullptr; }
  png_structp png() const { return png_; }
  png_infop info() const { return info_; }

 private:
  png_structp png_;
  png_infop info_;
};

#endif

// The palette limit follows from one-byte indices, and the exact pixel count keeps the row
// pointers built in encode_png inside the buffer.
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
  // The palette is indexed by attribute slot, so each pixel holds a slot number and not the number
  // of a colour register.
  for (int slot = 0; slot < 16; ++slot) image.palette.push_back(to_rgb8(slot_colour(video, slot)));
  for (int row = 0; row < text_rows; ++row) {
    for (int column = 0; column < text_columns; ++column) {
      const TextCell& cell = video.text[static_cast<std::size_t>(row * text_columns + column)];
      // The low four bits select the foreground and the high four the background: 0x1F draws slot
      // 15 on slot 1.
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
  // Pixels are copied unchanged, since the palette below lists the registers in their own order.
  image.pixels.assign(video.pixels.begin(), video.pixels.end());
  for (const Rgb6& c : video.colour_registers) image.palette.push_back(to_rgb8(c));
  return image;
}

IndexedImage render_screen(const VideoMemory& video, const GlyphSet& glyphs) {
  return video.mode == DisplayMode::text ? render_text_screen(video, glyphs)
                                         : render_graphics_screen(video);
}

#if KORVAND_HAVE_PNG
bool encode_png(const IndexedImage& image, std::vector<std::uint8_t>& bytes, std::string& error) {
  // Old contents are dropped even if encoding fails. A failure halfway can leave part of a PNG
  // here, so the bytes count only when the result is true.
  bytes.clear();
  if (!well_formed(image)) {
    error = "malformed image";
    return false;
  }
  std::vector<png_color> palette;
  for (const Rgb8& c : image.palette) palette.push_back({c.red, c.green, c.blue});
  std::vector<png_bytep> rows;
  // libpng takes row pointers to mutable bytes but only reads them when writing.
  auto* pixels = const_cast<png_bytep>(image.pixels.data());
  for (int y = 0; y < image.height; ++y) rows.push_back(pixels + y * image.width);

  // Declared before the writer, which keeps a pointer to it, and therefore destroyed after it.
  PngErrorState state{};
  PngWriter writer(state);
  if (!writer.ready()) {
    error = "out of memory";
    return false;
  }
  if (write_png_body(writer.png(), writer.info(), bytes, state, image, palette.data(),
                     static_cast<int>(palette.size()), rows.data())) {
    return true;
  }
  error = state.message;
  return false;
}
#else
bool encode_png(const IndexedImage& image, std::vector<std::uint8_t>& bytes, std::string& error) {
  bytes.clear();
  // A malformed image gets the same message as in a build with libpng; a good one is refused for
  // want of an encoder.
  error = well_formed(image) ? "this build writes no PNG" : "malformed image";
  return false;
}
#endif

bool write_png(const std::filesystem::path& path, const IndexedImage& image, std::string& error) {
  std::vector<std::uint8_t> bytes;
  // Encoding is finished before the file is touched, so an encoding error leaves an existing file
  // at that path as it was.
  if (!encode_png(image, bytes, error)) {
    error = "cannot write " + path.string() + ": " + error;
    return false;
  }
  return write_file_atomically(path, bytes, error);
}

}  // namespace korvand::platform
