// The window backend as a module of its own: the program loads it, and with it SDL and the
// libraries SDL needs, only when a window opens. Its one exported symbol hands over the machine.

#include <memory>
#include <utility>

#include "platform/backends/window_module.h"
#include "platform/sdl/sdl_machine.h"

extern "C" __attribute__((visibility("default"))) void korvand_open_window(
    korvand::platform::GlyphSet* glyphs, std::unique_ptr<korvand::platform::Machine>* machine) {
  *machine = korvand::platform::sdl::make_sdl_machine(std::move(*glyphs));
}
