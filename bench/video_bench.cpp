// Drawing and coding full-screen frames. Drawing must fit in a playback frame period; its speed
// is given as a ratio to copying the 64 000 bytes of a screen in the same run, which keeps the
// figure comparable across machines.
//
//   video_bench --benchmark_counters_tabular=true

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "video/video_format.h"

namespace {

using korvand::video::Screen;
using korvand::video::VideoFrame;

// A rendered-looking picture: shaded disks over a gradient, the kind of frame a compile makes.
Screen shaded_picture() {
  Screen screen{};
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      int colour = 16 + y / 13;
      for (int disk = 0; disk < 5; ++disk) {
        const int cx = 40 + disk * 60, cy = 60 + (disk % 2) * 70, r = 35;
        const int dx = x - cx, dy = y - cy;
        if (dx * dx + dy * dy < r * r) {
          colour = 32 + disk * 32 + static_cast<int>(std::sqrt(dx * dx + dy * dy)) * 15 / r;
        }
      }
      screen[static_cast<std::size_t>(y * 320 + x)] = static_cast<std::uint8_t>(colour);
    }
  }
  return screen;
}

// Noise of 16 colours: mostly literals, close to the largest key frame that fits.
Screen noisy_picture() {
  std::mt19937 rng(1);
  Screen screen{};
  for (auto& p : screen) p = static_cast<std::uint8_t>(rng() % 16);
  return screen;
}

Screen solid_picture() {
  Screen screen{};
  screen.fill(9);
  return screen;
}

Screen picture(int kind) {
  switch (kind) {
    case 0:
      return shaded_picture();
    case 1:
      return noisy_picture();
    default:
      return solid_picture();
  }
}

const char* picture_name(int kind) {
  static const char* names[] = {"shaded", "noise16", "solid"};
  return names[kind];
}

VideoFrame key_frame(const Screen& screen) {
  korvand::platform::QuietChannel channel;
  return korvand::video::encode_key_frame(screen, channel);
}

void BM_CopyScreen(benchmark::State& state) {
  const Screen source = shaded_picture();
  Screen target{};
  for (auto _ : state) {
    std::memcpy(target.data(), source.data(), source.size());
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CopyScreen);

// Frames drawn a second, and how many screen copies the same time would allow: a ratio of 1
// means drawing a frame costs as much as copying the screen.
void BM_DrawKeyFrame(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  state.SetLabel(picture_name(kind));
  const VideoFrame frame = key_frame(picture(kind));
  Screen target{}, copy{};
  const Screen source = picture(kind);
  using clock = std::chrono::steady_clock;
  clock::duration drawing{}, copying{};
  for (auto _ : state) {
    const auto t0 = clock::now();
    for (int i = 0; i < 16; ++i) {
      korvand::video::draw_video_frame(target, frame);
      benchmark::DoNotOptimize(target.data());
      benchmark::ClobberMemory();
    }
    const auto t1 = clock::now();
    for (int i = 0; i < 16; ++i) {
      std::memcpy(copy.data(), source.data(), source.size());
      benchmark::DoNotOptimize(copy.data());
      benchmark::ClobberMemory();
    }
    const auto t2 = clock::now();
    drawing += t1 - t0;
    copying += t2 - t1;
  }
  const double draw_s = std::chrono::duration<double>(drawing).count();
  const double copy_s = std::chrono::duration<double>(copying).count();
  const double frames = 16.0 * static_cast<double>(state.iterations());
  state.counters["frames/s"] = frames / draw_s;
  state.counters["copies/s"] = frames / copy_s;
  state.counters["draw/copy time"] = draw_s / copy_s;
  state.counters["bytes"] = frame.size();
}
BENCHMARK(BM_DrawKeyFrame)->DenseRange(0, 2);

void BM_CodeKeyFrame(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  state.SetLabel(picture_name(kind));
  const Screen screen = picture(kind);
  for (auto _ : state) {
    VideoFrame frame = key_frame(screen);
    benchmark::DoNotOptimize(frame.data.data());
  }
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CodeKeyFrame)->DenseRange(0, 2);

void BM_CodeDeltaFrame(benchmark::State& state) {
  const Screen previous = shaded_picture();
  Screen screen = previous;
  std::mt19937 rng(2);
  for (int n = 0; n < 4000; ++n) screen[rng() % screen.size()] = static_cast<std::uint8_t>(rng());
  korvand::platform::QuietChannel channel;
  for (auto _ : state) {
    VideoFrame frame = korvand::video::encode_delta_frame(screen, previous, channel);
    benchmark::DoNotOptimize(frame.data.data());
  }
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CodeDeltaFrame);

}  // namespace
