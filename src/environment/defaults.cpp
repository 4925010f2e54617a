// What `korvand init` writes and what the command line uses without KORVAND.CFG. The font is
// data/KORVAND.FNF, compiled in by the build (default_font.cpp in the build directory).

#include <algorithm>
#include <cmath>

#include "environment/environment.h"

namespace korvand::environment {
namespace {

struct DefaultSetting {
  Setting setting;
  std::string_view text;
};

constexpr std::array<DefaultSetting, setting_count> default_settings = {{
    {Setting::object_color, "40"},  // group 2 (red), shade 8: room to shade both ways
    {Setting::object_luster, "1"},
    {Setting::object_quality, "5"},
    {Setting::system_draw_mode, "20"},  // a mesh mode: both builds can draw it
    {Setting::system_wire_mode, "N"},
    {Setting::system_fast_mode, "N"},
    {Setting::playback_speed, "10"},
    {Setting::prompt_on_save, "Y"},
    {Setting::prompt_on_exit, "Y"},
    {Setting::mouse_driver, "Y"},
}};

// In role order. Chosen so that every attribute pair the screens use reads at a contrast of at
// least 4.5:1 (blue pages, a black title band, yellow message text on teal, red and purple boxes).
constexpr std::array<platform::Rgb6, 16> default_colours = {{
    {8, 14, 38},   // Page open
    {3, 3, 6},     // Page shadow
    {42, 46, 54},  // Text normal
    {63, 63, 63},  // Text highlight
    {0, 0, 0},     // Cursor text
    {63, 50, 8},   // Cursor background
    {63, 63, 24},  // Cursor line text
    {0, 24, 34},   // Cursor line background
    {63, 60, 22},  // Message text
    {0, 26, 30},   // Message box
    {40, 4, 4},    // Message error box
    {30, 0, 30},   // Message memory error
    {36, 50, 58},  // Title text
    {63, 58, 20},  // Title text highlight
    {16, 32, 52},  // Title border
    {0, 0, 0},     // Backgound
}};

struct Hue {
  double red, green, blue;  // brightest pure form, largest component 1
};

// Groups 1 to 15: grey, then round the colour wheel, then brown.
constexpr std::array<Hue, 15> group_hues = {{
    {1.0, 1.0, 1.0},    // 1 grey
    {1.0, 0.1, 0.08},   // 2 red
    {1.0, 0.5, 0.0},    // 3 orange
    {1.0, 0.9, 0.0},    // 4 yellow
    {0.6, 1.0, 0.0},    // 5 lime
    {0.1, 0.85, 0.15},  // 6 green
    {0.0, 1.0, 0.65},   // 7 teal
    {0.0, 0.9, 1.0},    // 8 cyan
    {0.0, 0.55, 1.0},   // 9 azure
    {0.15, 0.25, 1.0},  // 10 blue
    {0.5, 0.2, 1.0},    // 11 violet
    {0.75, 0.15, 1.0},  // 12 purple
    {1.0, 0.1, 0.8},    // 13 magenta
    {1.0, 0.3, 0.5},    // 14 rose
    {0.8, 0.5, 0.25},   // 15 brown
}};

std::uint8_t six_bit(double value) {
  return static_cast<std::uint8_t>(std::lround(value * 63.0));
}

// Shade 0 is nearly black and 15 the brightest. Scaling the gamma-encoded colour gives steps of
// about even lightness up to the pure hue at shade 12; the last shades mix in white so that the
// light pass has highlights to climb to. Grey has no hue to keep and simply ramps to white.
platform::Rgb6 shade_of(const Hue& hue, int shade, bool grey) {
  const double level = (shade + 1) / 16.0;
  if (grey) return {six_bit(level), six_bit(level), six_bit(level)};
  const double brightness = std::min(1.0, level / 0.8);
  const double white = std::max(0.0, (level - 0.8) / 0.2) * 0.5;
  const auto mix = [&](double c) { return six_bit(c * brightness + (1.0 - c) * white); };
  return {mix(hue.red), mix(hue.green), mix(hue.blue)};
}

}  // namespace

std::array<std::uint8_t, configuration_size> default_configuration() {
  Environment environment;
  for (const auto& [setting, text] : default_settings) set_setting(environment, setting, text);
  set_directory(environment.work_directory, "C:\\");
  set_directory(environment.video_directory, "C:\\");
  environment.colours = default_colours;
  return encode_configuration(environment);
}

std::array<std::uint8_t, color_chart_size> default_color_chart() {
  ColorChart chart{};
  const auto system = platform::default_colour_registers();  // group 0: the sixteen text colours
  std::copy_n(system.begin(), 16, chart.begin());
  for (std::size_t group = 1; group < 16; ++group) {
    for (int shade = 0; shade < 16; ++shade) {
      chart[group * 16 + static_cast<std::size_t>(shade)] =
          shade_of(group_hues[group - 1], shade, group == 1);
    }
  }
  return encode_color_chart(chart);
}

}  // namespace korvand::environment
