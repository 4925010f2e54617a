// The line forms that camera, action and light details share, and the tokenising of a section.

#include "runners/runner_lines.h"

#include <optional>

namespace korvand::runners {

std::vector<language::DetailLine> tokenize_section(std::span<const std::string> lines,
                                                   platform::BreakChannel& channel) {
  std::vector<language::DetailLine> section;
  section.reserve(lines.size());
  for (const std::string& text : lines) {
    language::DetailLine line{text, {}};
    std::optional<language::TokenLine> tokens = language::tokenize_line(line.text, &channel);
    if (!tokens) break;  // code 19 is raised
    line.tokens = std::move(*tokens);
    section.push_back(std::move(line));
  }
  return section;
}

namespace detail {

namespace keyword = language::keyword;

// A true test leaves the walk's advance alone, so the block's own lines come next, or runs the LET
// that stands after the condition. A false test needs the block link of the line, so the section
// must be linked before it is walked.
void if_line(std::span<language::DetailLine> lines, int line, std::size_t keyword_index,
             language::VariableSet& set, LineWalk& walk) {
  // Cleared before the test: when the condition holds, the ELSE that follows finds nothing pending
  // and else_line skips its block.
  walk.pending_else = false;
  language::DetailLine& current = lines[static_cast<std::size_t>(line)];
  language::LineRef ref = current.ref();
  const std::size_t after = language::evaluate_condition(ref, keyword_index, set);
  if (set.condition != 0) {
    if (ref.code(after) == keyword::let) language::assign_statement(ref, after + 1, set);
    return;
  }
  const int end = block_end(current.tokens);
  // The jump is absolute: with the IF at index 3 and a block end of 6, the walk goes on at 6 with
  // advance 0.
  walk.jump(end);
  // A block may run to the end of the section, and then there is no next line to look at.
  if (end >= static_cast<int>(lines.size())) return;
  const language::DetailLine& next = lines[static_cast<std::size_t>(end)];
  if (first_code(next) == keyword::else_ &&
      language::indentation(next.tokens) == language::indentation(current.tokens)) {
    walk.pending_else = true;
  }
}

bool else_line(std::span<language::DetailLine> lines, int line, language::VariableSet& set,
               LineWalk& walk) {
  language::DetailLine& current = lines[static_cast<std::size_t>(line)];
  if (!walk.pending_else) {
    // This step is relative: an ELSE at index 6 whose block ends at 9 advances by 3.
    walk.advance = block_end(current.tokens) - line;  // the ELSE block is skipped
    return true;
  }
  // Cleared first because if_line may set it again for ELSE IF. In a chain, each false test passes
  // the pending state on to the next ELSE at the same indentation.
  walk.pending_else = false;
  language::LineRef ref = current.ref();
  switch (ref.code(1)) {
    case keyword::if_:
      if_line(lines, line, 1, set, walk);
      return true;
    case keyword::let:
      language::assign_statement(ref, 2, set);
      return true;
    case language::code::end:
      return true;  // its block follows
    default:
      return false;
  }
}

bool simple_assignment_line(language::DetailLine& line, language::VariableSet& set) {
  const std::uint8_t code = first_code(line);
  language::LineRef ref = line.ref();
  if (language::is_letter_code(code)) {
    // The value is computed before the letter is stored, so A = A + 1 reads the old A. The letter
    // C lands in slot 2.
    const float value = expression_at(ref, 2, set);
    set.letters[static_cast<std::size_t>(code - 'A')] = value;
    return true;
  }
  if (code == language::code::name) {
    language::assign_global(ref, set);
    return true;
  }
  if (code == keyword::set) {
    language::set_global(ref, set);
    return true;
  }
  return false;
}

}  // namespace detail
}  // namespace korvand::runners
