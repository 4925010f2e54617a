#pragma once
// The subcommands of korvand: commands.cpp adds each to the parser with what to run once the
// command line is parsed, a file per subcommand does the work. main.cpp registers them and runs the
// one that was given. Only those two files see the parser: its header costs each file that
// includes it more than the file itself.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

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
  // Ctrl-C, SIGTERM and SIGHUP stop it through its break channel; otherwise they end it.
  bool stops_cleanly = false;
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

// The work of each subcommand, once its options are parsed; each returns the exit status.
struct DisplayOptions {
  std::string object;
  std::string picture;
  bool store = false;
};

struct ExportOptions {
  std::string video;
  std::string output;
  std::string frames;
  double fps = 0;
  int scale = 1;
};

struct FramesOptions {
  std::string document;
  std::string picture;
};

struct DocOptions {
  std::string input;
  std::string output;
};

int run_check(const std::vector<std::string>& files);
// Tells every faulty line of a document (and of an animation's object files) on stderr as
// check does; true when it finds none.
bool report_document_faults(const std::filesystem::path& path);
int run_display(const DisplayOptions& options);
int run_frames(const FramesOptions& options);
int run_info(const std::filesystem::path& path);
int run_export(const ExportOptions& options);
int run_play(const std::filesystem::path& path);
int run_doc_export(const DocOptions& options);
int run_doc_import(const DocOptions& options);

// One line on stderr, "korvand: " first; returns status.
int fail(std::string_view message, int status = exit_failure);

// Standard output put out: status, or a failure with the system's reason when what was printed
// could not all be written (a full disk, a closed pipe).
int finish_output(int status);

// The configuration of the current directory, or the built-in defaults without KORVAND.CFG; the
// colour chart and font likewise.
environment::Environment load_settings();

}  // namespace korvand::cli
