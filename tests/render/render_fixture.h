#pragma once
// What the render tests share: a frame to draw into, the default camera's view, pixel sets, and
// pictures of scenes for a person to look at.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "environment/environment.h"
#include "language/detail_fixture.h"
#include "platform/picture.h"
#include "render/camera.h"
#include "render/pixels.h"
#include "render/raster.h"
#include "render/render_target.h"
#include "render/screen.h"
#include "render/transform.h"
#include "render/view_params.h"

namespace korvand::render::testing {

using language::testing::DetailRun;
using language::testing::RecordingChannel;
using language::testing::TestLine;
using render::Point3;

// The camera runner's defaults: focus 0.6, aspect 0.8.
inline CameraView default_camera() {
  CameraView camera;
  set_camera_scales(camera, default_focus, default_aspect);
  return camera;
}

inline ViewParams default_view(float quality = 0.0f) {
  const CameraView camera = default_camera();
  return render::make_view_params(camera.scale_x, camera.scale_y, quality);
}

// A frame's target on the heap, as the drivers make it.
struct Frame {
  std::unique_ptr<RenderTarget> owner = make_render_target();
  RenderTarget& target = *owner;
};

inline std::vector<int> drawn_pixels(const Screen& screen) {
  std::vector<int> pixels;
  for (int k = 0; k < screen_size; ++k) {
    if (screen[static_cast<std::size_t>(k)] != 0) pixels.push_back(k);
  }
  return pixels;
}

inline int drawn_count(const Screen& screen) {
  return static_cast<int>(drawn_pixels(screen).size());
}

// Writes the screen as a PNG in the default colour chart into the directory named by
// KORVAND_SCENE_DIR, when it is set; the tests check the scenes by their properties either way.
inline void save_scene(const Screen& screen, const std::string& name) {
  const char* directory = std::getenv("KORVAND_SCENE_DIR");
  if (directory == nullptr) return;
  platform::IndexedImage image;
  image.width = screen_width;
  image.height = screen_height;
  image.pixels.assign(screen.begin(), screen.end());
  const auto chart = environment::default_color_chart();
  for (std::size_t i = 0; i < 256; ++i) {
    const auto eight_bit = [&](std::size_t c) {
      return static_cast<std::uint8_t>(chart[3 * i + c] * 255 / 63);
    };
    image.palette.push_back({eight_bit(0), eight_bit(1), eight_bit(2)});
  }
  std::string error;
  EXPECT_TRUE(write_png(std::filesystem::path(directory) / (name + ".png"), image, error)) << error;
}

// FNV-1a over the screen bytes and the bytes of the depth of every pixel: a golden value says
// "unchanged", on every machine alike.
inline std::uint64_t frame_hash(const RenderTarget& target) {
  std::uint64_t hash = 14695981039346656037ull;
  const auto add = [&](const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
  };
  add(target.screen.data(), target.screen.size());
  add(target.depth.data(), sizeof target.depth);
  return hash;
}

}  // namespace korvand::render::testing
