#pragma once
// The full-screen line editor of every detail section.

#include <string_view>

#include "documents/documents.h"
#include "environment/environment.h"
#include "textui/textui.h"

namespace korvand::editors {

// Section types: what the lines are, which check they get and how the window is laid out. Kept
// beside language::Section because an animation's entries and an object's own action lines follow
// one set of rules in two layouts.
namespace section {
inline constexpr int object_part = 1;   // a part of an object, from the group list
inline constexpr int group_action = 2;  // an object of an animation, from the group list
inline constexpr int object_action = 3;
inline constexpr int camera = 4;
inline constexpr int light = 5;
inline constexpr int frame = 6;
}  // namespace section

// Edits lines in place (at most capacity of them) and returns the new line count. The caller has
// drawn the page at level and the section title; it removes the page afterwards. group_name is
// shown on the name row of types 1 and 2 (a name changed there is dropped: edit_group_details
// keeps it). saved is cleared when a line changes.
int edit_details(textui::Console& console, environment::Environment& environment,
                 std::string_view group_name, documents::DetailText& lines, int capacity, int type,
                 int level, bool& saved);

// The same for a group (types 1 and 2, capacity of a group): the name row edits the group's name.
int edit_group_details(textui::Console& console, environment::Environment& environment,
                       documents::DetailGroup& group, int type, int level, bool& saved);

}  // namespace korvand::editors
