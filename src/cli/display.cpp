// korvand display OBJECT [-o PICTURE.png|-] [--store] [-D NAME=VALUE]...: the object display to
// a PNG file.

#include <cctype>
#include <iostream>
#include <memory>
#include <system_error>

#include "cli/commands.h"
#include "cli/document_input.h"
#include "cli/document_places.h"
#include "cli/faults.h"
#include "cli/file_checks.h"
#include "cli/gif_writer.h"
#include "cli/interrupt.h"
#include "cli/run_messages.h"
#include "cli/standard_streams.h"
#include "cli/video_frames.h"
#include "documents/document_checks.h"
#include "documents/document_files.h"
#include "documents/environment_inputs.h"
#include "platform/cp437.h"
#include "runners/display.h"

namespace korvand::cli {
namespace {

namespace fs = std::filesystem;

// Gathers what the runner needs from the decoded document: the parts in their stored order, and
// the action, camera and light lines. The frame colour is not the document's; the caller takes it
// from the settings.
runners::DisplayJob display_job(const documents::ObjectDocument& document, std::uint8_t colour) {
  runners::DisplayJob job;
  job.object.name = documents::field_text(document.name);
  for (const documents::DetailGroup& part : document.parts) {
    job.object.parts.push_back({documents::field_text(part.name), part.lines});
  }
  job.action_lines = document.action_lines;
  job.camera_lines = document.camera_lines;
  job.light_lines = document.light_lines;
  job.frame_colour = colour;
  return job;
}

// Tells apart the two ways a run is broken off. A code pending in the channel is a run error and
// gives exit_failure; without one it was an interruption and gives exit_interrupted. Both messages
// take the place from the draw state, so it must still be as the run left it.
int report_break(const InterruptChannel& channel, const language::DrawState& state,
                 const SourceDocument& object) {
  if (const auto code = channel.pending()) {
    std::cerr << run_error_message(*code, state,
                                   {object.path, {}, {}, 0, -1, channel.reason(), &object})
              << "\n";
    return exit_failure;
  }
  std::cerr << run_interrupt_message(state, {object.path, {}, {}, 0, -1, {}, &object}) << "\n";
  return exit_interrupted;
}

bool is_gif(const fs::path& path) {
  std::string extension = path.extension().string();
  // The cast to unsigned char is needed because tolower is undefined for negative values, which a
  // char above 127 may be. The comparison then accepts ".GIF" and ".Gif" too.
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == ".gif";
}

// The frame is first drawn on an empty screen and then turned into an indexed picture with the
// document's own colour chart, at scale 1. A path without the .gif extension, the "-" of standard
// output included, goes to write_picture_output.
bool write_picture(const fs::path& path, const video::VideoFrame& image,
                   const environment::ColorChart& chart, std::string& error) {
  video::Screen screen{};
  video::draw_video_frame(screen, image);
  const platform::IndexedImage picture = scaled_picture(screen, chart, 1);
  // Tested only after the conversion, so a dry run does the same work up to the writing.
  if (is_null_device(path.string())) return true;  // a dry run
  if (is_gif(path)) return write_gif(path, picture, error);
  return write_picture_output(path.string(), picture, error);
}

}  // namespace

// Everything that can be refused is tested before the drawing, which may take long: the object,
// its faults, the combination of options and the output. Files are written only after a complete
// run.
int run_display(const DisplayOptions& options) {
  const bool from_stdin = is_standard_stream(options.object);
  const fs::path object = from_stdin ? fs::path(options.object) : find_document(options.object);
  // The error_code form does not throw. It also leaves a reason behind when the path could not be
  // examined, which is told apart from a plain missing file below.
  if (std::error_code exists_error; !from_stdin && !fs::exists(object, exists_error)) {
    // A name too long or a loop of links: the reason, not "not found".
    if (exists_error && exists_error != std::errc::no_such_file_or_directory) {
      return fail_in(object.string(), "cannot be read: " + exists_error.message());
    }
    std::cerr << missing_document_message(object) << "\n";
    return exit_failure;
  }
  if (options.store && (from_stdin || is_text_form(object))) {
    return fail_in(from_stdin ? standard_input_name : object.string(),
                   "--store keeps the image in a .WBJ, not in a text form");
  }
  if (from_stdin && options.picture.empty()) {
    return fail("display - needs -o PICTURE: standard input has no name to take", exit_usage);
  }
  SourceDocument source;
  if (Fault fault; !read_source(object, source, fault)) {
    std::cerr << fault_text(fault) << "\n";
    return exit_failure;
  }
  documents::ObjectDocument document;
  std::string error;
  if (source.kind != documents::DocumentKind::object) {
    return fail_in(source.path.string(), "not an object document (.WBJ)");
  }
  if (!documents::decode_object_file(source.bytes, document, error)) {
    return fail_in(source.path.string(), error);
  }
  // The object goes by the name of its file, whatever name the document holds. With --store this
  // name is also written back, since the same document is saved.
  documents::set_field(document.name, from_stdin ? std::string("STDIN") : document_stem(object));
  if (!report_source_faults(source)) return exit_failure;
  warn_unnamed_globals(source, document, options.globals);

  fs::path picture = options.picture;
  // Without -o the picture goes beside the object: parts/CUBE.WBJ with the stem CUBE gives
  // parts/CUBE.png.
  if (picture.empty()) picture = object.parent_path() / (document_stem(object) + ".png");
  const bool to_stdout = is_standard_stream(options.picture);
  if (to_stdout && options.store) {
    return fail("-o - and --store: the image is kept only beside a picture file", exit_usage);
  }
  // Standard output and the null device are no files to protect, so they skip the test. For the
  // others the extension decides whether the output is judged as a GIF or a PNG.
  if (const auto refusal =
          to_stdout || is_null_device(options.picture)
              ? std::nullopt
              : refused_output(picture, is_gif(picture) ? OutputKind::gif : OutputKind::png,
                               {object})) {
    return fail_in(refusal->file, refusal->reason, refusal->status);
  }

  environment::Environment environment = load_settings();
  const documents::RunnerInputs inputs(environment);
  runners::RunnerEnvironment runner = inputs.runner();
  // A bare file name has an empty parent path, so the current directory is named explicitly.
  runner.work_directory = object.parent_path().empty() ? fs::path(".") : object.parent_path();
  runners::DisplayJob job =
      display_job(document, static_cast<std::uint8_t>(environment::setting_integer(
                                environment, environment::Setting::object_color)));
  std::vector<runners::GlobalPreset> globals;
  for (const GlobalDefinition& global : options.globals)
    globals.push_back({global.name, global.value});

  InterruptChannel channel(interrupt_count);
  const runners::DisplayOutcome outcome = runners::display_picture(
      job, runner, environment.draw_state, channel, steady_milliseconds, globals);
  // Returns before anything is written, so a broken run leaves an existing picture and the object
  // file as they were.
  if (outcome.broken) return report_break(channel, environment.draw_state, source);

  // The picture comes before the stored image: if it cannot be written, the object file is not
  // touched. If storing fails afterwards, the picture remains.
  if (!write_picture(picture, outcome.image, document.chart, error)) return fail(error);
  if (options.store) {
    document.image = outcome.image;
    if (!documents::write_object_file(object, document, error)) return fail(error);
  }
  // Leaves before the verbose line too, so quiet wins when both are given.
  if (options.quiet) return exit_success;
  // With the picture on standard output the summary goes beside it, to stderr.
  (to_stdout ? std::cerr : std::cout)
      << (to_stdout ? std::string("standard output") : picture.string()) << ": drawn in "
      << outcome.elapsed_milliseconds << " ms"
      << (options.store ? ", the image kept in " + object.string() : std::string()) << "\n";
  if (options.verbose) {
    std::cerr << object.string() << ": " << job.object.parts.size() << " parts, "
              << options.globals.size() << " globals given\n";
  }
  return exit_success;
}

}  // namespace korvand::cli
