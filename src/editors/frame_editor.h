#pragma once
// The video frame editor: main-menu entry 3.

#include "environment/environment.h"
#include "textui/textui.h"

namespace korvand::editors {

// Runs the screen until the user leaves.
void run_frame_editor(textui::Console& console, environment::Environment& environment);

}  // namespace korvand::editors
