#include "editors/animation_editor.h"

namespace korvand::editors {

void run_animation_editor(textui::Console&, environment::Environment&) {}

}  // namespace korvand::editors
