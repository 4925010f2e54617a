// The loop step in drawing mode 0: every pass plots one pixel, and the next step of each loop
// is chosen from what the last steps measured on the screen, so that points land about a pixel
// apart along the innermost parameter and rows and layers about a pixel apart too. The
// software floating-point build has no point mode, so none of this is in it.

#include "language/draw_state.h"

#ifndef KORVAND_SOFT_FLOAT

#include <cstddef>
#include <cstdint>

#include "execution/detail/loops.h"
#include "language/expressions.h"
#include "render/raster.h"

namespace korvand::execution::detail {
namespace {

using language::VariableSet;

// A step in loop-parameter units, with the loop's direction, divided by its radial setting.
float signed_step(const DrawSlot& slot, float step) {
  const double directed = slot.direction < 0 ? -double{step} : double{step};
  // Division by 1 is exact: without it the next point waits one division less.
  if (slot.radial == 1.0) return static_cast<float>(directed);
  return static_cast<float>(directed / slot.radial);
}

// The step between rows (layers): scaled by the largest screen gap measured between the previous
// row and this one, once there is a previous row; the first step is the smallest pixel size.
float outer_step(float step, float& distance, float minimum, std::int16_t& flag,
                 const render::ViewParams& view) {
  if (flag == 1 && distance > 0.0f) {
    if (distance < 1.0f) {
      distance = static_cast<float>(double{distance} * view.far_spread + view.near_spread);
    }
    return static_cast<float>(double{step} / distance);
  }
  flag = 1;
  return minimum;
}

// Moves a slot's variable by s in the sets given; false when it did not change.
bool move_loop_variable(const DrawSlot& slot, float s, std::initializer_list<VariableSet*> sets,
                        VariableSet& reference) {
  const float before = letter(reference, static_cast<std::size_t>(slot.loop_variable));
  const auto after = static_cast<float>(double{before} + s);
  set_loop_variable(slot, after, sets);
  return after != before;
}

bool within(const DrawSlot& slot, VariableSet& set) {
  return language::lies_between(
      slot.start, letter(set, static_cast<std::size_t>(slot.loop_variable)), slot.end);
}

void clear_row_measures(render::PointMeasure& m) {
  m.row_minimum = 0.0f;
  m.row_distance = 0.0f;
}

// Slot 2 (the layers) after slot 1 has ended.
void advance_layer(PartRun& run, int& next_line) {
  ExecutionState& s = run.state;
  DrawSlot& slot2 = s.slots[2];
  render::PointMeasure& m = s.measure;
  if (slot2.active == 0) {
    s.draw_started = 0;
    return;
  }
  s.colour = slot2.colour;
  s.luster = slot2.luster;
  copy_variables(s.c0, s.c2);
  s.layer_step = outer_step(s.layer_step, m.layer_distance, m.layer_minimum, flag_t(s), s.view);
  if (!move_loop_variable(slot2, signed_step(slot2, s.layer_step), {&s.c0, &s.c1}, s.c0)) {
    flag_t(s) = 0;
  }
  if (within(slot2, s.c0)) {
    next_line = slot2.body_line;
  } else {
    slot2.active = 0;
    flag_t(s) = 0;
    s.layer_step = 0.0f;
    s.draw_started = 0;
  }
  m.layer_minimum = 0.0f;
  m.layer_distance = 0.0f;
  clear_row_measures(m);
}

// Slot 1 (the rows) after slot 0 has ended.
void advance_row(PartRun& run, int& next_line) {
  ExecutionState& s = run.state;
  DrawSlot& slot1 = s.slots[1];
  render::PointMeasure& m = s.measure;
  if (slot1.active == 0) {
    s.draw_started = 0;
    return;
  }
  s.colour = slot1.colour;
  s.luster = slot1.luster;
  copy_variables(s.c0, s.c1);
  s.row_step = outer_step(s.row_step, m.row_distance, m.row_minimum, flag_o(s), s.view);
  if (!move_loop_variable(slot1, signed_step(slot1, s.row_step), {&s.c0, &s.c2}, s.c0)) {
    flag_o(s) = 0;
  }
  if (within(slot1, s.c0)) {
    next_line = slot1.body_line;
    clear_row_measures(m);
    return;
  }
  slot1.active = 0;
  flag_o(s) = 0;
  s.row_step = 0.0f;
  advance_layer(run, next_line);
}

bool advance_slots(PartRun& run, int& next_line) {
  ExecutionState& s = run.state;
  DrawSlot& slot0 = s.slots[0];
  if (slot0.active == 0) return false;
  s.colour = slot0.colour;
  s.luster = slot0.luster;
  flag_m(s) = 1;
  move_loop_variable(slot0, signed_step(slot0, s.measure.step), {&s.c0, &s.c1, &s.c2}, s.c0);
  if (within(slot0, s.c0)) {
    next_line = slot0.body_line;
    return true;
  }
  slot0.active = 0;
  flag_m(s) = 0;
  s.measure.step = 0.0f;
  advance_row(run, next_line);
  return true;
}

// The ring step e, divided into the ring parameter's own units.
double ring_increment(const CircularLoop& circle, double e, double radial) {
  double d = e / radial;
  if (circle.sphere != 0) return e / (double{circle.radius} * radial);
  const double scale = circle.disk != 0 ? circle.span : circle.length;
  if (scale > 1.0) d /= scale;
  if (scale < -1.0) d /= -scale;
  return d;
}

bool circle_ended(const CircularLoop& circle) {
  if (circle.sphere != 0) return circle.ring_parameter > half_pi_f;
  return circle.ring_parameter > 1.0f;
}

bool advance_circle(PartRun& run, LoopStep& step) {
  ExecutionState& s = run.state;
  CircularLoop& circle = s.circle;
  render::PointMeasure& m = s.measure;
  if (circle.active == 0) return false;
  s.colour = circle.saved_colour;
  flag_m(s) = 1;
  const double q = circle.ring_radius;
  const double increment = q == 0.0 ? double{m.step} : m.step / (q * s.radial);
  sweep_ring(s, static_cast<float>(circle.angle + increment));
  if (circle.angle < pi_f) {
    step.next_line = circle.body_line;
    return true;
  }
  flag_m(s) = 0;
  m.step = 0.0f;
  circle.angle = -pi_f;
  // The step between rings: the smallest pixel size for the first, then scaled by the largest
  // gap measured between the last two rings.
  if (flag_o(s) == 0) {
    circle.ring_step = m.row_minimum;
    flag_o(s) = 1;
  } else if (m.row_distance > 0.0f) {
    circle.ring_step = static_cast<float>(double{circle.ring_step} / m.row_distance);
  } else {
    circle.ring_step = m.row_minimum;
  }
  next_ring(s, ring_increment(circle, circle.ring_step, s.radial));
  if (circle_ended(circle)) {
    copy_variables(s.c0, s.c1);
    circle.ring_step = 0.0f;
    circle.active = 0;
    flag_o(s) = 0;
    circle.circular_count = 0;
    return true;
  }
  clear_row_measures(m);
  step.next_line = circle.body_line;
  step.new_ring = true;
  return true;
}

}  // namespace

LoopStep adaptive_step(PartRun& run) {
  ExecutionState& s = run.state;
  render::PointMeasure& m = s.measure;
  if (run.draw_state().wire == 1) s.luster = 0;

  const render::Point3 point = run.camera_point(s.c0);
  if (run.inputs.observer != nullptr) run.inputs.observer->point(point);
  const bool has_previous = flag_m(s) == 1;
  const bool plotted = render::plot_adaptive_point(run.inputs.target, point, s.view, m, run.ink(),
                                                   has_previous) == render::point_plotted;
  if (!has_previous || m.pixel_size < m.row_minimum) m.row_minimum = m.pixel_size;
  if ((!has_previous && flag_o(s) == 0) || m.pixel_size < m.layer_minimum) {
    m.layer_minimum = m.pixel_size;
  }
  if (plotted && flag_o(s) == 1) {
    render::measure_row_distance(run.inputs.target, run.camera_point(s.c1), s.view, m);
  }
  if (plotted && flag_t(s) == 1) {
    render::measure_layer_distance(run.inputs.target, run.camera_point(s.c2), s.view, m);
  }

  LoopStep step{s.loop_block_end, false};
  if (!advance_slots(run, step.next_line)) advance_circle(run, step);
  return step;
}

}  // namespace korvand::execution::detail

#endif  // KORVAND_SOFT_FLOAT
