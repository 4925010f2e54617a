#include "platform/backends/backends.h"

#include <utility>

#include "platform/glyphs.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/web_machine.h"
#endif
#ifdef KORVAND_HAVE_SDL
#include "platform/sdl/sdl_machine.h"
#endif

namespace korvand::platform {

std::unique_ptr<Machine> open_window_machine() {
#if defined(__EMSCRIPTEN__)
  return web::make_web_machine();
#elif defined(KORVAND_HAVE_SDL)
  return sdl::make_sdl_machine(load_glyphs());
#else
  return nullptr;
#endif
}

std::unique_ptr<Machine> open_scripted_machine(headless::Script script, LocalTime start,
                                               std::filesystem::path snapshot_directory) {
  return std::make_unique<headless::HeadlessMachine>(std::move(script), start,
                                                     std::move(snapshot_directory), load_glyphs());
}

}  // namespace korvand::platform
