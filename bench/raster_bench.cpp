// How fast fill_triangle fills large triangles, and how far that is from the memory floor: a
// plain loop that writes the same pixels (colour, depth and luster, no test, no interpolation)
// in the same run.

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "render/camera.h"
#include "render/pixels.h"
#include "render/raster.h"
#include "render/render_target.h"
#include "render/screen.h"
#include "render/transform.h"
#include "render/view_params.h"

namespace {

using korvand::render::Point3;
using korvand::render::ViewParams;
using namespace korvand::render;

constexpr Ink ink{37, 1};

// Two triangles that together cover most of the window, at depth z: the coordinates grow with z
// so that the picture stays the same while every fill lies nearer than the one before and so
// passes the depth test at every pixel, as a new surface would.
struct Quad {
  std::array<Point3, 3> first;
  std::array<Point3, 3> second;
};

Quad quad_at(const ViewParams& view, float z) {
  const auto at = [&](double sx, double sy) {
    return Point3{static_cast<float>(sx * z / view.scale_x),
                  static_cast<float>(sy * z / view.scale_y), z};
  };
  return {{at(-150, -95), at(150, -90), at(140, 95)}, {at(-150, -95), at(140, 95), at(-145, 92)}};
}

void fill_quad(RenderTarget& target, const Quad& q, const ViewParams& view) {
  fill_triangle(target, q.first[0], q.first[1], q.first[2], ink, view);
  fill_triangle(target, q.second[0], q.second[1], q.second[2], ink, view);
}

ViewParams view_for(float quality) {
  CameraView camera;
  set_camera_scales(camera, default_focus, default_aspect);
  return korvand::render::make_view_params(camera.scale_x, camera.scale_y, quality);
}

// The pixels one fill of the quad writes, as runs of consecutive indices.
struct Run {
  int first;
  int end;
};

std::vector<Run> filled_runs(const ViewParams& view) {
  auto target = make_render_target();
  fill_quad(*target, quad_at(view, 1000.0f), view);
  std::vector<Run> runs;
  for (int k = 0; k < screen_size; ++k) {
    if (target->screen[static_cast<std::size_t>(k)] == 0) continue;
    if (!runs.empty() && runs.back().end == k) {
      ++runs.back().end;
    } else {
      runs.push_back({k, k + 1});
    }
  }
  return runs;
}

std::int64_t pixel_count(const std::vector<Run>& runs) {
  std::int64_t count = 0;
  for (const Run& run : runs) count += run.end - run.first;
  return count;
}

// The floor: the stores of the depth-tested plot, unconditionally.
void plain_write(RenderTarget& target, const std::vector<Run>& runs, float z) {
  for (const Run& run : runs) {
    for (int k = run.first; k < run.end; ++k) {
      const auto index = static_cast<std::size_t>(k);
      const int shift = 2 * (k & 3);
      std::uint8_t& bits = target.luster[index >> 2];
      bits = static_cast<std::uint8_t>((bits & ~(3 << shift)) | (ink.luster << shift));
      target.screen[index] = ink.colour;
      target.depth[index] = z;
    }
  }
}

// Steps the depth down from 1e4 by 0.01 a fill; once near, starts again on a fresh depth buffer.
class Depths {
 public:
  float next(benchmark::State& state, RenderTarget& target) {
    z_ -= 0.01f;
    if (z_ < 10.0f) {
      state.PauseTiming();
      reset_depth_memory(target);
      z_ = 1e4f;
      state.ResumeTiming();
    }
    return z_;
  }

 private:
  float z_ = 1e4f;
};

void BM_FillTriangle(benchmark::State& state) {
  const ViewParams view = view_for(static_cast<float>(state.range(0)));
  const std::int64_t pixels = pixel_count(filled_runs(view));
  auto target = make_render_target();
  Depths depths;
  for (auto _ : state) {
    fill_quad(*target, quad_at(view, depths.next(state, *target)), view);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * pixels);
  state.counters["pixels"] = static_cast<double>(pixels);
}
BENCHMARK(BM_FillTriangle)->Arg(0)->Arg(5)->Arg(9);

void BM_PlainWrite(benchmark::State& state) {
  const std::vector<Run> runs = filled_runs(view_for(0.0f));
  auto target = make_render_target();
  Depths depths;
  for (auto _ : state) {
    plain_write(*target, runs, depths.next(state, *target));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * pixel_count(runs));
}
BENCHMARK(BM_PlainWrite);

// Both in one loop, timed apart, so that the ratio compares the two under the same conditions.
void BM_FillOverPlain(benchmark::State& state) {
  using clock = std::chrono::steady_clock;
  const ViewParams view = view_for(static_cast<float>(state.range(0)));
  const std::vector<Run> runs = filled_runs(view);
  auto target = make_render_target();
  Depths depths;
  clock::duration fill{};
  clock::duration plain{};
  for (auto _ : state) {
    const float z = depths.next(state, *target);
    const auto start = clock::now();
    fill_quad(*target, quad_at(view, z), view);
    benchmark::ClobberMemory();
    const auto middle = clock::now();
    plain_write(*target, runs, z);  // the same depth: the next fill still passes the test
    benchmark::ClobberMemory();
    plain += clock::now() - middle;
    fill += middle - start;
  }
  const double pixels = static_cast<double>(pixel_count(runs) * state.iterations());
  const double fill_seconds = std::chrono::duration<double>(fill).count();
  const double plain_seconds = std::chrono::duration<double>(plain).count();
  state.counters["fill_Mpx_s"] = pixels / fill_seconds / 1e6;
  state.counters["plain_Mpx_s"] = pixels / plain_seconds / 1e6;
  state.counters["fill_over_plain"] = fill_seconds / plain_seconds;
}
BENCHMARK(BM_FillOverPlain)->Arg(0)->Arg(5)->Arg(9);

}  // namespace
