#pragma once
// Syntax checks of detail lines: whether a line obeys the statement rules of its section, without
// executing anything. The count of errors is all the editors and compile drivers use; beside it
// each check records the first fault (where and why) for messages that point into the line.
// Nothing in the counting reads the fault.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "language/tokens.h"
#include "platform/break_channel.h"

namespace korvand::language {

// Reasons that describe_fault completes with the words of the line.
namespace reason {
inline constexpr std::string_view unknown_statement = "unknown statement";  // at the word
inline constexpr std::string_view one_value = "takes one value";            // at the function
}  // namespace reason

// Where a check first found a line wrong.
struct SyntaxFault {
  std::size_t token = 0;    // index of the token in its TokenLine
  std::size_t column = 0;   // the token's column in the line text, from 1; 0 when not known
  std::string_view reason;  // a fixed text in plain words; empty when there is no fault
};

// The scratch counters of one line check. Every rule that applies is followed to its end even
// after an error, so errors may exceed the faults; recognised counts the rules that took the line.
// The shared rules below leave the fault's column at 0: only the line checks hold the text.
struct SyntaxCheck {
  int errors = 0;
  int recognised = 0;
  SyntaxFault first_fault;

  // Counts one error at the token; the first one counted is kept as the fault.
  void fail(std::size_t token, std::string_view reason);
};

struct LineVerdict {
  int errors = 0;  // 0: the line is correct; -1: no memory for its tokens (code 19 raised)
  SyntaxFault first_fault;
};

// The line checks, one per kind of details. Each tokenises the line, and so changes the text in
// place as tokenize_line does. A blank or comment line is correct everywhere.
LineVerdict check_object_part_line(std::string& text, platform::BreakChannel* channel = nullptr);
LineVerdict check_action_line(std::string& text, platform::BreakChannel* channel = nullptr);
LineVerdict check_camera_line(std::string& text, platform::BreakChannel* channel = nullptr);
LineVerdict check_light_line(std::string& text, platform::BreakChannel* channel = nullptr);
LineVerdict check_frame_line(std::string& text, platform::BreakChannel* channel = nullptr);

// The fault in words for the person who wrote the line, from the line's text (before or after
// tokenising): the reason, completed where it names a word of the line ("unknown statement
// SPHER; did you mean SPHERE?", "MOD takes one value").
std::string describe_fault(std::string_view text, const SyntaxFault& fault);
// The candidate closest to word, letter case aside, when it is within a slip or two of it;
// empty when none is.
std::string_view nearest_word(std::string_view word, std::span<const std::string_view> candidates);

// The shared rules. Each starts at token `start`, counts its errors in `check` and returns the
// index of the first token after what it read. None reads past the line's first terminator, so
// the tokens of a comment are never looked at.

// The evaluator's reduction run on the kinds of the items instead of their values: an expression
// that passes can always be brought down to one value. 100 items or more are an error.
std::size_t check_expression(const TokenLine& tokens, std::size_t start, SyntaxCheck& check);
// Items separated by commas up to the terminator or a keyword: a string literal, a string
// variable (letter and $), or an expression.
std::size_t check_string_list(const TokenLine& tokens, std::size_t start, SyntaxCheck& check);
// V [ E ] or V [ E ] [ E ].
std::size_t check_array_reference(const TokenLine& tokens, std::size_t start, SyntaxCheck& check);
// V $ = S end | V [ [ E ] [ [ E ] ] ] = E end | the same with = PIXEL E , E end.
std::size_t check_assignment(const TokenLine& tokens, std::size_t start, SyntaxCheck& check);
// V = E end.
std::size_t check_simple_assignment(const TokenLine& tokens, std::size_t start, SyntaxCheck& check);

// The offset in the text of every record tokenize_line makes of it, terminators included, found
// by scanning the text again with the tokenizer's rules. The text may be taken before or after
// tokenising: the upper-casing it does moves no token.
std::vector<std::size_t> token_offsets(std::string_view text);
// The offset of the record at `index` alone, without a list; the end of the text when the line
// has no such record.
std::size_t token_offset(std::string_view text, std::size_t index);

}  // namespace korvand::language
