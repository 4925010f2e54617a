// Direct pixel output, gap fill and the colour filter.

#include "render/pixels.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "language/expressions.h"

namespace korvand::render {
namespace {

// Works on the finished picture in place, addressing pixels by one index k that runs row by row
// from the top left. One statement writes a single colour from evaluated expressions. Two
// whole-screen passes repair the picture: one closes one-pixel holes in colour, depth and luster
// together, the other smooths stray colours and touches the screen alone. In both passes a changed
// pixel is seen by the pixels handled after it, so the scan order affects the result.
std::size_t at(int k) {
  return static_cast<std::size_t>(k);
}

// A screen coordinate of PIXEL: truncated toward zero and within 0 to limit, else -1.
int screen_coordinate(float value, int limit) {
  const double whole = std::trunc(double{value});
  // Written as a negated range test so that NaN, which fails both comparisons, also gives -1.
  // Truncation comes first, so -0.5 counts as 0 and 319.9 as 319.
  if (!(whole >= 0.0 && whole <= limit)) return -1;
  return static_cast<int>(whole);
}

// A hole between two drawn pixels a and b: the colour of colour_from, the mean depth, the luster
// of luster_from.
void fill_hole(RenderTarget& target, int k, int a, int b, int colour_from, int luster_from) {
  target.screen[at(k)] = target.screen[at(colour_from)];
  target.depth[at(k)] =
      static_cast<float>((double{target.depth[at(a)]} + double{target.depth[at(b)]}) * 0.5);
  luster_copy(target.luster, k, luster_from);
}

bool is_hole(const Screen& screen, int k, int a, int b) {
  return screen[at(k)] == 0 && screen[at(a)] != 0 && screen[at(b)] != 0;
}

// Screen byte k, 0 outside the screen.
int colour_at(const Screen& screen, int k) {
  return k >= 0 && k < screen_size ? screen[at(k)] : 0;
}

void filter_pixel(Screen& screen, int k, int group) {
  const int c = screen[at(k)];
  if (c == 0 || (group != -1 && c / 16 != group)) return;
  const int left = colour_at(screen, k - 1);
  const int right = colour_at(screen, k + 1);
  // Equal neighbours win whatever their group: 37 between two 52s becomes 52.
  if (left != c && right == left && left > 0) {
    screen[at(k)] = static_cast<std::uint8_t>(left);
    return;
  }
  // The zero tests are needed because 0 / 16 equals the group of colours 1 to 15.
  if (left <= 0 || right <= 0 || left / 16 != c / 16 || right / 16 != c / 16) return;
  const int above = colour_at(screen, k - screen_width);
  const int below = colour_at(screen, k + screen_width);
  // A pixel continuing a vertical line of its own colour is kept.
  if (above == c || below == c) return;
  const int to_left = std::abs(c - left);
  const int to_right = std::abs(c - right);
  // The nearer neighbour wins: 40 between 38 and 45 becomes 38. On a tie neither test holds and
  // the colour stays.
  if (to_right > to_left) screen[at(k)] = static_cast<std::uint8_t>(left);
  if (to_left > to_right) screen[at(k)] = static_cast<std::uint8_t>(right);
}

}  // namespace

// PIXEL x , y = c
void pixel_statement(language::LineRef line, language::VariableSet& c0,
                     language::DrawState& draw_state, Screen& screen) {
  std::size_t next = language::evaluate_expression(line, 1, c0);
  const float x = c0.value;
  next = language::evaluate_expression(line, next + 1, c0);
  const float y = c0.value;
  if (c0.errors != 0) return;
  const int column = screen_coordinate(x, screen_width - 1);
  const int row_from_bottom = screen_coordinate(y, screen_height - 1);
  // Tested before the colour is evaluated, so a bad position stops the statement first.
  if (column < 0 || row_from_bottom < 0) {
    draw_state.run_message = "Pixel position out of range";
    if (c0.run != nullptr) c0.run->channel.raise(platform::error_code::run_error);
    return;
  }
  language::evaluate_expression(line, next + 1, c0);
  if (c0.errors != 0) return;
  // y counts upwards from the bottom row while the screen is stored from the top, hence the flip.
  screen[at((screen_height - 1 - row_from_bottom) * screen_width + column)] =
      language::to_byte(c0.value);
}

// A waiting key ends the work between columns or rows, keeping the holes already filled. The
// second loop also sees what the first one filled.
void gap_fill(RenderTarget& target, platform::BreakChannel& channel) {
  for (int column = 1; column <= screen_width - 2; ++column) {
    if (channel.key_waiting()) return;
    for (int row = 0; row < screen_height; ++row) {
      const int k = row * screen_width + column;
      if (is_hole(target.screen, k, k - 1, k + 1)) fill_hole(target, k, k - 1, k + 1, k - 1, k + 1);
    }
  }
  for (int row = 1; row <= screen_height - 2; ++row) {
    if (channel.key_waiting()) return;
    for (int column = 0; column < screen_width; ++column) {
      const int k = row * screen_width + column;
      const int above = k - screen_width;
      const int below = k + screen_width;
      if (is_hole(target.screen, k, above, below)) {
        fill_hole(target, k, above, below, above, above);
      }
    }
  }
}

// A group of -1 filters every group. The second pass works on the first one's results.
void colour_filter(Screen& screen, int group) {
  for (int pass = 0; pass < 2; ++pass) {
    for (int column = 0; column <= screen_width - 2; ++column) {
      for (int row = 0; row <= screen_height - 2; ++row) {
        filter_pixel(screen, row * screen_width + column, group);
      }
    }
  }
}

}  // namespace korvand::render
