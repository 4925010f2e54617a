#include "colorchart/chart_editor.h"

namespace korvand::colorchart {

int edit_color_chart(textui::Console& console, environment::ColorChart&, bool&) {
  return 16 * console.remembered.chart_group + 15 - console.remembered.chart_row;
}

}  // namespace korvand::colorchart
