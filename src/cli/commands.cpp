#include "cli/commands.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

#include "cli/compile.h"
#include "cli/interrupt.h"
#include "startup/workspace.h"

namespace korvand::cli {

namespace {

// The end of every subcommand's --help: an example and what its exit status means.
void describe(CLI::App* app, std::string_view example, std::string_view failure,
              std::string_view extra = {}) {
  std::string footer;
  if (!extra.empty()) footer += std::string(extra) + "\n\n";
  footer += "Example:\n  " + std::string(example) + "\n\nExit status:\n  0  done\n  1  " +
            std::string(failure) + "; stderr says where and why\n  2  a wrong command line";
  app->footer(footer);
}

}  // namespace

Subcommand add_init_command(CLI::App& parent) {
  struct Options {
    std::string directory = ".";
    bool force = false;
  };
  auto options = std::make_shared<Options>();
  auto* app = parent.add_subcommand(
      "init", "make a workspace: KORVAND.CFG, KORVAND.RGB, KORVAND.FNF and the help files");
  app->add_option("DIR", options->directory, "the workspace directory (default: .)");
  app->add_flag("--force", options->force, "overwrite existing files");
  describe(app, "korvand init work  (then: cd work && korvand)",
           "a file could not be written or exists already (--force replaces it)");
  return {app, [options] {
            std::string message;
            const int status = startup::init_workspace(options->directory, options->force, message);
            (status == 0 ? std::cout : std::cerr) << message << (message.empty() ? "" : "\n");
            return status;
          }};
}

Subcommand add_check_command(CLI::App& parent) {
  auto files = std::make_shared<std::vector<std::string>>();
  auto* app = parent.add_subcommand(
      "check", "check documents (.WBJ, .WNM, .WVF or their text form) and show each faulty line");
  app->add_option("FILE", *files, "the documents")->required();
  describe(app, "korvand check ORBIT.WNM.txt  (also checks the objects it names)",
           "a document has faults, one line each: FILE:LINE:COLUMN: reason");
  return {app, [files] { return run_check(*files); }};
}

namespace {

// The three answers to an existing video, of which one at most may be given.
struct ExistingFlags {
  bool restart = false;
  bool resume = false;
  bool append = false;
};

}  // namespace

Subcommand add_compile_command(CLI::App& parent) {
  auto request = std::make_shared<CompileRequest>();
  auto flags = std::make_shared<ExistingFlags>();
  auto* app = parent.add_subcommand("compile", "compile an animation (.WNM) into its video file");
  app->add_option("ANIMATION", request->animation, "the animation document")->required();
  app->add_option("-o,--output", request->output,
                  "the video file, NAME.VDO (default: the animation's video name, beside it)");
  auto* restart =
      app->add_flag("--restart", flags->restart,
                    "replace an existing video, whatever it holds, and compile it anew");
  auto* resume = app->add_flag(
      "--continue", flags->resume,
      "go on after the last frame of an existing video (a cut-off end is cut back first)");
  auto* append = app->add_flag(
      "--append", flags->append,
      "add all frames after those of an existing video (a cut-off end is cut back first)");
  app->add_option("-j,--jobs", request->threads,
                  "frames drawn at once (default: one for each core; 1: one after another)")
      ->check(CLI::NonNegativeNumber);
  restart->excludes(resume, append);
  resume->excludes(append);
  describe(app, "korvand compile ORBIT.WNM.txt  (writes ORBIT.VDO beside it)",
           "the animation has faults or a frame stopped with an error (--continue goes on after "
           "the fix)",
           "The compile state is kept in NAME.VAR beside NAME.VDO (one for each video), rewritten "
           "after every frame; --continue goes on from it, and first cuts the video back to it "
           "when a killed compile wrote a frame more. The first Ctrl-C finishes and keeps the "
           "frame in progress, a second one stops at once; an interrupted compile exits with "
           "status 130.");
  return {app,
          [=] {
            if (flags->restart) request->existing = ExistingChoice::restart;
            if (flags->resume) request->existing = ExistingChoice::continue_compile;
            if (flags->append) request->existing = ExistingChoice::append;
            request->progress = isatty(STDERR_FILENO) == 1;
            return compile_animation_file(*request, interrupt_count);
          },
          true};
}

Subcommand add_display_command(CLI::App& parent) {
  auto options = std::make_shared<DisplayOptions>();
  auto* app = parent.add_subcommand("display", "draw an object (.WBJ) into a PNG picture");
  app->add_option("OBJECT", options->object, "the object document")->required();
  app->add_option("-o,--output", options->picture,
                  "the picture (default: OBJECT with the extension .png)");
  app->add_flag("--store", options->store, "also keep the display image in the document");
  describe(app, "korvand display GLOBE.WBJ -o globe.png",
           "the object has faults or its details stopped with an error",
           "Ctrl-C stops the display, names the part and line it was in and exits with status "
           "130.");
  return {app, [options] { return run_display(*options); }, true};
}

Subcommand add_frames_command(CLI::App& parent) {
  auto options = std::make_shared<FramesOptions>();
  auto* app = parent.add_subcommand(
      "frames", "run the frame details of a document (.WVF or its text form) without the window");
  app->add_option("FRAMEDOC", options->document, "the frame document")->required();
  app->add_option("-o,--output", options->picture, "keep the final screen as a PNG picture");
  describe(app, "korvand frames SHOW.WVF.txt -o show.png",
           "the details have faults or stopped with an error");
  return {app, [options] { return run_frames(*options); }, true};
}

Subcommand add_info_command(CLI::App& parent) {
  auto path = std::make_shared<std::string>();
  auto* app = parent.add_subcommand("info", "show what a video file holds");
  app->add_option("VIDEO", *path, "the video file (.VDO)")->required();
  describe(app, "korvand info ORBIT.VDO", "the file is missing or no video file");
  return {app, [path] { return run_info(*path); }};
}

Subcommand add_export_command(CLI::App& parent) {
  auto options = std::make_shared<ExportOptions>();
  auto* app = parent.add_subcommand(
      "export", "write a video file as an animated GIF, PNG pictures, MP4 or WebM");
  app->add_option("VIDEO", options->video, "the video file (.VDO)")->required();
  auto* output = app->add_option("-o,--output", options->output,
                                 "OUT.gif (animated), OUT.png (the first frame), OUT.mp4 or "
                                 "OUT.webm (with ffmpeg)");
  auto* frames =
      app->add_option("--frames", options->frames, "a PNG picture per frame in this directory");
  output->excludes(frames);
  app->add_option("--fps", options->fps,
                  "frames a second (default: the \"Playback speed\" setting)")
      ->check(CLI::PositiveNumber);
  app->add_option("--scale", options->scale, "enlarge K times, pixel by pixel (default 1)")
      ->check(CLI::Range(1, 16));
  describe(app, "korvand export ORBIT.VDO -o orbit.gif --scale 2",
           "the video cannot be read or the output cannot be written");
  return {app, [options] { return run_export(*options); }};
}

Subcommand add_play_command(CLI::App& parent) {
  auto path = std::make_shared<std::string>();
  auto* app = parent.add_subcommand("play", "play a video file in the window");
  app->add_option("VIDEO", *path, "the video file (.VDO)")->required();
  describe(app, "korvand play ORBIT.VDO", "the video cannot be read or there is no window",
           "Keys: Enter or Right plays forwards, Left backwards, Down and Up step a frame, any "
           "other key (Esc) leaves.");
  return {app, [path] { return run_play(*path); }};
}

Subcommand add_doc_command(CLI::App& parent) {
  auto export_options = std::make_shared<DocOptions>();
  auto import_options = std::make_shared<DocOptions>();
  auto* app = parent.add_subcommand("doc", "documents as UTF-8 text and back");
  app->require_subcommand(1, 1);
  auto* to_text = app->add_subcommand("export", "write a document (.WBJ, .WNM, .WVF) as text");
  to_text->add_option("FILE", export_options->input, "the document")->required();
  to_text->add_option("-o,--output", export_options->output,
                      "the text file (default: standard output)");
  auto* from_text = app->add_subcommand("import", "make the document a text describes");
  describe(to_text, "korvand doc export GLOBE.WBJ -o GLOBE.WBJ.txt",
           "the file cannot be read or is no document");
  from_text->add_option("TEXTFILE", import_options->input, "the text")->required();
  describe(from_text, "korvand doc import GLOBE.WBJ.txt  (writes GLOBE.WBJ)",
           "the text has a fault (FILE:LINE: reason) or the document cannot be written");
  describe(app, "korvand doc export GLOBE.WBJ | less", "a document cannot be read or written");
  from_text->add_option("-o,--output", import_options->output,
                        "the document (default: TEXTFILE without .txt, with the kind's "
                        "extension)");
  return {app, [=] {
            return to_text->parsed() ? run_doc_export(*export_options)
                                     : run_doc_import(*import_options);
          }};
}

}  // namespace korvand::cli
