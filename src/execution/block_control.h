#pragma once
// The loops and calls of every section that has them (object parts, action details, frame
// details): FOR, WHILE and CALL frames pushed with what they keep, and the unwinding at the
// ends of their blocks. One core, so that a rule of loops is written once for all three.

#include <cstdint>
#include <span>

#include "execution/execution_state.h"
#include "language/blocks.h"
#include "language/draw_state.h"
#include "language/variables.h"
#include "platform/break_channel.h"
#include "render/geometry.h"

namespace korvand::execution {

// Where a section holds what its loop and call frames save on entry and bring back at every
// pass: the position counters (a part's own list, or the object's placement), the colour and
// luster, and the drawing state's quality, mode, wire and fast. Frame details have no drawing
// state, so their frames keep nothing: leave every place empty.
struct KeptPlaces {
  render::PositionList* positions = nullptr;
  std::int16_t* colour = nullptr;
  std::int16_t* luster = nullptr;
  language::DrawState* draw_state = nullptr;
};

// How an unwinding ended.
enum class Unwound {
  done,         // no frame ends at the index any more
  returned,     // a call returned, and the caller asked to see every return
  interrupted,  // a key or code waits while an empty loop repeats
  step_lost,    // a FOR step no longer changes its variable; the index is at the FOR line
};

// Whether unwinding goes on after a CALL returns or hands back first. Object parts hand back:
// their draw loops take over when the return lands on a draw loop's block end.
enum class AfterReturn { go_on, hand_back };

// A block statement's way on: into the block (or, for CALL, to the LABEL line at next), or,
// when skipped, to next.
struct BlockEntry {
  bool entered = false;
  bool refused = false;  // the stack was full: the frame is not kept
  int next = -1;         // where the walk jumps; -1: on to the next line
};

// A FOR line's frame: body, block end, variable, start, limit and step (1 without STEP), with
// the variable set to the start in set.
ForFrame for_frame(language::LineRef line, int index, language::VariableSet& set);

// Whether the innermost FOR, WHILE or CALL frame has its block end at index.
inline bool frame_ends_at(const ForStack& fors, const WhileStack& whiles, const CallStack& calls,
                          int index) {
  return (!fors.empty() && index == fors.top().end_line) ||
         (!whiles.empty() && index == whiles.top().end_line) ||
         (!calls.empty() && index == calls.top().end_line);
}

class BlockControl {
 public:
  BlockControl(ForStack& fors, WhileStack& whiles, CallStack& calls, KeptPlaces kept = {})
      : fors_(fors), whiles_(whiles), calls_(calls), kept_(kept) {}

  // FOR A = x TO y [STEP s] at index. The body always runs once; false when the stack was
  // full and refused the frame (the section reports the depth).
  bool enter_for(language::LineRef line, int index, language::VariableSet& set);
  // WHILE condition at index: a true test enters the block, a false one skips it.
  BlockEntry enter_while(language::LineRef line, int index, language::VariableSet& set);
  // CALL label at index: on to the LABEL line, back to the next line after its block. Not
  // entered when linking found no label (it has reported that).
  BlockEntry enter_call(std::span<const language::DetailLine> lines, int index);
  // POST: the transformations made so far in this pass stay for the following ones.
  void post();

  // The frames whose blocks end at index, the innermost FOR first, then WHILE, then CALL,
  // until none does: a FOR brings back what it keeps, steps its variable in set and runs its
  // body again while the variable lies between start and limit; a WHILE goes back to its
  // test; a CALL brings back what it keeps and returns.
  // Inline, as every line walked asks it and most lines end no block.
  Unwound unwind(int& index, language::VariableSet& set, platform::BreakChannel& channel,
                 AfterReturn after_return = AfterReturn::go_on) {
    if (!ends_block_at(index)) return Unwound::done;
    return unwind_frames(index, set, channel, after_return);
  }

 private:
  bool ends_block_at(int index) const { return frame_ends_at(fors_, whiles_, calls_, index); }
  Unwound unwind_frames(int& index, language::VariableSet& set, platform::BreakChannel& channel,
                        AfterReturn after_return);

  template <typename Frame>
  void save(Frame& frame) const;
  template <typename Frame>
  void restore(const Frame& frame) const;

  ForStack& fors_;
  WhileStack& whiles_;
  CallStack& calls_;
  KeptPlaces kept_;
};

}  // namespace korvand::execution
