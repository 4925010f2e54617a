// Block linking: indentation into jump targets.

#include "language/blocks.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>

#include "language/codes.h"

namespace korvand::language {
namespace {

// Turns indentation into jump targets kept in the token bytes. Both public passes take the first
// 255 lines, pick out head lines by their first token's code and store block ends, label indexes
// or loop slots in token 1 or 2. They read indentation from token 0 and never write there, so
// neither pass disturbs the other's block ends. An error is put into the draw state, raised on the
// channel and ends the pass with false.
constexpr int max_combined_draws = 3;

bool opens_block(std::uint8_t code) {
  switch (code) {
    case keyword::for_:
    case keyword::label:
    case keyword::print:
    case keyword::mark:
    case keyword::if_:
    case keyword::else_:
    case keyword::while_:
      return true;
    default:
      return false;
  }
}

bool is_circular(std::uint8_t code) {
  return code == keyword::disk || code == keyword::cylinder || code == keyword::sphere;
}

// An empty line has no front token to read, so it reports code::end instead.
std::uint8_t first_code(const TokenLine& tokens) {
  return tokens.empty() ? code::end : tokens.front().code;
}

void set_link_byte(TokenLine& tokens, std::size_t index, std::size_t value) {
  if (index >= tokens.size()) return;
  // The cap comes before the cast, because 256 would otherwise wrap to 0.
  tokens[index].blanks = static_cast<std::uint8_t>(std::min(value, max_linked_lines));
}

// i + 1 + the number of directly following lines indented deeper than line i.
std::size_t block_end(std::span<const DetailLine> lines, std::size_t i) {
  const std::uint8_t own = indentation(lines[i].tokens);
  std::size_t end = i + 1;
  while (end < lines.size() && indentation(lines[end].tokens) > own) ++end;
  return end;
}

// The text of the label name in token 1; empty when token 1 is no label name.
std::span<char> label_name(DetailLine& line) {
  if (line.tokens.size() < 2 || line.tokens[1].code != code::label) return {};
  return token_text(line.ref(), 1);
}

// The first LABEL line of the called name; the line count when there is none.
std::size_t find_label(std::span<DetailLine> lines, std::size_t call) {
  const std::span<char> called = label_name(lines[call]);
  // A CALL without a label name is reported like an unmatched one.
  if (called.empty()) return lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (first_code(lines[i].tokens) != keyword::label) continue;
    const std::span<char> name = label_name(lines[i]);
    if (!name.empty() && match_name(called, name)) return i;
  }
  return lines.size();
}

// The called name's letters and digits as written.
std::string called_name(DetailLine& line) {
  std::string name;
  for (char c : label_name(line)) {
    const bool alnum = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!alnum) break;
    name += c;
  }
  return name;
}

void statement_failed(language::DrawState& draw_state, platform::BreakChannel& channel,
                      std::size_t line, std::string message) {
  // Message and line are in place before the raise, so they can be read as soon as the error is
  // signalled.
  draw_state.line_message = std::move(message);
  draw_state.current_line = static_cast<std::int16_t>(line);
  channel.raise(platform::error_code::statement_error);
}

std::span<DetailLine> linkable(std::span<DetailLine> lines) {
  // A view, not a copy: the link bytes land in the caller's lines, and lines from index 255 on
  // stay untouched.
  return lines.first(std::min(lines.size(), max_linked_lines));
}

}  // namespace

bool link_blocks(language::DrawState& draw_state, std::span<DetailLine> all_lines,
                 platform::BreakChannel& channel) {
  const std::span<DetailLine> lines = linkable(all_lines);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    TokenLine& tokens = lines[i].tokens;
    const std::uint8_t code = first_code(tokens);
    if (opens_block(code)) {
      set_link_byte(tokens, 1, block_end(lines, i));
    } else if (code == keyword::call) {
      const std::size_t label = find_label(lines, i);
      if (label == lines.size()) {
        statement_failed(draw_state, channel, i, "Label " + called_name(lines[i]) + " undefined");
        return false;
      }
      set_link_byte(tokens, 1, label);
    }
  }
  return true;
}

bool link_draw_loops(language::DrawState& draw_state, std::span<DetailLine> all_lines,
                     platform::BreakChannel& channel) {
  const std::span<DetailLine> lines = linkable(all_lines);
  // block_end returns at most lines.size(), so this value matches no real end.
  std::size_t previous_end = lines.size() + 1;  // no DRAW met yet
  int slot = 0;
  for (std::size_t i = lines.size(); i-- > 0;) {
    TokenLine& tokens = lines[i].tokens;
    const std::uint8_t code = first_code(tokens);
    if (is_circular(code)) {
      set_link_byte(tokens, 2, block_end(lines, i));
    } else if (code == keyword::draw) {
      const std::size_t end = block_end(lines, i);
      set_link_byte(tokens, 2, end);
      if (end != previous_end) slot = 0;
      previous_end = end;
      // Tested before the slot is stored, so only 0 to 2 are ever written.
      if (slot >= max_combined_draws) {
        statement_failed(draw_state, channel, i, "More than three combined draw loops");
        return false;
      }
      set_link_byte(tokens, 1, static_cast<std::size_t>(slot));
      ++slot;
    }
  }
  return true;
}

}  // namespace korvand::language
