// korvand: with no arguments the interactive program in its window; subcommands and options for
// batch work and automation.

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "cli/commands.h"
#include "cli/interrupt.h"
#include "cli/option_table.h"
#include "platform/backends/backends.h"
#include "platform/headless/headless_machine.h"
#include "startup/program.h"
#include "startup/software_version.h"

namespace {

namespace fs = std::filesystem;
namespace headless = korvand::platform::headless;

using korvand::cli::exit_usage;

struct Options {
  std::string keys;
  std::string snapshot;
  std::string clock;
  std::string completion;
};

// The C library counts years from 1900 and months from 0, so tm_year 100 and tm_mon 0 become year
// 2000, month 1; the weekday keeps its 0 for Sunday.
korvand::platform::LocalTime local_now() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
          tm.tm_min,         tm.tm_sec,     tm.tm_wday};
}

int usage_error(const std::string& message) {
  std::cerr << "korvand: error: " << message << "\n";
  return exit_usage;
}

int run_on(korvand::platform::Machine& machine) {
  try {
    return korvand::startup::run_program(machine, fs::current_path());
  } catch (const korvand::platform::InputEnded&) {
    return korvand::startup::exit_normal;
  }
}

// The program driven by a key script, with snapshots of what the window would show.
int run_scripted(const Options& options) {
  // A directory would read as an empty script, a FIFO wait for a writer.
  std::error_code status_error;
  const fs::file_status status = fs::status(options.keys, status_error);
  if (status.type() == fs::file_type::directory) {
    return usage_error("cannot read key script " + options.keys + ": is a directory");
  }
  if (fs::exists(status) && status.type() != fs::file_type::regular) {
    return usage_error("cannot read key script " + options.keys + ": not a regular file");
  }
  std::ifstream in(options.keys, std::ios::binary);
  if (!in) return usage_error("cannot read key script " + options.keys);
  std::stringstream text;
  text << in.rdbuf();
  std::string error;
  auto script = headless::parse_key_script(text.str(), error);
  if (!script) return usage_error(options.keys + ": " + error);
  auto start = local_now();
  if (!options.clock.empty()) {
    const auto clock = headless::parse_clock(options.clock);
    if (!clock) return usage_error("--clock takes \"YYYY-MM-DD HH:MM:SS\"");
    start = *clock;
  }
  std::error_code ec;
  fs::create_directories(options.snapshot, ec);
  if (std::error_code is_error; !fs::is_directory(options.snapshot, is_error)) {
    if (!ec) ec = is_error;
    return usage_error("cannot make snapshot directory " + options.snapshot +
                       (ec ? ": " + ec.message() : std::string()));
  }
  const auto machine =
      korvand::platform::open_scripted_machine(std::move(*script), start, options.snapshot);
  const int exit_status = run_on(*machine);
  // The snapshots are what a scripted run is for: one that could not be written fails it.
  if (machine->snapshots_failed() > 0 && exit_status == korvand::startup::exit_normal) {
    std::cerr << "korvand: " << machine->snapshots_failed() << " of " << machine->snapshots_asked()
              << " snapshots could not be written to " << options.snapshot << "\n";
    return 1;
  }
  return exit_status;
}

int run_in_window() {
  const auto machine = korvand::platform::open_window_machine();
  if (!machine) {
    std::cerr << "korvand: error: this build has no window; use --keys for scripted runs\n";
    return 1;
  }
  return run_on(*machine);
}

std::string version_text() {
  using namespace korvand::startup;
  return std::string("korvand ") + KORVAND_VERSION + " (" + std::string(build_variant) + ")\n" +
         std::string(software_version_label) + std::string(software_version);
}

// "korvand compile --help" for a command line that went wrong inside compile.
// The command that was given, deepest first: "doc export" inside korvand doc export.
const CLI::App& given_command(const CLI::App& app, std::string& command) {
  command = app.get_name();
  const CLI::App* at = &app;
  for (;;) {
    const auto parsed = at->get_subcommands();
    if (parsed.empty()) break;
    at = parsed.front();
    command += " " + at->get_name();
  }
  return *at;
}

// What went wrong in the command line, in the program's words where the parser's are bare.
std::string parse_error(const CLI::App& app, const CLI::ParseError& error) {
  std::string command;
  const CLI::App& at = given_command(app, command);
  std::string message = error.what();
  if (message == "A subcommand is required") {
    message = command.substr(command.find(' ') + 1) +
              " needs a command: " + korvand::cli::command_names(at);
  }
  return message + " (see " + command + " --help)";
}

}  // namespace

// Before main and before the other static constructors: a stopping signal from the program's
// first moment on is counted, not the end of it.
[[gnu::constructor(101)]] void install_handlers_first() {
  korvand::cli::install_interrupt_handlers();
}

int main(int argc, char** argv) {
  korvand::cli::InterruptHandlers interrupt_handlers;
  // Named here, not after argv[0]: usage lines show the command as it is typed.
  CLI::App app{"Korvand 3D: describe 3D objects and animations, compile them to videos.",
               "korvand"};
  korvand::cli::use_plain_help(app);
  app.set_help_flag("-h,--help", "show this help and exit");
  app.set_version_flag("-V,--version", version_text(), "show the version and build and exit");
  app.footer(
      "Examples:\n  korvand init work && cd work && korvand      the interactive program\n"
      "  korvand check ORBIT.WNM.txt                  every fault as FILE:LINE:COLUMN: error: ...\n"
      "  korvand compile ORBIT.WNM.txt                the video ORBIT.VDO\n"
      "  korvand COMMAND --help                       a command's options and exit status\n"
      "\nExit status:\n"
      "  0    done\n"
      "  1    failed, and stderr says where and why; the interactive program: no display\n"
      "       and the answer to \"Continue ? (Y/N)\" was not yes\n"
      "  2    a wrong command line; the interactive program: KORVAND.CFG is missing\n"
      "  3    the interactive program: KORVAND.RGB is missing\n"
      "  4    the interactive program: KORVAND.FNF is missing\n"
      "  130  interrupted by Ctrl-C, SIGTERM or SIGHUP");
  Options options;
  auto* keys = app.add_option("--keys", options.keys,
                              "run headless with keys from SCRIPT instead of a window")
                   ->type_name("SCRIPT");
  auto* snapshot =
      app.add_option("--snapshot", options.snapshot, "directory for the snapshots of a --keys run")
          ->type_name("DIR");
  auto* clock = app.add_option("--clock", options.clock,
                               "start of the virtual clock, \"YYYY-MM-DD HH:MM:SS\"")
                    ->type_name("TIME");
  // Hidden: the build writes the completion scripts with it, from this very table.
  app.add_option("--completion", options.completion, "the completion script of SHELL")
      ->type_name("SHELL")
      ->check(korvand::cli::one_of({"bash", "zsh", "fish"}))
      ->group(korvand::cli::hidden_group);
  snapshot->needs(keys);
  keys->needs(snapshot);
  clock->needs(keys);

  // One add_*_command for each subcommand, in the order --help lists them.
  const std::vector<korvand::cli::Subcommand> subcommands = {
      korvand::cli::add_init_command(app),    korvand::cli::add_check_command(app),
      korvand::cli::add_display_command(app), korvand::cli::add_compile_command(app),
      korvand::cli::add_frames_command(app),  korvand::cli::add_info_command(app),
      korvand::cli::add_export_command(app),  korvand::cli::add_play_command(app),
      korvand::cli::add_doc_command(app),     korvand::cli::add_config_command(app),
      korvand::cli::add_help_command(app)};
  app.require_subcommand(0, 1);

  if (const auto unknown = korvand::cli::unknown_command(app, argc, argv)) {
    return korvand::cli::fail(*unknown, exit_usage);
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return korvand::cli::finish_output(app.exit(e));
  } catch (const CLI::CallForAllHelp& e) {
    return korvand::cli::finish_output(app.exit(e));
  } catch (const CLI::CallForVersion& e) {
    return korvand::cli::finish_output(app.exit(e));
  } catch (const CLI::ParseError& e) {
    return korvand::cli::fail(parse_error(app, e), exit_usage);
  }
  if (!options.completion.empty()) {
    std::cout << *korvand::cli::completion_script(app, options.completion);
    return korvand::cli::finish_output(korvand::cli::exit_success);
  }
  for (const auto& subcommand : subcommands) {
    if (!subcommand.app->parsed()) continue;
    if (!subcommand.stops_cleanly) interrupt_handlers.release();
    const int status = subcommand.run();
    // However far the command got, a stopping signal ends it as interrupted.
    if (subcommand.stops_cleanly && korvand::cli::interrupt_count() > 0 &&
        status != korvand::cli::exit_interrupted) {
      korvand::cli::finish_output(status);
      return korvand::cli::fail("interrupted", korvand::cli::exit_interrupted);
    }
    return korvand::cli::finish_output(status);
  }
  // The interactive program keeps the signals as the system gives them.
  interrupt_handlers.release();
  return korvand::cli::run_interactive(
      [&options] { return options.keys.empty() ? run_in_window() : run_scripted(options); });
}
