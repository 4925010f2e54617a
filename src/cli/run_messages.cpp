/*
 * Words the message for a run that failed or was interrupted. run_error_message chooses by error
 * code between naming a file and naming the statement that was running. For a statement, in_line
 * asks place_of to turn the run message into a file and section, then located to find the line and
 * column in that file's text. Either step can come back empty, and the message then names a
 * coarser place.
 */
#include "cli/run_messages.h"

#include <cctype>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "cli/document_places.h"
#include "cli/faults.h"
#include "documents/document_files.h"
#include "platform/cp437.h"
#include "platform/error_codes.h"
#include "runners/runners.h"

namespace korvand::cli {
namespace {

namespace fs = std::filesystem;
using documents::SectionKind;

// A place in terms of the document's sections. group counts an object file's parts or an
// animation's objects, and matters only when section is SectionKind::group.
struct Place {
  fs::path file;
  SectionKind section = SectionKind::action;
  std::size_t group = 0;
  std::string label;  // the section as the message names it when the file cannot be read again
};

bool starts_with(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

std::string document_name(const RunPlace& place) {
  return place.source != nullptr ? place.source->path.string() : place.document.string();
}

// The run message names what was running; the place is its file and section.
std::optional<Place> place_of(const language::DrawState& state, const RunPlace& given) {
  RunPlace place = given;
  // With the source's own path as the document, the path comparison in located matches, and the
  // text already read is used instead of the disk's.
  place.document = document_name(given);
  const std::string_view running = state.run_message;
  // A negative current_part becomes 0, because the cast alone would turn it into a huge index.
  const std::size_t part =
      state.current_part < 0 ? 0 : static_cast<std::size_t>(state.current_part);
  if (starts_with(running, runners::part_error)) {
    const std::string name(running.substr(runners::part_error.size()));
    // Without an object name the document itself holds the part. With one, the part belongs to an
    // object the document uses, and the fault lies in that object's file.
    if (place.object_name.empty()) return Place{place.document, SectionKind::group, part, name};
    // The file the compile read the object from: its text form, where it took that.
    const documents::ObjectSource found =
        documents::find_object_source(place.object_directory, place.object_name);
    const fs::path file = found.text ? found.path.filename() : fs::path(place.object_name + ".WBJ");
    // A directory of "." is left off, so that the message says NAME.WBJ and not ./NAME.WBJ.
    return Place{place.object_directory == "." ? file : place.object_directory / file,
                 SectionKind::group, part, name};
  }
  if (running == runners::camera_error) {
    return Place{place.document, SectionKind::camera, 0, "camera"};
  }
  if (running == runners::light_error) return Place{place.document, SectionKind::light, 0, "light"};
  if (running == runners::action_error) {
    // With an object name, the action is that object's entry in the animation, so the group is
    // object_index and not the running part.
    if (place.object_name.empty()) return Place{place.document, SectionKind::action, 0, "action"};
    return Place{place.document, SectionKind::group, place.object_index, place.object_name};
  }
  return std::nullopt;
}

// The result points into the arguments and lives only as long as they do. It is null for a group
// past the end and for the details section.
const documents::DetailText* section_lines(const std::vector<documents::DetailGroup>& groups,
                                           const documents::DetailText& action,
                                           const documents::DetailText& camera,
                                           const documents::DetailText& light, const Place& at) {
  switch (at.section) {
    case SectionKind::group:
      return at.group < groups.size() ? &groups[at.group].lines : nullptr;
    case SectionKind::action:
      return &action;
    case SectionKind::camera:
      return &camera;
    case SectionKind::light:
      return &light;
    case SectionKind::details:
      break;
  }
  return nullptr;
}

// The column of the statement's first word, from 1.
std::size_t statement_column(const std::string& text) {
  // Only spaces are skipped: two spaces before the word give column 3, and a blank line gives 1.
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? 1 : first + 1;
}

// The place read from the document as it is now on disk (or as it was read, when it is given);
// none when it cannot be.
std::optional<Fault> located(const Place& at, int line, const SourceDocument* given) {
  SourceDocument source;
  std::string message;
  // The given text serves only when the fault is in that very file; a fault inside a used object
  // leads to another file, which is read from disk.
  if (given != nullptr && given->path == at.file) {
    source = *given;
  } else if (!read_source(at.file, source, message)) {
    return std::nullopt;
  }
  std::vector<documents::DetailGroup> groups;
  std::optional<documents::DetailText> lines;  // a copy: the document goes out of scope
  std::string error;
  if (source.kind == documents::DocumentKind::object) {
    documents::ObjectDocument document;
    if (!documents::decode_object_file(source.bytes, document, error)) return std::nullopt;
    // Copied because section_lines returns a pointer into groups and line_place needs them after
    // document is gone.
    groups = document.parts;
    const auto* found = section_lines(groups, document.action_lines, document.camera_lines,
                                      document.light_lines, at);
    if (found != nullptr) lines = *found;
  } else if (source.kind == documents::DocumentKind::animation) {
    documents::AnimationDocument document;
    if (!documents::decode_animation_file(source.bytes, document, error)) return std::nullopt;
    groups = document.objects;
    const documents::DetailText no_action;  // an animation's actions are its entries'
    const auto* found =
        section_lines(groups, no_action, document.camera_lines, document.light_lines, at);
    if (found != nullptr) lines = *found;
  }
  // The line number comes from the run, while the file may have changed on disk since, so it is
  // checked against the section as read now before it is used as an index.
  if (!lines || line < 0 || static_cast<std::size_t>(line) >= lines->size()) return std::nullopt;
  const LineRef ref{at.section, at.group, static_cast<std::size_t>(line),
                    statement_column((*lines)[static_cast<std::size_t>(line)])};
  return line_place(source, groups, ref);
}

// message is the program's own text, in code page 437.
std::string in_line(const language::DrawState& state, const RunPlace& place,
                    std::string_view message) {
  // A negative frame means that no frame is to be named.
  const std::string frame =
      place.frame >= 0 ? "frame " + std::to_string(place.frame) + ": " : std::string();
  const std::optional<Place> at = place_of(state, place);
  if (!at) {
    // With no section to name, a configuration error is laid to KORVAND.CFG and anything else to
    // the document.
    const bool settings = state.run_message == runners::configuration_error;
    return error_text(settings ? std::string("KORVAND.CFG") : document_name(place),
                      frame + platform::cp437_to_utf8(message));
  }
  std::optional<Fault> where = located(*at, state.current_line, place.source);
  if (!where) {
    where = fault_in(at->file.string());
    where->where = platform::cp437_to_utf8(at->label);
    if (state.current_line >= 0) where->where += ", line " + std::to_string(state.current_line + 1);
  }
  where->message = frame + platform::cp437_to_utf8(message);
  return fault_text(*where);
}

std::string with_detail(std::string_view what, const std::string& detail) {
  return detail.empty() ? std::string(what) : std::string(what) + ": " + detail;
}

// A file the system would not let the run write: its path and the system's reason.
std::string with_reason(const std::string& document, std::string_view what,
                        const std::string& reason) {
  // The reason replaces the general words instead of following them.
  return error_text(document, reason.empty() ? std::string(what) : reason);
}

}  // namespace

std::string code_words(int code) {
  std::string text(platform::error_entry(code).text);
  // tolower is undefined for negative values other than EOF, which a plain char can hold, hence
  // the cast. The test for empty text keeps text[0] from being written where there is no
  // character.
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

// Codes about a statement go through in_line, which needs state as the run left it; the others
// name a file and use only place. Where place lacks the object name or reason that a case would
// use, the code's general words or the document's name stand in.
std::string run_error_message(int code, const language::DrawState& state, const RunPlace& place) {
  namespace error_code = platform::error_code;
  const std::string document = document_name(place);
  switch (code) {
    case error_code::cannot_continue:
      return error_text(document,
                        code_words(code) + ": korvand.var is missing or belongs to another video");
    case error_code::math_error:
      return in_line(state, place, math_range_message);
    case error_code::file_not_found:
      if (place.object_name.empty()) return error_text(document, code_words(code));
      // The overload with an error_code does not throw; if the query fails, the answer is false
      // and the message below says "not found".
      if (std::error_code ec; std::filesystem::is_directory(
              place.document.parent_path() / (place.object_name + ".WBJ"), ec)) {
        return error_text(document, platform::cp437_to_utf8(place.object_name) + ".WBJ beside " +
                                        place.document.filename().string() +
                                        " is a directory, not an object file");
      }
      return error_text(document, platform::cp437_to_utf8(place.object_name) +
                                      ".WBJ not found beside " +
                                      place.document.filename().string());
    case error_code::out_of_memory: {  // the reason names a cut object file ("PATH: reason"): the
                                       // compile's, never the
                                       // system's
      if (place.reason.empty()) return error_text(document, code_words(code));
      // The first ": " parts path from reason: "A.WBJ: cut short" becomes file A.WBJ with the
      // message "cut short", the 2 skipping colon and space. Without one, the whole reason is laid
      // to the document.
      const std::size_t colon = place.reason.find(": ");
      if (colon == std::string::npos) return error_text(document, place.reason);
      return error_text(place.reason.substr(0, colon), place.reason.substr(colon + 2));
    }
    case error_code::frame_error:
      return with_reason(document, code_words(code), place.reason);
    case error_code::evaluation_error:
      return in_line(state, place,
                     state.line_message.empty() ? code_words(code) : state.line_message);
    case error_code::statement_error:
      return in_line(state, place, state.line_message);
    case error_code::run_error:
      // run_message serves twice here: place_of reads the section from it, and it is also the text
      // shown.
      return in_line(state, place, state.run_message);
    case error_code::object_syntax_error:
      if (place.object_name.empty()) return error_text(document, code_words(code));
      return error_text(platform::cp437_to_utf8(place.object_name) + ".WBJ",
                        code_words(code) + " (read by " + document + ")");
    case error_code::string_error:
      // The reason is added after in_line has finished, so it does not pass through the conversion
      // from code page 437 that the rest does.
      return in_line(state, place, with_detail(code_words(code), state.line_message)) +
             (place.reason.empty() ? "" : " (" + place.reason + ")");
    default:
      return error_text(document, code_words(code));
  }
}

std::string run_interrupt_message(const language::DrawState& state, const RunPlace& place) {
  // Takes the same path as an error in a statement, so run_message and current_line must still
  // describe what was running when the signal came.
  return in_line(state, place, "interrupted");
}

}  // namespace korvand::cli
