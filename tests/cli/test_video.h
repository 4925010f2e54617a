#pragma once
// A small video file written with the video module, for the command line's tests.

#include <filesystem>
#include <vector>

#include "video/screens.h"
#include "video/video_file.h"

namespace korvand::cli::testing {

inline video::Palette test_palette() {
  video::Palette palette{};
  for (std::size_t i = 0; i < palette.size(); ++i) {
    palette[i] = {static_cast<std::uint8_t>(i % 64), static_cast<std::uint8_t>(i / 4),
                  static_cast<std::uint8_t>(63 - i % 64)};
  }
  return palette;
}

// Three pictures: stripes, the stripes with a square, the stripes with a smaller square
// elsewhere.
inline std::vector<video::Screen> test_screens() {
  using video::testing::pixel;
  const video::Screen stripes =
      video::testing::make_screen([](int x, int y) { return (x / 8 + y / 5) % 200; });
  video::Screen with_square = stripes;
  for (int y = 50; y < 90; ++y) {
    for (int x = 100; x < 170; ++x) pixel(with_square, x, y) = 255;
  }
  video::Screen moved = stripes;
  for (int y = 120; y < 130; ++y) {
    for (int x = 10; x < 20; ++x) pixel(moved, x, y) = 7;
  }
  return {stripes, with_square, moved};
}

// The screens as a key frame and deltas; false when the writer raised a code.
inline bool write_test_video(const std::filesystem::path& path,
                             const std::vector<video::Screen>& screens) {
  std::filesystem::remove(path);
  video::testing::TestChannel channel;
  video::write_key_frame(screens[0], test_palette(), path, channel);
  for (std::size_t i = 1; i < screens.size(); ++i) {
    video::write_delta_frame(screens[i], screens[i - 1], path, channel);
  }
  return !channel.code;
}

}  // namespace korvand::cli::testing
