#pragma once
// The help viewer behind F1: korvand.hlp with its lexicon korvand.lex.

#include "environment/environment.h"
#include "textui/textui.h"

namespace korvand::editors {

// level: 1 from the main menu, 2 from the editors and the configuration screen, 3 from the
// level-2 detail sections and the colours screen, 4 from the level-3 detail sections.
void show_help(textui::Console& console, const environment::Environment& environment, int level);

}  // namespace korvand::editors
