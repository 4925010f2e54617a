#pragma once
// What the detail editor does to its lines without the screen: searching, replacing, the line
// store KORVAND.TXT through which lines travel between sections, and the line checks by section.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "documents/documents.h"
#include "language/syntax.h"

namespace korvand::editors {

inline constexpr std::string_view line_store_name = "KORVAND.TXT";

// The first line from index `from` on that contains text, letter case ignored.
std::optional<std::size_t> find_line(const documents::DetailText& lines, std::size_t from,
                                     std::string_view text);

// The line built anew from left to right with replacement in place of each occurrence of text
// (compared exactly), the search going on after each replacement; cut at the longest line.
std::string replace_all(std::string_view line, std::string_view text, std::string_view replacement);

// Writes the lines, each followed by a line end, into directory's line store.
bool store_lines(const std::filesystem::path& directory, std::span<const std::string> lines,
                 std::string& error);
// The stored lines without their line ends, each cut at the longest line; nothing when the
// store cannot be read.
std::optional<documents::DetailText> recall_lines(const std::filesystem::path& directory);

// The line check of a section type (editors::section); the text is left as it was.
language::LineVerdict check_section_line(int type, std::string_view text);

}  // namespace korvand::editors
