#pragma once
// "-" for a file the command line names: standard input where one file is read, standard output
// where one is written.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/picture.h"

namespace korvand::cli {

inline bool is_standard_stream(std::string_view name) {
  return name == "-";
}

// The null device (/dev/null itself, or a link to it) as an output: the command
// does all its work and checks, and throws the result away, for a dry run. Never saved to: a
// temporary beside it would be made in /dev and renamed over the device.
bool is_null_device(const std::string& name);

// What messages call a text read from standard input.
inline constexpr std::string_view standard_input_name = "<stdin>";

// All of standard input, up to max_bytes; none when it cannot be read or holds more, or when a
// stopping signal comes while it waits.
std::optional<std::vector<std::uint8_t>> read_standard_input(std::size_t max_bytes);

// The picture as PNG into the file, or onto standard output for "-" (main checks that it was
// all written).
bool write_picture_output(const std::string& output, const platform::IndexedImage& image,
                          std::string& error);

}  // namespace korvand::cli
