/*
 * Fills a directory with the built-in start-up and help files. The defaults are gathered in a
 * table of names and byte views, and one loop looks up, keeps or writes each entry on its own. A
 * failed write therefore does not stop the files after it, while a missing directory ends the run
 * at once.
 */
#include "startup/workspace.h"

#include <span>
#include <system_error>

#include "environment/environment.h"
#include "platform/files.h"
#include "startup/default_help.h"

namespace korvand::startup {
namespace {

namespace fs = std::filesystem;

constexpr int init_ok = 0;
constexpr int init_failed = 1;

struct DefaultFile {
  std::string_view name;
  std::span<const std::uint8_t> bytes;
};

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The line break goes between entries, so the message never ends in one.
void add_line(std::string& message, const std::string& line) {
  if (!message.empty()) message += '\n';
  message += line;
}

}  // namespace

int init_workspace(const fs::path& dir, bool force, std::string& message) {
  message.clear();
  std::error_code ec;
  fs::create_directories(dir, ec);
  // The directory test decides, not the result of the creation, so a directory that was already
  // there passes. The first error is the one reported, and the reason is left out when neither
  // call gave one.
  if (std::error_code is_error; !fs::is_directory(dir, is_error)) {
    if (!ec) ec = is_error;
    message = dir.string() + ": cannot make the directory" + (ec ? ": " + ec.message() : "");
    return init_failed;
  }
  // Held in named locals because the table stores only spans, and a temporary array would be gone
  // before the loop read it.
  const auto configuration = environment::default_configuration();
  const auto chart = environment::default_color_chart();
  const DefaultFile files[] = {{environment::configuration_file, configuration},
                               {environment::color_chart_file, chart},
                               {environment::font_file, bytes_of(environment::default_font())},
                               {"korvand.hlp", bytes_of(default_help_hlp())},
                               {"korvand.lex", bytes_of(default_help_lex())}};
  int status = init_ok;
  for (const DefaultFile& file : files) {
    // An existing "korvand.cfg" counts: the program would read it, not ours.
    const fs::path path = platform::find_file(dir, file.name);
    if (fs::exists(path, ec) && !force) {
      // Keeping the user's file is no failure: init can run again on a workspace.
      add_line(message, path.string() + ": exists, kept (--force overwrites it)");
      continue;
    }
    std::string error;
    if (!platform::write_file_atomically(path, file.bytes, error)) {
      add_line(message, error);
      // The failure sticks: later files that are written do not set the status back.
      status = init_failed;
      continue;
    }
    add_line(message, path.string() + ": written");
  }
  return status;
}

}  // namespace korvand::startup
