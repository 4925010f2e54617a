#pragma once
// Inside the runners: what the camera, object and light runners share to walk their lines.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "execution/execution_state.h"
#include "language/blocks.h"
#include "language/codes.h"
#include "language/expressions.h"
#include "language/variables.h"
#include "runners/runners.h"

namespace korvand::runners::detail {

// The line after the block of a FOR, IF, ELSE, WHILE or LABEL line (written by link_blocks).
inline int block_end(const language::TokenLine& tokens) {
  return language::link_byte(tokens, 1);
}

inline std::uint8_t first_code(const language::DetailLine& line) {
  return line.tokens.empty() ? language::code::end : line.tokens[0].code;
}

// Code 24 with its line message; the first raised is the one reported.
inline void statement_error(FrameContext& frame, std::string_view message) {
  if (frame.run.channel.key_waiting()) return;  // an earlier code keeps its message
  frame.draw_state.line_message = std::string(message);
  frame.run.channel.raise(platform::error_code::statement_error);
}

// An error counted in the set becomes code 23 with the set's message. True when it did.
inline bool evaluation_error(FrameContext& frame, const language::VariableSet& set) {
  if (set.errors == 0) return false;
  if (!frame.run.channel.key_waiting()) {
    frame.draw_state.line_message = std::string(set.message.view());
    frame.run.channel.raise(platform::error_code::evaluation_error);
  }
  return true;
}

inline float expression_at(language::LineRef line, std::size_t index, language::VariableSet& set) {
  language::evaluate_expression(line, index, set);
  return set.value;
}

// Where the walk goes after a line: on by advance, or to target after a jump.
struct LineWalk {
  int index = 0;
  int advance = 1;
  bool pending_else = false;

  void jump(int target) {
    advance = 0;
    index = target;
  }
};

// IF condition [LET assignment] from the IF at keyword_index; a false test jumps over the
// block, and an ELSE that follows at the IF's indentation is then pending.
void if_line(std::span<language::DetailLine> lines, int line, std::size_t keyword_index,
             language::VariableSet& set, LineWalk& walk);

// ELSE, with the forms every section knows: ELSE IF and ELSE LET. Returns false when the ELSE
// is pending and of another form, which the caller handles (the object runner's ELSE COLOR).
bool else_line(std::span<language::DetailLine> lines, int line, language::VariableSet& set,
               LineWalk& walk);

// The forms every runner shares: A = expression (the simple form of camera and light details),
// name = expression and SET. True when the line was one of them.
bool simple_assignment_line(language::DetailLine& line, language::VariableSet& set);

}  // namespace korvand::runners::detail
