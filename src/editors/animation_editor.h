#pragma once
// The animation editor: main-menu entry 2.

#include "environment/environment.h"
#include "textui/textui.h"

namespace korvand::editors {

// Runs the screen until the user leaves.
void run_animation_editor(textui::Console& console, environment::Environment& environment);

}  // namespace korvand::editors
