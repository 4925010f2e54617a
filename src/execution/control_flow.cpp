// IF, ELSE, WHILE, FOR, CALL, POST, the assignments that the draw loops repeat, and the
// unwinding of loop and call frames.

#include <cstddef>
#include <cstdint>

#include "execution/block_control.h"
#include "execution/detail/operands.h"
#include "execution/detail/statements.h"
#include "execution/draw_loops.h"
#include "execution/statement_checks.h"
#include "language/blocks.h"
#include "language/codes.h"
#include "language/expressions.h"

namespace korvand::execution::detail {
namespace {

namespace keyword = language::keyword;

// The part's frames keep its own position counters and local colour and luster, and the
// drawing state's quality, mode, wire and fast.
BlockControl blocks(PartRun& run) {
  ExecutionState& s = run.state;
  return {s.for_stack,
          s.while_stack,
          s.call_stack,
          {&s.positions, &s.colour, &s.luster, &run.inputs.draw_state}};
}

// The jump over a block whose test was false; an ELSE that follows at the same indentation is
// then pending.
void skip_block(PartRun& run, int line) {
  const int end = block_end(run.tokens(line));
  run.jump(end);
  if (end >= run.line_count()) return;
  const language::TokenLine& next = run.tokens(end);
  if (!next.empty() && next[0].code == keyword::else_ &&
      language::indentation(next) == language::indentation(run.tokens(line))) {
    run.state.pending_else = 1;
  }
}

// The loop steps at the loop block end: repeated at once while the block is empty, and polled
// now and then, since no statement runs (and so no break test) meanwhile.
constexpr int empty_block_poll_interval = 4096;

bool run_loop_steps(PartRun& run, int& index) {
  ExecutionState& s = run.state;
  int repeats = 0;
  while (index == s.loop_block_end && loop_in_progress(s)) {
    const LoopStep step = loop_step(run);
    index = step.next_line;
    if (index != s.loop_block_end) break;
    const bool poll = step.new_ring || ++repeats % empty_block_poll_interval == 0;
    if (poll && run.channel().key_waiting()) return false;
  }
  return true;
}

}  // namespace

void assignment(PartRun& run, int line, std::size_t index) {
  ExecutionState& s = run.state;
  language::LineRef ref = run.line(line);
  const std::uint8_t letter = ref.code(index);
  const std::uint8_t after = ref.code(index + 1);
  // L = expression, the common case, read once for all the sets it is made in.
  if (language::is_letter_code(letter) && after != language::symbol::open_bracket &&
      after != language::symbol::dollar && ref.code(index + 2) != keyword::pixel) {
    // The plan is the same for every set: looked up once.
    const language::ExpressionPlan* plan =
        ref.plans != nullptr ? &ref.plans->plan(ref, index + 2) : nullptr;
    const auto assign = [&](language::VariableSet& set) {
      language::evaluate_planned(plan, ref, index + 2, set);
      if (set.errors == 0) set.letters[letter - 'A'] = set.value;
    };
    assign(s.c0);
    if (s.slots[1].active != 0 || s.circle.active != 0) assign(s.c1);
    if (s.slots[2].active != 0) {
      assign(s.c2);
      assign(s.c3);
    }
    run.only_evaluated = true;
    return;
  }
  language::assign_statement(ref, index, s.c0);
  // Element and string assignments are made in C0 alone.
  if (after == language::symbol::open_bracket || after == language::symbol::dollar) return;
  if (s.slots[1].active != 0 || s.circle.active != 0) language::assign_statement(ref, index, s.c1);
  if (s.slots[2].active != 0) {
    language::assign_statement(ref, index, s.c2);
    language::assign_statement(ref, index, s.c3);
  }
}

// IF condition [LET A = ...], from the IF at keyword_index (1 after ELSE).
void if_statement(PartRun& run, int line, std::size_t keyword_index) {
  ExecutionState& s = run.state;
  s.pending_else = 0;
  language::LineRef ref = run.line(line);
  const std::size_t after = language::evaluate_condition(ref, keyword_index, s.c0);
  if (s.c0.condition == 0) {
    skip_block(run, line);
    run.only_evaluated = true;
    return;
  }
  if (ref.code(after) == keyword::let) {
    assignment(run, line, after + 1);
  } else {
    run.only_evaluated = true;
  }
}

// ELSE [IF condition [LET ...] | LET A = v | COLOR c]: runs only right after a false test.
void else_statement(PartRun& run, int line) {
  ExecutionState& s = run.state;
  if (s.pending_else == 0) {
    run.jump(block_end(run.tokens(line)));
    return;
  }
  s.pending_else = 0;
  language::LineRef ref = run.line(line);
  switch (ref.code(1)) {
    case keyword::if_:
      if_statement(run, line, 1);
      break;
    case keyword::let:
      assignment(run, line, 2);
      break;
    case keyword::color:
      s.colour = language::to_int16(Operands(ref, s.c0, 2).number());
      break;
    default:
      break;  // its block follows
  }
}

// WHILE condition
void while_statement(PartRun& run, int line) {
  const BlockEntry entry = blocks(run).enter_while(run.line(line), line, run.state.c0);
  if (entry.next >= 0) run.jump(entry.next);
}

// FOR A = x TO y [STEP s]: a full stack refuses the frame; the check after the statement
// reports the depth.
void for_statement(PartRun& run, int line) {
  blocks(run).enter_for(run.line(line), line, run.state.c0);
}

// CALL label: on to the LABEL line, back after its block.
void call_statement(PartRun& run, int line) {
  const BlockEntry entry = blocks(run).enter_call(run.lines, line);
  if (entry.next >= 0) run.jump(entry.next);
}

// POST: the transformations made so far in this iteration stay for the following ones.
void post_statement(PartRun& run, int) {
  blocks(run).post();
}

void block_test_result(PartRun& run, int line) {
  run.state.pending_else = 0;
  if (run.state.c0.condition == 0) skip_block(run, line);
}

bool continue_at(PartRun& run, int& index) {
  if (!run_loop_steps(run, index)) return false;
  BlockControl control = blocks(run);
  for (;;) {
    switch (control.unwind(index, run.state.c0, run.channel(), AfterReturn::hand_back)) {
      case Unwound::done:
        return true;
      case Unwound::returned:  // a draw loop may take over at the line returned to
        if (!run_loop_steps(run, index)) return false;
        continue;
      case Unwound::interrupted:
        return false;
      case Unwound::step_lost:
        report_lost_step(run.draw_state(), run.state.c0);
        return false;
    }
  }
}

}  // namespace korvand::execution::detail
