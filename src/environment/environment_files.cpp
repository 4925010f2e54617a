// Reading and writing the Environment's files, and the directories that file work happens in.

#include "environment/environment.h"
#include "platform/files.h"

namespace korvand::environment {
namespace {

namespace fs = std::filesystem;

// Far more than 64 glyph lines of 255 characters; the font is read to its first non-glyph line,
// so a bigger file only has text after the glyphs that nobody reads.
constexpr std::size_t max_font_bytes = 1 << 20;

std::optional<std::vector<std::uint8_t>> read_current(const Environment& environment,
                                                      std::string_view name,
                                                      std::size_t max_bytes) {
  return platform::read_file(platform::find_file(environment.current_directory, name), max_bytes);
}

// A file that exists in another case ("korvand.cfg") is replaced, not joined by a second one.
bool write_start(const Environment& environment, std::string_view name,
                 std::span<const std::uint8_t> bytes, std::string& error) {
  return platform::write_file_atomically(platform::find_file(environment.start_directory, name),
                                         bytes, error);
}

}  // namespace

bool load_environment(Environment& environment, const fs::path& directory) {
  std::error_code ec;
  fs::path start = fs::absolute(directory, ec);
  if (ec) return false;
  start = start.lexically_normal();
  const auto bytes =
      platform::read_file(platform::find_file(start, configuration_file), configuration_size);
  if (!bytes) return false;
  environment.start_directory = start;
  environment.current_directory = start;
  decode_configuration(environment, *bytes);
  return true;
}

bool load_color_chart(Environment& environment) {
  const auto bytes = read_current(environment, color_chart_file, color_chart_size);
  if (!bytes) return false;
  environment.chart = decode_color_chart(*bytes);
  return true;
}

bool load_font(Environment& environment) {
  const auto bytes = read_current(environment, font_file, max_font_bytes);
  if (!bytes) return false;
  decode_font(environment,
              std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  return true;
}

bool write_configuration(const Environment& environment, std::string& error) {
  return write_start(environment, configuration_file, encode_configuration(environment), error);
}

bool write_color_chart(const Environment& environment, std::string& error) {
  return write_start(environment, color_chart_file, encode_color_chart(environment.chart), error);
}

void to_start_directory(Environment& environment) {
  environment.current_directory = environment.start_directory;
}

void to_work_directory(Environment& environment) {
  to_start_directory(environment);
  environment.current_directory = platform::resolve_directory(
      environment.start_directory, directory_text(environment.work_directory));
}

void to_video_directory(Environment& environment) {
  to_start_directory(environment);
  environment.current_directory = platform::resolve_directory(
      environment.start_directory, directory_text(environment.video_directory));
}

}  // namespace korvand::environment
