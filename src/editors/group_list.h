#pragma once
// The list of an object's parts or an animation's objects.

#include <string_view>
#include <vector>

#include "documents/documents.h"
#include "environment/environment.h"
#include "textui/textui.h"

namespace korvand::editors {

// Runs the list (type 1 object parts, 2 animation objects) and returns the new group count. It
// draws its own page; the caller removes it with restore_area. saved is cleared on any change.
int edit_group_list(textui::Console& console, environment::Environment& environment,
                    std::string_view title, std::vector<documents::DetailGroup>& groups, int type,
                    bool& saved);

}  // namespace korvand::editors
