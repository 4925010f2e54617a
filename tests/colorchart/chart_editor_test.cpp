/*
 * Drives the colour chart editor with scripted keys and mouse motion on a headless machine, and
 * checks what it draws, returns and changes. Session records a copy of the display at each wait
 * for input, so a test can look at the picture between two keys as well as at the end. The pixel
 * helpers turn a colour number into its cell in the grid, where colours of one group share a
 * column and shade 15 is at the top. Tests compare the whole chart with an expected copy, which
 * also catches entries changed by mistake.
 */
#include "colorchart/chart_editor.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "editors/observed_machine.h"
#include "video/graphics.h"
#include "video/screens.h"

namespace korvand::colorchart {
namespace {

using environment::ColorChart;
using korvand::testing::ObservedMachine;
using platform::Rgb6;
using platform::VideoMemory;
using render::Screen;
using video::testing::text_at;

// Every entry different, and every component away from its limits.
ColorChart distinct_chart() {
  // Components lie between 1 and 62, so a single step up or down cannot run into the limits 0 and
  // 63. Entry 10, for example, is {11, 3, 52}.
  ColorChart chart{};
  for (int i = 0; i < 256; ++i) {
    chart[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(1 + i % 61),
                                          static_cast<std::uint8_t>(1 + i / 5 % 61),
                                          static_cast<std::uint8_t>(62 - i % 53)};
  }
  return chart;
}

// Rows count from the top while shades count from the bottom. Colour 42 is group 2, shade 10, and
// so row 5.
void start_on(textui::Console& console, int colour) {
  console.remembered.chart_group = colour / 16;
  console.remembered.chart_row = 15 - colour % 16;
}

// The editor on the headless machine, entered as its callers enter it: in the graphics mode with
// the chart loaded. Every display the editor waited on is kept.
struct Session {
  // The callback holds this Session's address, so a Session must stay where it was built. It
  // stores a copy of the video memory, as the editor goes on drawing into the original.
  explicit Session(const std::string& script)
      : machine(script, [this](const VideoMemory& video) { seen.push_back(video); }),
        console(machine) {}

  // The registers are loaded from the chart first, so later comparisons of registers and chart
  // start from equal values.
  int edit(ColorChart& chart, bool& saved) {
    video::set_graphics_mode(machine.video(), chart);
    return edit_color_chart(console, chart, saved);
  }

  // The order of these members matters: the machine's callback fills seen, and the console works
  // on the machine, so each must exist before its user and outlive it.
  std::vector<VideoMemory> seen;
  ObservedMachine machine;
  textui::Console console;
};

// Pixels are stored row by row, 320 to a row, and hold colour numbers, not RGB values.
std::uint8_t pixel(const Screen& screen, int x, int y) {
  return screen[static_cast<std::size_t>(y * 320 + x)];
}

// The cell of the colour: how many of its pixels differ from the colour itself.
int cell_faults(const Screen& screen, int colour) {
  // Cells repeat every 16 by 8 pixels but fill 15 by 7, which leaves a one-pixel gap. Colour 10
  // starts at x 32 and y 20 + 8 * 5 = 60.
  const int x0 = 32 + 16 * (colour / 16), y0 = 20 + 8 * (15 - colour % 16);
  int faults = 0;
  for (int y = y0; y < y0 + 7; ++y) {
    for (int x = x0; x < x0 + 15; ++x) faults += pixel(screen, x, y) != colour;
  }
  return faults;
}

// The colours whose cells are not plainly filled: the marked one, if any.
std::vector<int> marked_cells(const Screen& screen) {
  // Goes through the whole grid, so a mark left behind on an earlier cell is found as well as the
  // current one.
  std::vector<int> marked;
  for (int colour = 0; colour < 256; ++colour) {
    if (cell_faults(screen, colour) > 0) marked.push_back(colour);
  }
  return marked;
}

// A marked cell has an outer ring of colour 15, a ring of colour 0 inside it, and its own colour
// in the middle. Two opposite corners of each ring and the centre pixel stand for the whole.
bool marked_on(const Screen& screen, int colour) {
  const int x = 32 + 16 * (colour / 16), y = 20 + 8 * (15 - colour % 16);
  return pixel(screen, x, y) == 15 && pixel(screen, x + 14, y + 6) == 15 &&
         pixel(screen, x + 1, y + 1) == 0 && pixel(screen, x + 13, y + 5) == 0 &&
         pixel(screen, x + 7, y + 3) == colour;
}

TEST(ColorChartEditor, TheFirstCallShowsTheChartWithColour10Selected) {
  ColorChart chart = distinct_chart();
  chart[10] = {12, 34, 56};
  // Starts as true so that a cleared flag would show: looking at the chart and leaving must not
  // count as a change.
  bool saved = true;
  Session session("key esc\n");
  // Nothing is set in the console's remembered selection here, so the 10 comes from its initial
  // state.
  EXPECT_EQ(session.edit(chart, saved), 10);
  ASSERT_FALSE(session.seen.empty());
  // The display at the first wait, before Esc is taken, is the one the user sees on entry.
  const Screen& screen = session.seen.front().pixels;

  struct Frame {
    int x1, y1, x2, y2, colour;
  };
  // Two borders, each of three nested lines in colours 4, 8 and 4. Two opposite corners and the
  // middle of the bottom edge are sampled for each line.
  for (const Frame f :
       {Frame{0, 0, 319, 199, 4}, Frame{1, 1, 318, 198, 8}, Frame{2, 2, 317, 197, 4},
        Frame{28, 16, 290, 150, 4}, Frame{29, 17, 289, 149, 8}, Frame{30, 18, 288, 148, 4}}) {
    EXPECT_EQ(pixel(screen, f.x1, f.y1), f.colour) << f.x1;
    EXPECT_EQ(pixel(screen, f.x2, f.y2), f.colour) << f.x2;
    EXPECT_EQ(pixel(screen, (f.x1 + f.x2) / 2, f.y2), f.colour) << f.x2;
  }
  EXPECT_EQ(pixel(screen, 31, 19), 0) << "the gap between the frame and the grid";
  EXPECT_EQ(pixel(screen, 47, 20), 0) << "the gap between two cells";
  EXPECT_EQ(marked_cells(screen), std::vector<int>{10});
  EXPECT_TRUE(marked_on(screen, 10));
  EXPECT_EQ(pixel(screen, 32, 158), 10) << "the swatch";
  EXPECT_EQ(pixel(screen, 95, 189), 10);
  EXPECT_EQ(pixel(screen, 96, 189), 0);

  struct Text {
    int x, y, colour;
    std::string text;
  };
  // The numbers belong to colour 10: its components 12, 34 and 56 as set above, then colour 10,
  // group 0 and shade 10.
  for (const Text& t :
       {Text{120, 6, 15, "COLOR CHART"}, Text{156, 160, 10, "COLOR:"}, Text{156, 170, 10, "GROUP:"},
        Text{156, 180, 10, "SHADE:"}, Text{221, 160, 10, "<CTRL \x1B\x18\x19\x1A>"},
        Text{224, 170, 10, "<RGB> <+->"}, Text{227, 180, 10, "<CTRL PG>"},
        Text{104, 160, 10, "RED:"}, Text{104, 170, 10, "GRN:"}, Text{104, 180, 10, "BLU:"},
        Text{130, 160, 10, "12"}, Text{130, 170, 10, "34"}, Text{130, 180, 10, "56"},
        Text{194, 160, 10, "10"}, Text{194, 170, 10, "0"}, Text{194, 180, 10, "10"}}) {
    EXPECT_EQ(text_at(screen, t.x, t.y, static_cast<std::uint8_t>(t.colour),
                      static_cast<int>(t.text.size())),
              t.text)
        << "at " << t.x << ", " << t.y;
  }
  EXPECT_EQ(pixel(screen, 121, 13), 10) << "the title's shadow shows below it";

  // The live video memory now shows the state after the editor returned, unlike the recorded
  // displays.
  const Screen& left = session.machine.video().pixels;
  EXPECT_TRUE(marked_cells(left).empty()) << "the cell is unmarked on leaving";
  EXPECT_EQ(text_at(left, 130, 160, 10, 2), "") << "and the numbers erased";
  EXPECT_TRUE(saved);
  EXPECT_EQ(session.machine.video().colour_registers, chart);
}

// Covers both the steps and the edges: a move that would leave the grid keeps the selection where
// it is, and both Enter and Esc or a click return it.
TEST(ColorChartEditor, KeysAndTheMouseMoveTheSelectionWithinTheGrid) {
  struct Case {
    int start;
    const char* script;
    int selected;
  };
  // Left and Right change the colour by 16, Up and Down by 1. From 10, End goes to group 15 with
  // the shade kept, 15 * 16 + 10 = 250, and Home goes back to group 0. Page Up and Page Down go to
  // shades 15 and 0 of the group. For the mouse, a sum of 20 moves one cell and 16 does not.
  const Case cases[] = {
      {10, "key enter\n", 10},
      {10, "key right\nkey right\nkey esc\n", 42},
      {10, "key left\nkey enter\n", 10},
      {26, "key left\nkey enter\n", 10},
      {10, "key end\nkey right\nkey enter\n", 250},
      {250, "key home\nkey enter\n", 10},
      {10, "key up\nkey enter\n", 11},
      {10, "key down\nkey enter\n", 9},
      {10, "key pgup\nkey up\nkey enter\n", 15},
      {10, "key pgdn\nkey down\nkey enter\n", 0},
      {10, "type H\nkey enter\n", 10},  // a typed "H" shares its code with Up
      {10, "mouse 20 0\nkey enter\n", 26},
      {26, "mouse -20 0\nkey enter\n", 10},
      {10, "mouse 0 -20\nkey enter\n", 11},
      {10, "mouse 0 20\nkey enter\n", 9},
      {10, "mouse 10 0\nmouse 10 0\nkey enter\n", 26},  // motion adds up while waiting
      {10, "mouse 16 0\nkey enter\n", 10},              // not past the threshold
      {10, "mouse -20 -20\nkey enter\n", 11},           // up is tested first
      {10, "key right\nclick left\n", 26},
      {10, "key up\nclick right\n", 11},
  };
  for (const Case& c : cases) {
    ColorChart chart = distinct_chart();
    const ColorChart before = chart;
    bool saved = true;
    Session session(c.script);
    // Set after the console exists and before the editor runs, because the editor takes its
    // starting cell from there.
    start_on(session.console, c.start);
    EXPECT_EQ(session.edit(chart, saved), c.selected) << c.script;
    // An unused rest of the script would mean that the editor returned before it had seen the last
    // key.
    EXPECT_TRUE(session.machine.script_used_up()) << c.script;
    EXPECT_EQ(chart, before) << c.script;
    EXPECT_TRUE(saved) << c.script;
    // Moving must unmark the old cell before the next wait, so two marked cells at once would be a
    // fault. Wait 0 comes before any move and is left out.
    for (std::size_t i = 1; i < session.seen.size(); ++i) {
      EXPECT_LE(marked_cells(session.seen[i].pixels).size(), 1u) << c.script << " wait " << i;
    }
  }
}

// A letter in either case chooses the component, and plus or minus then steps it by one. Another
// letter or an unrelated key drops the choice, while moving the selection keeps it.
TEST(ColorChartEditor, PlusAndMinusStepTheSelectedComponent) {
  struct Case {
    const char* name;
    int colour;
    Rgb6 value;
    const char* script;
    Rgb6 result;
    bool saved;
  };
  // A step held at 0 or 63 still clears the saved flag, although no value changes. With no
  // component chosen, or on colours 0 and 15, the step is ignored and the flag stays true.
  const Case cases[] = {
      {"red up", 16, {10, 20, 30}, "type R+\n", {11, 20, 30}, false},
      {"green down", 16, {10, 20, 30}, "type g-\n", {10, 19, 30}, false},
      {"blue up twice", 200, {10, 20, 30}, "type b++\n", {10, 20, 32}, false},
      {"red stops at 63", 16, {63, 20, 30}, "type R+\n", {63, 20, 30}, false},
      {"green stops at 0", 16, {10, 0, 30}, "type G-\n", {10, 0, 30}, false},
      {"no component", 16, {10, 20, 30}, "type +\n", {10, 20, 30}, true},
      {"another letter", 16, {10, 20, 30}, "type RX+\n", {10, 20, 30}, true},
      {"another key", 16, {10, 20, 30}, "type R\nkey ins\ntype +\n", {10, 20, 30}, true},
      {"moving keeps it",
       16,
       {10, 20, 30},
       "type B\nkey up\nkey down\ntype -\n",
       {10, 20, 29},
       false},
      {"colour 0", 0, {10, 20, 30}, "type R+\n", {10, 20, 30}, true},
      {"colour 15", 15, {10, 20, 30}, "type R-\n", {10, 20, 30}, true},
  };
  for (const Case& c : cases) {
    ColorChart chart = distinct_chart();
    chart[static_cast<std::size_t>(c.colour)] = c.value;
    // Copied after the case's value is put in, so the two charts differ in the stepped entry
    // alone.
    ColorChart expected = chart;
    expected[static_cast<std::size_t>(c.colour)] = c.result;
    bool saved = true;
    Session session(std::string(c.script) + "key enter\n");
    start_on(session.console, c.colour);
    EXPECT_EQ(session.edit(chart, saved), c.colour) << c.name;
    EXPECT_EQ(chart, expected) << c.name;
    EXPECT_EQ(saved, c.saved) << c.name;
    // The change has to reach the display's registers too, not just the chart in memory.
    EXPECT_EQ(session.machine.video().colour_registers, chart) << c.name;
  }
}

TEST(ColorChartEditor, KeysTypedAheadAreDropped) {
  ColorChart chart = distinct_chart();
  const ColorChart before = chart;
  bool saved = true;
  Session session("key enter\n");
  start_on(session.console, 16);
  // These go into the keyboard buffer before the editor starts, unlike the script's Enter, which
  // arrives while it waits. Had the pluses been obeyed after the R, red of colour 16 would have
  // gone from 17 to 19.
  for (char typed : {'R', '+', '+'}) {
    session.machine.keyboard().type_character(static_cast<std::uint8_t>(typed));
  }
  EXPECT_EQ(session.edit(chart, saved), 16);
  EXPECT_EQ(chart, before) << "only the R was taken";
  EXPECT_TRUE(saved);
}

TEST(ColorChartEditor, TheSelectedComponentsLabelIsLit) {
  ColorChart chart = distinct_chart();
  bool saved = true;
  Session session("type G\nkey right\nkey x\nkey enter\n");
  session.edit(chart, saved);
  // One display for each of the four script lines, taken before its key: wait 0 precedes the G and
  // wait 3 follows the x. The count is asserted because the checks below index up to 3.
  ASSERT_EQ(session.seen.size(), 4u);
  // A label counts as lit when its four characters can be read in colour 15. The result has one
  // sign each for red, green and blue, so "-*-" means green alone.
  const auto lit = [&](std::size_t wait) {
    std::string labels;
    for (int y : {160, 170, 180}) {
      labels += text_at(session.seen[wait].pixels, 104, y, 15, 4) == "" ? "-" : "*";
    }
    return labels;
  };
  EXPECT_EQ(lit(0), "---");
  EXPECT_EQ(lit(1), "-*-");
  EXPECT_EQ(lit(2), "-*-") << "moving keeps the component";
  EXPECT_EQ(lit(3), "---");
}

// The changes a swap makes: count entries from a exchanged with as many from b.
struct Swap {
  // A count of 0, as in an empty {}, stands for a key that must change nothing.
  int a = 0, b = 0, count = 0;
};

// The selection travels with what it moved, so the returned colour tells where the swapped entry
// went. A refused swap leaves chart, selection and saved flag alone.
TEST(ColorChartEditor, SwapsMoveColoursAndGroupsButNeverGroup0OrColours0And15) {
  struct Case {
    int start;
    const char* key;
    int selected;
    Swap swap;
  };
  // Ctrl-Left on 42 exchanges entries 32 to 47 with 16 to 31, and the selection keeps shade 10 in
  // group 1, which is 26. Ctrl-Up on 52 exchanges 52 and 53. At shade 15 or 0 there is no
  // neighbour within the group, so 63 and 48 stay.
  const Case cases[] = {
      {42, "ctrl-left", 26, {16, 32, 16}},
      {26, "ctrl-left", 26, {}},  // group 0 keeps its place
      {10, "ctrl-left", 10, {}},
      {234, "ctrl-right", 250, {224, 240, 16}},
      {10, "ctrl-right", 10, {}},
      {250, "ctrl-right", 250, {}},
      {52, "ctrl-up", 53, {52, 53, 1}},
      {63, "ctrl-up", 63, {}},
      {52, "ctrl-down", 51, {52, 51, 1}},
      {48, "ctrl-down", 48, {}},
      {13, "ctrl-up", 14, {13, 14, 1}},
      {14, "ctrl-up", 14, {}},  // would move colour 15
      {0, "ctrl-up", 0, {}},
      {2, "ctrl-down", 1, {2, 1, 1}},
      {1, "ctrl-down", 1, {}},  // would move colour 0
      {15, "ctrl-down", 15, {}},
  };
  for (const Case& c : cases) {
    ColorChart chart = distinct_chart();
    ColorChart expected = chart;
    // Builds the expected chart by the plain exchange of entries, without using the editor's own
    // code.
    for (int i = 0; i < c.swap.count; ++i) {
      std::swap(expected[static_cast<std::size_t>(c.swap.a + i)],
                expected[static_cast<std::size_t>(c.swap.b + i)]);
    }
    bool saved = true;
    Session session(std::string("key ") + c.key + "\nkey enter\n");
    start_on(session.console, c.start);
    EXPECT_EQ(session.edit(chart, saved), c.selected) << c.key << " on " << c.start;
    EXPECT_EQ(chart, expected) << c.key << " on " << c.start;
    EXPECT_EQ(saved, c.swap.count == 0) << c.key << " on " << c.start;
    EXPECT_EQ(session.machine.video().colour_registers, chart) << c.key << " on " << c.start;
  }
}

TEST(ColorChartEditor, AGroupSwapShowsAtOnceAndTheSelectionFollows) {
  ColorChart chart = distinct_chart();
  bool saved = true;
  Session session("key ctrl-right\nkey ctrl-right\nkey enter\n");
  // Group 1, shade 3. Two swaps to the right add 32, hence the 51 expected below.
  start_on(session.console, 16 + 3);
  EXPECT_EQ(session.edit(chart, saved), 48 + 3);
  ASSERT_EQ(session.seen.size(), 3u);
  // A fresh copy is needed for comparison, as the editor has already changed chart in place.
  const ColorChart original = distinct_chart();
  // After the first swap: groups 1 and 2 exchanged, already in the registers.
  EXPECT_EQ(session.seen[1].colour_registers[16], original[32]);
  EXPECT_EQ(session.seen[1].colour_registers[32], original[16]);
  // The mark must have followed its group to group 2, that is to colour 35.
  EXPECT_TRUE(marked_on(session.seen[1].pixels, 32 + 3));
  // The group that moved right went on moving: groups 1, 2, 3 now hold 2, 3, 1.
  EXPECT_EQ(chart[16], original[32]);
  // The second swap exchanged groups 2 and 3, which brought the former group 3 here.
  EXPECT_EQ(chart[32], original[48]);
  EXPECT_EQ(chart[48], original[16]);
}

// A ramp runs from the selected shade to the end of its group, shade 0 for Ctrl-PgDn and shade 15
// for Ctrl-PgUp. Both ends keep their values and the shades between are interpolated for each
// component.
TEST(ColorChartEditor, RampsFillTheShadesBetweenTheirEnds) {
  struct Case {
    const char* name;
    int start;
    const char* key;
    std::vector<std::pair<int, Rgb6>> set;       // entries given before the ramp
    std::vector<std::pair<int, Rgb6>> expected;  // entries the ramp changes; none else changes
  };
  // In the first case eight steps separate 32 and 40. Entry 33 gets red 60 / 8 = 7.5, cut to 7,
  // and green 63 - 7 = 56, because the change of -7.875 is cut to -7. From 40 up to 47 there are
  // seven steps, so entry 41 gets red 60 - 8 = 52 and green 63 / 7 = 9. Starting one shade from
  // the end, or on it, leaves nothing between to fill.
  const Case cases[] = {
      {"down from shade 8",
       40,
       "ctrl-pgdn",
       {{32, {0, 63, 10}}, {40, {60, 0, 10}}},
       // Falling values truncate toward zero, that is upwards.
       {{33, {7, 56, 10}},
        {34, {15, 48, 10}},
        {35, {22, 40, 10}},
        {36, {30, 32, 10}},
        {37, {37, 24, 10}},
        {38, {45, 16, 10}},
        {39, {52, 8, 10}}}},
      {"up from shade 8",
       40,
       "ctrl-pgup",
       {{40, {60, 0, 10}}, {47, {0, 63, 10}}},
       {{41, {52, 9, 10}},
        {42, {43, 18, 10}},
        {43, {35, 27, 10}},
        {44, {26, 36, 10}},
        {45, {18, 45, 10}},
        {46, {9, 54, 10}}}},
      {"down in group 0",
       3,
       "ctrl-pgdn",
       {{0, {0, 0, 0}}, {3, {30, 3, 63}}},
       {{1, {10, 1, 21}}, {2, {20, 2, 42}}}},
      {"up from shade 15", 47, "ctrl-pgup", {}, {}},
      {"up from shade 14", 46, "ctrl-pgup", {}, {}},
      {"down from shade 0", 32, "ctrl-pgdn", {}, {}},
      {"down from shade 1", 33, "ctrl-pgdn", {}, {}},
  };
  for (const Case& c : cases) {
    ColorChart chart = distinct_chart();
    for (const auto& [colour, value] : c.set) chart[static_cast<std::size_t>(colour)] = value;
    // Taken after the ramp's ends are set, so an end that the editor altered would show as a
    // difference.
    ColorChart expected = chart;
    for (const auto& [colour, value] : c.expected) {
      expected[static_cast<std::size_t>(colour)] = value;
    }
    bool saved = true;
    Session session(std::string("key ") + c.key + "\nkey enter\n");
    start_on(session.console, c.start);
    EXPECT_EQ(session.edit(chart, saved), c.start) << c.name;
    EXPECT_EQ(chart, expected) << c.name;
    EXPECT_FALSE(saved) << c.name << ": a ramp counts as a change even when nothing moves";
    EXPECT_EQ(session.machine.video().colour_registers, chart) << c.name;
  }
}

TEST(ColorChartEditor, TheSelectionLastsFromOneCallToTheNext) {
  ColorChart chart = distinct_chart();
  const ColorChart before = chart;
  // The first Enter ends the first call. The plus and the Esc are left in the script for the
  // second.
  bool saved = false;
  // Colour 10 to 37: two groups right, five shades down; the red component chosen.
  Session session(
      "key right\nkey right\nkey down\nkey down\nkey down\nkey down\nkey down\ntype R\nkey "
      "enter\n"
      "type +\nkey esc\n");
  EXPECT_EQ(session.edit(chart, saved), 37);
  // The index of the second call's first display, since both calls append to the same list.
  const std::size_t first_call_waits = session.seen.size();
  // Cleared by hand so that a true value afterwards can come only from the second call.
  session.console.mouse_present = false;
  EXPECT_EQ(session.edit(chart, saved), 37);
  ASSERT_GT(session.seen.size(), first_call_waits);
  EXPECT_TRUE(marked_on(session.seen[first_call_waits].pixels, 37));
  // The plus in the second call would have raised red of colour 37 if the R of the first call
  // still held.
  EXPECT_EQ(chart, before) << "the component starts unselected in every call";
  EXPECT_FALSE(saved) << "the editor only ever clears the flag";
  EXPECT_TRUE(session.console.mouse_present) << "the mouse reset's answer stays";
}

}  // namespace
}  // namespace korvand::colorchart
