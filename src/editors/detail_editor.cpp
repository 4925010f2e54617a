#include "editors/detail_editor.h"

namespace korvand::editors {

int edit_details(textui::Console&, environment::Environment&, std::string_view,
                 documents::DetailText& lines, int, int, int, bool&) {
  return static_cast<int>(lines.size());
}

}  // namespace korvand::editors
