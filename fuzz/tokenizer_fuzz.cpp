// Arbitrary bytes as a detail line: the tokenizer must stay inside the text, end the line with
// one terminator, never outgrow its own size estimate, and only ever raise letters to upper case.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "language/tokens.h"

namespace {

using korvand::language::Token;
using korvand::language::TokenLine;
namespace code = korvand::language::code;

void check(bool condition) {
  if (!condition) std::abort();
}

bool is_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Every 0 token but the last stands at a comment mark, of which there are at most this many.
std::size_t comment_marks(const std::string& text, std::size_t end) {
  std::size_t marks = 0;
  for (std::size_t i = 0; i + 1 < end; ++i) marks += text[i] == '/' && text[i + 1] == '/';
  return marks;
}

void check_references(const TokenLine& tokens, const std::string& text, std::size_t end) {
  for (const Token& token : tokens) {
    if (token.code == code::name || token.code == code::label) {
      check(token.offset() < end && is_letter(text[token.offset()]));
    } else if (token.code == code::string) {
      check(token.offset() >= 1 && token.offset() < end && text[token.offset() - 1] == '"');
    } else if (token.code != code::number) {
      check(token.offset() == 0);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string original(reinterpret_cast<const char*>(data), size);
  std::string text = original;
  const std::size_t bound = korvand::language::count_tokens(text);
  const std::optional<TokenLine> tokens = korvand::language::tokenize_line(text);
  check(tokens.has_value());

  const std::size_t end = std::min(text.find('\0'), text.size());
  check(!tokens->empty() && tokens->size() <= bound);
  check(bound == korvand::language::count_tokens(text));
  // One terminator closes the line; earlier 0 tokens come only from comment marks, and a comment
  // mark is always followed by the token of its second slash.
  check(tokens->back().code == code::end);
  check(tokens->size() == 1 || (*tokens)[tokens->size() - 2].code != code::end);
  std::size_t ends = 0;
  for (const Token& token : *tokens) ends += token.code == code::end;
  check(ends <= 1 + comment_marks(original, end));
  check_references(*tokens, text, end);

  check(text.size() == original.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char before = original[i];
    check(text[i] == before ||
          (i < end && before >= 'a' && before <= 'z' && text[i] == before - 32));
  }

  // The rewritten line reads the same and is not rewritten again.
  std::string again = text;
  const std::optional<TokenLine> second = korvand::language::tokenize_line(again);
  check(second.has_value() && again == text && second->size() == tokens->size());
  check(std::memcmp(second->data(), tokens->data(), tokens->size() * sizeof(Token)) == 0);
  return 0;
}
