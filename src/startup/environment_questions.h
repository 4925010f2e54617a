#pragma once
// Saving KORVAND.CFG and KORVAND.RGB from the screens: the question first (unless "Prompt on
// save" is off), then the file, with a short error box when it cannot be written.

#include "environment/environment.h"
#include "textui/textui.h"

namespace korvand::startup {

// Returns the answer key ("n", "N" and Esc write nothing); saved becomes true once the file is
// written and is left as it was when writing fails.
int save_configuration(textui::Console& console, environment::Environment& environment,
                       bool& saved);
// level is the level of the question's box, or -1 to write without asking.
void save_color_chart(textui::Console& console, environment::Environment& environment, int level);

}  // namespace korvand::startup
