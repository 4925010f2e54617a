/*
 * Loads and saves the three document kinds as whole files and settles which file stands for a
 * name. Reading goes through one template that fetches the bytes and hands them to the decoder of
 * the kind; writing encodes the document first and passes the bytes to the atomic write. Nothing
 * is kept between calls, so each one sees the folder as it is at that moment.
 */
#include "documents/document_files.h"

#include <optional>
#include <vector>

#include "platform/files.h"

namespace korvand::documents {
namespace {

namespace fs = std::filesystem;

// No file the system writes is larger: 30 full parts, every other section full, 255-character
// lines and the largest image. Anything beyond is not read.
constexpr std::size_t line_bytes = 2 + max_line_length;
constexpr std::size_t max_file_size =
    200 + max_parts * (32 + 2 + max_group_lines * line_bytes) +
    (max_action_lines + max_camera_lines + max_light_lines) * line_bytes +
    environment::color_chart_size + 4 + video::max_frame_data;

// A failed read returns before decode runs, so document is untouched. For bytes that were read but
// refused, that promise rests on decode, which also fills error.
template <typename Document, typename Decode>
bool read_document(const fs::path& path, Document& document, std::string& error, Decode decode) {
  const std::optional<std::vector<std::uint8_t>> bytes = platform::read_file(path, max_file_size);
  if (!bytes) {
    error = "the file cannot be read";
    return false;
  }
  return decode(*bytes, document, error);
}

}  // namespace

ObjectSource find_object_source(const fs::path& directory, std::string_view name) {
  const std::string binary_name = std::string(name) + "." + std::string(object_extension);
  const fs::path binary = directory / binary_name;
  const fs::path text = directory / (binary_name + ".txt");
  // The overloads taking ec do not throw; a query that fails yields false, so that file counts as
  // absent.
  std::error_code ec;
  const bool has_binary = fs::is_regular_file(binary, ec);
  const bool has_text = fs::is_regular_file(text, ec);
  if (!has_text) return {has_binary ? binary : fs::path(), false, false};
  if (!has_binary) return {text, true, false};
  // Both files exist from here on. A time that cannot be read decides for the binary, and so do
  // equal times: text saved at 10:00:05 wins over a binary of 10:00:04, not over one of 10:00:05.
  const auto binary_time = fs::last_write_time(binary, ec);
  if (ec) return {binary, false, false};
  const auto text_time = fs::last_write_time(text, ec);
  if (ec || text_time <= binary_time) return {binary, false, false};
  return {text, true, true};
}

fs::path document_path(const fs::path& directory, std::string_view name,
                       std::string_view extension) {
  std::string file(name);
  file += '.';
  file += extension;
  return platform::find_file(directory, file);
}

bool read_object_file(const fs::path& path, ObjectDocument& document, std::string& error) {
  return read_document(path, document, error, decode_object_file);
}

bool read_animation_file(const fs::path& path, AnimationDocument& document, std::string& error) {
  return read_document(path, document, error, decode_animation_file);
}

bool read_frame_file(const fs::path& path, FrameDocument& document, std::string& error) {
  return read_document(path, document, error, decode_frame_file);
}

bool write_object_file(const fs::path& path, const ObjectDocument& document, std::string& error) {
  return platform::write_file_atomically(path, encode_object_file(document), error);
}

bool write_animation_file(const fs::path& path, const AnimationDocument& document,
                          std::string& error) {
  return platform::write_file_atomically(path, encode_animation_file(document), error);
}

bool write_frame_file(const fs::path& path, const FrameDocument& document, std::string& error) {
  return platform::write_file_atomically(path, encode_frame_file(document), error);
}

}  // namespace korvand::documents
