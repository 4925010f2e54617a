// Globals defined before the first frame of a display or compile.

#include <cctype>

#include "runners/runners.h"

namespace korvand::runners {

// Adds the given globals behind those already defined, with names in upper case and cut so that a
// closing zero remains.
void preset_globals(language::AnimationGlobals& globals, std::span<const GlobalPreset> presets) {
  for (const GlobalPreset& preset : presets) {
    std::array<char, language::global_name_size> name{};
    for (std::size_t i = 0; i < preset.name.size() && i + 1 < name.size(); ++i) {
      name[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(preset.name[i])));
    }
    const int defined = globals.global_count;
    // The last slot is never filled; once only that one is free, the remaining presets are
    // dropped.
    if (defined < 0 || static_cast<std::size_t>(defined) + 1 >= language::max_globals) return;
    bool known = false;
    for (int slot = 0; slot < defined && !known; ++slot) {
      known = language::match_name(name, globals.global_names[static_cast<std::size_t>(slot)]);
    }
    // The first definition stands: a repeated name keeps its earlier value and takes no slot.
    if (known) continue;
    globals.global_names[static_cast<std::size_t>(defined)] = name;
    globals.global_values[static_cast<std::size_t>(defined)] = preset.value;
    ++globals.global_count;
  }
}

}  // namespace korvand::runners
