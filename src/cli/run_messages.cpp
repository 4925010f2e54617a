#include "cli/run_messages.h"

#include <string_view>

#include "platform/cp437.h"
#include "runners/runners.h"

namespace korvand::cli {
namespace {

struct Place {
  std::string file;
  std::string section;
};

bool starts_with(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

// The run message names what was running; the place is its file and section.
Place place_of(const language::DrawState& state, const RunPlace& place) {
  const std::string document = place.document.string();
  const std::string_view running = state.run_message;
  if (starts_with(running, runners::part_error)) {
    const std::string part(running.substr(runners::part_error.size()));
    if (place.object_name.empty()) return {document, part};
    return {(place.object_directory / (place.object_name + ".WBJ")).string(), part};
  }
  if (running == runners::camera_error) return {document, "camera"};
  if (running == runners::light_error) return {document, "light"};
  if (running == runners::action_error) {
    return {document, place.object_name.empty() ? "action" : place.object_name};
  }
  if (running == runners::configuration_error) return {"KORVAND.CFG", "settings"};
  return {document, ""};
}

// message is the program's own text, in code page 437.
std::string in_line(const language::DrawState& state, const RunPlace& place,
                    std::string_view message) {
  const Place at = place_of(state, place);
  std::string text = at.file + ":";
  if (!at.section.empty()) text += platform::cp437_to_utf8(at.section) + ":";
  if (state.current_line >= 0) text += std::to_string(state.current_line + 1) + ":";
  return text + " " + platform::cp437_to_utf8(message);
}

std::string with_detail(std::string_view what, const std::string& detail) {
  return detail.empty() ? std::string(what) : std::string(what) + ": " + detail;
}

// A file the system would not let the run write: its path and the system's reason.
std::string with_reason(const std::string& document, std::string_view what,
                        const std::string& reason) {
  return document + ": " + (reason.empty() ? std::string(what) : reason);
}

}  // namespace

std::string run_error_message(int code, const language::DrawState& state, const RunPlace& place) {
  const std::string document = place.document.string();
  const std::string object =
      place.object_name.empty()
          ? document
          : platform::cp437_to_utf8(place.object_name) + ".WBJ (" + document + ")";
  switch (code) {
    case 16:
      return document + ": cannot be continued: korvand.var is missing or belongs to another video";
    case 18:
      return in_line(state, place, math_range_message);
    case 20:
      return object + ": file not found";
    case 21:
      return document + ": out of memory";
    case 22:
      return with_reason(document, "video frame error", place.reason);
    case 23:
      return in_line(state, place, with_detail("mathematical error", state.line_message));
    case 24:
      return in_line(state, place, state.line_message);
    case 25:
      return in_line(state, place, state.run_message);
    case 26:
      return object + ": syntax error in object details (korvand check shows where)";
    case 28:
      return in_line(state, place, with_detail("string error", state.line_message)) +
             (place.reason.empty() ? "" : " (" + place.reason + ")");
    default:
      return document + ": user interrupt";
  }
}

}  // namespace korvand::cli
