// Arbitrary korvand.hlp and korvand.lex bytes through the viewer's decoding: finding keys, moving
// up and down and drawing a page must end, stay inside the text (the sanitizers watch), keep
// every position on a line end or the start, and always give 37 rows of 74 cells.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "editors/help_text.h"

namespace {

namespace help = korvand::editors::help;

void check(bool condition) {
  if (!condition) std::abort();
}

void check_page(const help::HelpText& text, std::size_t position) {
  check(position == 0 || text.bytes[position] == help::line_end ||
        text.bytes[position] == help::end_marker);
  const auto rows = help::page_at(text, position);
  check(rows.size() == help::page_rows);
  for (const auto& row : rows) check(row.size() == help::row_cells);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte says how much of the rest is the lexicon.
  const std::span<const std::uint8_t> input(data + 1, size - 1);
  const std::size_t split = input.size() * data[0] / 256;
  const auto text = help::load_help(input.subspan(split), input.first(split));

  std::size_t position = 0;
  for (int step = 0; step < 200; ++step) {
    const std::size_t next = help::line_down(text, position);
    check(next >= position && next < text.bytes.size());
    if (next == position) break;
    position = next;
    check_page(text, position);
  }
  for (int step = 0; step < 200 && position > 0; ++step) {
    const std::size_t previous = help::line_up(text, position);
    check(previous < position);
    position = previous;
    check_page(text, position);
  }
  for (int key : {0, help::section_key('A'), help::subsection_key('A', '1')}) {
    if (const auto found = help::find_help_key(text, 0, help::marker_of(key)))
      check_page(text, *found);
  }
  (void)help::unpack_help(text);
  return 0;
}
