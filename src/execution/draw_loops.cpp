// The loop statements DRAW, DISK, CYLINDER and SPHERE, and the loop step in drawing modes 1 to
// 99 (the mesh).

#include "execution/draw_loops.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "execution/detail/loops.h"
#include "execution/detail/operands.h"
#include "language/blocks.h"

namespace korvand::execution::detail {
namespace {

using language::VariableSet;

// Runs DRAW, DISK, CYLINDER and SPHERE as meshes. A begin function stores the operands, counters
// and first values, the block runs as ordinary lines, and mesh_step then draws the edges and faces
// the new point adds and moves the variables on. DRAW loops nest in up to three slots, slot 0
// moving fastest; a circular loop steps angles within rings. The flags m, o and t record that a
// previous point, row or ring, and layer exist. They hold back joins that have no partner yet, and
// the pass that first sets one uses up no step.
float next_mesh_value(const DrawSlot& slot, float current) {
  if (slot.steps_left == 1) return slot.end;  // the last step lands exactly on the end
  return static_cast<float>(double{current} + slot.step);
}

// What DISK, CYLINDER and SPHERE begin alike; the variable letters are read, the values follow.
Operands begin_circle(PartRun& run, int line_index, int letters) {
  ExecutionState& s = run.state;
  CircularLoop& circle = s.circle;
  Operands operands(run.line(line_index), s.c0, 1);
  // A SPHERE fills only the first two places, so the other two stay 0.
  circle.variables = {};
  for (int k = 0; k < letters; ++k) {
    circle.variables[static_cast<std::size_t>(k)] = operands.letter();
  }
  s.loop_block_end = static_cast<std::int16_t>(loop_block_end(run.tokens(line_index)));
  // The caller sets exactly one of the three kinds after this; place_on_ring and next_ring test
  // them to choose their formulas.
  circle.disk = circle.cylinder = circle.sphere = 0;
  circle.active = 1;
  circle.body_line = static_cast<std::int16_t>(line_index + 1);
  circle.saved_colour = s.colour;
  // At -pi the cosine is -1 and the sine 0, so the first point is the centre minus the radius, as
  // the callers write it into C0.
  circle.angle = -pi_f;
  return operands;
}

// In drawing modes 1 to 99 a ring has `mode` angle steps.
void set_mesh_angles(PartRun& run) {
  const int mode = run.draw_state().mode;
  // This also keeps mode 0 out of the division below.
  if (mode <= 0) return;
  CircularLoop& circle = run.state.circle;
  // With mode 4 the step is pi/2 and the ring has five passes, at -pi, -pi/2, 0, pi/2 and pi, so
  // the last point closes the ring.
  circle.angle_step = static_cast<float>(2.0 * pi / mode);
  circle.angle_steps_left = static_cast<std::int16_t>(mode);
}

// The variables of the point on ring radius q at the loop's angle R.
void place_on_ring(CircularLoop& circle, VariableSet& set, double q) {
  const double r = circle.angle;
  const auto& v = circle.variables;
  // Only two coordinates and the angle change along a ring. Its height, radius or latitude stays
  // as the begin function or next_ring wrote it.
  if (circle.sphere != 0) {
    letter(set, letter_z) = static_cast<float>(circle.cz + std::cos(r) * q);
    letter(set, letter_x) = static_cast<float>(circle.cx - std::sin(r) * q);
    letter(set, static_cast<std::size_t>(v[0])) = circle.angle;
    return;
  }
  // Disk: A, B the point, D the angle; cylinder: B, C the point, D the angle.
  const std::size_t first = circle.disk != 0 ? 0 : 1;
  // At angle -pi/2, for example, the point is (cx, cy + q).
  letter(set, static_cast<std::size_t>(v[first])) = static_cast<float>(circle.cx + std::cos(r) * q);
  letter(set, static_cast<std::size_t>(v[first + 1])) =
      static_cast<float>(circle.cy - std::sin(r) * q);
  letter(set, static_cast<std::size_t>(v[3])) = circle.angle;
}

}  // namespace

// DRAW A = a TO b
void begin_draw_loop(PartRun& run, int line_index) {
  ExecutionState& s = run.state;
  language::LineRef line = run.line(line_index);
  // DRAW A = a TO b
  //  0   1 2 3
  Operands operands(line, s.c0, 3);
  // Both bounds are read before the loop variable is written below, so a bound that names that
  // variable sees its old value.
  const float a = operands.number();
  const float b = operands.number();
  // The clamp keeps the index inside the slot array: a link byte of 7 would select slot 2.
  const int slot_index =
      std::clamp<int>(language::link_byte(line.tokens, 1), 0, draw_slot_count - 1);
  DrawSlot& slot = s.slots[static_cast<std::size_t>(slot_index)];

  s.loop_block_end = static_cast<std::int16_t>(loop_block_end(line.tokens));
  slot.active = 1;
  // The body of an outer DRAW contains the inner DRAW lines, so going back to it runs them again
  // and refills their slots.
  slot.body_line = static_cast<std::int16_t>(line_index + 1);
  slot.radial = s.radial;
  slot.loop_variable = letter_index(line.code(1));
  slot.start = a;
  slot.end = b;
  slot.direction = static_cast<std::int16_t>(b < a ? -1 : 1);
  // Colour and luster are kept so that advance_mesh_slots can put them back after a pass in which
  // the block changed them.
  slot.colour = s.colour;
  slot.luster = s.luster;
  set_loop_variable(slot, a, {&s.c0, &s.c1, &s.c2, &s.c3});
  const int mode = run.draw_state().mode;
  if (mode > 0) {
    // With a = 0, b = 10 and mode 4 the step is 2.5 and the row has five passes: 0, 2.5, 5, 7.5
    // and 10. The first pass leaves steps_left at 4; at 7.5 it has come down to 1, and
    // next_mesh_value returns b itself instead of a rounded sum.
    slot.step = static_cast<float>((double{b} - a) / mode);
    slot.steps_left = static_cast<std::int16_t>(mode);
  }
  // Only the first DRAW of a group copies C0. An inner DRAW runs again for each row, and copying
  // then would overwrite the older row and layer values held in C1 to C3.
  if (s.draw_started == 0) {
    copy_variables(s.c0, s.c1);
    copy_variables(s.c0, s.c2);
    copy_variables(s.c0, s.c3);
    s.draw_started = 1;
  }
}

// DISK A , B , C , D AT cx , cy SIZE r1 , r2
void begin_disk(PartRun& run, int line_index) {
  ExecutionState& s = run.state;
  Operands operands = begin_circle(run, line_index, 4);
  const float cx = operands.number();
  const float cy = operands.number();
  const float r1 = operands.number();
  const float r2 = operands.number();
  CircularLoop& circle = s.circle;
  ++circle.circular_count;
  circle.disk = 1;
  circle.ring_parameter = 0.0f;
  circle.ring_radius = r1;
  circle.r1 = r1;
  // Ring parameter 0 gives r1 and parameter 1 gives r2: with r1 = 2 and r2 = 5 the span is 3 and
  // the second radius 1 * 3 + 2 = 5.
  circle.span = static_cast<float>(double{r2} - r1);
  circle.cx = cx;
  circle.cy = cy;
  const auto& v = circle.variables;
  letter(s.c0, static_cast<std::size_t>(v[0])) = static_cast<float>(double{cx} - r1);
  letter(s.c0, static_cast<std::size_t>(v[1])) = cy;
  letter(s.c0, static_cast<std::size_t>(v[2])) = r1;
  letter(s.c0, static_cast<std::size_t>(v[3])) = -pi_f;
  set_mesh_angles(run);
  // A single ring step of the whole parameter range makes the mesh one band from r1 to r2.
  circle.ring_step = 1.0f;
  circle.rings_left = 1;
  // The block is repeated in C1, so C1 must start with the same values in its other variables.
  copy_variables(s.c0, s.c1);
}

// CYLINDER A , B , C , D AT h , cx , cy SIZE l , r1 , r2
void begin_cylinder(PartRun& run, int line_index) {
  ExecutionState& s = run.state;
  Operands operands = begin_circle(run, line_index, 4);
  std::array<float, 6> value{};  // h, cx, cy, l, r1, r2
  for (float& v : value) v = operands.number();
  CircularLoop& circle = s.circle;
  ++circle.circular_count;
  circle.cylinder = 1;
  circle.base = value[0];
  circle.cx = value[1];
  circle.cy = value[2];
  circle.length = value[3];
  circle.r1 = value[4];
  circle.span = static_cast<float>(double{value[5]} - value[4]);
  // Parameter 0 is the end at height h with radius r1; parameter 1 is the end at h + l with radius
  // r2.
  circle.ring_parameter = 0.0f;
  circle.ring_radius = circle.r1;
  const auto& v = circle.variables;
  letter(s.c0, static_cast<std::size_t>(v[1])) = static_cast<float>(double{circle.cx} - circle.r1);
  letter(s.c0, static_cast<std::size_t>(v[2])) = circle.cy;
  letter(s.c0, static_cast<std::size_t>(v[0])) = circle.base;
  letter(s.c0, static_cast<std::size_t>(v[3])) = -pi_f;
  set_mesh_angles(run);
  circle.ring_step = 1.0f;
  circle.rings_left = 1;
  copy_variables(s.c0, s.c1);
}

// SPHERE A , B AT cx , cy , cz SIZE r
void begin_sphere(PartRun& run, int line_index) {
  ExecutionState& s = run.state;
  Operands operands = begin_circle(run, line_index, 2);
  const float cx = operands.number();
  const float cy = operands.number();
  const float cz = operands.number();
  const float r = operands.number();
  CircularLoop& circle = s.circle;
  circle.sphere = 1;
  // The first ring is the lowest point of the sphere: its radius is 0, so its points all fall on
  // (cx, cy - r, cz).
  circle.ring_parameter = -half_pi_f;
  circle.ring_radius = 0.0f;
  circle.radius = r;
  circle.cx = cx;
  circle.cy = cy;
  circle.cz = cz;
  const auto& v = circle.variables;
  letter(s.c0, static_cast<std::size_t>(v[0])) = -pi_f;
  letter(s.c0, static_cast<std::size_t>(v[1])) = -half_pi_f;
  letter(s.c0, letter_z) = cz;
  letter(s.c0, letter_x) = cx;
  letter(s.c0, letter_y) = static_cast<float>(double{cy} - r);
  if (r == 0.0f) {
    // No loop: the block runs once as ordinary lines, and nothing is left in progress.
    circle.active = 0;
    return;
  }
  // Counting only after the radius test keeps a sphere of radius 0 out of loop_in_progress.
  ++circle.circular_count;
  const int mode = run.draw_state().mode;
  set_mesh_angles(run);
  if (mode > 0) {
    // With mode 4 the step is pi/4 and the five rings lie at latitudes -pi/2, -pi/4, 0, pi/4 and
    // pi/2.
    circle.ring_step = static_cast<float>(pi / mode);
    circle.rings_left = static_cast<std::int16_t>(mode);
  }
  copy_variables(s.c0, s.c1);
}

// The ring parameter moves by d, the ring radii follow, and the new ring's first point (angle
// -pi) goes into C0 and, on the previous ring, into C1.
void next_ring(ExecutionState& s, double d) {
  CircularLoop& circle = s.circle;
  const double before = circle.ring_parameter;
  // Rounding to float first makes the radii and letters below agree with the ring_parameter that
  // is stored.
  const double now = static_cast<float>(before + d);
  circle.ring_parameter = static_cast<float>(now);
  circle.angle = -pi_f;
  const auto& v = circle.variables;
  if (circle.disk != 0) {
    // The old radius has to be saved before the next line replaces it; the other kinds work it out
    // again from the old parameter.
    circle.previous_ring_radius = circle.ring_radius;
    circle.ring_radius = static_cast<float>(now * circle.span + circle.r1);
  } else if (circle.cylinder != 0) {
    circle.ring_radius = static_cast<float>(now * circle.span + circle.r1);
    circle.previous_ring_radius = static_cast<float>(before * circle.span + circle.r1);
  } else {
    circle.ring_radius = static_cast<float>(std::cos(now) * circle.radius);
    circle.previous_ring_radius = static_cast<float>(std::cos(before) * circle.radius);
  }
  const double q = circle.ring_radius;
  const double c = circle.previous_ring_radius;
  // The first point of each ring, its angle variable and, for C1, the previous ring's radius,
  // height or latitude: every set describes its own point.
  auto first_point = [&](VariableSet& set, double radius, double parameter) {
    // The centre coordinate is written directly, because the sine of -pi held as a float is not
    // quite 0.
    if (circle.sphere != 0) {
      letter(set, letter_z) = static_cast<float>(circle.cz - radius);
      letter(set, letter_x) = circle.cx;
      letter(set, letter_y) = static_cast<float>(std::sin(parameter) * circle.radius + circle.cy);
      letter(set, static_cast<std::size_t>(v[0])) = -pi_f;
      letter(set, static_cast<std::size_t>(v[1])) = static_cast<float>(parameter);
      return;
    }
    const std::size_t first = circle.disk != 0 ? 0 : 1;
    letter(set, static_cast<std::size_t>(v[first])) = static_cast<float>(circle.cx - radius);
    letter(set, static_cast<std::size_t>(v[first + 1])) = circle.cy;
    letter(set, static_cast<std::size_t>(v[3])) = -pi_f;
    if (circle.disk != 0) {
      letter(set, static_cast<std::size_t>(v[2])) = static_cast<float>(radius);
    } else {
      letter(set, static_cast<std::size_t>(v[0])) =
          static_cast<float>(parameter * circle.length + circle.base);
    }
  };
  first_point(s.c0, q, now);
  first_point(s.c1, c, before);
}

// C1 follows at the same angle on the previous ring, so that the two points form the edge between
// the rings. On the first ring flag_o is not 1 and C1 stays where it is.
void sweep_ring(ExecutionState& s, float angle) {
  CircularLoop& circle = s.circle;
  circle.angle = angle;
  place_on_ring(circle, s.c0, circle.ring_radius);
  if (flag_o(s) == 1) place_on_ring(circle, s.c1, circle.previous_ring_radius);
}

namespace {

// Step 3 and 4 of the mesh: the quadrilaterals to the previous row and layer.
void join_neighbours(PartRun& run, bool wire) {
  ExecutionState& s = run.state;
  auto& p = s.mesh;  // p[k].current is Pk, p[k].previous is Pk'
  // Without m the first point of a row would be joined to the last point of the row before.
  const bool m = flag_m(s) == 1;
  if (flag_o(s) == 1) {
    p[1].previous = p[1].current;
    p[1].current = run.camera_point(s.c1);
    // The quadrilateral P0, P0', P1, P1' is split into two triangles along the diagonal from P0'
    // to P1, which is drawn between them.
    if (m && !wire) {
      run.triangle(p[0].current, p[0].previous, p[1].current);
      run.line_between(p[0].previous, p[1].current);
      run.triangle(p[0].previous, p[1].current, p[1].previous);
    }
    run.line_between(p[0].current, p[1].current);
  }
  // C3 is measured along with C2 even on a layer's first row, but the faces use P3 only when o
  // holds.
  if (flag_t(s) == 1) {
    p[2].previous = p[2].current;
    p[2].current = run.camera_point(s.c2);
    p[3].previous = p[3].current;
    p[3].current = run.camera_point(s.c3);
    if (!wire) {
      const bool o = flag_o(s) == 1;
      if (m) {
        run.triangle(p[0].current, p[0].previous, p[2].current);
        run.line_between(p[0].previous, p[2].current);
        run.triangle(p[0].previous, p[2].current, p[2].previous);
      }
      if (o) {
        run.triangle(p[0].current, p[1].current, p[2].current);
        run.line_between(p[1].current, p[2].current);
        run.triangle(p[1].current, p[2].current, p[3].current);
      }
      // With m and o the cell has eight corners, P0 to P3 and their previous points. Three faces
      // are already drawn and this branch adds the other three, so a full cell has six faces, or
      // twelve triangles.
      if (m && o) {
        run.triangle(p[2].current, p[2].previous, p[3].current);
        run.line_between(p[2].previous, p[3].current);
        run.triangle(p[2].previous, p[3].current, p[3].previous);
        run.triangle(p[1].current, p[1].previous, p[3].current);
        run.line_between(p[1].previous, p[3].current);
        run.triangle(p[1].previous, p[3].current, p[3].previous);
        run.triangle(p[0].previous, p[1].previous, p[2].previous);
        run.line_between(p[1].previous, p[2].previous);
        run.triangle(p[1].previous, p[2].previous, p[3].previous);
      }
    }
    // In wire mode only the edges along rows, between rows and between layers are drawn; faces and
    // their diagonals are left out.
    run.line_between(p[0].current, p[2].current);
  }
}

// Step 6 of the mesh for the draw slots. False when no slot is active.
bool advance_mesh_slots(PartRun& run, int& next_line) {
  ExecutionState& s = run.state;
  DrawSlot& slot0 = s.slots[0];
  // False hands the step over to the circular loop.
  if (slot0.active == 0) return false;
  s.colour = slot0.colour;
  s.luster = slot0.luster;
  const float l0 = letter(s.c0, static_cast<std::size_t>(slot0.loop_variable));
  if (slot0.steps_left > 0) {
    set_loop_variable(slot0, next_mesh_value(slot0, l0), {&s.c0, &s.c1, &s.c2, &s.c3});
    next_line = slot0.body_line;
    return true;
  }
  slot0.active = 0;
  flag_m(s) = 0;
  DrawSlot& slot1 = s.slots[1];
  if (slot1.active == 0) {
    s.draw_started = 0;
    return true;
  }
  s.colour = slot1.colour;
  s.luster = slot1.luster;
  // C1 takes over the finished row, and C3 that of the previous layer, before slot 1's variable
  // moves. The new value goes to C0 and C2 only, so C1 and C3 stay one row behind.
  copy_variables(s.c0, s.c1);
  copy_variables(s.c2, s.c3);
  // The first finished row sets the flag instead of using up a step, so steps_left counts the gaps
  // between rows: mode 4 gives five rows.
  if (flag_o(s) == 0) {
    flag_o(s) = 1;
  } else {
    --slot1.steps_left;
  }
  if (slot1.steps_left > 0) {
    const float l1 = letter(s.c0, static_cast<std::size_t>(slot1.loop_variable));
    set_loop_variable(slot1, next_mesh_value(slot1, l1), {&s.c0, &s.c2});
    next_line = slot1.body_line;
    return true;
  }
  slot1.active = 0;
  // If flag_o stayed set, the first row of the next layer would be joined to the last row of this
  // one.
  flag_o(s) = 0;
  DrawSlot& slot2 = s.slots[2];
  if (slot2.active == 0) {
    s.draw_started = 0;
    return true;
  }
  s.colour = slot2.colour;
  s.luster = slot2.luster;
  // Both sets take the finished layer, and the new value then goes to C0 and C1 only, which leaves
  // C2 and C3 one layer behind.
  copy_variables(s.c0, s.c2);
  copy_variables(s.c0, s.c3);
  if (flag_t(s) == 0) {
    flag_t(s) = 1;
  } else {
    --slot2.steps_left;
  }
  if (slot2.steps_left > 0) {
    // The outermost loop's last step is not pinned to its end value.
    const float l2 = letter(s.c0, static_cast<std::size_t>(slot2.loop_variable));
    set_loop_variable(slot2, static_cast<float>(double{l2} + slot2.step), {&s.c0, &s.c1});
    next_line = slot2.body_line;
    return true;
  }
  slot2.active = 0;
  flag_t(s) = 0;
  s.draw_started = 0;
  return true;
}

// Step 6 of the mesh for a circular loop.
bool advance_mesh_circle(PartRun& run, LoopStep& step) {
  ExecutionState& s = run.state;
  CircularLoop& circle = s.circle;
  if (circle.active == 0) return false;
  s.colour = circle.saved_colour;
  if (circle.angle_steps_left > 0) {
    sweep_ring(s, static_cast<float>(double{circle.angle} + circle.angle_step));
    step.next_line = circle.body_line;
    return true;
  }
  flag_m(s) = 0;
  // The count is refilled here because a new ring goes back to the body line, not through the
  // statement that first set it.
  circle.angle_steps_left =
      static_cast<std::int16_t>(std::max(run.draw_state().mode, std::int16_t{0}));
  next_ring(s, circle.ring_step);
  // The first ring uses up no step, so rings_left 1 gives two rings and rings_left 4 gives five.
  if (flag_o(s) == 0) {
    flag_o(s) = 1;
  } else {
    --circle.rings_left;
  }
  if (circle.rings_left <= 0) {
    circle.active = 0;
    flag_o(s) = 0;
    circle.circular_count = 0;
    return true;
  }
  step.next_line = circle.body_line;
  step.new_ring = true;
  return true;
}

// The joins must come before the advance, which changes the variable sets and clears the flags
// that say what may be joined.
LoopStep mesh_step(PartRun& run) {
  ExecutionState& s = run.state;
  const bool wire = run.draw_state().wire == 1;
  if (wire) s.luster = 0;
  auto& p0 = s.mesh[0];
  // P0 is shifted here because join_neighbours already needs P0'; it shifts the other points
  // itself.
  p0.previous = p0.current;
  p0.current = run.camera_point(s.c0);
  join_neighbours(run, wire);
  // The first point of a row or ring has no edge behind it and uses up no step. After that slot 0
  // is tested first, as in the advance below, so the count lowered belongs to the loop that moves.
  if (flag_m(s) == 0) {
    flag_m(s) = 1;
  } else {
    run.line_between(p0.current, p0.previous);
    if (s.slots[0].active != 0) {
      --s.slots[0].steps_left;
    } else {
      --s.circle.angle_steps_left;
    }
  }
  // The block end stands unless an advance replaces it with a body line.
  LoopStep step{s.loop_block_end, false};
  if (!advance_mesh_slots(run, step.next_line)) advance_mesh_circle(run, step);
  return step;
}

}  // namespace

// This is not a template, so adaptive_step must be declared even when has_point_mode is false;
// every mode then goes to the mesh.
LoopStep loop_step(PartRun& run) {
  if constexpr (language::has_point_mode) {
    if (run.draw_state().mode == 0) return adaptive_step(run);
  }
  return mesh_step(run);
}

}  // namespace korvand::execution::detail
