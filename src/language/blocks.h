#pragma once
// Block linking: the language has no block-closing words, a block is the run of lines after its
// head line that are indented deeper. Before a section runs, two passes write the jump targets
// into the tokens' byte 1 (token 0's byte 1 is the line's indentation):
//
//   line                                    token  byte 1 holds
//   FOR LABEL PRINT MARK IF ELSE WHILE      1      block end
//   CALL                                    1      index of the first LABEL of the called name
//   DRAW DISK CYLINDER SPHERE               2      block end
//   DRAW                                    1      slot 0-2 among the DRAWs sharing a block end,
//                                                  0 for the innermost (last)
//
// The block end of line i is the index of the first later line not indented deeper, or the line
// count. It is a byte: a section holds at most 255 lines (the editors make at most 100); a
// longer one is linked as far as that and its block ends stop at 255.

#include <cstdint>
#include <span>
#include <string>

#include "language/draw_state.h"
#include "language/expression_plan.h"
#include "language/tokens.h"
#include "language/variables.h"
#include "platform/break_channel.h"

namespace korvand::language {

// A detail line ready to run: its text and the tokens that refer into it.
struct DetailLine {
  std::string text;
  TokenLine tokens;
  ExpressionPlans plans{};  // made as the line's expressions are first evaluated

  LineRef ref() { return {tokens, text, &plans}; }
};

inline constexpr std::size_t max_linked_lines = 255;

// Inline, as both are read at every skipped block.
inline std::uint8_t indentation(const TokenLine& tokens) {
  return tokens.empty() ? 0 : tokens.front().blanks;
}
// Byte 1 of token index, 0 when the line has no such token.
inline std::uint8_t link_byte(const TokenLine& tokens, std::size_t index) {
  return index < tokens.size() ? tokens[index].blanks : 0;
}

// Block ends and call targets. An unmatched CALL raises code 24 with the line message
// "Label " + name + " undefined" (the name as written) and makes that line the current one;
// false then, and the lines after it are not linked.
bool link_blocks(language::DrawState& draw_state, std::span<DetailLine> lines,
                 platform::BreakChannel& channel);

// Draw-loop block ends and slots, from the last line to the first. A fourth DRAW sharing one
// block end raises code 24, "More than three combined draw loops", at that DRAW line; false then.
bool link_draw_loops(language::DrawState& draw_state, std::span<DetailLine> lines,
                     platform::BreakChannel& channel);

}  // namespace korvand::language
