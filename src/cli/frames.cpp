// korvand frames FRAMEDOC: frame details run headless. Their executor is not written yet, so
// the subcommand says so instead of pretending.

#include <memory>

#include "cli/commands.h"
#include "editors/document_files.h"

namespace korvand::cli {
namespace {

int run_frames(const std::string& path) {
  editors::FrameDocument document;
  std::string error;
  if (!editors::read_frame_file(path, document, error)) return fail(path + ": " + error);
  return fail(path + ": frame details cannot be run yet");
}

}  // namespace

Subcommand add_frames_command(CLI::App& parent) {
  auto path = std::make_shared<std::string>();
  auto* app = parent.add_subcommand("frames", "run the frame details of a document (.WVF)");
  app->add_option("FRAMEDOC", *path, "the frame document")->required();
  return {app, [path] { return run_frames(*path); }};
}

}  // namespace korvand::cli
