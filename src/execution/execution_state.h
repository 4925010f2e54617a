#pragma once
// The working state of one execution of one object part's details, and the records of its
// loops and calls. The sizes are the language's design limits.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "execution/region_shapes.h"
#include "language/draw_state.h"
#include "language/variables.h"
#include "render/geometry.h"
#include "render/transform.h"
#include "render/view_params.h"

namespace korvand::execution {

inline constexpr int max_nesting = 10;  // reaching it is reported: nine levels can be used

// A stack of loop or call frames. Invariant: 0 <= depth <= max_nesting; a push onto a full
// stack is refused, so the depth that the check reports can never run past the frames.
template <typename Frame>
struct FrameStack {
  std::int16_t depth = 0;
  std::array<Frame, max_nesting> frames{};

  bool push(const Frame& frame) {
    if (depth < 0 || depth >= max_nesting) return false;
    frames[static_cast<std::size_t>(depth)] = frame;
    ++depth;
    return true;
  }
  // Only on a stack that is not empty.
  Frame& top() { return frames[static_cast<std::size_t>(depth - 1)]; }
  const Frame& top() const { return frames[static_cast<std::size_t>(depth - 1)]; }
  void pop() {
    if (depth > 0) --depth;
  }
  bool empty() const { return depth <= 0; }
};

struct ForFrame {
  std::int16_t body_line = 0;  // the line after the FOR line
  std::int16_t end_line = 0;   // the line after the block
  std::int16_t saved_position_count = 0;
  std::int16_t saved_position_first = 0;
  std::int16_t loop_variable = 0;  // 0 to 25 for A to Z
  std::int16_t saved_colour = 0;
  std::int16_t saved_luster = 0;
  float start = 0.0f;
  float limit = 0.0f;
  float step = 1.0f;           // 1.0 without STEP
  float saved_quality = 0.0f;  // the language::DrawState quality
  std::int16_t saved_mode = 0;
  std::int16_t saved_wire = 0;
  std::int16_t saved_fast = 0;
};

struct WhileFrame {
  std::int16_t while_line = 0;
  std::int16_t end_line = 0;
};

struct CallFrame {
  std::int16_t return_line = 0;  // the line after the CALL
  std::int16_t end_line = 0;     // the line after the called LABEL block
  std::int16_t saved_position_count = 0;
  std::int16_t saved_position_first = 0;
  std::int16_t saved_colour = 0;
  std::int16_t saved_luster = 0;
  float saved_quality = 0.0f;  // the language::DrawState quality
  std::int16_t saved_mode = 0;
  std::int16_t saved_wire = 0;
  std::int16_t saved_fast = 0;
};

using ForStack = FrameStack<ForFrame>;
using WhileStack = FrameStack<WhileFrame>;
using CallStack = FrameStack<CallFrame>;

// One DRAW loop of a combined group: slot 0 the innermost, slot 2 the outermost.
struct DrawSlot {
  std::int16_t active = 0;
  std::int16_t loop_variable = 0;
  float start = 0.0f;
  float end = 0.0f;
  float step = 0.0f;
  std::int16_t direction = 1;  // +1 when end >= start, else -1
  std::int16_t steps_left = 0;
  std::int16_t body_line = 0;
  std::int16_t colour = 0;
  std::int16_t luster = 0;
  float radial = 1.0f;              // the radial setting when the loop began
  std::int16_t previous_point = 0;  // the slot already has a point to connect to
};
inline constexpr int draw_slot_count = 3;

// The DISK, CYLINDER or SPHERE in progress.
struct CircularLoop {
  std::int16_t active = 0;
  std::int16_t disk = 0;
  std::int16_t cylinder = 0;
  std::int16_t sphere = 0;
  std::int16_t body_line = 0;       // the line after the statement
  std::int16_t circular_count = 0;  // circular statements begun and not finished
  std::int16_t saved_colour = 0;
  std::array<std::int16_t, 4> variables{};  // the statement's variable letters, 0 to 25
  float angle = 0.0f;                       // R
  float angle_step = 0.0f;
  std::int16_t angle_steps_left = 0;
  std::int16_t rings_left = 0;
  float ring_parameter = 0.0f;  // u of a disk, eta of a cylinder, lambda of a sphere
  float ring_step = 0.0f;
  float ring_radius = 0.0f;           // Q
  float previous_ring_radius = 0.0f;  // c
  float r1 = 0.0f;
  float span = 0.0f;    // r2 - r1
  float length = 0.0f;  // l
  float base = 0.0f;    // h
  float radius = 0.0f;  // r of a sphere
  float cx = 0.0f;
  float cy = 0.0f;
  float cz = 0.0f;
};

// The two variable letters and the text box of the last TEXT.
struct TextSetting {
  std::int16_t first_variable = 0;
  std::int16_t second_variable = 0;
  std::array<float, 4> box{};
};

// The camera-space points of the mesh, per variable set: the current point and the one before.
struct MeshPoint {
  render::Point3 current;
  render::Point3 previous;
};

struct ExecutionState {
  // The four variable sets, by role while loops run:
  language::VariableSet c0;  // current: every statement is evaluated here
  language::VariableSet c1;  // previous row: slot 1's variable (or a circular loop's) lags
  language::VariableSet c2;  // previous layer: slot 2's variable lags
  language::VariableSet c3;  // previous row of the previous layer: both lag

  render::PositionList positions;  // the part's own transformations
  ForStack for_stack;
  WhileStack while_stack;
  CallStack call_stack;

  std::array<DrawSlot, draw_slot_count> slots{};
  std::int16_t loop_block_end = -1;  // the line after the loop block in progress; -1: none
  std::int16_t draw_started = 0;     // C0 copied into C1 to C3 by a draw loop
  CircularLoop circle;

  // Local drawing settings, copied from the DrawState when the part starts; statements change
  // only these copies.
  std::int16_t colour = 0;
  std::int16_t luster = 0;
  float quality = 0.0f;
  float radial = 1.0f;  // the last RADIAL value, at least 1.0

  render::ViewParams view;
  render::PointMeasure measure;
  float row_step = 0.0f;  // the loop steps of slots 1 and 2 in drawing mode 0
  float layer_step = 0.0f;

  TextSetting text;
  std::int16_t pending_else = 0;    // the last false IF found its ELSE
  std::int16_t line_advance = 1;    // 0 after a statement that jumped
  std::array<MeshPoint, 4> mesh{};  // of C0, C1, C2, C3

  // The regions read so far: of MARK lines by line, of the font's glyphs by code - 32.
  std::vector<RegionShape> line_regions;
  std::vector<RegionShape> glyph_regions;
  render::TransformMemo transform;  // of the points the loops make
};

// A fresh state for one object part: sets made from the globals and the run, empty stacks and
// list, slots inactive, the local settings and the view parameters from the draw state and the
// camera scales. When it cannot be had, code 21 is raised on the run's channel and the result
// is empty. Its owner frees it, and with it the array storage of C0's variables.
std::unique_ptr<ExecutionState> create_execution_state(const language::DrawState& draw_state,
                                                       language::AnimationGlobals* globals,
                                                       language::RunContext& run, float scale_x,
                                                       float scale_y);
void free_execution_state(std::unique_ptr<ExecutionState>& state);

}  // namespace korvand::execution
