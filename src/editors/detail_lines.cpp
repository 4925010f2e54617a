/*
 * Searches, replaces, stores, recalls and checks lines as plain text, with no state of its own
 * between calls. store_lines and recall_lines meet in one file of the given directory: each line
 * is written with a line end and reading splits at those ends, so empty lines survive the trip.
 * The line check only picks the language check that belongs to the section type.
 */
#include "editors/detail_lines.h"

#include <algorithm>
#include <vector>

#include "editors/detail_editor.h"
#include "platform/files.h"

namespace korvand::editors {
namespace {

constexpr std::size_t most_store_bytes = 4u << 20;  // far beyond any section's lines

// Only the letters a to z are folded; any other character has to match exactly.
char fold(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool contains_folded(std::string_view line, std::string_view text) {
  return std::search(line.begin(), line.end(), text.begin(), text.end(),
                     [](char a, char b) { return fold(a) == fold(b); }) != line.end();
}

}  // namespace

std::optional<std::size_t> find_line(const documents::DetailText& lines, std::size_t from,
                                     std::string_view text) {
  for (std::size_t k = from; k < lines.size(); ++k) {
    if (contains_folded(lines[k], text)) return k;
  }
  return std::nullopt;
}

std::string replace_all(std::string_view line, std::string_view text,
                        std::string_view replacement) {
  // An empty text would be found again and again without moving on, so the loop below would not
  // end.
  if (text.empty()) return std::string(line);
  std::string result;
  // This position walks through the source line, not the result, so a replacement that contains
  // the text is not searched again: "a" replaced with "aa" turns "aba" into "aabaa".
  std::size_t at = 0;
  for (std::size_t found = line.find(text); found != std::string_view::npos;
       found = line.find(text, at)) {
    result.append(line.substr(at, found - at));
    result.append(replacement);
    at = found + text.size();
  }
  result.append(line.substr(at));
  if (result.size() > documents::max_line_length) result.resize(documents::max_line_length);
  return result;
}

bool store_lines(const std::filesystem::path& directory, std::span<const std::string> lines,
                 std::string& error) {
  std::vector<std::uint8_t> bytes;
  // No lines give an empty file, which recall_lines returns as an empty list, not as nothing.
  for (const std::string& line : lines) {
    bytes.insert(bytes.end(), line.begin(), line.end());
    bytes.push_back('\n');
  }
  return platform::write_file_atomically(platform::find_file(directory, line_store_name), bytes,
                                         error);
}

std::optional<documents::DetailText> recall_lines(const std::filesystem::path& directory) {
  const auto bytes =
      platform::read_file(platform::find_file(directory, line_store_name), most_store_bytes);
  if (!bytes) return std::nullopt;
  const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  documents::DetailText lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    // A last line without a line end counts too; the position then passes the size and the loop
    // ends.
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // a file from DOS
    lines.emplace_back(line.substr(0, documents::max_line_length));
    at = end + 1;
  }
  return lines;
}

language::LineVerdict check_section_line(int type, std::string_view text) {
  std::string scratch(text);  // checking tokenises the text in place
  switch (type) {
    case section::object_part:
      return language::check_object_part_line(scratch);
    case section::group_action:
    case section::object_action:
      return language::check_action_line(scratch);
    case section::camera:
      return language::check_camera_line(scratch);
    case section::light:
      return language::check_light_line(scratch);
    case section::frame:
      return language::check_frame_line(scratch);
    default:
      return {};
  }
}

}  // namespace korvand::editors
