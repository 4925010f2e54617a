// The frame loop of the animation compile.

#include "runners/compile.h"

#include <memory>
#include <system_error>

#include "platform/portable.h"
#include "render/render_target.h"
#include "runners/animation_frame.h"
#include "video/video_file.h"
#include "video/video_format.h"

namespace korvand::runners {
namespace {

// Stops at the first NUL or at the end of the field, so a name that fills the whole field needs no
// terminator.
std::string field_string(const VideoNameField& field) {
  std::size_t length = 0;
  while (length < field.size() && field[length] != '\0') ++length;
  return std::string(field.data(), length);
}

}  // namespace

// A name of DEMO gives DEMO.VDO; an empty field gives NAMELESS.VDO.
std::string video_file_name(const VideoNameField& video_name) {
  const std::string name = field_string(video_name);
  return (name.empty() ? std::string("NAMELESS") : name) + ".VDO";
}

bool skips_without_drawing(const AnimationJob& job, const std::filesystem::path& work) {
  return detail::state_without_drawing(job, work);
}

// Sets up the state of the first frame, runs over frames that need no picture, then draws the rest
// on threads or one after another, and at the end flushes what was written. Failures go to the
// channel as well as into the outcome.
CompileOutcome compile_frames(const AnimationJob& job, const CompileStart& start,
                              const CompileDirectories& directories,
                              const RunnerEnvironment& environment, language::DrawState& draw_state,
                              platform::BreakChannel& channel, const CompileHooks& hooks,
                              int threads) {
  // Without a clock hook both ends of the measurement are 0.
  const std::uint64_t started = hooks.milliseconds ? hooks.milliseconds() : 0;
  CompileOutcome outcome;
  // Bytes from an earlier run count on: a start total of 1000 and one frame of 200 give 1200.
  outcome.total = start.total;
  detail::ObjectFiles objects(directories.work, &job.given_objects);
  video::VideoAppender video(directories.video / video_file_name(job.video_name), job.chart);
  platform::RepeatedSave compile_state(directories.start / compile_state_file);
  // Its saves look for no temporaries of killed ones: that is done here, once.
  if (!hooks.save_state) platform::remove_stale_temporaries(directories.start / compile_state_file);
  // Holds references only, so the objects above must outlive every use of it.
  const detail::CompileWork work{job, objects, video, directories, hooks, compile_state};

  // The state the next frame starts from.
  auto state = std::make_unique<CarriedState>();
  if (start.first_frame > 0 && start.carried) {
    *state = *start.carried;
  } else {
    state->globals.increment = job.increment;
    if (start.first_frame > 0) {
      load_compile_state(state->globals, job.video_name, directories.start, channel);
    } else {
      preset_globals(state->globals, job.globals);
    }
    language::seed_random(state->random, 1);  // once for the whole compile
    // Frame 10 with an increment of 0.5 and a start time of 2 begins at 10 * 0.5 + 2 = 7.
    state->time =
        static_cast<float>(static_cast<double>(start.first_frame) * job.increment) + job.start_time;
  }
  int counter = start.first_frame;
  if (start.first_written > counter && skips_without_drawing(job, directories.work)) {
    // Moves counter and state on together. If a frame raises a code, counter stays at that frame,
    // which is then drawn in full below.
    detail::skip_frames(job, objects, environment, draw_state, *state, counter, start.first_written,
                        channel);
  }

  // A build without threads (the browser's) draws the frames one at a time whatever is asked.
  if (portable::threads_available && threads > 1 && job.frames - counter > 1 &&
      !channel.key_waiting() && detail::frames_may_run_apart(job, directories.work)) {
    // Begins at counter, not start.first_frame, because skip_frames may have moved on; the
    // matching state is passed beside it.
    const CompileStart from{counter, start.total, start.first_written, {}};
    outcome = detail::compile_frames_on_threads(work, from, *state, environment, draw_state,
                                                channel, threads);
  } else {
    detail::prepare_video(work, channel);
    // A reference into state, so what a frame assigns is already there when the state is stored
    // and when the next frame starts.
    language::AnimationGlobals& globals = state->globals;
    language::RunContext context{channel, {}, state->random};
    render::CameraView camera;
    std::size_t object_index = 0;
    // One target for all the frames, cleared for each as a new one would be: the same pixels
    // without the cost of fresh memory every frame.
    std::unique_ptr<render::RenderTarget> target;
    while (counter < job.frames) {
      if (channel.key_waiting()) break;
      globals.time = state->time;
      globals.count = static_cast<std::int16_t>(counter);
      if (!render::renew_render_target(target)) {
        channel.raise(platform::error_code::out_of_memory);
      } else {
        context.picture = target->screen;
        FrameContext frame{draw_state, context, *target, camera, globals, environment};
        // Reset for each frame, so that a break before any drawing does not report the place
        // reached in the previous one.
        object_index = 0;
        if (!channel.key_waiting())
          object_index = detail::draw_animation_frame(job, objects, frame);
        // Random state and time move on before the store below, because the stored state is the
        // one the next frame starts from.
        state->random = context.random;
        state->time = static_cast<float>(double{state->time} + job.increment);
        // Frames before first_written are drawn only for the state they leave, and a frame cut
        // short is never written.
        if (!channel.key_waiting() && counter >= start.first_written) {
          if (hooks.frame_drawn) hooks.frame_drawn(counter, target->screen);
          // A frame that reached the file has its state stored, whatever came meanwhile.
          const std::uint32_t size = video.append_key_frame(target->screen, channel);
          // A size of 0 means nothing was appended: no state is stored and the frame is not
          // counted.
          if (size > 0 && detail::store_frame_state(work, *state, channel)) {
            outcome.total += size;
            ++outcome.frames_written;
            if (hooks.state_stored) hooks.state_stored();
          }
        }
        // Lets go of the picture before the target is renewed or released.
        context.picture = {};
      }
      ++counter;
    }
    target.reset();
    // object_index is one past the last entry run: after a break in entry 2 it is 3, and
    // finish_outcome steps back to 2.
    detail::finish_outcome(outcome, job, started, hooks, counter, object_index, channel);
  }
  if (outcome.frames_written > 0) {
    if (!hooks.save_state) {
      // The repeated saves are ended first, then the file is flushed.
      compile_state.end();
      std::string ignored;  // korvand.var was written; only a machine that stops could lose it
      platform::sync_file(directories.start / compile_state_file, ignored);
    }
    // The sync is always tried, but its failure is reported only when nothing else is waiting on
    // the channel.
    if (int failure = 0; !video.sync(failure) && !channel.key_waiting()) {
      channel.explain("cannot write " +
                      (directories.video / video_file_name(job.video_name)).string() + ": " +
                      std::generic_category().message(failure));
      channel.raise(platform::error_code::frame_error);
      // Set by hand, since the outcome was completed before this failure arose.
      outcome.broken = true;
    }
  }
  return outcome;
}

}  // namespace korvand::runners
