// The frame statements that work on the picture and the colour chart in memory.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "framelang/frame_run.h"
#include "language/codes.h"
#include "language/expressions.h"
#include "render/pixels.h"
#include "video/graphics.h"

namespace korvand::framelang::detail {
namespace {

namespace keyword = language::keyword;
namespace symbol = language::symbol;

constexpr int max_filter_group = 20;
constexpr int first_chart_colour = 16;  // CHART leaves the sixteen colours below alone
constexpr int max_chart_colour = 255;
constexpr int max_chart_value = 63;  // the colour registers' six bits

struct Evaluated {
  float value = 0.0f;
  std::size_t next = 0;  // the first token after the expression
};

Evaluated evaluate_at(FrameRun& run, language::LineRef ref, std::size_t index) {
  const std::size_t next = language::evaluate_expression(ref, index, run.set);
  return {run.set.value, next};
}

// The letter of token index as 0 to 25, or -1 when the token is no letter.
int letter_at(language::LineRef ref, std::size_t index) {
  const std::uint8_t code = ref.code(index);
  return language::is_letter_code(code) ? code - 'A' : -1;
}

float& letter(FrameRun& run, int index) {
  return run.set.letters[static_cast<std::size_t>(index)];
}

// CHART n = r , g , b: colours 0 to 15 stay as they are. A component the chart cannot hold is
// refused: taking its low bits would write a KORVAND.RGB that check rejects, and shows another
// colour than the one asked for.
void set_chart_colour(FrameRun& run, language::LineRef ref, int n, std::size_t index) {
  const Evaluated red = evaluate_at(run, ref, index);
  const Evaluated green = evaluate_at(run, ref, red.next + 1);
  const Evaluated blue = evaluate_at(run, ref, green.next + 1);
  if (run.set.errors != 0 || n < first_chart_colour) return;
  std::uint8_t components[3] = {};
  const float values[3] = {red.value, green.value, blue.value};
  for (std::size_t k = 0; k < 3; ++k) {
    const std::int64_t value = whole_number(values[k]);
    if (value < 0 || value > max_chart_value) {
      return stop_with(run, platform::error_code::run_error, chart_value_range);
    }
    components[k] = static_cast<std::uint8_t>(value);
  }
  run.environment().chart[static_cast<std::size_t>(n)] = {components[0], components[1],
                                                          components[2]};
  chart_changed(run);
}

// CHART n TO R , G , B
//              1 2 3 4 5 after TO
void get_chart_colour(FrameRun& run, language::LineRef ref, int n, std::size_t to) {
  const platform::Rgb6 colour = run.environment().chart[static_cast<std::size_t>(n)];
  const std::uint8_t components[] = {colour.red, colour.green, colour.blue};
  for (std::size_t k = 0; k < 3; ++k) {
    const int target = letter_at(ref, to + 1 + 2 * k);
    if (target >= 0) letter(run, target) = components[k];
  }
}

}  // namespace

std::int64_t whole_number(float value) {
  // Far beyond a screen's bytes or a video's frames, and exact in a double.
  constexpr double limit = 1e15;
  const double whole = std::isnan(value) ? -limit : std::trunc(double{value});
  return static_cast<std::int64_t>(std::clamp(whole, -limit, limit));
}

void chart_changed(FrameRun& run) {
  if (run.inputs.hooks.chart_changed) run.inputs.hooks.chart_changed(run.environment().chart);
}

void shift_screen(render::Screen& screen, int d) {
  const auto size = static_cast<std::ptrdiff_t>(screen.size());
  if (d > 0 && d < size) {
    std::copy_backward(screen.begin(), screen.end() - d, screen.end());
    std::fill(screen.begin(), screen.begin() + d, 0);
  } else if (d < 0 && -d < size) {
    std::copy(screen.begin() - d, screen.end(), screen.begin());
    std::fill(screen.end() + d, screen.end(), 0);
  }
}

// SCREEN c
void screen_line(FrameRun& run, int index) {
  const Evaluated colour = evaluate_at(run, run.line(index).ref(), 1);
  if (run.set.errors == 0) video::fill_screen(run.screen(), language::to_byte(colour.value));
}

// CHANGE a TO b
void change_line(FrameRun& run, int index) {
  language::LineRef ref = run.line(index).ref();
  const Evaluated from = evaluate_at(run, ref, 1);
  const Evaluated to = evaluate_at(run, ref, from.next + 1);
  if (run.set.errors != 0) return;
  std::replace(run.screen().begin(), run.screen().end(), language::to_byte(from.value),
               language::to_byte(to.value));
}

// FILTER: all colour groups | FILTER g
void filter_line(FrameRun& run, int index) {
  language::LineRef ref = run.line(index).ref();
  if (ref.code(1) == language::code::end) return render::colour_filter(run.screen(), -1);
  const std::int64_t group = whole_number(evaluate_at(run, ref, 1).value);
  if (run.set.errors != 0) return;
  if (group < 0 || group > max_filter_group) {
    return stop_with(run, platform::error_code::run_error, filter_range);
  }
  render::colour_filter(run.screen(), static_cast<int>(group));
}

// MOVE dx , dy: the screen bytes shift by dx - 320 dy, so a pixel pushed over a row's right edge
// comes in at the left of the next row down. The displacement is computed in 64 bits from the
// whole values: 33000 moves right, not 32536 left.
void move_line(FrameRun& run, int index) {
  language::LineRef ref = run.line(index).ref();
  const Evaluated dx = evaluate_at(run, ref, 1);
  const Evaluated dy = evaluate_at(run, ref, dx.next + 1);
  if (run.set.errors != 0) return;
  const std::int64_t d =
      whole_number(dx.value) - std::int64_t{render::screen_width} * whole_number(dy.value);
  if (d <= -render::screen_size || d >= render::screen_size) {
    return stop_with(run, platform::error_code::run_error, move_too_large);
  }
  shift_screen(run.screen(), static_cast<int>(d));
}

// CHART n = r , g , b | CHART n TO R , G , B. A colour number outside the chart is refused.
void chart_line(FrameRun& run, int index) {
  language::LineRef ref = run.line(index).ref();
  const Evaluated number = evaluate_at(run, ref, 1);
  if (run.set.errors != 0) return;
  const std::int64_t whole = whole_number(number.value);
  const std::uint8_t form = ref.code(number.next);
  if (form != symbol::equal && form != keyword::to) return;
  // Below 16 the = form is harmless (nothing changes); past the chart neither form may go.
  if (whole > max_chart_colour || (form == keyword::to && whole < 0)) {
    return stop_with(run, platform::error_code::run_error, chart_range);
  }
  const int n = static_cast<int>(std::max<std::int64_t>(whole, -1));
  if (form == symbol::equal) return set_chart_colour(run, ref, n, number.next + 1);
  get_chart_colour(run, ref, n, number.next);
}

// COLORCHART V: the chart editor over the picture, which comes back unchanged.
void colorchart_line(FrameRun& run, int index) {
  const auto& edit = run.inputs.hooks.edit_color_chart;
  if (!edit) return stop_with(run, platform::error_code::run_error, colorchart_needs_window);
  const int variable = letter_at(run.line(index).ref(), 1);
  const render::Screen saved = run.screen();
  const int colour = edit(run.environment().chart, run.screen());
  run.screen() = saved;
  if (variable >= 0) letter(run, variable) = static_cast<float>(colour);
}

// MOUSE X , Y COLOR C
//   0   1 2 3   4   5 6
// Three letters, which give the painting its start and receive where and with what it ended.
void mouse_line(FrameRun& run, int index) {
  language::LineRef ref = run.line(index).ref();
  const int x = letter_at(ref, 1);
  const int y = letter_at(ref, 3);
  const int c = letter_at(ref, 5);
  if (x < 0 || y < 0 || c < 0 || ref.code(2) != symbol::comma || ref.code(4) != keyword::color ||
      ref.code(6) != language::code::end) {
    return stop_with(run, platform::error_code::run_error, mouse_form);
  }
  const auto& paint_with_mouse = run.inputs.hooks.paint_with_mouse;
  if (!paint_with_mouse) return stop_with(run, platform::error_code::run_error, mouse_needs_window);
  MousePaint paint{language::to_int16(letter(run, x)), language::to_int16(letter(run, y)),
                   language::to_int16(letter(run, c))};
  if (!paint_with_mouse(run.screen(), paint)) {
    return stop_with(run, platform::error_code::run_error, mouse_missing);
  }
  letter(run, x) = static_cast<float>(paint.x);
  letter(run, y) = static_cast<float>(paint.y);
  letter(run, c) = static_cast<float>(paint.colour);
}

}  // namespace korvand::framelang::detail
