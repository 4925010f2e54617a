/*
 * Checks two steps of producing a picture: video memory rendered to an IndexedImage, and an
 * IndexedImage written as PNG. The writing tests work in a TempDirectory; decode reads the written
 * file back through libpng, so the result is judged by another reader than the code under test.
 * The rendering tests set registers, cells or pixels directly in VideoMemory and compare chosen
 * pixels and palette entries.
 */
#include "platform/picture.h"

#include <gtest/gtest.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

namespace korvand::platform {
namespace {

namespace fs = std::filesystem;

class TempDirectory {
 public:
  TempDirectory() {
    std::string pattern = (fs::temp_directory_path() / "korvand-picture-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real name only after the call. On
    // failure path_ stays empty and the destructor finds nothing to remove.
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempDirectory() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

struct Decoded {
  bool ok = false;
  int bit_depth = 0;
  int colour_type = 0;
  IndexedImage image;
};

// Reads with libpng's own decoder, without transformations. Only plain data lives across the
// setjmp; the image is filled after libpng has finished.
bool read_raw(std::FILE* file, png_structp png, png_infop info, int& depth, int& type) {
  // libpng reports errors by jumping back here, which is only valid while this function is still
  // running. The reading calls therefore stand below it in the same function.
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  png_init_io(png, file);
  png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  depth = png_get_bit_depth(png, info);
  type = png_get_color_type(png, info);
  return true;
}

Decoded decode(const fs::path& path) {
  Decoded out;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return out;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (read_raw(file, png, info, out.bit_depth, out.colour_type)) {
    out.ok = true;
    out.image.width = static_cast<int>(png_get_image_width(png, info));
    out.image.height = static_cast<int>(png_get_image_height(png, info));
    png_colorp palette = nullptr;
    int count = 0;
    // Palette and rows belong to info, so both are copied before png_destroy_read_struct frees
    // them.
    if (png_get_PLTE(png, info, &palette, &count) != 0) {
      for (int i = 0; i < count; ++i) {
        out.image.palette.push_back({palette[i].red, palette[i].green, palette[i].blue});
      }
    }
    png_bytepp rows = png_get_rows(png, info);
    for (int y = 0; y < out.image.height; ++y) {
      // At 8 bits per index a row holds one byte per pixel, so its first width bytes are the
      // indices.
      out.image.pixels.insert(out.image.pixels.end(), rows[y], rows[y] + out.image.width);
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return out;
}

TEST(Picture, WrittenPngDecodesToTheSameIndicesAndPalette) {
  TempDirectory dir;
  IndexedImage image;
  image.width = 37;  // odd sizes catch row stride faults
  image.height = 11;
  // Red and green differ in every entry, so swapped channels show: entry 100 is {100, 155, 188},
  // as 700 wraps to 188.
  for (int i = 0; i < 256; ++i) {
    image.palette.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                             static_cast<std::uint8_t>(i * 7)});
  }
  for (int i = 0; i < image.width * image.height; ++i) {
    // 13 is odd, so the first 256 pixels take every index once.
    image.pixels.push_back(static_cast<std::uint8_t>(i * 13 % 256));
  }
  std::string error;
  ASSERT_TRUE(write_png(dir.path() / "out.png", image, error)) << error;
  const Decoded decoded = decode(dir.path() / "out.png");
  ASSERT_TRUE(decoded.ok);
  EXPECT_EQ(decoded.bit_depth, 8);
  EXPECT_EQ(decoded.colour_type, PNG_COLOR_TYPE_PALETTE);
  EXPECT_EQ(decoded.image.width, image.width);
  EXPECT_EQ(decoded.image.height, image.height);
  EXPECT_EQ(decoded.image.palette, image.palette);
  EXPECT_EQ(decoded.image.pixels, image.pixels);
}

TEST(Picture, WritingFailsWithAMessage) {
  TempDirectory dir;
  // The image itself is valid, which leaves the missing directory as the cause of failure.
  IndexedImage image{2, 2, {0, 1, 1, 0}, {{0, 0, 0}, {255, 255, 255}}};
  std::string error;
  EXPECT_FALSE(write_png(dir.path() / "no" / "such" / "dir.png", image, error));
  EXPECT_NE(error.find("dir.png"), std::string::npos) << error;

  // 4 x 4 needs 16 indices and gets two; the refusal must leave no file behind.
  IndexedImage short_pixels{4, 4, {0, 1}, {{0, 0, 0}}};
  error.clear();
  EXPECT_FALSE(write_png(dir.path() / "short.png", short_pixels, error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(fs::exists(dir.path() / "short.png"));
}

TEST(Picture, TextScreenDrawsGlyphsInAttributeColours) {
  VideoMemory video;
  set_text_mode(video);
  // Slot 3 shows register 40 through its palette register.
  video.palette_registers[3] = 40;
  video.colour_registers[40] = {10, 20, 63};
  GlyphSet glyphs;
  // "A" is its left half; it stands at column 6, row 3 and in the last cell.
  glyphs.glyphs['A'] = {0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0};
  video.text[2 * text_columns + 5] = {'A', 0x3E};
  video.text[49 * text_columns + 79] = {'A', 0xC1};

  const IndexedImage image = render_text_screen(video, glyphs);
  ASSERT_EQ(image.width, 640);
  ASSERT_EQ(image.height, 400);
  ASSERT_EQ(image.palette.size(), 16u);
  // A 6-bit level v becomes v * 255 / 63 rounded down: 20 gives 80.95, so 80.
  EXPECT_EQ(image.palette[3], (Rgb8{40, 80, 255}));
  EXPECT_EQ(image.palette[0], (Rgb8{0, 0, 0}));
  const auto at = [&](int x, int y) { return image.pixels[static_cast<std::size_t>(y * 640 + x)]; };
  // Column 5, row 2 covers x 40 to 47 and y 16 to 23. Attribute 0x3E is foreground 14 on
  // background 3, and 0xF0 sets the left four pixels.
  for (int y = 16; y < 24; ++y) {
    for (int x = 40; x < 48; ++x) EXPECT_EQ(at(x, y), x < 44 ? 14 : 3) << x << "," << y;
  }
  EXPECT_EQ(at(632, 392), 1);
  EXPECT_EQ(at(639, 399), 12);
  // A cleared cell: blank in attribute 0x07 shows background slot 0 everywhere.
  EXPECT_EQ(at(0, 0), 0);
  EXPECT_EQ(at(39, 23), 0);
  EXPECT_EQ(at(48, 16), 0);
}

TEST(Picture, GraphicsScreenUsesTheColourRegisters) {
  VideoMemory video;
  set_graphics_mode(video);
  video.colour_registers[200] = {63, 32, 1};
  video.pixels[199 * graphics_width + 319] = 200;
  video.pixels[0] = 7;
  const GlyphSet glyphs;
  const IndexedImage image = render_screen(video, glyphs);
  ASSERT_EQ(image.width, 320);
  ASSERT_EQ(image.height, 200);
  ASSERT_EQ(image.palette.size(), 256u);
  EXPECT_EQ(image.palette[200], (Rgb8{255, 129, 4}));
  EXPECT_EQ(image.pixels.back(), 200);
  EXPECT_EQ(image.pixels.front(), 7);

  // Only the mode changes, so the wider result shows that render_screen chooses by it.
  video.mode = DisplayMode::text;
  EXPECT_EQ(render_screen(video, glyphs).width, 640);
}

}  // namespace
}  // namespace korvand::platform
