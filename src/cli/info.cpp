// korvand info VIDEO: what a video file holds.

#include <algorithm>
#include <bitset>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "cli/commands.h"
#include "cli/video_frames.h"

namespace korvand::cli {

int run_info(const InfoOptions& options) {
  const std::filesystem::path path = options.video;
  VideoSummary summary;
  std::bitset<256> used;
  std::string error;
  std::vector<std::string> frame_lines;
  auto previous = std::make_unique<video::Screen>();
  const bool ok = read_video_pictures(
      path, summary,
      [&](int number, const video::Screen& screen) {
        for (const auto pixel : screen) used.set(pixel);
        if (options.verbose) {
          std::size_t changed = 0;
          for (std::size_t i = 0; i < screen.size(); ++i) changed += screen[i] != (*previous)[i];
          frame_lines.push_back("frame " + std::to_string(number) + ": " + std::to_string(changed) +
                                " pixels changed");
          *previous = screen;
        }
        return true;
      },
      error);
  // A damaged file is described up to the damage, and then the damage.
  if (!ok && !summary.damaged_at) return fail_in(path.string(), error);
  std::set<std::tuple<int, int, int>> distinct;
  for (const auto& c : summary.palette) distinct.insert({c.red, c.green, c.blue});
  std::error_code ec;
  const auto bytes = std::filesystem::file_size(path, ec);
  if (options.quiet) {
    std::cout << summary.frames << "\n";
    if (!ok) return fail_in(path.string(), error);
    return exit_success;
  }
  std::cout << path.string() << "\n"
            << "frames: " << summary.frames << " (" << summary.key_frames << " key, "
            << summary.frames - summary.key_frames << " delta)";
  if (summary.empty_records > 0) std::cout << ", " << summary.empty_records << " empty records";
  std::cout << "\nbytes: " << bytes << " (" << summary.line_data << " of line data)\n"
            << "palette: " << distinct.size() << " distinct colours in 256 entries; the frames use "
            << used.count() << " of them\n";
  for (const std::string& line : frame_lines) std::cout << line << "\n";
  if (!ok) return fail_in(path.string(), error);
  return exit_success;
}

}  // namespace korvand::cli
