/*
 * Turns one keystroke into a change of the selection, the chosen colour component or the chart,
 * and reports which colour registers no longer match the chart. act_on_key splits character keys
 * from extended ones; R, G and B only choose a component, which a later "+" or "-" then steps.
 * Swaps move the selection along with the colours, so it stays on the colour it was on. An empty
 * block means that the chart was left alone.
 */
#include "colorchart/chart_edits.h"

#include <array>
#include <utility>

namespace korvand::colorchart {
namespace {

using environment::ColorChart;
using platform::Rgb6;

constexpr int top_row = 0;
constexpr int bottom_row = shade_count - 1;
constexpr int last_group = group_count - 1;
constexpr int max_value = 63;  // the colour registers take six bits

// In the order of Component, whose red is 1, so a lookup subtracts 1. Component::none must be
// ruled out first: 0 - 1 would wrap to a huge index.
constexpr std::array<std::uint8_t Rgb6::*, 3> components = {&Rgb6::red, &Rgb6::green, &Rgb6::blue};

Rgb6& entry(ColorChart& chart, int colour) {
  return chart[static_cast<std::size_t>(colour)];
}

RegisterBlock group_block(int group) {
  return {shade_count * group, shade_count};
}

// Colours 0 and 15 frame the system's own texts: "+" and "-" leave them alone.
bool editable(int colour) {
  return colour != 0 && colour != shade_count - 1;
}

RegisterBlock step_component(const EditorState& state, ColorChart& chart, int step) {
  const int colour = state.selection.colour();
  if (state.component == Component::none || !editable(colour)) return {};
  std::uint8_t& value =
      entry(chart, colour).*components[static_cast<std::size_t>(state.component) - 1];
  // The limits are tested before the step, because the byte itself would run past 63 and, below 0,
  // wrap to 255.
  if (step > 0 && value < max_value) ++value;
  if (step < 0 && value > 0) --value;
  return {colour, 1};
}

// left_group must be at most 14, since its right neighbour is swapped too.
void swap_groups(ColorChart& chart, int left_group) {
  for (int shade = 0; shade < shade_count; ++shade) {
    const int colour = shade_count * left_group + shade;
    std::swap(entry(chart, colour), entry(chart, colour + shade_count));
  }
}

// Group 0 keeps its place, and in it colours 0 and 15 keep theirs: a shade swap there stays
// within colours 1 to 14.
RegisterBlock swap_upwards(Selection& selection, ColorChart& chart) {
  const int row = selection.row;
  if (row == top_row || (selection.group == 0 && (row <= 1 || row == bottom_row))) return {};
  // A row up is a shade up. In group 2, row 5 is colour 16 * 2 + 10 = 42: it changes places with
  // 43, and row 4 keeps the selection on it.
  const int colour = selection.colour();
  std::swap(entry(chart, colour), entry(chart, colour + 1));
  --selection.row;
  return group_block(selection.group);
}

RegisterBlock swap_downwards(Selection& selection, ColorChart& chart) {
  const int row = selection.row;
  if (row == bottom_row || (selection.group == 0 && (row == top_row || row >= bottom_row - 1))) {
    return {};
  }
  const int colour = selection.colour();
  std::swap(entry(chart, colour), entry(chart, colour - 1));
  ++selection.row;
  return group_block(selection.group);
}

// Each component of the shades between the group's shade 0 and the colour on the straight line
// between them; the ends keep their values. Integer division truncates toward zero, so a falling
// ramp rounds up and a rising one down.
void ramp_from_shade_0(ColorChart& chart, int colour) {
  const int base = colour - colour % shade_count;
  const int shade = colour % shade_count;
  for (auto component : components) {
    const int first = entry(chart, base).*component;
    const int last = entry(chart, colour).*component;
    // Multiplying before dividing keeps the fraction: from 0 to 63 over 4 shades this gives 15, 31
    // and 47, where dividing first would give 15, 30 and 45. With shade 0 or 1 the loop does not
    // run, so there is no division by zero.
    for (int j = 1; j < shade; ++j) {
      entry(chart, base + j).*component =
          static_cast<std::uint8_t>(j * (last - first) / shade + first);
    }
  }
}

// The same between the colour and the group's shade 15.
void ramp_to_shade_15(ColorChart& chart, int colour) {
  const int base = colour - colour % shade_count;
  const int shade = colour % shade_count;
  const int top = shade_count - 1;
  for (auto component : components) {
    const int first = entry(chart, colour).*component;
    const int last = entry(chart, base + top).*component;
    // With the colour at shade 11 the span is 4, and shades 12 to 14 are filled. From shade 14 or
    // 15 nothing lies between.
    for (int j = shade + 1; j < top; ++j) {
      entry(chart, base + j).*component =
          static_cast<std::uint8_t>((last - first) * (j - shade) / (top - shade) + first);
    }
  }
}

RegisterBlock act_on_extended(EditorState& state, ColorChart& chart, int code) {
  Selection& selection = state.selection;
  int& group = selection.group;
  int& row = selection.row;
  switch (code) {
    case textui::key::left:
      if (group > 0) --group;
      return {};
    case textui::key::right:
      if (group < last_group) ++group;
      return {};
    case textui::key::home:
      group = 0;
      return {};
    case textui::key::end:
      group = last_group;
      return {};
    case textui::key::down:
      if (row < bottom_row) ++row;
      return {};
    case textui::key::up:
      if (row > top_row) --row;
      return {};
    case textui::key::page_up:
      row = top_row;
      return {};
    case textui::key::page_down:
      row = bottom_row;
      return {};
    case textui::key::ctrl_left:
      if (group <= 1) return {};
      swap_groups(chart, group - 1);
      --group;
      // group is already the left one of the pair here: from group 3 the block is colours 32 to
      // 63.
      return {shade_count * group, 2 * shade_count};
    case textui::key::ctrl_right:
      if (group == 0 || group == last_group) return {};
      swap_groups(chart, group);
      ++group;
      return {shade_count * (group - 1), 2 * shade_count};
    case textui::key::ctrl_up:
      return swap_upwards(selection, chart);
    case textui::key::ctrl_down:
      return swap_downwards(selection, chart);
    case textui::key::ctrl_page_down:
      ramp_from_shade_0(chart, selection.colour());
      return group_block(group);
    case textui::key::ctrl_page_up:
      ramp_to_shade_15(chart, selection.colour());
      return group_block(group);
    default:
      // Moves, swaps and ramps keep the chosen component, so it can be stepped on another colour;
      // an unassigned key drops it.
      state.component = Component::none;
      return {};
  }
}

}  // namespace

RegisterBlock act_on_key(EditorState& state, ColorChart& chart, textui::StrokeKey key) {
  // Both kinds of key carry their number in code, so the flag must be tested before code is
  // compared with letters.
  if (key.extended) return act_on_extended(state, chart, key.code);
  switch (key.code) {
    case 'R':
    case 'r':
      state.component = Component::red;
      return {};
    case 'G':
    case 'g':
      state.component = Component::green;
      return {};
    case 'B':
    case 'b':
      state.component = Component::blue;
      return {};
    case '+':
      return step_component(state, chart, 1);
    case '-':
      return step_component(state, chart, -1);
    default:
      state.component = Component::none;
      return {};
  }
}

}  // namespace korvand::colorchart
