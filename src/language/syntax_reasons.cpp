// The faults of the line checks told for a person: the fixed reasons, completed with the words
// of the line they stand at.

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "language/syntax.h"
#include "language/tokens.h"

namespace korvand::language {
namespace {

char upper(char c) {
  return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

// Letters and digits from the column on, upper-cased, as the tokenizer reads a word.
std::string word_at(std::string_view text, std::size_t column) {
  std::string word;
  for (std::size_t i = column == 0 ? 0 : column - 1; i < text.size(); ++i) {
    if (std::isalnum(static_cast<unsigned char>(text[i])) == 0) break;
    word += upper(text[i]);
  }
  return word;
}

// Insertions, deletions, replacements and swaps of two neighbours, letter case aside.
std::size_t edit_distance(std::string_view a, std::string_view b) {
  const std::size_t n = a.size(), m = b.size();
  std::vector<std::size_t> row((n + 1) * (m + 1));
  auto at = [&](std::size_t i, std::size_t j) -> std::size_t& { return row[i * (m + 1) + j]; };
  for (std::size_t i = 0; i <= n; ++i) at(i, 0) = i;
  for (std::size_t j = 0; j <= m; ++j) at(0, j) = j;
  for (std::size_t i = 1; i <= n; ++i) {
    for (std::size_t j = 1; j <= m; ++j) {
      const std::size_t cost = upper(a[i - 1]) == upper(b[j - 1]) ? 0 : 1;
      at(i, j) = std::min({at(i - 1, j) + 1, at(i, j - 1) + 1, at(i - 1, j - 1) + cost});
      if (i > 1 && j > 1 && upper(a[i - 1]) == upper(b[j - 2]) &&
          upper(a[i - 2]) == upper(b[j - 1])) {
        at(i, j) = std::min(at(i, j), at(i - 2, j - 2) + 1);
      }
    }
  }
  return at(n, m);
}

}  // namespace

std::string_view nearest_word(std::string_view word, std::span<const std::string_view> candidates) {
  // One slip in a short word, two in a longer one: more would suggest words nobody meant.
  const std::size_t allowed = word.size() <= 4 ? 1 : 2;
  std::string_view best;
  std::size_t best_distance = allowed + 1;
  for (const std::string_view candidate : candidates) {
    const std::size_t distance = edit_distance(word, candidate);
    if (distance < best_distance) {
      best = candidate;
      best_distance = distance;
    }
  }
  return best;
}

std::string describe_fault(std::string_view text, const SyntaxFault& fault) {
  if (fault.reason.empty()) return "syntax error";
  const std::string word = word_at(text, fault.column);
  if (fault.reason == reason::unknown_statement && !word.empty()) {
    std::string told = std::string(fault.reason) + " " + word;
    const std::vector<std::string_view> keywords = statement_keywords();
    const std::string_view nearest = nearest_word(word, keywords);
    if (!nearest.empty()) told += "; did you mean " + std::string(nearest) + "?";
    return told;
  }
  if (fault.reason == reason::one_value && !word.empty()) {
    return word + " " + std::string(fault.reason);
  }
  return std::string(fault.reason);
}

}  // namespace korvand::language
