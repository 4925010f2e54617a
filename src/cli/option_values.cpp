// The values of options that take more than a word: -D NAME=VALUE and --frames A-B.

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <string>

#include "cli/commands.h"
#include "language/tokens.h"
#include "language/variables.h"

namespace korvand::cli {
namespace {

// The cast matters: std::isalnum takes a value in the range of unsigned char, and a byte above 127
// in a signed char would reach it as a negative number, which is undefined.
bool is_alnum(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

// std::from_chars skips no spaces and takes no plus sign, and it stops at the first character it
// can't use. The test of end therefore turns down "12x", where it stops at the x with 12 read.
// Empty text and a number too large for int come back as a failure.
std::optional<int> whole_number(std::string_view text) {
  int value = 0;
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (failure != std::errc{} || end != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

}  // namespace

std::optional<GlobalDefinition> parse_global_definition(std::string_view text, std::string& error) {
  const std::string given = "-D " + std::string(text);
  const std::size_t equal = text.find('=');
  if (equal == std::string_view::npos) {
    error = given + ": -D takes NAME=VALUE, as in -D SPEED=2";
    return std::nullopt;
  }
  const std::string_view name = text.substr(0, equal);
  const std::string_view value = text.substr(equal + 1);
  // The test for an empty name stands first because front() on an empty view is undefined.
  const bool well_formed = !name.empty() && name.size() < language::global_name_size &&
                           std::isalpha(static_cast<unsigned char>(name.front())) != 0 &&
                           std::all_of(name.begin(), name.end(), is_alnum);
  if (!well_formed) {
    error = given + ": a global's name is 1 to 12 letters or digits, the first a letter";
    return std::nullopt;
  }
  // A letter, TIME, COUNT and the keywords tokenise as themselves: a global of that name could
  // never be read.
  std::string line(name);
  const auto tokens = language::tokenize_line(line);
  if (!tokens || tokens->size() != 2 || tokens->front().code != language::code::name) {
    error = given + ": " + std::string(name) +
            " is a letter variable or a word of the detail language, not a global's name";
    return std::nullopt;
  }
  float number = 0.0f;
  // from_chars also accepts "inf" and "nan", so the result must pass isfinite as well. The first
  // '=' splits the text, so "A1=2=3" leaves "2=3" as the value and fails because reading stops at
  // the second '='.
  const auto [end, failure] = std::from_chars(value.data(), value.data() + value.size(), number);
  if (value.empty() || failure != std::errc{} || end != value.data() + value.size() ||
      !std::isfinite(number)) {
    error = given + ": the value must be a number, as in -D SPEED=2.5";
    return std::nullopt;
  }
  return GlobalDefinition{std::string(name), number};
}

// "5" gives {5, 5}, "5-" gives {5, -1} and "5-9" gives {5, 9}. "-5" has nothing before its dash
// and "9-5" runs backwards, so both give nothing.
std::optional<std::pair<int, int>> parse_frame_range(std::string_view text) {
  const std::size_t dash = text.find('-');
  if (dash == std::string_view::npos) {
    const auto frame = whole_number(text);
    if (!frame) return std::nullopt;
    return std::pair{*frame, *frame};
  }
  const auto first = whole_number(text.substr(0, dash));
  if (!first) return std::nullopt;
  // An open end is -1, which can't be confused with a frame because whole_number turns down
  // negative values.
  if (dash + 1 == text.size()) return std::pair{*first, -1};
  const auto last = whole_number(text.substr(dash + 1));
  if (!last || *last < *first) return std::nullopt;
  return std::pair{*first, *last};
}

}  // namespace korvand::cli
