#include "editors/object_editor.h"

namespace korvand::editors {

void run_object_editor(textui::Console&, environment::Environment&) {}

}  // namespace korvand::editors
