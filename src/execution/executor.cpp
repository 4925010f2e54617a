// The executor's main loop: a statement, the checks after it, the break test, and on to the
// next line through the loop steps and the unwinding of frames.

#include "execution/executor.h"

#include <memory>

#include "execution/block_control.h"
#include "execution/detail/part_run.h"
#include "execution/detail/statements.h"
#include "execution/diagnostic.h"
#include "execution/execution_state.h"
#include "execution/statement_checks.h"

namespace korvand::execution {
namespace {

using detail::PartRun;

// Outside fast mode a waiting key or code stops the part after every statement; in fast mode
// an error counted in C0 does, and the channel is asked only now and then.
bool break_test(PartRun& run, int& statements_since_poll) {
  if (run.draw_state().fast != 1) return run.channel().key_waiting();
  if (run.state.c0.errors != 0) return true;
  if (++statements_since_poll < fast_poll_interval && !run.poll_now) return false;
  statements_since_poll = 0;
  run.poll_now = false;
  return run.channel().key_waiting();
}

int run_lines(PartRun& run) {
  int index = 0;
  int statements_since_poll = 0;
  bool limits_held = false;
  while (index < run.line_count()) {
    run.state.line_advance = 1;
    run.draw_state().current_line = static_cast<std::int16_t>(index);
    run.only_evaluated = false;
    detail::execute_statement(run, index);
    if (run.ended) break;  // at the END line
    // Once every limit has held, the loop steps only restore settings that held: after a
    // statement that only evaluated, the error counts tell.
    if (limits_held && run.only_evaluated) {
      if ((run.state.c0.errors | run.state.c0.string_errors) != 0) {
        report_part_statement(run.state, run.draw_state());
      }
    } else {
      limits_held = !check_part_statement(run.state, run.draw_state());
    }
    if (break_test(run, statements_since_poll)) break;  // at the line just executed
    index = run.state.line_advance == 0 ? run.jump_target : index + run.state.line_advance;
    // Most lines end no block: the walk goes straight on.
    const ExecutionState& s = run.state;
    if (index == s.loop_block_end ||
        frame_ends_at(s.for_stack, s.while_stack, s.call_stack, index)) {
      if (!detail::continue_at(run, index)) break;
    }
  }
  return index;
}

}  // namespace

int execute_object_part(std::span<language::DetailLine> lines, PartInputs& inputs) {
  language::DrawState& draw_state = inputs.draw_state;
  std::unique_ptr<ExecutionState> state = create_execution_state(
      draw_state, inputs.globals, inputs.run, inputs.camera.scale_x, inputs.camera.scale_y);
  draw_state.current_line = -1;
  if (!state) return 0;
  PartRun run{lines, inputs, *state, {}};
  execution::reset_diagnostics(run.diagnostics);
  if (inputs.run.channel.key_waiting()) return 0;  // nothing runs while a code is pending

  const int stopped_at = run_lines(run);
  draw_state.current_line = static_cast<std::int16_t>(stopped_at);
  free_execution_state(state);
  return stopped_at;
}

}  // namespace korvand::execution
