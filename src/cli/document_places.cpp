/*
 * Finds and loads a source document and turns positions in it into the prefixes of messages.
 * read_source comes first: it fills in the path, kind and bytes, and for a text form also a map
 * from document positions to text lines. The place functions depend on that map: with it they give
 * the line in the text, without it they name the section or group and the line inside it. The
 * lookup functions serve paths typed by the user, matching a name to a file or suggesting one.
 */
#include "cli/document_places.h"

#include <string_view>
#include <system_error>

#include "cli/file_checks.h"
#include "cli/standard_streams.h"
#include "platform/files.h"

namespace korvand::cli {
namespace {

namespace fs = std::filesystem;
using documents::DocumentKind;
using documents::SectionKind;

constexpr std::size_t max_input_bytes = 64u << 20;

// Only an animation's groups are called objects; those of the other kinds are parts.
std::string_view group_word(DocumentKind kind) {
  return kind == DocumentKind::animation ? "object" : "part";
}

// A group has no fixed word, so it yields an empty string; callers test for it first and use the
// group's name instead.
std::string_view section_word(SectionKind section) {
  switch (section) {
    case SectionKind::action:
      return "action";
    case SectionKind::camera:
      return "camera";
    case SectionKind::light:
      return "light";
    case SectionKind::details:
      return "details";
    case SectionKind::group:
      break;
  }
  return "";
}

// The group's name, numbered when another group has the same name.
std::string group_label(const std::vector<documents::DetailGroup>& groups, std::size_t group) {
  // An index past the end is answered with "?" so that a message can still be made.
  if (group >= groups.size()) return "?";
  const std::string name = documents::field_text(groups[group].name);
  // same counts all groups of this name, while ordinal stops at the one asked for. With ARM, LEG,
  // ARM, group 2 ends with same 2 and ordinal 2 and gives ARM#2, group 0 gives ARM#1, and LEG
  // stays plain. The loop must run past the group, or the first ARM would look unique.
  std::size_t same = 0, ordinal = 0;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (documents::field_text(groups[i].name) != name) continue;
    ++same;
    if (i <= group) ordinal = same;
  }
  return same > 1 ? name + "#" + std::to_string(ordinal) : name;
}

std::string section_label(const std::vector<documents::DetailGroup>& groups, const LineRef& at) {
  if (at.section != SectionKind::group) return std::string(section_word(at.section));
  return group_label(groups, at.group);
}

// With the error code a failed query counts as "not a file" instead of throwing.
bool is_file(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

fs::path directory_of(const fs::path& path) {
  return path.parent_path().empty() ? fs::path(".") : path.parent_path();
}

}  // namespace

// When this returns false only message is meant to be used; source may be partly filled, its path
// at least.
bool read_source(const fs::path& path, SourceDocument& source, std::string& message) {
  source.path = path;
  std::string file = path.string();
  std::optional<std::vector<std::uint8_t>> bytes;
  // The path is replaced by the display name, so later messages show that name and the kind is
  // judged from it too.
  if (is_standard_stream(file)) {
    // A text form; the objects it names are looked for in the current directory.
    source.path = file = std::string(standard_input_name);
    bytes = read_standard_input(max_input_bytes);
  } else if (!is_file(path)) {
    std::error_code ec;
    // Something that exists but is no regular file, such as a directory, gets the reason from
    // unreadable; if that has none, or nothing exists, the message is that of a missing file.
    const auto problem = fs::exists(path, ec) ? unreadable(path) : std::nullopt;
    message = problem ? file + ": " + *problem : missing_document_message(path);
    return false;
  } else {
    bytes = platform::read_file(path, max_input_bytes);
  }
  if (!bytes) {
    message = file + ": cannot be read";
    return false;
  }
  if (const auto other = not_a_document(source.path, *bytes)) {
    message = file + ": " + *other;
    return false;
  }
  // A document file keeps its bytes undecoded and its map untouched. The place functions take a
  // set map as the sign of a text form, so source should come in without one.
  if (const auto kind = documents::document_kind(source.path)) {
    source.kind = *kind;
    source.bytes = *bytes;
    return true;
  }
  int line = 0;
  std::string error;
  documents::TextMap map;
  // For a text, source.bytes receives the document bytes made from it, so both forms leave the
  // same sort of bytes behind. The map is moved into source only after success.
  if (!documents::document_from_text(
          std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
          source.kind, source.bytes, line, error, &map)) {
    message = file + ":" + std::to_string(line) + ": " + error;
    return false;
  }
  source.map = std::move(map);
  return true;
}

std::string line_place(const SourceDocument& source,
                       const std::vector<documents::DetailGroup>& groups, const LineRef& at) {
  const std::string file = source.path.string();
  if (source.map) {
    const documents::TextPosition position =
        documents::text_position(*source.map, at.section, at.group, at.line, at.column);
    // A position without a line is not in the text's map, and the place then falls back to the
    // section form below.
    if (position.line > 0) {
      return file + ":" + std::to_string(position.line) + ":" +
             (at.column > 0 ? std::to_string(position.column) + ":" : std::string());
    }
  }
  std::string place =
      file + ":" + section_label(groups, at) + ":" + std::to_string(at.line + 1) + ":";
  if (at.column > 0) place += std::to_string(at.column) + ":";
  return place;
}

// Empty without a map. It adds the section or group to a place that gives only a line of the text;
// the place in a document file names it already.
std::string section_note(const SourceDocument& source,
                         const std::vector<documents::DetailGroup>& groups, const LineRef& at) {
  if (!source.map) return "";
  if (at.section != SectionKind::group) return " (" + std::string(section_word(at.section)) + ")";
  const std::string name =
      at.group < groups.size() ? documents::field_text(groups[at.group].name) : "?";
  return " (" + std::string(group_word(source.kind)) + " " + name + ")";
}

std::string group_place(const SourceDocument& source,
                        const std::vector<documents::DetailGroup>& groups, std::size_t group) {
  const std::string file = source.path.string();
  // A group the map does not cover is named by its label, as in a document file.
  if (source.map && group < source.map->group_lines.size()) {
    return file + ":" + std::to_string(source.map->group_lines[group]) + ":";
  }
  return file + ":" + group_label(groups, group) + ":";
}

// The name as given wins; only when it is no file is the directory searched. The given path comes
// back when the search finds no file either, so callers must still test the result.
fs::path find_document(const fs::path& given) {
  if (is_file(given) || given.filename().empty()) return given;
  const fs::path found = platform::find_file(directory_of(given), given.filename().string());
  if (!is_file(found)) return given;
  // A name typed without a directory stays without one, so "./" does not turn up in messages or in
  // paths made from it.
  return given.parent_path().empty() ? found.filename() : found;
}

std::string missing_document_message(const fs::path& given) {
  std::string message = given.string() + ": no such file";
  // A suggestion is made only for a name without an extension.
  if (!given.has_extension() && !given.filename().empty()) {
    const fs::path directory = directory_of(given);
    const std::string stem = given.filename().string();
    // The order decides, and the first file found ends the search: for CUBE, with CUBE.WNM and
    // CUBE.WBJ.txt present, CUBE.WNM is suggested, as document files come before texts.
    for (const std::string_view extension :
         {".WBJ", ".WNM", ".WVF", ".WBJ.txt", ".WNM.txt", ".WVF.txt"}) {
      const fs::path found = platform::find_file(directory, stem + std::string(extension));
      if (!is_file(found)) continue;
      const fs::path shown = given.parent_path().empty() ? found.filename() : found;
      return message + "; did you mean " + shown.string() + "?";
    }
  }
  return message;
}

}  // namespace korvand::cli
