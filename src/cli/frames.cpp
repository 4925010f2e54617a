// korvand frames FRAMEDOC [-o PICTURE.png]: the frame details of a document run headless, with
// the environment of the current directory. The video files they load and save are those of its
// video directory; the final screen can be kept as a picture.

#include <iostream>
#include <memory>

#include "cli/commands.h"
#include "cli/document_input.h"
#include "cli/document_places.h"
#include "cli/faults.h"
#include "cli/file_checks.h"
#include "cli/interrupt.h"
#include "cli/run_messages.h"
#include "cli/standard_streams.h"
#include "cli/video_frames.h"
#include "documents/document_files.h"
#include "framelang/frame_details.h"
#include "language/syntax.h"
#include "platform/cp437.h"
#include "platform/picture.h"

namespace korvand::cli {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view section = "details";

// The break channel of a batch run. DIAGNOSE has nobody to show its overlay to: the answer is
// Enter, which silences it for the rest of the run instead of breaking it.
class FramesChannel : public InterruptChannel {
 public:
  using InterruptChannel::InterruptChannel;
  int wait_key() override { return enter_key; }

 private:
  static constexpr int enter_key = 13;
};

// Where a line of the details stands in the file, as check tells it.
class Places {
 public:
  explicit Places(const std::string& file) : file_(file) {
    std::string message;
    known_ = read_source(file, source_, message);
  }

  // The place of the line and of the column in it (0: the statement's first word).
  Fault at(std::size_t line, std::size_t column, const documents::DetailText& lines) const {
    if (column == 0 && line < lines.size()) {
      const std::size_t first = lines[line].find_first_not_of(' ');
      column = first == std::string::npos ? 1 : first + 1;
    }
    if (!known_) {
      Fault place = fault_in(file_);
      place.where = std::string(section) + ", line " + std::to_string(line + 1) + ", column " +
                    std::to_string(column);
      return place;
    }
    return line_place(source_, {}, {documents::SectionKind::details, 0, line, column});
  }

 private:
  std::string file_;
  SourceDocument source_;
  bool known_ = false;
};

// The line of a fault at the place.
std::string told(Fault place, std::string message) {
  place.message = std::move(message);
  return fault_text(place);
}

// Every faulty line as FILE:LINE:COLUMN: error: reason. True when there is none.
bool lines_correct(const Places& places, const documents::DetailText& lines) {
  bool correct = true;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    std::string text = lines[k];
    const language::LineVerdict verdict = language::check_frame_line(text);
    if (verdict.errors == 0) continue;
    correct = false;
    std::cerr << told(places.at(k, verdict.first_fault.column, lines),
                      platform::cp437_to_utf8(
                          language::describe_fault(lines[k], verdict.first_fault)))
              << "\n";
  }
  return correct;
}

// In code page 437, as the program's messages are.
std::string code_text(int code, const language::DrawState& state) {
  namespace error_code = platform::error_code;
  switch (code) {
    case error_code::math_error:
      return std::string(math_range_message);
    case error_code::no_memory:  // the screen calls it an interrupt; here it is said as it is
    case error_code::out_of_memory:
      return code_words(error_code::out_of_memory);
    case error_code::file_not_found:
    case error_code::frame_error:
      return code_words(code);
    case error_code::statement_error:
      if (state.run_message == framelang::frame_details_error) return state.line_message;
      return state.run_message + (state.line_message.empty() ? "" : ": " + state.line_message);
    case error_code::run_error:
      return state.run_message;
    default:  // the user's key, or a code frame details never raise
      return code_words(error_code::user_break);
  }
}

// reason: what the system said about a file the details could not write.
std::string break_message(int code, const language::DrawState& state, const std::string& reason,
                          const std::string& file, const Places& places,
                          const documents::DetailText& lines) {
  const int line = state.current_line;
  const bool at_line = line >= 0 && static_cast<std::size_t>(line) < lines.size();
  const Fault place =
      at_line ? places.at(static_cast<std::size_t>(line), 0, lines) : fault_in(file);
  if (code == platform::error_code::frame_error && !reason.empty()) return told(place, reason);
  const std::string message = platform::cp437_to_utf8(code_text(code, state));
  return told(place, reason.empty() ? message : message + " (" + reason + ")");
}

// A note for -v of what a statement did to a file.
std::string reached_text(const framelang::FileReached& reached) {
  using Kind = framelang::FileReached::Kind;
  const std::string name = reached.file.filename().string();
  const std::string frame = "frame " + std::to_string(reached.frame) + " of " + name;
  switch (reached.kind) {
    case Kind::loaded:
      return frame + " loaded";
    case Kind::overlaid:
      return frame + " overlaid";
    case Kind::saved:
      return frame + " saved (a whole frame)";
    case Kind::saved_delta:
      return frame + " saved (its changes)";
    case Kind::deleted:
      return name + " deleted";
    case Kind::chart_loaded:
      return "colour chart loaded from " + name;
    case Kind::chart_saved:
      return "colour chart saved in " + name;
  }
  return name;
}

bool write_picture(const fs::path& path, const render::Screen& screen,
                   const environment::ColorChart& chart, std::string& error) {
  return write_picture_output(path.string(), scaled_picture(screen, chart, 1), error);
}

}  // namespace

int run_frames(const FramesOptions& options) {
  const std::string& file = options.document;
  documents::FrameDocument document;
  std::string error;
  if (!read_frame_document(file, document, error)) return fail_in(file, error);
  const Places places(file);
  if (!lines_correct(places, document.lines)) return exit_failure;
  if (const auto needs_window = framelang::find_window_statement(document.lines)) {
    std::cerr << told(places.at(needs_window->line, 0, document.lines),
                      std::string(needs_window->name) +
                          " needs the window: run these details in the video frame editor")
              << "\n";
    return exit_failure;
  }

  if (!options.picture.empty() && !is_null_device(options.picture)) {
    if (const auto refusal = refused_output(options.picture, OutputKind::png, {file})) {
      return fail_in(refusal->file, refusal->reason, refusal->status);
    }
  }

  environment::Environment environment = load_settings();
  auto screen = std::make_unique<render::Screen>();
  FramesChannel channel(interrupt_count);
  framelang::FrameInputs inputs{environment, *screen, channel, environment.draw_state, {}};
  if (options.verbose) {
    inputs.hooks.file_reached = [&](const framelang::FileReached& reached) {
      Fault note = places.at(reached.line, 0, document.lines);
      note.severity = Severity::note;
      note.message = reached_text(reached);
      std::cerr << fault_text(note) << "\n";
    };
  }
  const int end = framelang::run_frame_details(document.lines, inputs);
  if (const auto code = channel.pending()) {
    std::cerr << break_message(*code, environment.draw_state, channel.reason(), file, places,
                               document.lines)
              << "\n";
    return exit_failure;
  }
  if (channel.interrupted()) {
    std::cerr << file << ": interrupted\n";
    return exit_interrupted;
  }
  if (!options.picture.empty() &&
      !write_picture(options.picture, *screen, environment.chart, error)) {
    return fail(error);
  }
  if (options.quiet) return exit_success;
  std::cout << file << ": run"
            << (static_cast<std::size_t>(end) < document.lines.size()
                    ? " to END in line " + std::to_string(end + 1)
                    : std::string(" to the end"))
            << (options.picture.empty() ? std::string() : ", the picture in " + options.picture)
            << "\n";
  return exit_success;
}

}  // namespace korvand::cli
