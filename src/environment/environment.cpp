// The Environment's fields and the byte layouts of its three files.

#include <algorithm>
#include <cstring>

#include "environment/environment.h"
#include "environment/fields.h"

namespace korvand::environment {
namespace {

constexpr std::size_t settings_offset = 0;
constexpr std::size_t work_offset = settings_offset + setting_count * setting_size;
constexpr std::size_t video_offset = work_offset + directory_size;
constexpr std::size_t colours_offset = video_offset + directory_size;
static_assert(colours_offset + 16 * 3 == configuration_size);
static_assert(256 * 3 == color_chart_size);

constexpr std::size_t max_font_line = 255;

// Bytes not present in a short file read as zero; an oversized file is cut.
template <std::size_t N>
std::array<std::uint8_t, N> zero_filled(std::span<const std::uint8_t> bytes) {
  std::array<std::uint8_t, N> padded{};
  std::copy_n(bytes.begin(), std::min(bytes.size(), N), padded.begin());
  return padded;
}

void put_colours(std::uint8_t* out, std::span<const platform::Rgb6> colours) {
  for (const platform::Rgb6& c : colours) {
    *out++ = c.red;
    *out++ = c.green;
    *out++ = c.blue;
  }
}

void get_colours(const std::uint8_t* in, std::span<platform::Rgb6> colours) {
  for (platform::Rgb6& c : colours) {
    c = {in[0], in[1], in[2]};
    in += 3;
  }
}

bool is_glyph_line(std::string_view line) {
  if (line.size() < 3) return false;
  const auto code = static_cast<unsigned char>(line[0]);
  return code >= 33 && code <= 95 && line[1] == ' ' && line[2] >= '0' && line[2] <= '9';
}

// The next line of text without its LF or CR LF, at most max_font_line characters of it; the
// rest of a longer line is dropped rather than read as a line of its own.
std::string_view next_line(std::string_view& text) {
  const std::size_t end = text.find('\n');
  std::string_view line = text.substr(0, end);
  text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line.substr(0, max_font_line);
}

}  // namespace

std::string setting_text(const Environment& environment, Setting setting) {
  return field_text(environment.settings[static_cast<std::size_t>(setting)]);
}

char setting_switch(const Environment& environment, Setting setting) {
  return environment.settings[static_cast<std::size_t>(setting)][0];
}

void set_setting(Environment& environment, Setting setting, std::string_view text) {
  set_field(environment.settings[static_cast<std::size_t>(setting)], text);
}

std::string directory_text(const DirectoryField& field) {
  return field_text(field);
}

void set_directory(DirectoryField& field, std::string_view text) {
  set_field(field, text);
}

int setting_integer(const Environment& environment, Setting setting) {
  const std::string text = setting_text(environment, setting);
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int value = 0;  // at most eight characters: no overflow
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = value * 10 + (text[i] - '0');
  return negative ? -value : value;
}

std::array<std::uint8_t, configuration_size> encode_configuration(const Environment& environment) {
  std::array<std::uint8_t, configuration_size> bytes{};
  std::memcpy(bytes.data() + settings_offset, environment.settings.data(),
              setting_count * setting_size);
  std::memcpy(bytes.data() + work_offset, environment.work_directory.data(), directory_size);
  std::memcpy(bytes.data() + video_offset, environment.video_directory.data(), directory_size);
  put_colours(bytes.data() + colours_offset, environment.colours);
  return bytes;
}

void decode_configuration(Environment& environment, std::span<const std::uint8_t> bytes) {
  const auto padded = zero_filled<configuration_size>(bytes);
  std::memcpy(environment.settings.data(), padded.data() + settings_offset,
              setting_count * setting_size);
  std::memcpy(environment.work_directory.data(), padded.data() + work_offset, directory_size);
  std::memcpy(environment.video_directory.data(), padded.data() + video_offset, directory_size);
  get_colours(padded.data() + colours_offset, environment.colours);
}

std::array<std::uint8_t, color_chart_size> encode_color_chart(const ColorChart& chart) {
  std::array<std::uint8_t, color_chart_size> bytes{};
  put_colours(bytes.data(), chart);
  return bytes;
}

// Values above 63 are kept as read: every consumer masks a register value to its six bits.
ColorChart decode_color_chart(std::span<const std::uint8_t> bytes) {
  const auto padded = zero_filled<color_chart_size>(bytes);
  ColorChart chart{};
  get_colours(padded.data(), chart);
  return chart;
}

void decode_font(Environment& environment, std::string_view text) {
  for (auto& slot : environment.glyphs) slot.reset();
  if (text.starts_with(utf8_byte_order_mark)) text.remove_prefix(utf8_byte_order_mark.size());
  while (!text.empty()) {
    const std::string_view line = next_line(text);
    if (!is_glyph_line(line)) break;
    auto& slot = environment.glyphs[static_cast<unsigned char>(line[0]) - 32u];
    if (slot) continue;
    // The tokens refer into the text they were made from, so they are made from the stored copy.
    FontGlyph glyph{std::string(line), {}};
    auto tokens = language::tokenize_line(glyph.text);
    if (!tokens) continue;  // no memory: the slot stays empty, as for any line not stored
    glyph.tokens = std::move(*tokens);
    slot = std::move(glyph);
  }
}

}  // namespace korvand::environment
