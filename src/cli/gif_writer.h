#pragma once
// Animated GIF in memory: one palette for the whole file, looping forever, every frame the same
// delay. Frames after the first store only the rectangle that changed.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/picture.h"

struct GifFileType;

namespace korvand::cli {

class GifEncoder {
 public:
  // delay in hundredths of a second; palette of at most 256 colours.
  GifEncoder(int width, int height, const std::vector<platform::Rgb8>& palette, int delay);
  ~GifEncoder();
  GifEncoder(const GifEncoder&) = delete;
  GifEncoder& operator=(const GifEncoder&) = delete;

  // pixels: width * height palette indices, top row first.
  bool add_frame(const std::vector<std::uint8_t>& pixels);
  // The file's bytes; the encoder takes no more frames afterwards.
  bool finish(std::vector<std::uint8_t>& bytes, std::string& error);
  const std::string& error() const { return error_; }

 private:
  struct Closer {
    void operator()(GifFileType* gif) const;
  };
  bool check(int status, const char* what);
  bool put_rectangle(const std::vector<std::uint8_t>& pixels, int left, int top, int width,
                     int height);

  int width_;
  int height_;
  int delay_;
  std::vector<std::uint8_t> bytes_;
  std::vector<std::uint8_t> previous_;
  std::string error_;
  std::unique_ptr<GifFileType, Closer> gif_;
};

// The delay of a frame at frames a second, in the hundredths of a second GIF counts in. Players
// slow down delays below 2, so faster rates come out at 50 a second.
int gif_delay(double frames_per_second);

// A still picture as a GIF file of one frame, saved whole or not at all.
bool write_gif(const std::filesystem::path& path, const platform::IndexedImage& image,
               std::string& error);

}  // namespace korvand::cli
