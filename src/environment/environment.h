#pragma once
// The one record every part of the program receives: settings, directories, the colours of the
// text screen, the system colour chart, the user font and the drawing state; and its three files
// KORVAND.CFG (192 bytes), KORVAND.RGB (768 bytes) and KORVAND.FNF (text).
//
// KORVAND.CFG, little-endian, no header:
//   offset   0  80  ten settings, 8 bytes each, NUL-terminated text
//   offset  80  32  work directory, NUL-terminated, at most 31 characters
//   offset 112  32  video directory
//   offset 144  48  environment colours, 16 x (red, green, blue), 0 to 63, role order
// KORVAND.RGB: 256 x (red, green, blue), entry 0 first.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "language/draw_state.h"
#include "language/tokens.h"
#include "platform/platform.h"

namespace korvand::environment {

inline constexpr std::size_t configuration_size = 192;
inline constexpr std::size_t color_chart_size = 768;
inline constexpr std::size_t setting_size = 8;
inline constexpr std::size_t directory_size = 32;

inline constexpr std::string_view configuration_file = "KORVAND.CFG";
inline constexpr std::string_view color_chart_file = "KORVAND.RGB";
inline constexpr std::string_view font_file = "KORVAND.FNF";

// Entry n is the colour of pixel value n; index = group * 16 + shade.
using ColorChart = std::array<platform::Rgb6, 256>;

enum class Setting {
  object_color = 0,
  object_luster,
  object_quality,
  system_draw_mode,
  system_wire_mode,
  system_fast_mode,
  playback_speed,
  prompt_on_save,
  prompt_on_exit,
  mouse_driver
};
inline constexpr int setting_count = 10;

// A glyph of the user font: its line (kept because tokens refer into it) and its tokens.
struct FontGlyph {
  std::string text;
  language::TokenLine tokens;
};

using SettingField = std::array<char, setting_size>;
using DirectoryField = std::array<char, directory_size>;

struct Environment {
  std::array<SettingField, setting_count> settings{};
  DirectoryField work_directory{};
  DirectoryField video_directory{};
  std::array<platform::Rgb6, 16> colours{};  // role order
  ColorChart chart{};
  std::array<std::optional<FontGlyph>, 64> glyphs;  // character code - 32
  language::DrawState draw_state;

  // Not stored in any file: where the configuration was read, and where file work happens now
  // (the program never changes the process's own current directory).
  std::filesystem::path start_directory;
  std::filesystem::path current_directory;
};

// Text of a setting up to its terminator, and its first character (0 when empty).
std::string setting_text(const Environment& environment, Setting setting);
char setting_switch(const Environment& environment, Setting setting);
void set_setting(Environment& environment, Setting setting, std::string_view text);
std::string directory_text(const DirectoryField& field);
void set_directory(DirectoryField& field, std::string_view text);
// An integer reading of a numeric setting: skips blanks and tabs, takes a sign, stops at the
// first non-digit.
int setting_integer(const Environment& environment, Setting setting);

// Byte layouts. Decoding takes a prefix of any length: bytes not present are zero.
std::array<std::uint8_t, configuration_size> encode_configuration(const Environment& environment);
void decode_configuration(Environment& environment, std::span<const std::uint8_t> bytes);
std::array<std::uint8_t, color_chart_size> encode_color_chart(const ColorChart& chart);
ColorChart decode_color_chart(std::span<const std::uint8_t> bytes);
// The mark some editors put before a UTF-8 text; a font text may start with it.
inline constexpr std::string_view utf8_byte_order_mark = "\xEF\xBB\xBF";
// Fills the glyph slots from font text (lines end in LF or CR LF, a byte-order mark before them
// passed over); stops at the first line that is not a glyph line.
void decode_font(Environment& environment, std::string_view text);

// Reads KORVAND.CFG of directory into environment; false (and nothing changed) when it does not
// exist. Makes directory the start and current directory.
bool load_environment(Environment& environment, const std::filesystem::path& directory);
// Reads KORVAND.RGB, KORVAND.FNF of the current directory; false when the file cannot be opened.
bool load_color_chart(Environment& environment);
bool load_font(Environment& environment);

// Write KORVAND.CFG / KORVAND.RGB into the start directory, keeping the old file on failure.
bool write_configuration(const Environment& environment, std::string& error);
bool write_color_chart(const Environment& environment, std::string& error);

// Directory switching: each starts from the start directory.
void to_start_directory(Environment& environment);
void to_work_directory(Environment& environment);
void to_video_directory(Environment& environment);

// The defaults that `korvand init` writes and that the command line uses without KORVAND.CFG.
std::array<std::uint8_t, configuration_size> default_configuration();
std::array<std::uint8_t, color_chart_size> default_color_chart();
std::string_view default_font();
}  // namespace korvand::environment
