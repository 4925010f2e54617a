#pragma once
// Pieces of the export subcommand that its tests check.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "environment/environment.h"
#include "platform/picture.h"

namespace korvand::cli {

// The rate videos play at with these settings: the "Playback speed" in frames a second, or the
// standard timer's pace (two ticks a frame) when it is 0 ("as fast as they can be drawn").
double playback_frames_per_second(const environment::Environment& environment);

struct ExportOptions;
// For -v: "export: frame N what" on stderr, N counted from 0.
void tell_frame(const ExportOptions& options, int number, std::string_view what);

// frame0000.png for frame 0, numbered like COUNT: in frame order when sorted by name.
std::string frame_file_name(int number);
// The numbers of the pictures named so in directory, in order.
std::vector<int> frame_numbers_in(const std::filesystem::path& directory);
// 8-bit red, green, blue a pixel, through the image's palette.
std::vector<std::uint8_t> rgb_pixels(const platform::IndexedImage& image);

}  // namespace korvand::cli
