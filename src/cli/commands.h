#pragma once
// The subcommands of korvand: commands.cpp adds each to the parser with what to run once the
// command line is parsed, a file per subcommand does the work. main.cpp registers them and runs the
// one that was given. Only those two files and option_table.h's see the parser: its header costs
// each file that includes it more than the file itself.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "documents/documents.h"
#include "environment/environment.h"

namespace CLI {
class App;
}

namespace korvand::cli {

inline constexpr int exit_success = 0;
inline constexpr int exit_failure = 1;
inline constexpr int exit_usage = 2;
inline constexpr int exit_interrupted = 130;  // as the shell reports a run ended by Ctrl-C

struct Subcommand {
  CLI::App* app = nullptr;
  std::function<int()> run;
  // Ctrl-C, SIGTERM and SIGHUP are counted while it runs: it stops at its next step, stops its
  // children and removes its temporaries, and the program exits 130. Otherwise (the window)
  // they get back what they had when the command starts.
  bool stops_cleanly = true;
};

Subcommand add_init_command(CLI::App& parent);
Subcommand add_check_command(CLI::App& parent);
Subcommand add_display_command(CLI::App& parent);
Subcommand add_compile_command(CLI::App& parent);
Subcommand add_frames_command(CLI::App& parent);
Subcommand add_info_command(CLI::App& parent);
Subcommand add_export_command(CLI::App& parent);
Subcommand add_play_command(CLI::App& parent);
Subcommand add_doc_command(CLI::App& parent);
Subcommand add_config_command(CLI::App& parent);
// korvand help [COMMAND]: what korvand COMMAND --help shows.
Subcommand add_help_command(CLI::App& parent);

// -D NAME=VALUE: a global variable defined before the first frame, as SET NAME = VALUE would.
struct GlobalDefinition {
  std::string name;
  float value = 0.0f;
};
// The definition the text gives; none, with error saying why, when the name cannot be a
// global's or the value is no number.
std::optional<GlobalDefinition> parse_global_definition(std::string_view text, std::string& error);

// --frames A-B, A- or N: the first and last frame (last -1: to the end); none when the text is
// none of those.
std::optional<std::pair<int, int>> parse_frame_range(std::string_view text);

// The work of each subcommand, once its options are parsed; each returns the exit status.
struct DisplayOptions {
  std::string object;
  std::string picture;  // "-": standard output
  bool store = false;
  std::vector<GlobalDefinition> globals;
  bool quiet = false;
  bool verbose = false;
};

struct ExportOptions {
  std::string video;
  std::string output;  // "-" with --frame: the PNG on standard output
  std::string frames;
  double fps = 0;
  int scale = 0;       // 0: not given, 4 for MP4 and WebM, else 1
  int frame = -1;      // --frame N, counted from 0: that frame alone as a PNG picture
  bool force = false;  // --frames into a directory that holds an earlier export's pictures
  bool quiet = false;
  bool verbose = false;  // a line on stderr for each frame written
};

struct FramesOptions {
  std::string document;
  std::string picture;
  bool quiet = false;
  bool verbose = false;  // a note on stderr for each frame loaded or saved, each file reached
};

struct ConfigOptions {
  std::string name;
  std::string value;
  bool change = false;   // a VALUE was given, even an empty one
  bool quiet = false;    // a change made silently
  bool verbose = false;  // a change told with the old value and the new
};

struct DocOptions {
  std::string input;
  std::string output;
  bool quiet = false;    // no warnings
  bool verbose = false;  // what was written, on stderr
  bool strict = false;   // import: a text whose document has faults makes no document
};

struct InfoOptions {
  std::string video;
  bool quiet = false;           // the number of frames alone
  bool verbose = false;         // also a line for each frame
  std::string format = "text";  // or "json": one JSON object on standard output
};

// verbose: a line on stderr for each document without faults.
// json: the faults as one JSON array on stdout instead of lines on stderr.
int run_check(const std::vector<std::string>& files, bool verbose = false, bool json = false);
// Tells every faulty line of a document (and of an animation's object files) on stderr as
// check does; true when it finds none.
bool report_document_faults(const std::filesystem::path& path);
struct SourceDocument;
// The same for a document read already (standard input is read once).
bool report_source_faults(const SourceDocument& source);
// A warning for each global given with -D that no line of the object names.
void warn_unnamed_globals(const SourceDocument& source, const documents::ObjectDocument& object,
                          const std::vector<GlobalDefinition>& globals);
// The faults of a document made from a text, its own and not those of the files it names: as
// warnings, or as errors when strict. True when there are none.
bool report_import_faults(const SourceDocument& source, bool strict);
int run_display(const DisplayOptions& options);
int run_frames(const FramesOptions& options);
int run_info(const InfoOptions& options);
int run_export(const ExportOptions& options);
int run_play(const std::filesystem::path& path);
int run_doc_export(const DocOptions& options);
int run_doc_import(const DocOptions& options);
int run_config(const ConfigOptions& options);

// One line on stderr, "korvand: error: " first; returns status.
int fail(std::string_view message, int status = exit_failure);
// "FILE: error: message" on stderr; returns status.
int fail_in(std::string_view file, std::string_view message, int status = exit_failure);

// Standard output put out: status, or a failure with the system's reason when what was printed
// could not all be written (a full disk, a closed pipe).
int finish_output(int status);

// The steady clock in milliseconds, as the compile and display cores time their frames.
std::uint64_t steady_milliseconds();

// The configuration of the current directory, or the built-in defaults without KORVAND.CFG; the
// colour chart and font likewise. Warns of what is wrong with those files.
environment::Environment load_settings();
// One warning line on stderr for each fault of the start-up files of directory; true when none.
bool warn_start_file_faults(const std::filesystem::path& directory);
// The interactive program's start in the current directory: warnings of damaged start-up files
// before the window opens, and after a start-up file was missing, how to make one.
int run_interactive(const std::function<int()>& run);

}  // namespace korvand::cli
