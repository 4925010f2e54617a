#include "cli/standard_streams.h"

#include <sys/stat.h>

#include <cstdio>
#include <iostream>

namespace korvand::cli {

bool is_null_device(const std::string& name) {
  if (name.empty() || is_standard_stream(name)) return false;
  struct stat given {};
  struct stat null {};
  return ::stat(name.c_str(), &given) == 0 && ::stat("/dev/null", &null) == 0 &&
         S_ISCHR(given.st_mode) && given.st_dev == null.st_dev && given.st_ino == null.st_ino;
}

std::optional<std::vector<std::uint8_t>> read_standard_input(std::size_t max_bytes) {
  std::vector<std::uint8_t> bytes;
  std::vector<std::uint8_t> chunk(1 << 16);
  for (;;) {
    const std::size_t got = std::fread(chunk.data(), 1, chunk.size(), stdin);
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(got));
    if (bytes.size() > max_bytes) return std::nullopt;
    if (got < chunk.size()) break;
  }
  if (std::ferror(stdin) != 0) return std::nullopt;
  return bytes;
}

bool write_picture_output(const std::string& output, const platform::IndexedImage& image,
                          std::string& error) {
  if (is_null_device(output)) return true;
  if (!is_standard_stream(output)) return platform::write_png(output, image, error);
  std::vector<std::uint8_t> bytes;
  if (!platform::encode_png(image, bytes, error)) return false;
  std::cout.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
  return true;
}

}  // namespace korvand::cli
