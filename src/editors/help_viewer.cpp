#include "editors/help_viewer.h"

namespace korvand::editors {

void show_help(textui::Console&, const environment::Environment&, int) {}

}  // namespace korvand::editors
