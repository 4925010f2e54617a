#include "editors/frame_editor.h"

namespace korvand::editors {

void run_frame_editor(textui::Console&, environment::Environment&) {}

}  // namespace korvand::editors
