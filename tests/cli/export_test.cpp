/*
 * Checks the way from a video file to pictures and on to an animated GIF. The fixture writes known
 * screens to a small video, and the tests read them back through the exporter. GIF output is
 * decoded with giflib and composed onto a canvas, so the comparison is between colours a viewer
 * would see rather than encoded bytes. The remaining tests take the scaling, delay, file name and
 * RGB helpers one at a time.
 */
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "cli/export.h"
#include "cli/gif_writer.h"
#include "cli/test_video.h"
#include "cli/video_frames.h"

namespace korvand::cli {
namespace {

namespace fs = std::filesystem;
using video::Screen;
using video::testing::make_screen;

using testing::test_palette;

struct VideoExport : ::testing::Test {
  fs::path directory;
  fs::path path;
  std::vector<Screen> screens = testing::test_screens();

  void SetUp() override {
    // The process number keeps test processes that run side by side out of each other's files.
    directory = fs::temp_directory_path() / ("korvand-cli-" + std::to_string(getpid()));
    fs::create_directories(directory);
    path = directory / "FILM.VDO";
    ASSERT_TRUE(testing::write_test_video(path, screens));
  }
  void TearDown() override { fs::remove_all(directory); }

  std::vector<Screen> pictures(VideoSummary& summary) const {
    std::vector<Screen> out;
    std::string error;
    EXPECT_TRUE(read_video_pictures(
        path, summary,
        [&out](int, const Screen& screen) {
          // Each screen is copied, so the result doesn't depend on what the reader does with its
          // own afterwards.
          out.push_back(screen);
          return true;
        },
        error))
        << error;
    return out;
  }
};

TEST_F(VideoExport, PicturesAreTheScreensThatWereWritten) {
  VideoSummary summary;
  // This call fills summary as well, so it has to come before the checks on the counts and
  // palette.
  EXPECT_EQ(pictures(summary), screens);
  EXPECT_EQ(summary.frames, 3);
  EXPECT_EQ(summary.key_frames, 1);
  EXPECT_EQ(summary.palette, test_palette());
}

TEST_F(VideoExport, MissingAndForeignFilesAreRefused) {
  VideoSummary summary;
  std::string error;
  const auto ignore = [](int, const Screen&) { return true; };
  EXPECT_FALSE(read_video_pictures(directory / "NONE.VDO", summary, ignore, error));
  EXPECT_EQ(error, "no such file");
  const auto text = directory / "TEXT.VDO";
  {
    // The inner scope closes the stream, which flushes the text to disk before the reader opens
    // it.
    std::ofstream out(text);
    out << "hello, not a video\n";
  }
  EXPECT_FALSE(read_video_pictures(text, summary, ignore, error));
}

TEST(ScaledPicture, EveryPixelBecomesABlock) {
  // Neighbours differ by 7 across and by 3 down, modulo 256, so a picture shifted by one pixel or
  // row would not match.
  const Screen screen = make_screen([](int x, int y) { return (x * 7 + y * 3) % 256; });
  const auto image = scaled_picture(screen, test_palette(), 3);
  ASSERT_EQ(image.width, 960);
  ASSERT_EQ(image.height, 600);
  for (const auto& [x, y] : {std::pair{0, 0}, {319, 199}, {17, 123}}) {
    for (int dy = 0; dy < 3; ++dy) {
      for (int dx = 0; dx < 3; ++dx) {
        // For x 17, y 123, dx 2 and dy 1 the index is 370 * 960 + 53 = 355253, which must equal
        // screen byte 123 * 320 + 17 = 39377.
        EXPECT_EQ(image.pixels[static_cast<std::size_t>((3 * y + dy) * 960 + 3 * x + dx)],
                  screen[static_cast<std::size_t>(y * 320 + x)]);
      }
    }
  }
  EXPECT_EQ(image.palette[1], (platform::Rgb8{4, 0, 250}));
}

// Reads a GIF from memory and composes its frames as a player would (no disposal).
struct DecodedGif {
  int width = 0;
  int height = 0;
  std::vector<std::vector<platform::Rgb8>> frames;
  std::vector<int> delays;
  bool loops = false;
};

int read_from_memory(GifFileType* gif, GifByteType* out, int length) {
  // The pair holds the next unread byte and the number of bytes left. Both move on with each call,
  // and at the end of the data a short count or 0 is returned.
  auto* source = static_cast<std::pair<const std::uint8_t*, std::size_t>*>(gif->UserData);
  const std::size_t n = std::min(static_cast<std::size_t>(length), source->second);
  std::copy(source->first, source->first + n, out);
  source->first += n;
  source->second -= n;
  return static_cast<int>(n);
}

DecodedGif decode_gif(const std::vector<std::uint8_t>& bytes) {
  DecodedGif result;
  // The decoder keeps a pointer to this pair, so it must live until DGifCloseFile.
  std::pair<const std::uint8_t*, std::size_t> source{bytes.data(), bytes.size()};
  int error = 0;
  GifFileType* gif = DGifOpen(&source, read_from_memory, &error);
  EXPECT_NE(gif, nullptr);
  if (gif == nullptr) return result;
  EXPECT_EQ(DGifSlurp(gif), GIF_OK);
  result.width = gif->SWidth;
  result.height = gif->SHeight;
  // One canvas serves all images: where an image covers only part of the screen, the rest still
  // shows the frames before it.
  std::vector<platform::Rgb8> canvas(static_cast<std::size_t>(gif->SWidth) * gif->SHeight);
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    // An image's own colour map takes precedence over the global one.
    const ColorMapObject* map =
        image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
    for (int y = 0; y < image.ImageDesc.Height; ++y) {
      for (int x = 0; x < image.ImageDesc.Width; ++x) {
        const GifColorType c = map->Colors[image.RasterBits[y * image.ImageDesc.Width + x]];
        // The raster is indexed by the image's own width, the canvas by the screen's width after
        // adding the image's left and top.
        canvas[static_cast<std::size_t>((image.ImageDesc.Top + y) * gif->SWidth +
                                        image.ImageDesc.Left + x)] = {c.Red, c.Green, c.Blue};
      }
    }
    result.frames.push_back(canvas);
    // Zeroed for each image, so one without a control block reports a delay of 0 and not the delay
    // of the image before.
    GraphicsControlBlock control{};
    DGifSavedExtensionToGCB(gif, i, &control);
    result.delays.push_back(control.DelayTime);
    for (int e = 0; e < image.ExtensionBlockCount; ++e) {
      const ExtensionBlock& block = image.ExtensionBlocks[e];
      // The stored bytes have no terminating zero, so the length is tested first and then given
      // explicitly.
      if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
          std::string(reinterpret_cast<const char*>(block.Bytes), 11) == "NETSCAPE2.0") {
        result.loops = true;
      }
    }
  }
  DGifCloseFile(gif, &error);
  return result;
}

std::vector<platform::Rgb8> through_palette(const platform::IndexedImage& image) {
  std::vector<platform::Rgb8> out;
  for (const auto pixel : image.pixels) out.push_back(image.palette[pixel]);
  return out;
}

TEST_F(VideoExport, GifFramesMatchTheVideoThroughThePalette) {
  for (const int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    VideoSummary summary;
    const auto shown = pictures(summary);
    GifEncoder encoder(320 * scale, 200 * scale, palette_colours(summary.palette), gif_delay(12.5));
    for (const auto& screen : shown) {
      ASSERT_TRUE(encoder.add_frame(scaled_picture(screen, summary.palette, scale).pixels))
          << encoder.error();
    }
    std::vector<std::uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(encoder.finish(bytes, error)) << error;

    const DecodedGif gif = decode_gif(bytes);
    EXPECT_EQ(gif.width, 320 * scale);
    EXPECT_EQ(gif.height, 200 * scale);
    ASSERT_EQ(gif.frames.size(), shown.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
      // Both sides are resolved to colours, so the encoder is free to number its palette
      // differently.
      EXPECT_EQ(gif.frames[i], through_palette(scaled_picture(shown[i], summary.palette, scale)))
          << "frame " << i;
    }
    // 12.5 frames a second is 100 / 12.5 = 8 hundredths, once for each of the three frames.
    EXPECT_EQ(gif.delays, std::vector<int>(3, 8));
    EXPECT_TRUE(gif.loops);
  }
}

TEST(GifEncoder, AnUnchangedFrameStillCounts) {
  // All entries share one colour and both frames are identical, so an encoder that dropped frames
  // without a visible change would return one instead of two.
  const std::vector<platform::Rgb8> palette(256, platform::Rgb8{1, 2, 3});
  GifEncoder encoder(4, 2, palette, 10);
  const std::vector<std::uint8_t> pixels(8, 0);
  EXPECT_TRUE(encoder.add_frame(pixels));
  EXPECT_TRUE(encoder.add_frame(pixels));
  std::vector<std::uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(encoder.finish(bytes, error)) << error;
  EXPECT_EQ(decode_gif(bytes).frames.size(), 2u);
}

TEST(GifEncoder, AFrameOfTheWrongSizeEndsTheFile) {
  GifEncoder encoder(4, 2, std::vector<platform::Rgb8>(16), 10);
  EXPECT_FALSE(encoder.add_frame(std::vector<std::uint8_t>(3, 0)));
  // This frame has the right 4 * 2 = 8 pixels and still fails: the first error sticks, and finish
  // reports it.
  EXPECT_FALSE(encoder.add_frame(std::vector<std::uint8_t>(8, 0)));
  std::vector<std::uint8_t> bytes;
  std::string error;
  EXPECT_FALSE(encoder.finish(bytes, error));
  EXPECT_EQ(error, "GIF frame of the wrong size");
}

TEST(GifDelay, HundredthsOfASecondWithinWhatPlayersHonour) {
  // The delay is 100 / fps, rounded: 9.1 gives 10.99 and so 11, 60 gives 1.67 and so 2. 0.001
  // would give 100000 and is held at 65535, the most a 16-bit delay can store; 0 fps, which can't
  // be divided by, gives 10.
  const std::pair<double, int> cases[] = {{10, 10}, {25, 4},        {9.1, 11},
                                          {60, 2},  {0.001, 65535}, {0, 10}};
  for (const auto& [fps, delay] : cases) EXPECT_EQ(gif_delay(fps), delay) << fps;
}

TEST(FrameFileNames, SortInFrameOrder) {
  EXPECT_EQ(frame_file_name(0), "frame0000.png");
  EXPECT_EQ(frame_file_name(9999), "frame9999.png");
  // Names compare as text, so the padding to four digits is what puts 9 before 10.
  EXPECT_LT(frame_file_name(8), frame_file_name(9));
}

TEST(RgbPixels, ThreeBytesAPixelThroughThePalette) {
  // The indices are 1 then 0, so the second palette entry has to come out first.
  platform::IndexedImage image{2, 1, {1, 0}, {{1, 2, 3}, {4, 5, 6}}};
  EXPECT_EQ(rgb_pixels(image), (std::vector<std::uint8_t>{4, 5, 6, 1, 2, 3}));
}

}  // namespace
}  // namespace korvand::cli
