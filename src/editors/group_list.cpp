#include "editors/group_list.h"

namespace korvand::editors {

int edit_group_list(textui::Console&, environment::Environment&, std::string_view,
                    std::vector<documents::DetailGroup>& groups, int, bool&) {
  return static_cast<int>(groups.size());
}

}  // namespace korvand::editors
