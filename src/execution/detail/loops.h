#pragma once
// Inside the draw loops: what the mesh step (draw_loops.cpp) and the adaptive step
// (adaptive_loops.cpp) share.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <numbers>

#include "execution/detail/part_run.h"
#include "execution/draw_loops.h"

namespace korvand::execution::detail {

inline constexpr double pi = std::numbers::pi;
inline constexpr float pi_f = std::numbers::pi_v<float>;
inline constexpr float half_pi_f = std::numbers::pi_v<float> / 2.0f;

// Previous-point flags: m of slot 0 (also along the rings of a circular loop), o of slot 1 (also
// between the rings), t of slot 2. Each is 1 once its loop has a point to connect to.
inline std::int16_t& flag_m(ExecutionState& s) {
  return s.slots[0].previous_point;
}
inline std::int16_t& flag_o(ExecutionState& s) {
  return s.slots[1].previous_point;
}
inline std::int16_t& flag_t(ExecutionState& s) {
  return s.slots[2].previous_point;
}

inline float& letter(language::VariableSet& set, std::size_t index) {
  return set.letters[index % language::letter_count];
}

inline void set_loop_variable(const DrawSlot& slot, float value,
                              std::initializer_list<language::VariableSet*> sets) {
  for (language::VariableSet* set : sets) {
    letter(*set, static_cast<std::size_t>(slot.loop_variable)) = value;
  }
}

// The ring parameter (u, eta or the latitude) moves on by d, the radii of this ring and the
// previous one follow, and the new ring's first point (angle -pi) goes into C0 and, on the
// previous ring, into C1.
void next_ring(ExecutionState& s, double d);
// The loop's angle becomes angle; C0 gets the point there on this ring and, once there is a
// previous ring, C1 the point on that one.
void sweep_ring(ExecutionState& s, float angle);

// The loop step of drawing mode 0.
LoopStep adaptive_step(PartRun& run);

}  // namespace korvand::execution::detail
