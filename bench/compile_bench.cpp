// Compiling the bundled benchmark animation (BENCH.WNM of the examples the build imports from
// data/examples: a floor, a globe drawn as meshes, a moon in adaptive points, two lights) into a
// video file.
//
//   compile_bench --benchmark_counters_tabular=true
//
// Compile/N reports frames per second and the peak resident memory before and after N frames:
// nothing of a frame outlives it, so 500 frames must end where 10 did. Sections reports the
// share of each frame's time that the light pass takes.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "documents/document_files.h"
#include "documents/environment_inputs.h"
#include "environment/environment.h"
#include "runners/compile.h"
#include "runners/runners.h"

namespace {

using namespace korvand;
namespace fs = std::filesystem;

const fs::path examples = KORVAND_EXAMPLES_DIR;

// ru_maxrss is a high-water mark, in kilobytes on Linux: it does not fall when memory is freed, so
// it shows growth but not release.
long peak_resident_kb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

struct Bench {
  Bench() {
    environment::decode_configuration(environment, environment::default_configuration());
    environment::decode_font(environment, environment::default_font());
    environment.chart = environment::decode_color_chart(environment::default_color_chart());
    const fs::path out = fs::temp_directory_path() / "korvand_compile_bench";
    fs::create_directories(out);
    environment.start_directory = out;
    environment::set_directory(environment.work_directory, examples.string());
    environment::set_directory(environment.video_directory, out.string());
    std::string error;
    // A failed read only clears ok and the constructor runs on, so the job must not be used until
    // the caller has tested the flag.
    if (!documents::read_animation_file(examples / "BENCH.WNM", document, error)) ok = false;
    job.video_name = document.output_name;
    for (const auto& entry : document.objects) {
      job.objects.push_back({documents::field_text(entry.name), entry.lines});
    }
    job.camera_lines = document.camera_lines;
    job.light_lines = document.light_lines;
    job.increment = 0.25f;
    job.chart = document.chart;
  }
  environment::Environment environment;
  documents::AnimationDocument document;
  runners::AnimationJob job;
  bool ok = true;
};

void Compile(benchmark::State& state) {
  Bench bench;
  if (!bench.ok) return state.SkipWithError("the imported BENCH.WNM cannot be read");
  const documents::RunnerInputs inputs(bench.environment);
  bench.job.frames = static_cast<int>(state.range(0));
  const fs::path video =
      inputs.directories().video / runners::video_file_name(bench.job.video_name);
  const long before = peak_resident_kb();
  int frames = 0;
  for (auto _ : state) {
    fs::remove(video);
    platform::QuietChannel channel;
    const runners::CompileOutcome outcome =
        runners::compile_frames(bench.job, {}, inputs.directories(), inputs.runner(),
                                bench.environment.draw_state, channel, {});
    if (outcome.broken) return state.SkipWithError("the compile stopped");
    frames += outcome.frames_written;
  }
  fs::remove(video);
  state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
  state.counters["peak_kb_before"] = static_cast<double>(before);
  state.counters["peak_kb_after"] = static_cast<double>(peak_resident_kb());
}
BENCHMARK(Compile)->Arg(10)->Arg(500)->Iterations(1)->Unit(benchmark::kMillisecond);

// One frame section by section, as the compile runs them, with the light pass timed apart.
void Sections(benchmark::State& state) {
  Bench bench;
  if (!bench.ok) return state.SkipWithError("the imported BENCH.WNM cannot be read");
  const documents::RunnerInputs inputs(bench.environment);
  platform::QuietChannel channel;
  language::RunContext context{channel, {}, {}};
  language::AnimationGlobals globals;
  render::CameraView camera;
  using clock = std::chrono::steady_clock;
  clock::duration light{}, all{};
  for (auto _ : state) {
    const auto start = clock::now();
    auto target = render::make_render_target();
    context.picture = target->screen;
    runners::FrameContext frame{
        bench.environment.draw_state, context, *target, camera, globals, inputs.runner()};
    auto lines = runners::tokenize_section(bench.job.camera_lines, channel);
    runners::run_camera_details(lines, frame);
    for (const runners::CompileEntry& entry : bench.job.objects) {
      auto action = runners::tokenize_section(entry.action_lines, channel);
      auto object = runners::load_compile_object(entry.name, inputs.directories().work, channel);
      if (object) runners::run_action_details(action, *object, frame);
    }
    const auto lit = clock::now();
    lines = runners::tokenize_section(bench.job.light_lines, channel);
    runners::run_light_details(lines, frame);
    const auto end = clock::now();
    light += end - lit;
    all += end - start;
    globals.time += 0.25f;
    if (channel.code() != 0) return state.SkipWithError("a frame stopped");
  }
  state.counters["light_share"] =
      std::chrono::duration<double>(light).count() / std::chrono::duration<double>(all).count();
}
BENCHMARK(Sections)->Unit(benchmark::kMillisecond);

}  // namespace
