#pragma once
// What the program and its window module agree on: the module's file name and the function it
// exports, which fills machine with the window machine made from the glyphs.

#include <memory>

#include "platform/glyphs.h"
#include "platform/platform.h"

namespace korvand::platform {

inline constexpr const char* window_module_file = "korvand-window.so";
inline constexpr const char* window_module_entry = "korvand_open_window";
using OpenWindow = void (*)(GlyphSet* glyphs, std::unique_ptr<Machine>* machine);

}  // namespace korvand::platform
