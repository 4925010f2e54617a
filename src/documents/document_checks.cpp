/*
 * Finds what is wrong with a file name or a whole document and words it for the user. A name check
 * stops at its first fault and gives the place. A document check runs all its tests, and a later
 * fault overwrites an earlier one, so the order of the tests is their order of importance, the
 * last being the highest. The switch at the end only words the fault left standing.
 */
#include "documents/document_checks.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "language/syntax.h"
#include "platform/files.h"

namespace korvand::documents {
namespace {

namespace fs = std::filesystem;
using LineCheck = language::LineVerdict (*)(std::string&, platform::BreakChannel*);

// True when any line fails; every line is checked all the same.
bool any_fails(DetailText& lines, LineCheck check, platform::BreakChannel* channel) {
  bool failed = false;
  for (std::string& line : lines) {
    if (check(line, channel).errors != 0) failed = true;
  }
  return failed;
}

// The entries that take part: those before the first divider.
std::size_t taking_part(const std::vector<DetailGroup>& entries) {
  // All entries when there is no divider, none when the first one is a divider.
  std::size_t n = 0;
  while (n < entries.size() && !is_divider(entries[n])) ++n;
  return n;
}

bool object_file_exists(const fs::path& directory, const std::string& name) {
  std::error_code ec;
  // A folder with that name does not count, and an error in the lookup counts as no file.
  return fs::is_regular_file(platform::find_file(directory, name + ".WBJ"), ec);
}

bool same_letters(std::string_view a, std::string_view b) {
  // toupper is undefined for a negative char other than EOF, hence the casts.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) ==
                  std::toupper(static_cast<unsigned char>(y));
         });
}

}  // namespace

// Places count from 1: for BALL.WBJ with the extension WBJ, the dot at index 4 gives place 5. With
// an empty extension a dot is still refused, by the general message.
std::optional<NameFault> file_name_fault(std::string_view name, std::string_view extension) {
  if (name.empty()) return NameFault{1, "a file name is needed"};
  if (name == "." || name == "..") return NameFault{1, "a file name, not a folder"};
  // A folder first: it says more than the dot of a "..".
  const std::size_t separator = name.find_first_of("/\\:");
  if (separator != std::string_view::npos) {
    return NameFault{separator + 1, "a plain file name, without \"" +
                                        std::string(1, name[separator]) +
                                        "\": the file goes beside the document"};
  }
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    // Only a dot whose whole rest is the extension gets this message; A.B.WBJ stops at its first
    // dot, with the message below.
    if (c == '.' && !extension.empty() && same_letters(name.substr(i + 1), extension)) {
      return NameFault{
          i + 1, "the name without \"." + std::string(extension) + "\", which is added to it"};
    }
    if (c == '.') {
      return NameFault{i + 1, "a name without \".\" or an extension: the extension is added"};
    }
    if (c == ' ') return NameFault{i + 1, "a name without blanks, as the file chooser shows names"};
    // c is unsigned, so bytes from 0x80 up, as in UTF-8 letters, pass; as signed chars they would
    // fall below 0x20.
    if (c < 0x20 || c == 0x7f || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' ||
        c == '|') {
      return NameFault{i + 1, "a character that a file name cannot hold"};
    }
  }
  // Last, so that a bad character is reported before the length. The length is in bytes, and the
  // place is that of the first one too many.
  if (name.size() > max_file_name) {
    return NameFault{max_file_name + 1, "at most " + std::to_string(max_file_name) +
                                            " characters, as the file names are"};
  }
  return std::nullopt;
}

DocumentCheck check_object_document(ObjectDocument& document, platform::BreakChannel* channel) {
  namespace code = object_check;
  int result = 0;
  // These three are the weakest faults: a document without parts but with a broken camera line
  // ends as camera_syntax. An empty group has no line to fail, so its own syntax test leaves the
  // result alone.
  if (document.camera_lines.empty()) result = code::no_camera;
  if (document.action_lines.empty()) result = code::no_action;
  if (document.parts.empty()) result = code::no_parts;
  const DetailGroup* faulty = nullptr;
  // Backwards, so that the first faulty part of the document is the one named: with parts 2 and 4
  // at fault, 4 is stored first and 2 replaces it.
  for (auto part = document.parts.rbegin(); part != document.parts.rend(); ++part) {
    if (any_fails(part->lines, language::check_object_part_line, channel)) {
      result = code::part_syntax;
      faulty = &*part;
    }
  }
  if (any_fails(document.camera_lines, language::check_camera_line, channel)) {
    result = code::camera_syntax;
  }
  if (any_fails(document.light_lines, language::check_light_line, channel)) {
    result = code::light_syntax;
  }
  if (any_fails(document.action_lines, language::check_action_line, channel)) {
    result = code::action_syntax;
  }

  switch (result) {
    case code::part_syntax:
      // part_syntax is set only together with faulty, so the pointer is not null here.
      return {result, "Syntax error in " + field_text(faulty->name)};
    case code::camera_syntax:
      return {result, "Syntax error in camera details"};
    case code::light_syntax:
      return {result, "Syntax error in light details"};
    case code::no_parts:
      return {result, "No object parts"};
    case code::action_syntax:
      return {result, "Syntax error in action details"};
    case code::no_camera:
      return {result, "No camera details"};
    case code::no_action:
      return {result, "No action details"};
    default:
      return {};
  }
}

DocumentCheck check_animation_document(AnimationDocument& document,
                                       const fs::path& object_directory,
                                       platform::BreakChannel* channel) {
  namespace code = animation_check;
  int result = 0;
  if (document.objects.empty()) result = code::no_objects;
  if (field_integer(field_text(document.frame_count)) < 1) result = code::frame_count;
  const std::size_t entries = taking_part(document.objects);
  std::string entry;  // the last entry found at fault
  // Result and entry change together, so the message names the entry that its code belongs to.
  // This loop goes forwards: the last faulty entry wins, unlike the parts of an object document.
  for (std::size_t i = 0; i < entries; ++i) {
    DetailGroup& object = document.objects[i];
    if (object.lines.empty()) {
      result = code::no_action;
      entry = field_text(object.name);
    }
    if (any_fails(object.lines, language::check_action_line, channel)) {
      result = code::action_syntax;
      entry = field_text(object.name);
    }
  }
  // A loop of its own, so that a missing file outranks the line faults of every entry: with the
  // file of entry 1 missing and a syntax error in entry 3, entry 1 is named.
  for (std::size_t i = 0; i < entries; ++i) {
    const std::string name = field_text(document.objects[i].name);
    if (!object_file_exists(object_directory, name)) {
      result = code::file_missing;
      entry = name;
    }
  }
  // From here on the faults belong to the whole animation and replace those of single entries;
  // their messages leave entry out.
  if (document.camera_lines.empty()) result = code::no_camera;
  if (any_fails(document.camera_lines, language::check_camera_line, channel)) {
    result = code::camera_syntax;
  }
  if (any_fails(document.light_lines, language::check_light_line, channel)) {
    result = code::light_syntax;
  }

  switch (result) {
    case code::action_syntax:
      return {result, "Syntax error in " + entry + " action details"};
    case code::file_missing:
      return {result, entry + " file not found"};
    case code::no_objects:
      return {result, "No objects to compile"};
    case code::camera_syntax:
      return {result, "Syntax error in camera details"};
    case code::light_syntax:
      return {result, "Syntax error in light details"};
    case code::no_camera:
      return {result, "No camera details"};
    case code::no_action:
      return {result, "No action details in " + entry};
    case code::frame_count:
      return {result, "Frame count in time details"};
    default:
      return {};
  }
}

}  // namespace korvand::documents
