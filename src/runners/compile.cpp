// The frame loop of the animation compile.

#include "runners/compile.h"

#include <memory>

#include "render/render_target.h"
#include "video/video_file.h"

namespace korvand::runners {
namespace {

std::string field_string(const VideoNameField& field) {
  std::size_t length = 0;
  while (length < field.size() && field[length] != '\0') ++length;
  return std::string(field.data(), length);
}

bool is_end_of_entries(const AnimationJob& job, std::size_t index) {
  return index >= job.objects.size() || is_divider_name(job.objects[index].name);
}

struct CompileRun {
  const AnimationJob& job;
  const CompileDirectories& directories;
  platform::BreakChannel& channel;
  FrameContext& frame;
  std::size_t object_index = 0;

  bool pending() { return channel.key_waiting(); }
};

void run_section(CompileRun& run, const std::vector<std::string>& source,
                 void (*runner)(std::span<language::DetailLine>, FrameContext&)) {
  std::vector<language::DetailLine> lines = tokenize_section(source, run.channel);
  if (!run.pending()) runner(lines, run.frame);
}

// Every object up to the first divider, each loaded afresh so that the files on disk count.
void draw_objects(CompileRun& run) {
  while (!run.pending() && !is_end_of_entries(run.job, run.object_index)) {
    const CompileEntry& entry = run.job.objects[run.object_index];
    std::vector<language::DetailLine> lines = tokenize_section(entry.action_lines, run.channel);
    if (!run.pending()) {
      std::optional<RunObject> object =
          load_compile_object(entry.name, run.directories.work, run.channel);
      if (object) run_action_details(lines, *object, run.frame);
    }
    ++run.object_index;
  }
}

void draw_frame(CompileRun& run) {
  run_section(run, run.job.camera_lines, run_camera_details);
  draw_objects(run);
  if (!run.pending() && !run.job.light_lines.empty()) {
    run_section(run, run.job.light_lines, run_light_details);
  }
}

}  // namespace

std::string video_file_name(const VideoNameField& video_name) {
  const std::string name = field_string(video_name);
  return (name.empty() ? std::string("NAMELESS") : name) + ".VDO";
}

CompileStart prepare_existing_video(const std::filesystem::path& path, int frames_in_file,
                                    std::uint32_t total, ExistingVideo answer,
                                    video::Palette& chart, platform::BreakChannel& channel) {
  if (frames_in_file <= 0) return {};
  if (answer == ExistingVideo::replace) {
    std::error_code error;
    std::filesystem::remove(path, error);
    return {};
  }
  video::read_video_palette(chart, path, channel);
  if (answer == ExistingVideo::append) return {0, total};
  return {frames_in_file, total};
}

CompileOutcome compile_frames(const AnimationJob& job, const CompileStart& start,
                              const CompileDirectories& directories,
                              const RunnerEnvironment& environment, language::DrawState& draw_state,
                              platform::BreakChannel& channel, const CompileHooks& hooks) {
  const std::uint64_t started = hooks.milliseconds ? hooks.milliseconds() : 0;
  CompileOutcome outcome;
  outcome.total = start.total;
  const std::filesystem::path video_path = directories.video / video_file_name(job.video_name);

  auto globals = std::make_unique<language::AnimationGlobals>();
  render::CameraView camera;
  globals->increment = job.increment;
  if (start.first_frame > 0) {
    load_compile_state(*globals, job.video_name, directories.start, channel);
  }
  language::RunContext context{channel, {}, {}};
  language::seed_random(context.random, 1);  // once for the whole compile

  float time =
      static_cast<float>(static_cast<double>(start.first_frame) * job.increment) + job.start_time;
  int counter = start.first_frame;
  std::size_t object_index = 0;
  while (counter < job.frames) {
    if (channel.key_waiting()) break;
    globals->time = time;
    globals->count = static_cast<std::int16_t>(counter);
    std::unique_ptr<render::RenderTarget> target = render::make_render_target();
    if (!target) {
      channel.raise(compile_code::out_of_memory);
    } else {
      context.picture = target->screen;
      FrameContext frame{draw_state, context, *target, camera, *globals, environment};
      CompileRun run{job, directories, channel, frame};
      if (!channel.key_waiting()) draw_frame(run);
      object_index = run.object_index;
      if (!channel.key_waiting()) {
        if (hooks.frame_drawn) hooks.frame_drawn(counter, target->screen);
        outcome.total += video::write_key_frame(target->screen, job.chart, video_path, channel);
        if (!channel.key_waiting()) {
          ++outcome.frames_written;
          save_compile_state(*globals, job.video_name, directories.start);
        }
      }
      context.picture = {};
    }
    // Nothing of the frame outlives it: its depth memory goes here.
    target.reset();
    time = static_cast<float>(double{time} + job.increment);
    ++counter;
  }

  const std::uint64_t ended = hooks.milliseconds ? hooks.milliseconds() : 0;
  outcome.elapsed_milliseconds = ended - started;
  outcome.elapsed_seconds = static_cast<long>(outcome.elapsed_milliseconds / 1000 + 1);
  outcome.frame_counter = counter;
  outcome.broken = channel.key_waiting();
  if (outcome.broken) {
    if (object_index > 0) --object_index;
    if (object_index < job.objects.size()) outcome.object_name = job.objects[object_index].name;
    outcome.object_index = static_cast<int>(object_index);
  }
  return outcome;
}

}  // namespace korvand::runners
