// Drawing mode 0 at full load: a sphere that covers about a quarter of the screen, swept in
// adaptive points. Reports the points plotted per second and the overdraw factor (points plotted
// per distinct pixel set) at a low, the default and a high quality.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "execution/executor.h"
#include "language/blocks.h"
#include "platform/break_channel.h"
#include "render/camera.h"
#include "render/render_target.h"

namespace {

using namespace korvand;

// Counts the adaptive points that land inside the window, the ones the plot draws.
class PlottedPoints : public execution::MeshObserver {
 public:
  explicit PlottedPoints(const render::CameraView& camera) : camera_(camera) {}
  void triangle(const render::Point3&, const render::Point3&, const render::Point3&) override {}
  void line(const render::Point3&, const render::Point3&) override {}
  void point(const render::Point3& p) override {
    if (!(p.z >= 1.0f)) return;
    const render::ScreenPoint s = render::project(p, camera_);
    plotted += s.sx >= -159.9f && s.sx <= 159.9f && s.sy >= -99.9f && s.sy <= 99.9f;
  }
  long plotted = 0;

 private:
  const render::CameraView& camera_;
};

// Seen from 10 away, radius 1.54 projects to about 80 x 64 pixels of radius: 16 000 pixels.
void BM_AdaptiveSphere(benchmark::State& state) {
  const auto quality = static_cast<float>(state.range(0));
  std::vector<language::DetailLine> lines;
  for (const char* text : {"SPHERE A, B AT 0, 0, 10 SIZE 1.54", " COLOR 40 + B * 4"}) {
    language::DetailLine line{text, {}};
    line.tokens = language::tokenize_line(line.text).value_or(language::TokenLine(1));
    lines.push_back(std::move(line));
  }
  platform::QuietChannel channel;
  language::DrawState draw_state;
  language::link_blocks(draw_state, lines, channel);
  language::link_draw_loops(draw_state, lines, channel);
  render::CameraView camera;
  render::set_camera_scales(camera, render::default_focus, render::default_aspect);
  render::PositionList placement;
  language::AnimationGlobals globals;
  std::unique_ptr<render::RenderTarget> target = render::make_render_target();

  long plotted = 0;
  long pixels = 0;
  for (auto _ : state) {
    state.PauseTiming();
    render::reset_depth_memory(*target);
    target->screen.fill(0);
    draw_state.colour = 40;
    draw_state.luster = 1;
    draw_state.quality = quality;
    draw_state.mode = 0;
    language::RunContext context{channel, target->screen, {}};
    PlottedPoints counter(camera);
    execution::PartInputs inputs{draw_state, &globals, context, *target, camera,
                                 placement,  {},       {},      &counter};
    state.ResumeTiming();

    execution::execute_object_part(lines, inputs);

    state.PauseTiming();
    plotted += counter.plotted;
    for (std::uint8_t p : target->screen) pixels += p != 0;
    state.ResumeTiming();
  }
  state.counters["points_per_second"] =
      benchmark::Counter(static_cast<double>(plotted), benchmark::Counter::kIsRate);
  state.counters["pixels"] = static_cast<double>(pixels) / static_cast<double>(state.iterations());
  state.counters["overdraw"] = static_cast<double>(plotted) / static_cast<double>(pixels);
}
BENCHMARK(BM_AdaptiveSphere)->Arg(0)->Arg(5)->Arg(9)->Unit(benchmark::kMillisecond);

}  // namespace
