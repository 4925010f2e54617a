// Making the working state of one object part.

#include "execution/execution_state.h"

#include <memory>
#include <new>

namespace korvand::execution {

// Gathers what one object part runs in: four variable sets made from the same globals and run, and
// local copies of the drawing settings. Radial is not copied and starts at its default of 1.0.
std::unique_ptr<ExecutionState> create_execution_state(const language::DrawState& draw_state,
                                                       language::AnimationGlobals* globals,
                                                       language::RunContext& run, float scale_x,
                                                       float scale_y) {
  std::unique_ptr<ExecutionState> state(new (std::nothrow) ExecutionState);
  if (!state) {
    run.channel.raise(platform::error_code::out_of_memory);
    return state;
  }
  state->c0 = language::create_variable_set(globals, run);
  state->c1 = language::create_variable_set(globals, run);
  state->c2 = language::create_variable_set(globals, run);
  state->c3 = language::create_variable_set(globals, run);
  state->colour = draw_state.colour;
  state->luster = draw_state.luster;
  state->quality = draw_state.quality;
  // The view is derived from the same quality as the local copy, so code that changes
  // state->quality later must requalify the view too, as the QUALITY statement does.
  state->view = render::make_view_params(scale_x, scale_y, draw_state.quality);
  return state;
}

void free_execution_state(std::unique_ptr<ExecutionState>& state) {
  state.reset();
}

}  // namespace korvand::execution
