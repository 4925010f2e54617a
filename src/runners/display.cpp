// One picture of one object.

#include "runners/display.h"

#include <memory>

#include "render/render_target.h"
#include "video/graphics.h"

namespace korvand::runners {
namespace {

// Runs the camera lines first, so the action and light lines work with the view they leave in the
// frame. A code raised while a section is tokenized or run keeps the later sections from running.
void draw_object(DisplayJob& job, FrameContext& frame) {
  platform::BreakChannel& channel = frame.run.channel;
  std::vector<language::DetailLine> lines = tokenize_section(job.camera_lines, channel);
  if (!channel.key_waiting()) run_camera_details(lines, frame);
  lines = tokenize_section(job.action_lines, channel);
  if (!channel.key_waiting()) run_action_details(lines, job.object, frame);
  if (channel.key_waiting() || job.light_lines.empty()) return;
  lines = tokenize_section(job.light_lines, channel);
  if (!channel.key_waiting()) run_light_details(lines, frame);
}

}  // namespace

// Draws into a temporary target, copies its screen to the outcome, then adds the box and name.
// With no clock given, the elapsed time is 0 ms and 1 second.
DisplayOutcome display_picture(DisplayJob& job, const RunnerEnvironment& environment,
                               language::DrawState& draw_state, platform::BreakChannel& channel,
                               const std::function<std::uint64_t()>& milliseconds,
                               std::span<const GlobalPreset> globals_given) {
  const std::uint64_t started = milliseconds ? milliseconds() : 0;
  DisplayOutcome outcome;
  std::unique_ptr<render::RenderTarget> target = render::make_render_target();
  auto globals = std::make_unique<language::AnimationGlobals>();
  preset_globals(*globals, globals_given);
  render::CameraView camera;
  if (!target) channel.raise(platform::error_code::out_of_memory);
  if (!channel.key_waiting() && target) {
    language::RunContext context{channel, target->screen, {}};
    // A fixed seed, so each display starts from the same random sequence.
    language::seed_random(context.random, 1);
    FrameContext frame{draw_state, context, *target, camera, *globals, environment};
    draw_object(job, frame);
    // Copied even after a break, so the outcome keeps what was drawn before the target goes.
    outcome.screen = target->screen;
  }
  target.reset();
  globals.reset();
  const std::uint64_t ended = milliseconds ? milliseconds() : 0;
  outcome.elapsed_milliseconds = ended - started;
  // 0 to 999 ms gives 1, 2500 ms gives 3.
  outcome.elapsed_seconds = static_cast<long>(outcome.elapsed_milliseconds / 1000 + 1);
  outcome.broken = channel.key_waiting();
  if (outcome.broken) return outcome;

  const std::uint8_t c = job.frame_colour;
  video::draw_outline(outcome.screen, 0, 0, 319, 199, c);
  video::draw_text(outcome.screen, 4, 190, c, job.object.name);
  // Coded between the two texts: the image holds the name but not the key prompt.
  video::encode_rect(outcome.image, outcome.screen, 0, 0, 320, 200, channel);
  video::draw_text(outcome.screen, 260, 190, c, any_key_text);
  // Asked again because the coding may have raised a code.
  outcome.broken = channel.key_waiting();
  return outcome;
}

}  // namespace korvand::runners
