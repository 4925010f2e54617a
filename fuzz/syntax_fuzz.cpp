// Arbitrary lines of up to 255 bytes through the tokenizer and the five line checks: each check
// must end, stay inside its tokens (the sanitizers watch), give a count that is never negative,
// report a fault exactly when the count is not zero and place it inside the line, change the
// text only as tokenising does, and give the same verdict for the line it has rewritten.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "language/syntax.h"
#include "language/tokens.h"

namespace {

using korvand::language::LineVerdict;
using korvand::language::Token;
using korvand::language::TokenLine;
namespace code = korvand::language::code;

constexpr std::size_t longest_line = 255;

void check(bool condition) {
  if (!condition) std::abort();
}

using LineCheck = LineVerdict (*)(std::string&, korvand::platform::BreakChannel*);
constexpr std::array<LineCheck, 5> line_checks = {
    korvand::language::check_object_part_line, korvand::language::check_action_line,
    korvand::language::check_camera_line,      korvand::language::check_light_line,
    korvand::language::check_frame_line,
};

// The re-scan finds one start per record, in order, inside the line, and agrees with the
// places that string, name and label records carry themselves.
void check_offsets(const std::string& text, const TokenLine& tokens) {
  const std::size_t end = std::min(text.find('\0'), text.size());
  const std::vector<std::size_t> offsets = korvand::language::token_offsets(text);
  check(offsets.size() == tokens.size());
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    check(offsets[i] <= end && (i == 0 || offsets[i] >= offsets[i - 1]));
    check(korvand::language::token_offset(text, i) == offsets[i]);
    const Token& token = tokens[i];
    if (token.code == code::name || token.code == code::label) {
      check(token.offset() == offsets[i]);
    } else if (token.code == code::string) {
      check(token.offset() == offsets[i] + 1);
    }
  }
  check(offsets.back() == end);
  check(korvand::language::token_offset(text, offsets.size()) == end);
}

void check_verdict(const LineVerdict& verdict, const std::string& text, std::size_t tokens) {
  const std::size_t end = std::min(text.find('\0'), text.size());
  check(verdict.errors >= 0);
  check(verdict.first_fault.reason.empty() == (verdict.errors == 0));
  if (verdict.errors > 0) {
    check(verdict.first_fault.token < tokens);
    check(verdict.first_fault.column >= 1 && verdict.first_fault.column <= end + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string original(reinterpret_cast<const char*>(data), std::min(size, longest_line));
  std::string tokenised = original;
  const std::optional<TokenLine> tokens = korvand::language::tokenize_line(tokenised);
  check(tokens.has_value() && !tokens->empty());
  check_offsets(tokenised, *tokens);

  for (const LineCheck line_check : line_checks) {
    std::string text = original;
    const LineVerdict verdict = line_check(text, nullptr);
    check(text == tokenised);
    check_verdict(verdict, text, tokens->size());

    const LineVerdict again = line_check(text, nullptr);
    check(again.errors == verdict.errors && again.first_fault.token == verdict.first_fault.token &&
          again.first_fault.column == verdict.first_fault.column &&
          again.first_fault.reason == verdict.first_fault.reason);
  }
  return 0;
}
