/*
 * Enters FOR, WHILE and CALL blocks by pushing frames on three stacks and, at a block's end, turns
 * the top frames into the index of the line to run next. FOR and CALL frames also carry a copy of
 * the kept places, written back at each FOR step and at a CALL's return. In between, post can
 * replace the position counters in the top FOR frame. Unwinding looks only at the top of each
 * stack, so blocks must end in nested order.
 */
#include "execution/block_control.h"

#include <cstddef>

#include "language/codes.h"
#include "language/expressions.h"

namespace korvand::execution {
namespace {

namespace keyword = language::keyword;

// A block statement's jump target: byte 1 of token 1 (for CALL the called LABEL line).
int block_end(const language::TokenLine& tokens) {
  return language::link_byte(tokens, 1);
}

// An empty loop block steps without running a statement, so nothing else asks the channel
// meanwhile: it is asked every so many steps, in fast mode too.
constexpr unsigned empty_block_poll_interval = 4096;

}  // namespace

// FOR A = x TO y [STEP s]
//  0  1 2 3
ForFrame for_frame(language::LineRef line, int index, language::VariableSet& set) {
  ForFrame frame;
  frame.body_line = static_cast<std::int16_t>(index + 1);
  frame.end_line = static_cast<std::int16_t>(block_end(line.tokens));
  const std::uint8_t variable = line.code(1);
  frame.loop_variable =
      static_cast<std::int16_t>(language::is_letter_code(variable) ? variable - 'A' : 0);
  // Each evaluation leaves its result in set.value and returns the index of the token after it, so
  // the value is copied out before the next evaluation overwrites it.
  std::size_t next = language::evaluate_expression(line, 3, set);
  frame.start = set.value;
  if (line.code(next) == keyword::to) ++next;
  next = language::evaluate_expression(line, next, set);
  frame.limit = set.value;
  if (line.code(next) == keyword::step) {
    language::evaluate_expression(line, next + 1, set);
    frame.step = set.value;
  }
  // Set only after limit and step are read, so both still see the old value: with A at 3, FOR A =
  // 1 TO A + 5 gets the limit 8, not 6.
  set.letters[static_cast<std::size_t>(frame.loop_variable)] = frame.start;
  return frame;
}

template <typename Frame>
void BlockControl::save(Frame& frame) const {
  if (kept_.positions != nullptr) {
    frame.saved_position_count = kept_.positions->count;
    frame.saved_position_first = kept_.positions->first;
  }
  if (kept_.colour != nullptr) frame.saved_colour = *kept_.colour;
  if (kept_.luster != nullptr) frame.saved_luster = *kept_.luster;
  if (const language::DrawState* d = kept_.draw_state) {
    frame.saved_quality = d->quality;
    frame.saved_mode = d->mode;
    frame.saved_wire = d->wire;
    frame.saved_fast = d->fast;
  }
}

template <typename Frame>
void BlockControl::restore(const Frame& frame) const {
  if (kept_.positions != nullptr) {
    kept_.positions->count = frame.saved_position_count;
    kept_.positions->first = frame.saved_position_first;
  }
  if (kept_.colour != nullptr) *kept_.colour = frame.saved_colour;
  if (kept_.luster != nullptr) *kept_.luster = frame.saved_luster;
  if (language::DrawState* d = kept_.draw_state) {
    d->quality = frame.saved_quality;
    d->mode = frame.saved_mode;
    d->wire = frame.saved_wire;
    d->fast = frame.saved_fast;
  }
}

bool BlockControl::enter_for(language::LineRef line, int index, language::VariableSet& set) {
  ForFrame frame = for_frame(line, index, set);
  save(frame);
  return fors_.push(frame);
}

BlockEntry BlockControl::enter_while(language::LineRef line, int index,
                                     language::VariableSet& set) {
  language::evaluate_condition(line, 0, set);
  const int end = block_end(line.tokens);
  if (set.condition == 0) return {false, false, end};
  const bool pushed =
      whiles_.push({static_cast<std::int16_t>(index), static_cast<std::int16_t>(end)});
  return {true, !pushed, -1};
}

BlockEntry BlockControl::enter_call(std::span<const language::DetailLine> lines, int index) {
  const int target = language::link_byte(lines[static_cast<std::size_t>(index)].tokens, 1);
  // A target past the last line gives the default entry: no frame is pushed and next stays -1.
  if (target >= static_cast<int>(lines.size())) return {};
  CallFrame frame;
  frame.return_line = static_cast<std::int16_t>(index + 1);
  frame.end_line =
      static_cast<std::int16_t>(block_end(lines[static_cast<std::size_t>(target)].tokens));
  save(frame);
  const bool pushed = calls_.push(frame);
  return {true, !pushed, target};
}

void BlockControl::post() {
  // Only the innermost FOR frame changes; its colour, luster and drawing state still go back to
  // their values at entry.
  if (fors_.empty() || kept_.positions == nullptr) return;
  fors_.top().saved_position_count = kept_.positions->count;
  fors_.top().saved_position_first = kept_.positions->first;
}

Unwound BlockControl::unwind_frames(int& index, language::VariableSet& set,
                                    platform::BreakChannel& channel, AfterReturn after_return) {
  unsigned steps = 0;
  for (;;) {
    if (!fors_.empty() && index == fors_.top().end_line) {
      // With an empty body, body_line equals end_line and the passes repeat inside this loop; the
      // channel is asked at steps 4096, 8192 and so on.
      if (++steps % empty_block_poll_interval == 0 && channel.key_waiting()) {
        return Unwound::interrupted;
      }
      const ForFrame& frame = fors_.top();
      restore(frame);
      float& variable = set.letters[static_cast<std::size_t>(frame.loop_variable)];
      const float before = variable;
      variable = static_cast<float>(double{variable} + frame.step);
      // FOR A = 1 TO 3 leaves A at 4. The index is unchanged, so an outer frame ending at the same
      // line is handled next.
      if (!language::lies_between(frame.start, variable, frame.limit)) {
        fors_.pop();
        continue;
      }
      // Past 2^24 a step of 1 is lost in the float's rounding: the loop would repeat forever
      // with nothing said. A step of 0 is the language's way of asking for that, so it may.
      if (variable == before && frame.step != 0.0f) {
        index = frame.body_line - 1;
        return Unwound::step_lost;
      }
      index = frame.body_line;
      continue;
    }
    if (!whiles_.empty() && index == whiles_.top().end_line) {
      index = whiles_.top().while_line;  // its condition is tested again
      // A true test pushes a new frame, so keeping this one would grow the stack at each pass.
      whiles_.pop();
      continue;
    }
    if (!calls_.empty() && index == calls_.top().end_line) {
      // Copied, since the frame is still read after the pop.
      const CallFrame frame = calls_.top();
      calls_.pop();
      restore(frame);
      index = frame.return_line;
      // Other frames may end at the return line too, so the caller has to unwind again until done.
      if (after_return == AfterReturn::hand_back) return Unwound::returned;
      continue;
    }
    return Unwound::done;
  }
}

}  // namespace korvand::execution
