#pragma once
// The checks after every statement. Each raises one pending code on the channel of C0's run
// (first push wins there), stores the line message in the DrawState and returns true; or does
// nothing and returns false. The code-24 errors also count an error in C0, so that execution
// stops after the statement even in fast mode, where only that count is tested.

#include <string_view>

#include "execution/execution_state.h"
#include "language/draw_state.h"
#include "language/variables.h"
#include "render/geometry.h"

namespace korvand::execution {

// After every statement of object part details and of action details, first found wins:
//   C0 evaluation errors      23, C0's message
//   C0 string errors          28, C0's message
//   for depth 10              24 "Too many nested for loops"
//   while depth 10            24 "Too many nested while loops"
//   call depth 10             24 "Too many nested calls"
//   position count >= 30      24 "Position list overflow"
//   mode outside 0 to 99      24 "Drawing mode 0 to 99"
//   mode 0 with wire          24 "Mode zero wire frame"
//   quality outside [0, 10)   24 "Quality 0 to 10"
//   colour outside 0 to 255   24 "Color 0 to 255"
//   luster outside 0 to 2     24 "Luster 0 to 2"
// A FOR whose step no longer changes its variable (lost in the float's rounding) would repeat
// forever: object parts and action details stop with code 24 and this message.
inline constexpr std::string_view lost_step_message = "Step too small for the loop variable";
bool report_lost_step(language::DrawState& draw_state, language::VariableSet& c0);

bool validate_after_statement(language::DrawState& draw_state, language::VariableSet& c0,
                              const render::PositionList& positions, const CallStack& calls,
                              const WhileStack& whiles, const ForStack& fors);

// The executor's own check on the part's state, first found wins, all code 24:
//   circular count 1 while a draw loop runs   "Circular loop mixed with draw loop"
//   circular count above 1                    "Circular loops in conflict"
//   local colour outside 0 to 255             "Color 0 to 255"
//   local quality outside [0, 10)             "Quality 0 to 10"
//   local luster outside 0 to 2               "Luster 0 to 2"
bool validate_part_settings(ExecutionState& state, language::DrawState& draw_state);

// True when neither check would find anything: every limit above holds.
inline bool part_statement_clear(const ExecutionState& state,
                                 const language::DrawState& draw_state) {
  const std::int16_t circular = state.circle.circular_count;
  return state.c0.errors == 0 && state.c0.string_errors == 0 &&
         state.for_stack.depth < max_nesting && state.while_stack.depth < max_nesting &&
         state.call_stack.depth < max_nesting &&
         state.positions.count < render::position_capacity &&
         language::mode_in_range(draw_state.mode) &&
         !(language::has_point_mode && draw_state.mode == 0 && draw_state.wire == 1) &&
         language::quality_in_range(draw_state.quality) &&
         language::colour_in_range(draw_state.colour) &&
         language::luster_in_range(draw_state.luster) &&
         !(circular == 1 && state.draw_started == 1) && circular <= 1 &&
         language::colour_in_range(state.colour) && language::quality_in_range(state.quality) &&
         language::luster_in_range(state.luster);
}

bool report_part_statement(ExecutionState& state, language::DrawState& draw_state);

// Both, in that order, as the executor runs them after each statement of a part. The second
// runs only when the first found nothing, so that the report names the first error alone.
// Inline: it runs after every statement, and nearly always finds nothing.
inline bool check_part_statement(ExecutionState& state, language::DrawState& draw_state) {
  if (part_statement_clear(state, draw_state)) return false;
  return report_part_statement(state, draw_state);
}

}  // namespace korvand::execution
