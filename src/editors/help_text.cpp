/*
 * Converts help text between readable lines and a compact byte form, and cuts the byte form into
 * screen pages. For the build, source text passes through read_help_source and then pack_help,
 * which yields the text and its lexicon. For display, load_help joins the two, the find and line
 * functions choose a byte position, and page_at expands the codes from there. The functions share
 * no state: a position is an index into the loaded bytes, and paging and unpacking expand codes
 * through the same next_cells.
 */
#include "editors/help_text.h"

#include <algorithm>
#include <map>

#include "platform/cp437.h"

namespace korvand::editors::help {
namespace {

constexpr std::size_t min_run = 3;          // a shorter run costs more as a code
constexpr std::size_t max_run = 127;        // keeps a count clear of the marker bytes
constexpr std::size_t min_word_length = 4;  // a reference takes three bytes
constexpr std::uint16_t unused_word_bits = 0xC003;

// Only unaccented letters form words. Counting and packing both split lines with this test, so a
// word that was counted is met again in the same shape when it is packed.
bool is_letter(std::uint8_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Reading past the buffer gives the end marker, so a code cut off at the end of the data needs no
// length check of its own.
std::uint8_t at(const HelpText& help, std::size_t position) {
  return position < help.bytes.size() ? help.bytes[position] : end_marker;
}

bool is_run_code(std::uint8_t c) {
  return c == blank_run || c == single_rule_run || c == double_rule_run;
}

std::uint8_t run_character(std::uint8_t code) {
  return code == blank_run ? ' ' : code == single_rule_run ? single_rule : double_rule;
}

// The cells of one code at position (position moves past it), or nothing at a line's end.
std::optional<std::string> next_cells(const HelpText& help, std::size_t& position) {
  const std::uint8_t c = at(help, position);
  if (c >= first_character) {
    ++position;
    return std::string(1, static_cast<char>(c));
  }
  if (is_run_code(c)) {
    // A count of 0 gives an empty string, which is not the same as no result: position has moved
    // on, and the caller's loop continues with the next code.
    const std::size_t count = at(help, position + 1);
    position += 2;
    return std::string(count, static_cast<char>(run_character(c)));
  }
  if (c == word_reference) {
    const unsigned w = at(help, position + 1) | (at(help, position + 2) << 8);
    position += 3;
    const std::size_t number = (w >> 2) & 4095;
    // A number the lexicon does not hold shows nothing.
    return number < help.words.size() ? help.words[number] : std::string();
  }
  return std::nullopt;
}

}  // namespace

// The low byte of the key is the letter and the rest the digit character: 13122 is 66 + 256 * 51,
// so it gives the marker of section B, subsection 3.
std::string marker_of(int key) {
  if (key == 0) return std::string(4, static_cast<char>(index_shade));
  const char letter = static_cast<char>(key & 0xFF);
  const char digit = static_cast<char>(key >> 8);
  std::string marker{static_cast<char>(section_bar), letter};
  if (digit == 0) return marker + static_cast<char>(section_tee);
  return marker + static_cast<char>(subsection_tee) + static_cast<char>(subsection_close) + digit;
}

std::vector<std::string> read_lexicon(std::span<const std::uint8_t> bytes) {
  std::vector<std::string> words;
  std::string word;
  for (std::uint8_t c : bytes.first(std::min(bytes.size(), lexicon_capacity))) {
    if (words.size() == max_words) break;
    // An empty word still takes a number, which keeps the later words in step with their
    // references. Letters after the last NUL are not stored.
    if (c == 0) {
      words.push_back(word.substr(0, max_word_length));
      word.clear();
    } else {
      word += static_cast<char>(c);
    }
  }
  return words;
}

HelpText load_help(std::span<const std::uint8_t> text, std::span<const std::uint8_t> lexicon) {
  HelpText help;
  const auto kept = text.first(std::min(text.size(), text_capacity));
  help.bytes.assign(kept.begin(), kept.end());
  help.bytes.push_back(end_marker);
  help.words = read_lexicon(lexicon);
  return help;
}

std::optional<std::size_t> find_help_key(const HelpText& help, std::size_t start,
                                         std::string_view key) {
  if (key.empty()) return std::nullopt;
  const auto& bytes = help.bytes;
  for (std::size_t p = start; p < bytes.size() && bytes[p] != end_marker; ++p) {
    // The key is compared as unsigned bytes, because a marker byte such as 179 is negative where
    // char is signed and would not equal the stored value.
    if (p + key.size() > bytes.size() ||
        !std::equal(key.begin(), key.end(), bytes.begin() + static_cast<std::ptrdiff_t>(p),
                    [](char k, std::uint8_t b) { return static_cast<std::uint8_t>(k) == b; })) {
      continue;
    }
    // The page shows one line above the marked one; at the very start, the start of the text.
    if (p < 2) return 0;
    // For a marker at the start of its line, p - 1 is the end of the line above, so the search
    // starts one byte before that. With the bytes a, 0, c, 0 and the marker at 4, it starts at 2
    // and stops at 1, and the page opens with the line c.
    std::size_t q = p - 2;
    while (q > 0 && bytes[q] != line_end) --q;
    return q;
  }
  return std::nullopt;
}

std::size_t line_up(const HelpText& help, std::size_t position) {
  if (position == 0) return 0;
  std::size_t q = position - 1;
  while (q > 0 && at(help, q) != line_end) --q;
  return q;
}

std::size_t line_down(const HelpText& help, std::size_t position) {
  if (at(help, position) == end_marker) return position;
  // The search starts one byte on, or it would stop at the line end it came from. At the end
  // marker the function returns its argument, so the position cannot run off the text.
  std::size_t q = position + 1;
  while (at(help, q) != line_end && at(help, q) != end_marker) ++q;
  return q;
}

std::vector<std::string> page_at(const HelpText& help, std::size_t position) {
  std::vector<std::string> rows;
  std::size_t p = position;
  if (at(help, p) == line_end) ++p;
  std::string carried;  // cells of a code that did not fit on the row before
  for (int row = 0; row < page_rows; ++row) {
    std::string cells = std::move(carried);
    carried.clear();
    while (cells.size() < row_cells) {
      const auto next = next_cells(help, p);
      if (!next) break;
      cells += *next;
    }
    // A run or word may cross the right edge: 70 cells followed by 10 blanks make 80, of which 74
    // are shown and 6 open the next row.
    if (cells.size() > row_cells) {
      carried = cells.substr(row_cells);
      cells.resize(row_cells);
    }
    // While cells are carried over, the line end has to wait, or the next row would join them to
    // the following line. At the end marker p stays put, so the remaining rows come out blank.
    if (carried.empty() && at(help, p) == line_end) ++p;
    cells.resize(row_cells, ' ');
    rows.push_back(std::move(cells));
  }
  return rows;
}

std::optional<PackedHelp> pack_help(const std::vector<std::string>& lines, std::string& error) {
  // Frequent words first: a word earns its place when its references save more than its slot.
  std::map<std::string, std::size_t> counts;
  for (const std::string& line : lines) {
    for (std::size_t i = 0; i < line.size();) {
      std::size_t j = i;
      while (j < line.size() && is_letter(static_cast<std::uint8_t>(line[j]))) ++j;
      if (j == i) {
        ++i;
        continue;
      }
      if (j - i >= min_word_length && j - i <= max_word_length) ++counts[line.substr(i, j - i)];
      i = j;
    }
  }
  struct Candidate {
    std::string word;
    long saving;
  };
  std::vector<Candidate> candidates;
  for (const auto& [word, count] : counts) {
    const long length = static_cast<long>(word.size());
    // Each use saves the length less the three bytes of a reference, and the lexicon entry costs
    // the length plus its NUL. Five letters used four times save 4 * 2 - 6 = 2 and are kept; four
    // letters used five times save 0 and are not.
    const long saving = static_cast<long>(count) * (length - 3) - (length + 1);
    if (saving > 0) candidates.push_back({word, saving});
  }
  std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
    return a.saving != b.saving ? a.saving > b.saving : a.word < b.word;
  });
  if (candidates.size() > max_words) candidates.resize(max_words);
  std::map<std::string, std::size_t, std::less<>> numbers;
  PackedHelp packed;
  for (const Candidate& candidate : candidates) {
    // The number is the map's size before the insertion, so it matches the word's place in the
    // lexicon, which is how read_lexicon numbers it.
    numbers.emplace(candidate.word, numbers.size());
    packed.lexicon.insert(packed.lexicon.end(), candidate.word.begin(), candidate.word.end());
    packed.lexicon.push_back(0);
  }

  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::string& line = lines[n];
    for (std::size_t i = 0; i < line.size();) {
      const auto c = static_cast<std::uint8_t>(line[i]);
      if (c < first_character) {
        error = "line " + std::to_string(n + 1) + ": control character " + std::to_string(c);
        return std::nullopt;
      }
      // A run longer than 127 is split, so 200 blanks become codes for 127 and 73. One or two
      // equal characters fall through and are written as they are.
      if (c == ' ' || c == single_rule || c == double_rule) {
        std::size_t j = i;
        while (j < line.size() && j - i < max_run && line[j] == line[i]) ++j;
        if (j - i >= min_run) {
          packed.text.push_back(c == ' '           ? blank_run
                                : c == single_rule ? single_rule_run
                                                   : double_rule_run);
          packed.text.push_back(static_cast<std::uint8_t>(j - i));
          i = j;
          continue;
        }
      }
      if (is_letter(c)) {
        std::size_t j = i;
        while (j < line.size() && is_letter(static_cast<std::uint8_t>(line[j]))) ++j;
        const auto found = numbers.find(std::string_view(line).substr(i, j - i));
        if (found != numbers.end()) {
          // Word 5 becomes 20 | 0xC003 = 0xC017, written as 8, 0x17, 0xC0; shifting right by 2 and
          // masking with 4095 gives 5 again. The highest number, 3499, still stays below bit 14.
          const auto w = static_cast<std::uint16_t>((found->second << 2) | unused_word_bits);
          packed.text.push_back(word_reference);
          packed.text.push_back(static_cast<std::uint8_t>(w & 0xFF));
          packed.text.push_back(static_cast<std::uint8_t>(w >> 8));
        } else {
          packed.text.insert(packed.text.end(), line.begin() + static_cast<std::ptrdiff_t>(i),
                             line.begin() + static_cast<std::ptrdiff_t>(j));
        }
        i = j;
        continue;
      }
      packed.text.push_back(c);
      ++i;
    }
    packed.text.push_back(line_end);
  }
  packed.text.push_back(end_marker);
  if (packed.text.size() > text_capacity) {
    error = "the packed text takes " + std::to_string(packed.text.size()) + " bytes, more than " +
            std::to_string(text_capacity);
    return std::nullopt;
  }
  return packed;
}

std::optional<std::vector<std::string>> read_help_source(std::string_view utf8,
                                                         std::string& error) {
  std::vector<std::string> lines;
  while (!utf8.empty()) {
    const std::size_t end = utf8.find('\n');
    std::string_view rest = utf8.substr(0, end);
    utf8 = end == std::string_view::npos ? std::string_view() : utf8.substr(end + 1);
    const std::string where = std::to_string(lines.size() + 1) + ": ";
    std::string line;
    while (!rest.empty()) {
      const char32_t c = platform::next_utf8(rest);
      const auto code = platform::unicode_to_cp437(c);
      // A stand-in (Greek beta for the sharp s) would not come back as written.
      if (!code || *code < first_character || c == U'\t' ||
          platform::cp437_to_unicode(*code) != c) {
        error = where + "a character that the help cannot show (U+" +
                std::to_string(static_cast<unsigned long>(c)) + ")";
        return std::nullopt;
      }
      line += static_cast<char>(*code);
    }
    // The width is checked after conversion, when one byte is one cell: 74 rule characters fit,
    // although they take 222 bytes in UTF-8.
    if (line.size() > row_cells) {
      error = where + "wider than " + std::to_string(row_cells) + " characters";
      return std::nullopt;
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

std::vector<std::string> unpack_help(const HelpText& help) {
  std::vector<std::string> lines;
  std::size_t p = 0;
  while (at(help, p) != end_marker) {
    std::string line;
    while (const auto cells = next_cells(help, p)) line += *cells;
    lines.push_back(std::move(line));
    if (at(help, p) != line_end) break;
    ++p;
  }
  return lines;
}

}  // namespace korvand::editors::help
