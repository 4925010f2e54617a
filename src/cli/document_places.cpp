/*
 * Reads a document from a file or standard input and turns positions inside it into places a user
 * can look up. read_source fills a SourceDocument, and its map, set for a text form alone, decides
 * how the place functions answer: with the text's own line and column, or with the section in
 * words. The same groups passed in must belong to that source, since they are addressed by index.
 * The remaining functions deal with names that match no file, by trying other letter case or
 * suggesting an extension.
 */
#include "cli/document_places.h"

#include <string_view>
#include <system_error>

#include "cli/file_checks.h"
#include "cli/standard_streams.h"
#include "platform/cp437.h"
#include "platform/files.h"

namespace korvand::cli {
namespace {

namespace fs = std::filesystem;
using documents::DocumentKind;
using documents::SectionKind;

constexpr std::size_t max_input_bytes = 64u << 20;

std::string_view group_word(DocumentKind kind) {
  return kind == DocumentKind::animation ? "object" : "part";
}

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
      // A group has no fixed word: its label is built from group_word and its own name, so callers
      // test for it before coming here.
      break;
  }
  return "";
}

// The group's name, numbered when another group has the same name.
std::string group_label(const std::vector<documents::DetailGroup>& groups, std::size_t group) {
  if (group >= groups.size()) return "?";
  const std::string name = documents::field_text(groups[group].name);
  // same counts the groups of this name and ordinal keeps the count reached at the wanted one. For
  // BALL, BOX, BALL, group 2 gives same 2 and ordinal 2, so "BALL#2", while group 1 stays "BOX".
  std::size_t same = 0, ordinal = 0;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (documents::field_text(groups[i].name) != name) continue;
    ++same;
    if (i <= group) ordinal = same;
  }
  return same > 1 ? name + "#" + std::to_string(ordinal) : name;
}

// "part BALL", "camera details".
std::string section_label(DocumentKind kind, const std::vector<documents::DetailGroup>& groups,
                          const LineRef& at) {
  // Handled first because the general form below would read "details details".
  if (at.section == SectionKind::details) return "frame details";
  if (at.section != SectionKind::group) return std::string(section_word(at.section)) + " details";
  return std::string(group_word(kind)) + " " +
         platform::cp437_to_utf8(group_label(groups, at.group));
}

bool is_file(const fs::path& path) {
  std::error_code ec;
  // The error_code form does not throw; a path that cannot be examined counts as no file, as does
  // a directory.
  return fs::is_regular_file(path, ec);
}

fs::path directory_of(const fs::path& path) {
  // A bare file name has an empty parent, which cannot be searched as a directory.
  return path.parent_path().empty() ? fs::path(".") : path.parent_path();
}

}  // namespace

bool read_source(const fs::path& path, SourceDocument& source, Fault& fault) {
  source.path = path;
  std::string file = path.string();
  fault = fault_in(file);
  std::optional<std::vector<std::uint8_t>> bytes;
  if (is_standard_stream(file)) {
    // A text form; the objects it names are looked for in the current directory.
    source.path = file = std::string(standard_input_name);
    // The fault was made with the name as given, so it has to follow the change to the standard
    // input name.
    fault.file = file;
    bytes = read_standard_input(max_input_bytes);
  } else if (!is_file(path)) {
    std::error_code ec;
    // Something that exists but is not a regular file, such as a directory, gets the reason from
    // unreadable. When there is none, the path is told as missing.
    const auto problem = fs::exists(path, ec) ? unreadable(path) : std::nullopt;
    if (problem) {
      fault.message = *problem;
    } else {
      fault = missing_document_fault(path);
    }
    return false;
  } else {
    bytes = platform::read_file(path, max_input_bytes);
  }
  if (!bytes) {
    fault.message = "cannot be read";
    return false;
  }
  if (const auto other = not_a_document(source.path, *bytes)) {
    fault.message = *other;
    return false;
  }
  // A document file's bytes are kept undecoded and map is not set, which sends later places to the
  // wording in sections.
  if (const auto kind = documents::document_kind(source.path)) {
    source.kind = *kind;
    source.bytes = *bytes;
    return true;
  }
  documents::TextError error;
  documents::TextMap map;
  if (!documents::read_document_text(
          std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
          source.kind, source.bytes, error, map)) {
    fault.line = error.line;
    fault.column = error.column;
    fault.message = error.message;
    return false;
  }
  // The map is handed over only after a good parse, so a failed one does not set source.map.
  source.map = std::move(map);
  return true;
}

bool read_source(const fs::path& path, SourceDocument& source, std::string& message) {
  Fault fault;
  const bool read = read_source(path, source, fault);
  if (!read) message = fault_text(fault);
  return read;
}

Fault line_place(const SourceDocument& source, const std::vector<documents::DetailGroup>& groups,
                 const LineRef& at) {
  Fault fault = fault_in(source.path.string());
  if (source.map) {
    const documents::TextPosition position =
        documents::text_position(*source.map, at.section, at.group, at.line, at.column);
    if (position.line > 0) {
      fault.line = position.line;
      fault.column = at.column > 0 ? position.column : 0;
      return fault;
    }
  }
  fault.where = section_label(source.kind, groups, at) + ", line " + std::to_string(at.line + 1);
  if (at.column > 0) fault.where += ", column " + std::to_string(at.column);
  return fault;
}

std::string section_note(const SourceDocument& source,
                         const std::vector<documents::DetailGroup>& groups, const LineRef& at) {
  if (!source.map) return "";
  if (at.section != SectionKind::group) return " (" + std::string(section_word(at.section)) + ")";
  const std::string name =
      at.group < groups.size() ? documents::field_text(groups[at.group].name) : "?";
  return " (" + std::string(group_word(source.kind)) + " " + name + ")";
}

Fault group_place(const SourceDocument& source, const std::vector<documents::DetailGroup>& groups,
                  std::size_t group) {
  Fault fault = fault_in(source.path.string());
  // A group beyond the map's lines falls through to the wording, where group_label gives "?" if
  // the index is also outside groups.
  if (source.map && group < source.map->group_lines.size()) {
    fault.line = source.map->group_lines[group];
    return fault;
  }
  fault.where = std::string(group_word(source.kind)) + " " +
                platform::cp437_to_utf8(group_label(groups, group));
  return fault;
}

fs::path find_document(const fs::path& given) {
  if (is_file(given) || given.filename().empty()) return given;
  const fs::path found = platform::find_file(directory_of(given), given.filename().string());
  // Without a match the given path goes back unchanged, so a later error names what the user
  // typed.
  if (!is_file(found)) return given;
  // A bare name stays bare, without the "." that was put in for the search.
  return given.parent_path().empty() ? found.filename() : found;
}

std::string missing_document_message(const fs::path& given) {
  return fault_text(missing_document_fault(given));
}

Fault missing_document_fault(const fs::path& given) {
  Fault fault = fault_in(given.string());
  fault.message = "no such file";
  if (!given.has_extension() && !given.filename().empty()) {
    const fs::path directory = directory_of(given);
    const std::string stem = given.filename().string();
    // The first hit wins and document files stand before text forms: for SPIN, with SPIN.WNM and
    // SPIN.WBJ.txt both present, SPIN.WNM is suggested.
    for (const std::string_view extension :
         {".WBJ", ".WNM", ".WVF", ".WBJ.txt", ".WNM.txt", ".WVF.txt"}) {
      const fs::path found = platform::find_file(directory, stem + std::string(extension));
      if (!is_file(found)) continue;
      const fs::path shown = given.parent_path().empty() ? found.filename() : found;
      fault.suggestion = shown.string();
      return fault;
    }
  }
  return fault;
}

}  // namespace korvand::cli
