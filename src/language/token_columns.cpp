// Where each token of a line begins. Tokens carry only the blanks before them, not their places,
// so the text is scanned again with the tokenizer's rules, which must stay in step with
// tokenizer.cpp: every branch that makes a record there makes one here.

#include <algorithm>
#include <cstddef>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "language/scan_rules.h"
#include "language/syntax.h"
#include "language/tokens.h"

namespace korvand::language {
namespace {

using namespace scan;  // the rules both scanners share

// A well-formed number is still invalid beyond 1e15. Only a following pi or degree sign needs to
// know (they join a valid number and make a record of their own otherwise), so the value is
// found then, by the tokenizer itself, rather than by a second copy of its decimal conversion.
bool is_number_token(std::string_view digits) {
  try {
    std::string copy(digits);
    const std::optional<TokenLine> tokens = tokenize_line(copy);
    return !tokens || tokens->front().code == code::number;
  } catch (const std::bad_alloc&) {
    return true;  // only a column depends on it
  }
}

// Calls on_token(offset) for every record, in order, until it returns false.
template <typename OnToken>
class StartScanner {
 public:
  StartScanner(std::string_view text, OnToken& on_token)
      : text_(text.substr(0, std::min(text.find('\0'), text.size()))), on_token_(on_token) {}

  void run() {
    while (pos_ < text_.size() && !stopped_) {
      const unsigned char c = at(pos_);
      if (c == ' ') {
        ++pos_;
      } else if (is_digit(c)) {
        scan_number();
      } else if (is_letter(c)) {
        scan_word();
      } else if (c == '"') {
        scan_string();
      } else {
        scan_symbol(c);
      }
    }
    emit(pos_, Previous::other);  // the terminator
  }

 private:
  // What the last record was, as far as a following pi or degree sign cares.
  enum class Previous { other, number, digits };  // digits: well formed, range not yet known

  unsigned char at(std::size_t index) const { return static_cast<unsigned char>(text_[index]); }
  unsigned char peek() const { return pos_ < text_.size() ? at(pos_) : 0; }

  void emit(std::size_t start, Previous kind) {
    previous_ = kind;
    if (!stopped_) stopped_ = !on_token_(start);
  }

  void skip_digits() {
    while (is_digit(peek())) ++pos_;
  }

  void scan_number() {
    const std::size_t start = pos_;
    skip_digits();
    bool malformed = false;
    if (peek() == '.') {
      ++pos_;
      const std::size_t fraction = pos_;
      skip_digits();
      malformed = pos_ == fraction;
    }
    if (!malformed && (peek() == 'E' || peek() == 'e')) {
      ++pos_;
      if (peek() == '-') ++pos_;
      const std::size_t exponent = pos_;
      skip_digits();
      malformed = pos_ == exponent;
    }
    number_text_ = text_.substr(start, pos_ - start);
    emit(start, malformed ? Previous::other : Previous::digits);
  }

  void scan_word() {
    const std::size_t start = pos_;
    if (pos_ + 1 >= text_.size() || !is_alnum(at(pos_ + 1))) {
      ++pos_;
    } else {
      while (pos_ < text_.size() && pos_ - start < max_word_length && is_alnum(at(pos_))) ++pos_;
    }
    emit(start, Previous::other);
  }

  void scan_string() {
    const std::size_t start = pos_++;
    while (pos_ < text_.size() && at(pos_) != '"') ++pos_;
    if (pos_ < text_.size()) ++pos_;  // the closing quote; without one the record is invalid
    emit(start, Previous::other);
  }

  bool previous_is_number() {
    if (previous_ == Previous::digits) {
      previous_ = is_number_token(number_text_) ? Previous::number : Previous::other;
    }
    return previous_ == Previous::number;
  }

  void scan_symbol(unsigned char c) {
    const std::size_t start = pos_++;
    switch (c) {
      case '<':
        if (peek() == '=' || peek() == '>') ++pos_;
        break;
      case '>':
        if (peek() == '=') ++pos_;
        break;
      case glyph::pi:
        // Joins a number before it; stands alone as a number otherwise.
        if (!previous_is_number()) emit(start, Previous::number);
        return;
      case glyph::degree:
        if (!previous_is_number()) emit(start, Previous::other);
        return;
      case glyph::superscript_two:
        emit(start, Previous::other);   // ^
        emit(start, Previous::number);  // 2
        return;
      default:
        break;  // one character, whether one record or (at //) the terminator
    }
    emit(start, Previous::other);
  }

  const std::string_view text_;
  OnToken& on_token_;
  std::size_t pos_ = 0;
  Previous previous_ = Previous::other;
  std::string_view number_text_;
  bool stopped_ = false;
};

template <typename OnToken>
void scan_starts(std::string_view text, OnToken on_token) {
  StartScanner<OnToken>(text, on_token).run();
}

}  // namespace

std::vector<std::size_t> token_offsets(std::string_view text) {
  std::vector<std::size_t> offsets;
  offsets.reserve(count_tokens(text));
  scan_starts(text, [&offsets](std::size_t start) {
    offsets.push_back(start);
    return true;
  });
  return offsets;
}

std::size_t token_offset(std::string_view text, std::size_t index) {
  std::size_t found = std::min(text.find('\0'), text.size());
  std::size_t seen = 0;
  scan_starts(text, [&](std::size_t start) {
    if (seen++ < index) return true;
    found = start;
    return false;
  });
  return found;
}

}  // namespace korvand::language
