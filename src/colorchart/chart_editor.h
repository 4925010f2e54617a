#pragma once
// The colour chart editor on the graphics screen.

#include "environment/environment.h"
#include "textui/textui.h"

namespace korvand::colorchart {

// Edits chart in place and returns the selected colour when the user leaves. The caller has
// switched to the graphics mode with the chart loaded. saved is cleared when the chart changes
// and left alone otherwise.
int edit_color_chart(textui::Console& console, environment::ColorChart& chart, bool& saved);

}  // namespace korvand::colorchart
