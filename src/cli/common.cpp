/*
 * Gives the subcommands their shared ends: one-line errors that hand back an exit status, a
 * checked flush of standard output, and start-up settings with built-in defaults behind them. The
 * loading and the interactive start both run the fault check on the current directory first, so
 * damaged files are told before anything uses them. Those warnings change no exit status here;
 * only a failed write of standard output turns success into failure.
 */
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <iostream>

#include "cli/commands.h"
#include "cli/faults.h"
#include "environment/configuration_entries.h"
#include "platform/files.h"
#include "startup/program.h"

namespace korvand::cli {

std::uint64_t steady_milliseconds() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

int fail(std::string_view message, int status) {
  std::cerr << error_text("", message) << "\n";
  return status;
}

int fail_in(std::string_view file, std::string_view message, int status) {
  std::cerr << error_text(file, message) << "\n";
  return status;
}

int finish_output(int status) {
  // std::cout writes through stdout's buffer: a failed flush of either leaves the reason in errno.
  errno = 0;
  std::cout.flush();
  bool flushed = static_cast<bool>(std::cout);
  if (flushed) flushed = std::fflush(stdout) == 0;
  // Kept at once, since the calls that follow may change errno.
  const int reason = errno;
  // ferror also catches an earlier write that failed although the last flush went well; the
  // message then gives no reason.
  if (flushed && std::ferror(stdout) == 0) return status;
  std::string message = "cannot write standard output";
  if (!flushed && reason != 0) message += ": " + platform::system_reason(reason);
  fail(message);
  // A failure status the caller already had is kept.
  return status == exit_success ? exit_failure : status;
}

bool warn_start_file_faults(const std::filesystem::path& directory) {
  bool sound = true;
  for (const std::string_view name :
       {environment::configuration_file, environment::color_chart_file, environment::font_file}) {
    const std::filesystem::path path = platform::find_file(directory, name);
    std::error_code ec;
    // A start-up file that is missing is no fault, so it is passed over silently.
    if (!std::filesystem::is_regular_file(path, ec)) continue;
    const auto faults = environment::start_file_faults(path);
    if (!faults) continue;
    // A file of something else has a fault in nearly every field: the first few tell it.
    constexpr std::size_t shown = 4;
    const std::string file = path.filename().string();
    for (std::size_t i = 0; i < faults->size() && i < shown; ++i) {
      std::cerr << warning_text(file, (*faults)[i]) << "\n";
    }
    // With 7 faults, four lines are printed and this one tells of 3 more.
    if (faults->size() > shown) {
      std::cerr << warning_text(file, std::to_string(faults->size() - shown) +
                                          " faults more (korvand check " + file +
                                          " tells them all)")
                << "\n";
    }
    sound = sound && faults->empty();
  }
  return sound;
}

int run_interactive(const std::function<int()>& run) {
  const auto here = std::filesystem::current_path();
  warn_start_file_faults(here);
  const int status = run();
  if (status == startup::exit_no_configuration || status == startup::exit_no_color_chart ||
      status == startup::exit_no_font) {
    std::cerr << "korvand: korvand init makes a workspace with KORVAND.CFG, KORVAND.RGB and "
                 "KORVAND.FNF (korvand init --help)\n";
  }
  return status;
}

environment::Environment load_settings() {
  environment::Environment environment;
  const auto here = std::filesystem::current_path();
  warn_start_file_faults(here);
  // The chart and font loaders get nothing but this environment, so it is filled first, from the
  // file or the defaults. Each of the three falls back on its own.
  if (!environment::load_environment(environment, here)) {
    environment::decode_configuration(environment, environment::default_configuration());
    environment.start_directory = here;
    environment.current_directory = here;
  }
  if (!environment::load_color_chart(environment)) {
    environment.chart = environment::decode_color_chart(environment::default_color_chart());
  }
  if (!environment::load_font(environment))
    environment::decode_font(environment, environment::default_font());
  return environment;
}

}  // namespace korvand::cli
