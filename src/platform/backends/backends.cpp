#include "platform/backends/backends.h"

#include <utility>

#include "platform/glyphs.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/web_machine.h"
#endif
#ifdef KORVAND_HAVE_SDL
#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <string>

#include "platform/backends/window_module.h"
#endif

namespace korvand::platform {

#ifdef KORVAND_HAVE_SDL
namespace {

// The folder of the running program, from /proc; empty when it cannot be read.
std::filesystem::path program_folder() {
  std::array<char, 4096> buffer{};
  const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (length <= 0) return {};
  return std::filesystem::path(std::string(buffer.data(), static_cast<std::size_t>(length)))
      .parent_path();
}

// The window module beside the program (a build tree) or where it is installed relative to it.
// It stays loaded until the process ends: the machine's code lives in it.
OpenWindow load_window_module() {
  const std::filesystem::path folder = program_folder();
  for (const std::filesystem::path& candidate :
       {folder / window_module_file, folder / KORVAND_WINDOW_MODULE_DIR / window_module_file}) {
    void* module = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) continue;
    if (void* entry = ::dlsym(module, window_module_entry)) {
      return reinterpret_cast<OpenWindow>(entry);
    }
    ::dlclose(module);
  }
  return nullptr;
}

}  // namespace
#endif

std::unique_ptr<Machine> open_window_machine() {
#if defined(__EMSCRIPTEN__)
  return web::make_web_machine();
#elif defined(KORVAND_HAVE_SDL)
  const OpenWindow open = load_window_module();
  if (open == nullptr) return nullptr;
  GlyphSet glyphs = load_glyphs();
  std::unique_ptr<Machine> machine;
  open(&glyphs, &machine);
  return machine;
#else
  return nullptr;
#endif
}

std::unique_ptr<headless::HeadlessMachine> open_scripted_machine(
    headless::Script script, LocalTime start, std::filesystem::path snapshot_directory) {
  return std::make_unique<headless::HeadlessMachine>(std::move(script), start,
                                                     std::move(snapshot_directory), load_glyphs());
}

}  // namespace korvand::platform
