#pragma once
// What the keys of the colour chart editor do to the chart and the selection, apart from the
// screen: moving, component steps, colour and group swaps and the two ramps.

#include "environment/environment.h"
#include "textui/textui.h"

namespace korvand::colorchart {

inline constexpr int group_count = 16;
inline constexpr int shade_count = 16;

enum class Component { none = 0, red = 1, green = 2, blue = 3 };

// The grid position: row 0 is shade 15 at the top, row 15 shade 0 at the bottom.
struct Selection {
  int group = 0;
  int row = 5;
  int shade() const { return shade_count - 1 - row; }
  int colour() const { return shade_count * group + shade(); }
};

struct EditorState {
  Selection selection;
  Component component = Component::none;
};

// Consecutive colour registers that an edit has left behind the chart; empty when the chart was
// not edited.
struct RegisterBlock {
  int first = 0;
  int count = 0;
  bool empty() const { return count == 0; }
};

// Acts on one key other than Enter and Esc. A non-empty block means the chart was edited, even
// when no value moved (a ramp too short to fill, a component already at its limit).
RegisterBlock act_on_key(EditorState& state, environment::ColorChart& chart, textui::StrokeKey key);

}  // namespace korvand::colorchart
