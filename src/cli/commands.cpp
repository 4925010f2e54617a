/*
 * Builds the subcommands of the command line with CLI11: each add function registers one on the
 * parent, binds its options to heap storage, writes its help footer and returns the app together
 * with an action. CLI11 fills the storage while it parses, after the add function has returned, so
 * the actions hold shared pointers to it and read the values when they are called. Validators and
 * exclusion rules refuse bad combinations during parsing, and several actions rely on that. What
 * needs more than one option at a time, such as merging -D arguments or starting a watch, is done
 * in the action before it hands over to a run, compile or watch function.
 */
#include "cli/commands.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/compile.h"
#include "cli/interrupt.h"
#include "cli/option_table.h"
#include "cli/watch.h"
#include "startup/workspace.h"

namespace korvand::cli {

namespace {

// The end of every subcommand's --help: an example and what its exit status means.
void describe(CLI::App* app, std::string_view example, std::string_view failure,
              std::string_view extra = {}) {
  // The text is put together in the order it is shown: extra with a blank line after it, then the
  // example, then the three statuses. An empty extra adds nothing, not even the blank line. The
  // failure text is followed directly by a semicolon, so callers pass it without a full stop.
  std::string footer;
  if (!extra.empty()) footer += std::string(extra) + "\n\n";
  footer += "Example:\n  " + std::string(example) + "\n\nExit status:\n  0  done\n  1  " +
            std::string(failure) + "; stderr says where and why\n  2  a wrong command line";
  app->footer(footer);
}

// Nothing written to stream while it lives.
class Muted {
 public:
  // Taking the buffer away sets badbit on the stream, so each insertion fails quietly instead of
  // reaching the terminal. The old buffer is what rdbuf returns, and it is kept for the
  // destructor.
  explicit Muted(std::ostream& stream) : stream_(stream), buffer_(stream.rdbuf(nullptr)) {}
  ~Muted() {
    // The buffer has to go back before clear(), because a stream without a buffer gets badbit
    // again from clear(). Afterwards the stream is good, whatever error state it had before it was
    // muted.
    stream_.rdbuf(buffer_);
    stream_.clear();
  }
  // A copy would put the buffer back a second time, possibly while another object still means the
  // stream to be silent.
  Muted(const Muted&) = delete;
  Muted& operator=(const Muted&) = delete;

 private:
  // Held by reference, so the stream must outlive this object.
  std::ostream& stream_;
  // Borrowed, not owned: it belongs to whoever set up the stream and is only put back, never
  // deleted.
  std::streambuf* buffer_;
};

// Compares two names without regard to letter case, so "count" equals "COUNT". The form of
// std::equal with both end iterators returns false for different lengths, so a name does not match
// a longer one that begins with it. The casts to unsigned char are needed because toupper is
// undefined for negative char values.
bool same_name(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::toupper(static_cast<unsigned char>(x)) ==
           std::toupper(static_cast<unsigned char>(y));
  });
}

// The -D arguments as globals, the last of a name winning; an exit status when one is wrong.
std::optional<int> global_definitions(const std::vector<std::string>& arguments,
                                      std::vector<GlobalDefinition>& globals) {
  // The list is searched for each argument, so a name gets one entry at most, at the place of its
  // first use. For -D a=1 -D b=2 -D A=3 the result is two entries: the first now holds 3, the
  // second holds 2. The vector is added to, not emptied first.
  for (const std::string& argument : arguments) {
    std::string error;
    const auto definition = parse_global_definition(argument, error);
    // Stops at the first wrong argument; definitions merged before it stay in globals, so a caller
    // must not go on with them when it gets a status.
    if (!definition) return fail(error, exit_usage);
    const auto given = std::find_if(globals.begin(), globals.end(), [&](const auto& global) {
      return same_name(global.name, definition->name);
    });
    if (given == globals.end()) {
      globals.push_back(*definition);
    } else {
      // Only the value is replaced; the entry keeps the spelling the name had when it was added.
      given->value = definition->value;
    }
  }
  // No value means go on, not status 0: callers return early when there is a value.
  return std::nullopt;
}

}  // namespace

Subcommand add_init_command(CLI::App& parent) {
  struct Options {
    std::string directory = ".";
    bool force = false;
    bool quiet = false;
  };
  // Shared rather than local, since add_option and add_flag keep references into it that are
  // written during parsing, when this function has long returned. The copy of the pointer in the
  // action keeps it alive.
  auto options = std::make_shared<Options>();
  auto* app = parent.add_subcommand(
      "init", "make a workspace: KORVAND.CFG, KORVAND.RGB, KORVAND.FNF and the help files");
  app->add_option("DIR", options->directory, "the workspace directory (default: .)");
  app->add_flag("--force", options->force, "overwrite existing files");
  app->add_flag("-q,--quiet", options->quiet,
                "say nothing when it is done; errors still go to stderr");
  describe(app, "korvand init work  (then: cd work && korvand)",
           "a file could not be written or exists already (--force replaces it)");
  return {app, [options] {
            std::string message;
            const int status = startup::init_workspace(options->directory, options->force, message);
            // Quiet drops the message of a success alone. A failure falls through to the next
            // statement, which sends its message to stderr, and an empty message prints no stray
            // newline.
            if (status == 0 && options->quiet) return status;
            (status == 0 ? std::cout : std::cerr) << message << (message.empty() ? "" : "\n");
            return status;
          }};
}

Subcommand add_check_command(CLI::App& parent) {
  auto files = std::make_shared<std::vector<std::string>>();
  auto verbose = std::make_shared<bool>(false);
  auto quiet = std::make_shared<bool>(false);
  auto* app = parent.add_subcommand(
      "check", "check documents (.WBJ, .WNM, .WVF or their text form) and show each faulty line");
  app->add_option("FILE", *files,
                  "the documents; - reads a text form from standard input (named <stdin>, its "
                  "objects looked for in the current directory); also KORVAND.CFG, KORVAND.RGB or "
                  "KORVAND.FNF, whose faults (sizes, values out of range) are told one a line")
      ->required();
  add_quiet_verbose(app, *quiet, *verbose,
                    "no lines at all: the exit status alone says whether there are faults",
                    "also name each document without faults, on stderr");
  auto format = std::make_shared<std::string>("text");
  // A format outside the list ends the parse with an error, so the action only has to ask whether
  // it is "json" and can treat anything else as text.
  app->add_option("--format", *format,
                  "text: each fault a line on stderr; json: all of them as one JSON array on "
                  "stdout, each with file, line, column, severity, message and suggestion")
      ->type_name("FORMAT")
      ->check(one_of({"text", "json"}));
  describe(app, "korvand check ORBIT.WNM.txt  (also checks the objects it names)",
           "a document has faults, one line each: FILE:LINE:COLUMN: error: reason");
  // The capture copies the shared pointers, not the values behind them, so the action sees what
  // parsing stored and not the defaults of this moment.
  return {app, [=] {
            const bool json = *format == "json";
            if (!*quiet) return run_check(*files, *verbose, json);
            // The guard lives until run_check has returned its status, so its stderr output is
            // dropped on every path, and stderr works again for whatever the caller prints next.
            // It covers std::cerr alone. Verbose is passed as false here, since its lines would go
            // to the muted stream anyway.
            const Muted muted(std::cerr);
            return run_check(*files, false, json);
          }};
}

namespace {

// The three answers to an existing video, of which one at most may be given.
struct ExistingFlags {
  // With none of the three set, the action leaves the request's own default choice in place.
  bool restart = false;
  bool resume = false;
  bool append = false;
};

}  // namespace

Subcommand add_compile_command(CLI::App& parent) {
  auto request = std::make_shared<CompileRequest>();
  auto flags = std::make_shared<ExistingFlags>();
  auto* app = parent.add_subcommand("compile", "compile an animation (.WNM) into its video file");
  app->add_option("ANIMATION", request->animation,
                  "the animation document; - reads a text form from standard input (its objects "
                  "looked for in the current directory)")
      ->required();
  app->add_option("-o,--output", request->output,
                  "the video file, NAME.VDO (default: the animation's video name, beside it)")
      ->type_name("VIDEO");
  // The pointers returned for these flags are kept for the exclusion rules set up once all options
  // exist.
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
      ->type_name("N")
      ->check(whole_number(0));
  // The range stays text until the action runs. An empty string stands for an option that was not
  // given, which the action uses to tell a part from a whole compile.
  auto range = std::make_shared<std::string>();
  auto* frames = app->add_option(
      "--frames", *range,
      "only frames A to B (A-B, A- to the last, or one frame N; the first is 0, as COUNT "
      "counts), each the same as in the whole compile; with --append added to the video");
  frames->type_name("A-B");
  // A CLI11 check answers with an empty string for a good value and with the error text otherwise.
  // The parsed range is thrown away here and parsed again in the action, which can then
  // dereference the result without testing it; dropping this check would make that dereference
  // undefined for bad text.
  frames->check(
      [](const std::string& text) {
        return parse_frame_range(text) ? std::string()
                                       : "A-B, A- or N, frames counted from 0, not " + text;
      },
      "");
  auto definitions = std::make_shared<std::vector<std::string>>();
  // An option bound to a vector would otherwise take all the plain words after it. Without
  // allow_extra_args(false), "-D N=5 ORBIT.WNM" would read the animation's name as a second
  // definition. The option can still be given several times, each time with one value.
  auto* define = app->add_option("-D,--define", *definitions,
                                 "define the global NAME before the first frame, as SET NAME = "
                                 "VALUE would (the details' own SET then keeps it); repeatable")
                     ->type_name("NAME=VALUE")
                     ->allow_extra_args(false);
  add_quiet_verbose(app, request->quiet, request->verbose,
                    "no progress and no summary; errors still go to stderr",
                    "what is compiled and each frame's time, on stderr");
  // An exclusion in CLI11 works both ways, so these two lines cover every pair of --restart,
  // --continue and --append. Going on with a video also rules out --frames and -D, while --restart
  // and --append may be combined with both.
  restart->excludes(resume, append);
  resume->excludes(append, frames, define);
  auto watching = std::make_shared<bool>(false);
  app->add_flag("--watch", *watching,
                "compile again each time the animation or one of its object files is saved, "
                "until Ctrl-C (exit status 130); the first compile treats an existing video as a "
                "plain one does, each next one replaces the video");
  describe(app, "korvand compile ORBIT.WNM.txt  (writes ORBIT.VDO beside it)",
           "the animation has faults or a frame stopped with an error (--continue goes on after "
           "the fix)",
           "--frames 3-5 writes frames 3, 4 and 5 alone; --frames 10-19 --append adds them to "
           "a video of frames 0 to 9. --continue goes on after a whole compile, not a part.\n"
           "The compile state is kept in NAME.VAR beside NAME.VDO (one for each video), rewritten "
           "after every frame; --continue goes on from it, and first cuts the video back to it "
           "when a killed compile wrote a frame more. One compile of a video at a time: a "
           "second one says which process holds it. Frames are counted from 0 in every message. "
           "The first Ctrl-C finishes and keeps the frame in progress, a second one stops at "
           "once; an interrupted compile exits with status 130.");
  return {app,
          [=] {
            // At most one of these flags can be true after parsing, so the order of the three
            // tests does not matter.
            if (flags->restart) request->existing = ExistingChoice::restart;
            if (flags->resume) request->existing = ExistingChoice::continue_compile;
            if (flags->append) request->existing = ExistingChoice::append;
            // Done once, before the watch starts, so repeated compiles use the same merged list
            // and a wrong -D ends the command before any compile.
            if (const auto status = global_definitions(*definitions, request->globals)) {
              return *status;
            }
            if (!range->empty()) {
              // The option's check has already accepted this text, so there is a range to unpack.
              // For "3-5" the first frame becomes 3 and the last 5. The separate frame_range flag
              // is needed because 0 is a real frame number and could not stand for "no range".
              const auto [first, last] = *parse_frame_range(*range);
              request->frame_range = true;
              request->first_frame = first;
              request->last_frame = last;
            }
            // Progress is shown only when stderr is a terminal, so output redirected to a file or
            // pipe stays free of it, and --quiet turns it off on a terminal too.
            request->progress = isatty(STDERR_FILENO) == 1 && !request->quiet;
            if (!*watching) return compile_animation_file(*request, interrupt_count);
            // The first compile answers for the video as a plain one does (a video with frames
            // is refused without --restart, and the watch ends); once a compile of the watch
            // has begun the video, it is the watch's own and each next compile replaces it.
            auto begun = std::make_shared<bool>(false);
            // Neither flag is ever set back to false, so both describe the whole watch and not
            // just the latest compile.
            auto refused = std::make_shared<bool>(false);
            // The callbacks are stored inside the request, so they capture just their flag.
            // Capturing the request itself would make it own a pointer to itself and never be
            // freed.
            request->video_begun = [begun] { *begun = true; };
            request->video_refused = [refused] { *refused = true; };
            // The last argument tells watch when to give up: a refusal ends it only while no
            // compile has begun the video. With refused true and begun false it answers true; once
            // begun is true it answers false for good, even though refused may still be set. The
            // inputs are passed as a function rather than a list, so they can be worked out from
            // the animation when asked for.
            return watch(
                [=] {
                  // Tested before each compile, not once. While no compile has begun the video,
                  // the choice from the command line stays in force, so a first attempt that
                  // stopped earlier, for instance on a faulty document, does not give the next one
                  // leave to replace an existing video.
                  if (*begun) request->existing = ExistingChoice::restart;
                  return compile_animation_file(*request, interrupt_count);
                },
                [=] { return compile_inputs(request->animation); }, interrupt_count, {},
                [=] { return *refused && !*begun; });
          },
          true};
}

Subcommand add_display_command(CLI::App& parent) {
  auto options = std::make_shared<DisplayOptions>();
  auto* app = parent.add_subcommand("display", "draw an object (.WBJ) into a PNG or GIF picture");
  app->add_option("OBJECT", options->object,
                  "the object document; - reads a text form from standard input (then -o is "
                  "needed)")
      ->required();
  app->add_option("-o,--output", options->picture,
                  "the picture, PICTURE.png or PICTURE.gif (default: OBJECT with the extension "
                  ".png; -: standard output)")
      ->type_name("PICTURE");
  app->add_flag("--store", options->store, "also keep the display image in the document");
  auto watching = std::make_shared<bool>(false);
  app->add_flag("--watch", *watching,
                "draw again each time the object is saved (by any editor), until Ctrl-C (exit "
                "status 130); a faulty save shows its faults and the watch goes on");
  // Kept apart from the display options because these are raw NAME=VALUE texts; the action turns
  // them into the globals that run_display gets.
  auto definitions = std::make_shared<std::vector<std::string>>();
  app->add_option("-D,--define", *definitions,
                  "define the global NAME before the details run, as SET NAME = VALUE would; "
                  "repeatable")
      ->type_name("NAME=VALUE")
      ->allow_extra_args(false);
  add_quiet_verbose(app, options->quiet, options->verbose, "no summary; errors still go to stderr",
                    "the parts and globals, on stderr");
  describe(app, "korvand display GLOBE.WBJ -o globe.png",
           "the object has faults or its details stopped with an error",
           "-o - writes the PNG on standard output, the summary then on stderr. Ctrl-C stops "
           "the display, names the part and line it was in and exits with status 130.");
  return {app,
          [=] {
            // Must come before both branches: the drawing functions read the globals from options,
            // and in a watch each redraw uses this one list without merging the arguments again.
            if (const auto status = global_definitions(*definitions, options->globals)) {
              return *status;
            }
            if (!*watching) return run_display(*options);
            // Both functions share the same options object, so the document drawn and the files
            // watched come from the same OBJECT. No condition for giving up is passed here, unlike
            // in the compile watch.
            return watch([options] { return run_display(*options); },
                         [options] { return display_inputs(options->object); }, interrupt_count);
          },
          true};
}

Subcommand add_frames_command(CLI::App& parent) {
  auto options = std::make_shared<FramesOptions>();
  auto* app = parent.add_subcommand(
      "frames", "run the frame details of a document (.WVF or its text form) without the window");
  app->add_option("FRAMEDOC", options->document, "the frame document")->required();
  app->add_option("-o,--output", options->picture, "keep the final screen as a PNG picture")
      ->type_name("PICTURE");
  add_quiet_verbose(app, options->quiet, options->verbose, "no summary; errors still go to stderr",
                    "a note on stderr for each frame loaded or saved (counted from 0), "
                    "each video deleted and each colour chart read or written");
  describe(app, "korvand frames SHOW.WVF.txt -o show.png",
           "the details have faults or stopped with an error");
  return {app, [options] { return run_frames(*options); }, true};
}

Subcommand add_info_command(CLI::App& parent) {
  auto options = std::make_shared<InfoOptions>();
  auto* app = parent.add_subcommand("info", "show what a video file holds");
  app->add_option("VIDEO", options->video, "the video file (.VDO)")->required();
  add_quiet_verbose(app, options->quiet, options->verbose, "the number of frames alone",
                    "also a line for each frame: how many pixels it changes");
  // IsMember compares exactly, letter case included, so "JSON" is refused as a wrong command line.
  app->add_option("--format", options->format, "text (for people) or json (one object)")
      ->check(CLI::IsMember({"text", "json"}));
  describe(app, "korvand info ORBIT.VDO", "the file is missing or no video file");
  return {app, [options] { return run_info(*options); }};
}

Subcommand add_export_command(CLI::App& parent) {
  auto options = std::make_shared<ExportOptions>();
  auto* app = parent.add_subcommand(
      "export", "write a video file as an animated GIF, PNG pictures, MP4, WebM or a web page");
  app->add_option("VIDEO", options->video, "the video file (.VDO)")->required();
  auto* output =
      app->add_option("-o,--output", options->output,
                      "OUT.gif (animated), OUT.png (the first frame, or --frame N), OUT.mp4 or "
                      "OUT.webm (with ffmpeg), OUT.html (a page that plays it)")
          ->type_name("OUT");
  auto* frames =
      app->add_option("--frames", options->frames, "a PNG picture per frame in this directory")
          ->type_name("DIR");
  // A single output file and a directory of pictures cannot be asked for together. Giving neither
  // passes the parse, so that case is left to run_export.
  output->excludes(frames);
  // A GIF holds delays of 1/100 s, so rates beyond 100 cannot be kept anyway.
  const CLI::Validator frame_rate(
      [](std::string& text) {
        // Text that is no number fails the conversion, and both limits are included: 0.1, 12.5 and
        // 100 pass, 0 and 120 do not. Written as "inside the range" rather than "not outside it",
        // the test also refuses nan, for which every comparison is false. The conversion comes
        // from CLI11's detail namespace, which an upgrade of the library may change.
        double rate = 0;
        const bool number = CLI::detail::lexical_cast(text, rate);
        return number && rate >= 0.1 && rate <= 100
                   ? std::string()
                   : "frames a second from 0.1 to 100, not " + text;
      },
      "");
  app->add_option("--fps", options->fps,
                  "frames a second (default: the \"Playback speed\" setting)")
      ->type_name("RATE")
      ->check(frame_rate);
  app->add_option("--scale", options->scale,
                  "enlarge K times, pixel by pixel (default 4 for MP4 and WebM, else 1)")
      ->type_name("K")
      ->check(whole_number(1, 16));
  auto* frame = app->add_option("--frame", options->frame,
                                "frame N alone as OUT.png (-o - : PNG on standard output); the "
                                "first is 0, as COUNT counts")
                    ->type_name("N")
                    ->check(whole_number(0));
  // Excludes the picture directory but not -o, because --frame picks which frame goes into the
  // output file.
  frame->excludes(frames);
  // The needs rule makes --force without --frames a parse error, so the flag cannot be given where
  // it would have no directory to act on.
  app->add_flag("--force", options->force,
                "with --frames: replace the pictures of an earlier export in DIR (all of them)")
      ->needs(frames);
  add_quiet_verbose(app, options->quiet, options->verbose,
                    "no progress, summary or note of a GIF rate; errors still go to stderr",
                    "a line on stderr for each frame written, its number counted from 0");
  describe(app, "korvand export ORBIT.VDO -o orbit.gif --scale 2",
           "the video cannot be read or the output cannot be written",
           "GIF and PNG keep every pixel. MP4 (H.264) and WebM (VP9) are coded losslessly in "
           "4:4:4 colour, so that the pixels stay sharp; some browsers and phones play only 4:2:0 "
           "video, which this is not. --frames names the pictures by COUNT: frame0000.png, "
           "frame0001.png, ... korvand export ORBIT.VDO --frame 3 -o frame3.png writes frame 3 "
           "(the fourth) alone.");
  return {app, [options] { return run_export(*options); }};
}

Subcommand add_play_command(CLI::App& parent) {
  auto path = std::make_shared<std::string>();
  auto* app = parent.add_subcommand("play", "play a video file in the window");
  app->add_option("VIDEO", *path, "the video file (.VDO)")->required();
  describe(app, "korvand play ORBIT.VDO", "the video cannot be read or there is no window",
           "Keys: Enter or Right plays forwards, Left backwards, Down and Up step a frame, any "
           "other key (Esc) leaves.");
  return {app, [path] { return run_play(*path); }, false};
}

Subcommand add_doc_command(CLI::App& parent) {
  // Two separate objects, because both subcommands have options of the same kind; each binds to
  // its own and a default or value of one cannot show up in the other.
  auto export_options = std::make_shared<DocOptions>();
  auto import_options = std::make_shared<DocOptions>();
  auto* app = parent.add_subcommand("doc", "documents as UTF-8 text and back");
  // Exactly one of export and import must follow doc. The action depends on this, since it tests
  // only for export.
  app->require_subcommand(1, 1);
  auto* to_text = app->add_subcommand("export", "write a document (.WBJ, .WNM, .WVF) as text");
  to_text
      ->add_option("FILE", export_options->input, "the document; - reads one from standard input")
      ->required();
  to_text
      ->add_option("-o,--output", export_options->output,
                   "the text file (default, and -: standard output)")
      ->type_name("TEXTFILE");
  add_quiet_verbose(to_text, export_options->quiet, export_options->verbose,
                    "no warnings; errors still go to stderr",
                    "name the text file written, on stderr");
  auto* from_text = app->add_subcommand("import", "make the document a text describes");
  describe(to_text, "korvand doc export GLOBE.WBJ -o GLOBE.WBJ.txt",
           "the file cannot be read or is no document");
  from_text
      ->add_option("TEXTFILE", import_options->input,
                   "the text; - reads it from standard input (then -o is needed)")
      ->required();
  describe(from_text, "korvand doc import GLOBE.WBJ.txt  (writes GLOBE.WBJ)",
           "the text cannot be read (FILE:LINE:COLUMN: error: reason), the document cannot be "
           "written, or with --strict it has faults");
  describe(app, "korvand doc export GLOBE.WBJ | less", "a document cannot be read or written");
  from_text
      ->add_option("-o,--output", import_options->output,
                   "the document (default: TEXTFILE without .txt, with the kind's extension)")
      ->type_name("DOCUMENT");
  add_quiet_verbose(from_text, import_options->quiet, import_options->verbose,
                    "no warnings; errors still go to stderr",
                    "name the document written and its size, on stderr");
  from_text->add_flag("--strict", import_options->strict,
                      "make no document when it has faults (they are told as errors); without "
                      "it they are told as warnings and the document is made");
  // When export was not parsed, import must have been, so no third case is needed. The captured
  // subcommand pointers belong to the parent app, which has to be alive when the action runs.
  return {app, [=] {
            return to_text->parsed() ? run_doc_export(*export_options)
                                     : run_doc_import(*import_options);
          }};
}

Subcommand add_config_command(CLI::App& parent) {
  auto options = std::make_shared<ConfigOptions>();
  auto* app = parent.add_subcommand(
      "config", "show the settings and directories of KORVAND.CFG, or change one");
  app->add_option("NAME", options->name,
                  "a setting by its key (object-color) or its label in quotes (\"Object color\"), "
                  "in any letter case; without it, all of them");
  // The option itself is kept, not just its text, so that the action can ask whether VALUE was
  // given at all.
  auto* value = app->add_option(
      "VALUE", options->value,
      "the new value, as the configuration screen takes it; without it, NAME's value");
  add_quiet_verbose(app, options->quiet, options->verbose,
                    "no warnings of damaged start-up files; errors still go to stderr",
                    "after a change, the key with its old value and its new one, on stdout");
  describe(app, "korvand config playback-speed 20",
           "there is no KORVAND.CFG here or it cannot be written",
           "Names: object-color, object-luster, object-quality, system-draw-mode,\n"
           "system-wire-mode, system-fast-mode, playback-speed, prompt-on-save, prompt-on-exit,\n"
           "mouse-driver, work-directory, video-directory. Values follow the configuration\n"
           "screen: digits (object-color at most 3, object-luster 1, system-draw-mode and\n"
           "playback-speed 2), object-quality 2 of digits . + - E, Y or N for the switches, and\n"
           "for a directory up to 31 letters, digits, \\ and : with a letter first (C:\\WORK).\n"
           "A value the screen would refuse is refused (exit status 2); a value that looks\n"
           "like an option comes after \"--\" (korvand config object-quality -- -E).\n"
           "The file is replaced whole, never left half written; its colours are kept.");
  return {app, [options, value] {
            // Counting the arguments tells a missing VALUE from an empty one, which the string
            // alone could not. "config playback-speed" gives a count of 0 and shows the setting;
            // "config playback-speed 20" gives 1 and changes it.
            options->change = value->count() > 0;
            return run_config(*options);
          }};
}

Subcommand add_help_command(CLI::App& parent) {
  auto words = std::make_shared<std::vector<std::string>>();
  auto* app = parent.add_subcommand("help", "a command's options and exit status");
  app->add_option("COMMAND", *words,
                  "the command, as korvand COMMAND --help shows it (doc "
                  "export: two words); none: the program's");
  app->footer(
      "Example:\n  korvand help compile  (the same as korvand compile --help)\n\nExit status:\n"
      "  0  done\n  2  no such command; stderr lists the commands");
  // The action captures this pointer instead of the reference, since [=] would try to copy the app
  // behind a reference, and CLI11 apps cannot be copied. The parent must therefore outlive the
  // action.
  CLI::App* root = &parent;
  return {app, [=] {
            const CLI::App* at = nullptr;
            std::string command;
            // A returned text means that no command matches the words, and it becomes the error
            // message. Otherwise the call must have set at to the command found, because it is
            // dereferenced below without a test, and command to the name its help is shown under.
            if (const auto unknown = unknown_help_topic(*root, *words, at, command)) {
              return fail(*unknown, exit_usage);
            }
            // The formatter itself: help() would show the parsed help command's own.
            std::cout << at->get_formatter()->make_help(at, command, CLI::AppFormatMode::Normal);
            return exit_success;
          }};
}

}  // namespace korvand::cli
