#pragma once
// The configuration screen (main-menu entry 5) and the environment colours screen.

#include "environment/environment.h"
#include "textui/textui.h"

namespace korvand::startup {

// Runs the screen until the user leaves; the caller sets the mouse up again afterwards.
void run_configuration(textui::Console& console, environment::Environment& environment);
// The colours screen; saved is the configuration's flag, cleared on a change.
void edit_environment_colours(textui::Console& console, environment::Environment& environment,
                              bool& saved);

}  // namespace korvand::startup
