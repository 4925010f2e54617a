// The camera details: the frame's clear picture and the camera's list and scales.

#include <numbers>

#include "render/transform.h"
#include "runners/runner_lines.h"
#include "video/graphics.h"

namespace korvand::runners {
namespace {

namespace keyword = language::keyword;

// The camera's own statements; false for any other line.
bool camera_statement(language::DetailLine& line, language::VariableSet& set, FrameContext& frame,
                      float& focus, float& aspect) {
  language::LineRef ref = line.ref();
  render::PositionList& list = frame.camera.camera;
  switch (detail::first_code(line)) {
    case keyword::shift:
      render::shift_statement(ref, set, list);
      return true;
    case keyword::rotate:
      render::rotate_statement(ref, set, list);
      return true;
    case keyword::position:
      render::position_statement(ref, set, list);
      return true;
    case keyword::direction:
      render::direction_statement(ref, set, list);
      return true;
    case keyword::polar:
      render::polar_statement(ref, set, list);
      return true;
    case keyword::displace:
      render::displace_statement(ref, set, list);
      return true;
    case keyword::focus: {
      // The number is read from the tokens after the keyword, by the same call that ASPECT and
      // SCREEN use.
      const float value = detail::expression_at(ref, 1, set);
      // Both ends are excluded: 0 and pi are refused, and focus then keeps the last accepted
      // value.
      if (value > 0.0f && value < std::numbers::pi_v<float>) {
        focus = value;
      } else if (set.errors == 0) {
        // Reached only while set holds no error, so an expression that already failed is not
        // reported a second time as out of range.
        detail::statement_error(frame, "Focus 0 to 180\xF8");
      }
      return true;
    }
    case keyword::aspect: {
      const float value = detail::expression_at(ref, 1, set);
      if (value > 0.0f) {
        aspect = value;
      } else if (set.errors == 0) {
        detail::statement_error(frame, "Aspect ratio minimum 0");
      }
      return true;
    }
    case keyword::screen:
      // Takes effect at once, on top of the clear made in run_camera_details, so the last SCREEN
      // executed decides the background.
      video::fill_screen(frame.target.screen,
                         language::to_byte(detail::expression_at(ref, 1, set)));
      return true;
    default:
      return false;
  }
}

// Control lines come first, then assignments, then camera statements. Only the two control cases
// are handed walk, through which they can change where the loop goes next.
void run_line(std::span<language::DetailLine> lines, int index, language::VariableSet& set,
              detail::LineWalk& walk, FrameContext& frame, float& focus, float& aspect) {
  language::DetailLine& line = lines[static_cast<std::size_t>(index)];
  switch (detail::first_code(line)) {
    case keyword::if_:
      detail::if_line(lines, index, 0, set, walk);
      return;
    case keyword::else_:
      detail::else_line(lines, index, set, walk);
      return;
    default:
      break;
  }
  if (detail::simple_assignment_line(line, set)) return;
  // The result is dropped, so a line that is no camera statement passes here without an error.
  camera_statement(line, set, frame, focus, aspect);
}

}  // namespace

void run_camera_details(std::span<language::DetailLine> lines, FrameContext& frame) {
  language::DrawState& draw_state = frame.draw_state;
  draw_state.run_message = std::string(camera_error);
  // Both scales start from their defaults in every frame; a FOCUS or ASPECT is not carried over
  // from the frame before.
  float focus = render::default_focus;
  float aspect = render::default_aspect;
  language::VariableSet set = language::create_variable_set(&frame.globals, frame.run);
  // compile_frames passes the same camera for all its frames, so without this the positions of
  // earlier frames would pile up.
  frame.camera.camera.clear();
  // A frame run only for its state draws nothing, and its target stays as the last one left it.
  if (frame.draw_parts) video::fill_screen(frame.target.screen, 0);
  language::link_blocks(draw_state, lines, frame.run.channel);
  if (frame.draw_parts) render::reset_depth_memory(frame.target);
  draw_state.current_line = -1;

  detail::LineWalk walk;
  const int count = static_cast<int>(lines.size());
  while (walk.index < count && !frame.run.channel.key_waiting()) {
    // One line on, unless run_line changes it: an advance of 3 set at index 4 continues at index
    // 7.
    walk.advance = 1;
    draw_state.current_line = static_cast<std::int16_t>(walk.index);
    run_line(lines, walk.index, set, walk, frame, focus, aspect);
    walk.index += walk.advance;
    if (detail::evaluation_error(frame, set)) continue;
    // Already an error when the list is exactly full, before a further statement could add to it.
    if (frame.camera.camera.count > render::position_capacity - 1) {
      detail::statement_error(frame, "Position list overflow");
    }
  }
  // Done after the walk, so the last accepted values count wherever in the section they stand.
  render::set_camera_scales(frame.camera, focus, aspect);
}

}  // namespace korvand::runners
