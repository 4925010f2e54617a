// One frame of the animation compile, and what decides whether frames may be drawn apart.

#include "runners/animation_frame.h"

#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <memory>
#include <utility>

#include "language/codes.h"
#include "render/render_target.h"
#include "video/video_format.h"

namespace korvand::runners::detail {
namespace {

bool is_end_of_entries(const AnimationJob& job, std::size_t index) {
  return index >= job.objects.size() || is_divider_name(job.objects[index].name);
}

void run_section(const std::vector<std::string>& source, FrameContext& frame,
                 void (*runner)(std::span<language::DetailLine>, FrameContext&)) {
  std::vector<language::DetailLine> lines = tokenize_section(source, frame.run.channel);
  if (!frame.run.channel.key_waiting()) runner(lines, frame);
}

// Every object up to the first divider, each as its file is on disk.
std::size_t draw_objects(const AnimationJob& job, ObjectFiles& objects, FrameContext& frame) {
  platform::BreakChannel& channel = frame.run.channel;
  std::size_t index = 0;
  while (!channel.key_waiting() && !is_end_of_entries(job, index)) {
    const CompileEntry& entry = job.objects[index];
    std::vector<language::DetailLine> lines = tokenize_section(entry.action_lines, channel);
    if (!channel.key_waiting()) {
      if (frame.draw_parts) {
        std::optional<RunObject> object = objects.load(entry.name, channel);
        if (object) run_action_details(lines, *object, frame);
      } else {
        RunObject placed_only{entry.name, {}, {}};
        run_action_details(lines, placed_only, frame);
      }
    }
    ++index;
  }
  return index;
}

// Whether any token of the section is one of codes, or with assignments a global's name before
// "=" (a comparison looks the same and is taken as one too); true too when the section does not
// tokenise.
bool holds_any(std::span<const std::string> source, std::initializer_list<std::uint8_t> codes,
               bool assignments) {
  platform::QuietChannel channel;
  const std::vector<language::DetailLine> lines = tokenize_section(source, channel);
  if (channel.key_waiting()) return true;
  for (const language::DetailLine& line : lines) {
    for (std::size_t i = 0; i < line.tokens.size(); ++i) {
      const std::uint8_t code = line.tokens[i].code;
      if (std::find(codes.begin(), codes.end(), code) != codes.end()) return true;
      if (assignments && code == language::code::name && i + 1 < line.tokens.size() &&
          line.tokens[i + 1].code == language::symbol::equal) {
        return true;
      }
    }
  }
  return false;
}

// What drawing may do to the state: define or change globals, draw random numbers.
bool draws_apart_from_state(std::span<const std::string> source) {
  return !holds_any(
      source, {language::keyword::set, language::keyword::randomize, language::code::rnd}, true);
}

// What reads the picture or the depth memory, which are empty when nothing is drawn.
bool reads_no_picture(std::span<const std::string> source) {
  return !holds_any(
      source,
      {language::keyword::pixel, language::keyword::zbuffer, language::keyword::distance,
       language::keyword::compass, language::keyword::mouse},
      false);
}

// No data file written, no stop to ask: what would tie a frame to the ones before and after it
// beyond the state the compile carries.
bool keeps_to_itself(std::span<const std::string> source) {
  return !holds_any(source, {language::keyword::write, language::keyword::diagnose}, false);
}

// Whether action_ok holds for the action lines and part_ok for the part lines of every object the
// frames draw; false when an object file does not load (it stops the first frame anyway, and one
// frame after another says it best).
template <typename ActionTest, typename PartTest>
bool every_object(const AnimationJob& job, const std::filesystem::path& work, ActionTest action_ok,
                  PartTest part_ok) {
  for (std::size_t index = 0; !is_end_of_entries(job, index); ++index) {
    const CompileEntry& entry = job.objects[index];
    if (!action_ok(entry.action_lines)) return false;
    platform::QuietChannel channel;
    const std::optional<RunObject> object =
        load_compile_object(entry.name, work, channel, &job.given_objects);
    if (!object || channel.key_waiting()) return false;
    for (const ObjectPart& part : object->parts) {
      if (!part_ok(part.lines)) return false;
    }
  }
  return true;
}

}  // namespace

std::optional<RunObject> ObjectFiles::load(const std::string& name,
                                           platform::BreakChannel& channel) {
  // Bytes given for the whole compile never change: kept once they load without a fault.
  const bool given = given_ != nullptr && given_->count(name) > 0;
  const platform::FileStamp stamp =
      given ? platform::FileStamp{} : platform::file_stamp(work_ / (name + ".WBJ"));
  if (stamp.regular || given) {
    const std::lock_guard lock(mutex_);
    if (const auto kept = kept_.find(name); kept != kept_.end() && kept->second.stamp == stamp) {
      return kept->second.object;
    }
  }
  RecordingChannel said;
  std::optional<RunObject> object = load_compile_object(name, work_, said, given_);
  // The stamp from before the read: a change during it shows as a change next time. A file
  // changed just before is read again all the same: the system's clock for file times moves in
  // steps, so a change in the same step could leave the stamp as it was.
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const auto changed =
      std::chrono::seconds(stamp.seconds) + std::chrono::nanoseconds(stamp.nanoseconds);
  if (object && said.silent() &&
      (given || (stamp.regular && now - changed > std::chrono::milliseconds(100)))) {
    const std::lock_guard lock(mutex_);
    kept_.insert_or_assign(name, Kept{stamp, *object});
  }
  said.replay(channel);
  return object;
}

std::size_t draw_animation_frame(const AnimationJob& job, ObjectFiles& objects,
                                 FrameContext& frame) {
  run_section(job.camera_lines, frame, run_camera_details);
  const std::size_t reached = draw_objects(job, objects, frame);
  if (frame.draw_parts && !frame.run.channel.key_waiting() && !job.light_lines.empty()) {
    run_section(job.light_lines, frame, run_light_details);
  }
  return reached;
}

bool frames_may_run_apart(const AnimationJob& job, const std::filesystem::path& work) {
  return keeps_to_itself(job.camera_lines) && keeps_to_itself(job.light_lines) &&
         every_object(job, work, keeps_to_itself, keeps_to_itself);
}

bool state_without_drawing(const AnimationJob& job, const std::filesystem::path& work) {
  const auto action_ok = [](std::span<const std::string> lines) {
    return keeps_to_itself(lines) && reads_no_picture(lines);
  };
  const auto part_ok = [](std::span<const std::string> lines) {
    return keeps_to_itself(lines) && draws_apart_from_state(lines);
  };
  return keeps_to_itself(job.camera_lines) && keeps_to_itself(job.light_lines) &&
         reads_no_picture(job.camera_lines) && draws_apart_from_state(job.light_lines) &&
         every_object(job, work, action_ok, part_ok);
}

void skip_frames(const AnimationJob& job, ObjectFiles& objects,
                 const RunnerEnvironment& environment, const language::DrawState& draw_state,
                 CarriedState& state, int& counter, int until, platform::BreakChannel& channel) {
  const std::unique_ptr<render::RenderTarget> scratch = render::make_render_target();
  if (!scratch) return;
  const std::atomic<unsigned> never_stopped{0};
  auto next = std::make_unique<language::AnimationGlobals>();
  while (counter < until && !channel.key_waiting()) {
    *next = state.globals;
    next->time = state.time;
    next->count = static_cast<std::int16_t>(counter);
    FrameChannel frame_channel(never_stopped, 0);
    language::DrawState drawn = draw_state;
    language::RunContext context{frame_channel, scratch->screen, state.random};
    render::CameraView camera;
    FrameContext frame{drawn, context, *scratch, camera, *next, environment, false};
    draw_animation_frame(job, objects, frame);
    if (frame_channel.code()) return;
    state.globals = *next;
    state.random = context.random;
    state.time = static_cast<float>(double{state.time} + job.increment);
    ++counter;
  }
}

bool prepare_video(const CompileWork& work, platform::BreakChannel& channel) {
  std::string error;
  if (!work.hooks.prepare_video || work.hooks.prepare_video(error)) return true;
  channel.explain(error);
  channel.raise(platform::error_code::frame_error);
  return false;
}

bool store_frame_state(const CompileWork& work, const CarriedState& next,
                       platform::BreakChannel& channel) {
  if (!work.hooks.save_state) {
    // On the disk once the compile ends (compile_frames).
    std::string ignored;
    work.compile_state.save(encode_compile_state(next.globals, work.job.video_name), ignored);
    return true;
  }
  std::string error;
  if (work.hooks.save_state({next, work.video.length()}, error)) return true;
  channel.explain(error);
  channel.raise(platform::error_code::frame_error);
  return false;
}

void finish_outcome(CompileOutcome& outcome, const AnimationJob& job, std::uint64_t started,
                    const CompileHooks& hooks, int counter, std::size_t object_index,
                    platform::BreakChannel& channel) {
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
}

}  // namespace korvand::runners::detail
