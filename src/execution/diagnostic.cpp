// The DIAGNOSE overlay.

#include "execution/diagnostic.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string>

#include "language/strings.h"
#include "video/graphics.h"
#include "video/video_format.h"

namespace korvand::execution {
namespace {

constexpr int enter_key = 13;
constexpr int esc_key = 27;

// The rows the two text lines cover: glyphs of 7 rows at rows 1 and 11, so rows 0 to 17, across
// the whole width (51 characters of 6 pixels from column 1 reach column 306).
constexpr int overlay_rows = 18;
constexpr std::size_t overlay_bytes = std::size_t{overlay_rows} * render::screen_width;
constexpr std::size_t list_capacity = 51;

using SavedArea = std::array<std::uint8_t, overlay_bytes>;

// The size a key frame of the screen would take: per row its coded length and the 2-byte count.
std::size_t coded_screen_size(const render::Screen& screen) {
  std::size_t size = 0;
  const std::span<const std::uint8_t> pixels(screen);
  for (int row = 0; row < render::screen_height; ++row) {
    const auto from = static_cast<std::size_t>(row * render::screen_width);
    size += video::measure_line(pixels.subspan(from), render::screen_width) + 2;
  }
  return size;
}

std::string first_line(DiagnosticKind kind, const language::VariableSet& set,
                       const DiagnosticScene& scene) {
  switch (kind) {
    case DiagnosticKind::plotted_point:
      return "PIXEL: " + std::string(language::format_number(scene.last_plotted.sx).view()) + ", " +
             std::string(language::format_number(scene.last_plotted.sy).view());
    case DiagnosticKind::global_variables:
      return std::to_string(set.globals != nullptr ? set.globals->global_count : 0) +
             " GLOBAL VARIABLES";
    case DiagnosticKind::screen_size:
      return "SIZE " + std::to_string(coded_screen_size(scene.screen)) + " BYTES";
  }
  return {};
}

// The first key waiting is the answer; what waits behind it goes with an Esc.
void wait_for_answer(DiagnosticState& state, platform::BreakChannel& channel) {
  const int key = channel.wait_key();
  if (key == enter_key) {
    state.suppressed = true;
  } else if (key == esc_key) {
    while (channel.key_waiting()) channel.wait_key();
    channel.raise(platform::error_code::user_break);
  }
}

}  // namespace

void reset_diagnostics(DiagnosticState& state) {
  state.suppressed = false;
}

void show_diagnostic(DiagnosticState& state, DiagnosticKind kind, std::uint8_t colour,
                     language::VariableSet& set, language::LineRef line, DiagnosticScene scene) {
  if (state.suppressed) return;
  SavedArea saved;
  std::copy_n(scene.screen.begin(), overlay_bytes, saved.begin());

  std::array<char, list_capacity + 1> list{};
  const language::BuiltString built = language::build_string(line, 1, set, list);
  video::draw_text(scene.screen, 1, 1, colour, first_line(kind, set, scene));
  video::draw_text(scene.screen, 1, 11, colour, std::string_view(list.data(), built.length));

  if (set.errors == 0) wait_for_answer(state, scene.channel);
  std::copy(saved.begin(), saved.end(), scene.screen.begin());
}

}  // namespace korvand::execution
