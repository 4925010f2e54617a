#include "startup/configuration_screen.h"

namespace korvand::startup {

void run_configuration(textui::Console&, environment::Environment&) {}

void edit_environment_colours(textui::Console&, environment::Environment&, bool&) {}

}  // namespace korvand::startup
