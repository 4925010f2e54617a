#pragma once
// Inside the executor: the record one execution of an object part works on, shared by the main
// loop, the statements, the draw loops and the text statements. Not for use outside the
// executor's files.

#include <cstddef>
#include <cstdint>
#include <span>

#include "execution/diagnostic.h"
#include "execution/execution_state.h"
#include "execution/executor.h"
#include "language/blocks.h"
#include "language/variables.h"
#include "render/raster.h"
#include "render/transform.h"

namespace korvand::execution::detail {

inline constexpr std::size_t letter_x = 'X' - 'A';
inline constexpr std::size_t letter_y = 'Y' - 'A';
inline constexpr std::size_t letter_z = 'Z' - 'A';

struct PartRun {
  std::span<language::DetailLine> lines;
  PartInputs& inputs;
  ExecutionState& state;
  execution::DiagnosticState diagnostics;
  int jump_target = 0;    // where a statement that jumped goes on (line advance 0)
  bool ended = false;     // END
  bool poll_now = false;  // a statement wants the channel asked even in fast mode
  // The statement evaluated expressions and set letters alone: of what is checked after it,
  // only C0's error counts can have changed.
  bool only_evaluated = false;

  void jump(int target) {
    state.line_advance = 0;
    jump_target = target;
  }

  platform::BreakChannel& channel() { return inputs.run.channel; }
  int line_count() const { return static_cast<int>(lines.size()); }
  language::LineRef line(int index) { return lines[static_cast<std::size_t>(index)].ref(); }
  const language::TokenLine& tokens(int index) const {
    return lines[static_cast<std::size_t>(index)].tokens;
  }
  language::DrawState& draw_state() { return inputs.draw_state; }
  render::TransformLists lists() const {
    return {state.positions, inputs.placement, inputs.camera.camera, inputs.camera.polar_rotations};
  }
  render::Ink ink() const { return render::ink_of(state.colour, state.luster); }

  // The point a set has made, in camera space.
  render::Point3 camera_point(const language::VariableSet& set) const {
    const render::Point3 point{set.letters[letter_x], set.letters[letter_y], set.letters[letter_z]};
    return state.transform.to_camera_space(point, state.positions, inputs.placement,
                                           inputs.camera.camera, inputs.camera.polar_rotations);
  }
  void triangle(const render::Point3& p0, const render::Point3& p1, const render::Point3& p2) {
    if (inputs.observer != nullptr) inputs.observer->triangle(p0, p1, p2);
    render::fill_triangle(inputs.target, p0, p1, p2, ink(), state.view);
  }
  void line_between(const render::Point3& a, const render::Point3& b) {
    if (inputs.observer != nullptr) inputs.observer->line(a, b);
    render::draw_line(inputs.target, a, b, ink(), state.view);
  }
};

// A block statement's jump target: byte 1 of token 1 (FOR, LABEL, PRINT, MARK, IF, ELSE, WHILE;
// for CALL the called LABEL line) or of token 2 (DRAW, DISK, CYLINDER, SPHERE).
inline int block_end(const language::TokenLine& tokens) {
  return language::link_byte(tokens, 1);
}
inline int loop_block_end(const language::TokenLine& tokens) {
  return language::link_byte(tokens, 2);
}

// Copies the 26 letters of one set into another; the arrays go along as shared storage, so that
// a body's reads of an array give every set the same elements.
inline void copy_variables(const language::VariableSet& from, language::VariableSet& to) {
  to.letters = from.letters;
  to.arrays = from.arrays;
}

}  // namespace korvand::execution::detail
