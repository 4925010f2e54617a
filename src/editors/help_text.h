#pragma once
// korvand.hlp and korvand.lex as bytes: decoding for the viewer, packing for the build. Pure data
// work, no screen, so the packer tool and the tests use it as it is.
//
// korvand.hlp (at most 64,000 bytes): lines, each ended by a byte 0; a byte 1 ends the text.
// Inside a line, in code page 437:
//   9..255     a character
//   5 n        n blanks
//   6 n        n times "─" (196)
//   7 n        n times "═" (205)
//   8 lo hi    lexicon word ((hi << 8 | lo) >> 2) & 4095
//   0..4       the end of the visible line
// Markers, found as plain byte strings: the index "▒▒▒▒" (177 x 4), section X "│X╞"
// (179 X 198), subsection X d "│X├┤d" (179 X 195 180 d).
//
// korvand.lex: NUL-terminated words, word k in 16-byte slot k of a 56,000-byte table, so at most
// 3,500 words of at most 15 characters.
//
// The packer never writes a byte 0 or 1 inside a line (run counts stay below 128, word numbers
// carry the unused bits 0, 1, 14 and 15 set), so stepping over line ends byte by byte, as the
// viewer does, never lands inside a code.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvand::editors::help {

inline constexpr std::size_t text_capacity = 64000;
inline constexpr std::size_t lexicon_capacity = 56000;
inline constexpr std::size_t word_slot = 16;
inline constexpr std::size_t max_words = lexicon_capacity / word_slot;  // 3,500
inline constexpr std::size_t max_word_length = word_slot - 1;

inline constexpr std::uint8_t line_end = 0;
inline constexpr std::uint8_t end_marker = 1;
inline constexpr std::uint8_t blank_run = 5;
inline constexpr std::uint8_t single_rule_run = 6;
inline constexpr std::uint8_t double_rule_run = 7;
inline constexpr std::uint8_t word_reference = 8;
inline constexpr std::uint8_t first_character = 9;

inline constexpr std::uint8_t single_rule = 196, double_rule = 205;
inline constexpr std::uint8_t index_shade = 177, section_bar = 179, section_tee = 198,
                              subsection_tee = 195, subsection_close = 180;

inline constexpr int page_rows = 37;
inline constexpr int row_cells = 74;

// The remembered key as the console keeps it: 0 the index, a letter "A" to "Z" its section, a
// letter plus 256 times a digit character its subsection.
constexpr int section_key(char letter) {
  return letter;
}
constexpr int subsection_key(char letter, char digit) {
  return letter + 256 * digit;
}
// The byte string that marks the key in the text.
std::string marker_of(int key);

// Words by number; a word longer than 15 characters is clipped to 15.
std::vector<std::string> read_lexicon(std::span<const std::uint8_t> bytes);

// The loaded text: the file's bytes (at most 64,000) followed by an end marker, so that every
// scan stops inside the buffer.
struct HelpText {
  std::vector<std::uint8_t> bytes;
  std::vector<std::string> words;
};
HelpText load_help(std::span<const std::uint8_t> text, std::span<const std::uint8_t> lexicon);

// Display positions: a line end, or 0 for the start of the text.
// The line end before the line that precedes the first match of key from start on; empty when
// the key is not found before the end marker.
std::optional<std::size_t> find_help_key(const HelpText& help, std::size_t start,
                                         std::string_view key);
std::size_t line_up(const HelpText& help, std::size_t position);
std::size_t line_down(const HelpText& help, std::size_t position);

// The 37 rows of 74 characters that a page starting at position shows.
std::vector<std::string> page_at(const HelpText& help, std::size_t position);

// Packing. Lines are code page 437 text without line ends; the packer finds the frequent words
// and the runs itself.
struct PackedHelp {
  std::vector<std::uint8_t> text;
  std::vector<std::uint8_t> lexicon;
};
// The lines of one help source file (UTF-8) in code page 437; empty with error set ("LINE: why")
// for a character that code page 437 lacks, a tab or a line wider than a row.
std::optional<std::vector<std::string>> read_help_source(std::string_view utf8, std::string& error);
// Empty with error set when a line holds a byte below 9 or the text does not fit.
std::optional<PackedHelp> pack_help(const std::vector<std::string>& lines, std::string& error);
// The lines of a packed text, every code expanded: the inverse of pack_help.
std::vector<std::string> unpack_help(const HelpText& help);

}  // namespace korvand::editors::help
