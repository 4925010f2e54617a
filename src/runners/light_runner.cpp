// The light details, run once for every lit pixel of the finished picture. Nothing here may
// allocate per pixel: up to 64000 pixels a frame run the whole section.

#include <optional>

#include "render/lighting.h"
#include "runners/runner_lines.h"

namespace korvand::runners {
namespace {

namespace keyword = language::keyword;

// The per-pixel values of the light lines.
struct PixelLight {
  int pixel = 0;
  int luster = 0;
  float total = 0.0f;
  float radial = 0.0f;
  float intensity = 1.0f;
  float specular = 4.0f;
};

struct LightRun {
  std::span<language::DetailLine> lines;
  FrameContext& frame;
  language::VariableSet set;
  bool stopped = false;  // an error ended the pass
};

// A value that must not be below 0; false (and the error raised) when it is.
bool at_least_zero(LightRun& run, float value, std::string_view message) {
  if (run.set.errors != 0 || value >= 0.0f) return true;
  detail::statement_error(run.frame, message);
  return false;
}

void add_light(LightRun& run, PixelLight& light, const render::LightSource& source) {
  light.total +=
      light.intensity * render::light_contribution(light.pixel, light.luster, source, light.radial,
                                                   run.frame.camera, run.frame.target);
}

// LIGHT CAMERA | LIGHT x , y , z
void light_line(LightRun& run, language::LineRef ref, PixelLight& light) {
  if (ref.code(1) == keyword::camera) {
    add_light(run, light, {0.0f, 0.0f, 0.0f, light.specular});
    return;
  }
  render::Point3 world;
  std::size_t next = language::evaluate_expression(ref, 1, run.set);
  world.x = run.set.value;
  if (ref.code(next) == language::symbol::comma) ++next;
  next = language::evaluate_expression(ref, next, run.set);
  world.y = run.set.value;
  if (ref.code(next) == language::symbol::comma) ++next;
  language::evaluate_expression(ref, next, run.set);
  world.z = run.set.value;
  if (run.set.errors != 0) return;
  add_light(run, light, render::light_position(world, run.frame.camera, light.specular));
}

// False when the line's value was out of range.
bool run_line(LightRun& run, int index, detail::LineWalk& walk, PixelLight& light) {
  language::DetailLine& line = run.lines[static_cast<std::size_t>(index)];
  language::LineRef ref = line.ref();
  switch (detail::first_code(line)) {
    case keyword::light:
      light_line(run, ref, light);
      return true;
    case keyword::intensity: {
      const float value = detail::expression_at(ref, 1, run.set);
      if (!at_least_zero(run, value, "Intensity minimum 0")) return false;
      light.intensity = value;
      return true;
    }
    case keyword::ambience: {
      const float value = detail::expression_at(ref, 1, run.set);
      if (!at_least_zero(run, value, "Ambience minimum 0")) return false;
      light.total += value;
      return true;
    }
    case keyword::specular: {
      const float value = detail::expression_at(ref, 1, run.set);
      if (!at_least_zero(run, value, "Specular minimum 0")) return false;
      light.specular = 4.0f * value;
      return true;
    }
    case keyword::radial: {
      const float value = detail::expression_at(ref, 1, run.set);
      if (!at_least_zero(run, value, "Radial minimum 0")) return false;
      light.radial = value;
      return true;
    }
    case keyword::if_:
      detail::if_line(run.lines, index, 0, run.set, walk);
      return true;
    case keyword::else_:
      detail::else_line(run.lines, index, run.set, walk);
      return true;
    default:
      detail::simple_assignment_line(line, run.set);
      return true;
  }
}

// All light lines for one pixel: its total, or nothing when an error ended the pass.
std::optional<float> light_pixel(LightRun& run, int pixel, int luster) {
  PixelLight light{pixel, luster};
  detail::LineWalk walk;
  const int count = static_cast<int>(run.lines.size());
  while (walk.index < count) {
    walk.advance = 1;
    run.frame.draw_state.current_line = static_cast<std::int16_t>(walk.index);
    if (!run_line(run, walk.index, walk, light) || detail::evaluation_error(run.frame, run.set)) {
      run.stopped = true;
      return std::nullopt;
    }
    walk.index += walk.advance;
  }
  if (run.frame.draw_state.fast != 1 && run.frame.run.channel.key_waiting()) return std::nullopt;
  return light.total;
}

}  // namespace

void run_light_details(std::span<language::DetailLine> lines, FrameContext& frame) {
  language::DrawState& d = frame.draw_state;
  d.run_message = std::string(light_error);
  LightRun run{lines, frame, language::create_variable_set(&frame.globals, frame.run)};
  language::link_blocks(d, lines, frame.run.channel);
  d.current_line = -1;
  if (frame.run.channel.key_waiting()) return;
  render::light_pass(frame.target,
                     [&run](int pixel, int luster) { return light_pixel(run, pixel, luster); });
}

}  // namespace korvand::runners
