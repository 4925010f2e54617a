#pragma once
// The subcommands of korvand: each file adds one to the parser and leaves what to run once the
// command line is parsed. main.cpp registers them and runs the one that was given.

#include <CLI/CLI.hpp>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "environment/environment.h"

namespace korvand::cli {

inline constexpr int exit_success = 0;
inline constexpr int exit_failure = 1;
inline constexpr int exit_usage = 2;

struct Subcommand {
  CLI::App* app = nullptr;
  std::function<int()> run;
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

// One line on stderr, "korvand: " first; returns status.
int fail(std::string_view message, int status = exit_failure);

// The configuration of the current directory, or the built-in defaults without KORVAND.CFG; the
// colour chart and font likewise.
environment::Environment load_settings();

}  // namespace korvand::cli
