// The browser edition's entry: the interactive program on the page's machine, in the workspace
// the page keeps in the browser's storage (see page.js).

#include <emscripten.h>

#include <filesystem>
#include <system_error>

#include "platform/backends/backends.h"
#include "startup/program.h"

namespace {

constexpr const char* workspace = "/work";

EM_JS(void, program_ended, (int code), { Module.korvand.ended(code); });

}  // namespace

int main() {
  const auto machine = korvand::platform::open_window_machine();
  std::error_code ignored;
  std::filesystem::current_path(workspace, ignored);
  int code = 0;
  try {
    code = korvand::startup::run_program(*machine, workspace);
  } catch (const korvand::platform::InputEnded&) {
  }
  program_ended(code);
  return code;
}
