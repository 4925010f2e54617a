#pragma once
// The object editor: main-menu entry 1.

#include "environment/environment.h"
#include "textui/textui.h"

namespace korvand::editors {

// Runs the screen until the user leaves.
void run_object_editor(textui::Console& console, environment::Environment& environment);

}  // namespace korvand::editors
