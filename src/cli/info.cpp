// korvand info VIDEO: what a video file holds.

#include <algorithm>
#include <bitset>
#include <iostream>
#include <memory>
#include <set>
#include <tuple>

#include "cli/commands.h"
#include "cli/video_frames.h"

namespace korvand::cli {
namespace {}  // namespace

// Runs once through the file, gathering the summary and the palette indices the pictures use, then
// prints both. A damaged file still gets its report on standard output before the failure is
// returned; one that fails without a known damage point gets the error alone.
int run_info(const std::filesystem::path& path) {
  VideoSummary summary;
  std::bitset<256> used;
  std::string error;
  const bool ok = read_video_pictures(
      path, summary,
      [&used](int, const video::Screen& screen) {
        for (const auto pixel : screen) used.set(pixel);
        return true;
      },
      error);
  // A damaged file is described up to the damage, and then the damage.
  if (!ok && !summary.damaged_at) return fail(path.string() + ": " + error);
  // Colours are compared by value, while used counts indices: two entries with the same red, green
  // and blue are one distinct colour but can count as two used entries.
  std::set<std::tuple<int, int, int>> distinct;
  for (const auto& c : summary.palette) distinct.insert({c.red, c.green, c.blue});
  std::error_code ec;
  const auto bytes = std::filesystem::file_size(path, ec);
  std::cout << path.string() << "\n"
            << "frames: " << summary.frames << " (" << summary.key_frames << " key, "
            << summary.frames - summary.key_frames << " delta)";
  if (summary.empty_records > 0) std::cout << ", " << summary.empty_records << " empty records";
  std::cout << "\nbytes: " << bytes << " (" << summary.line_data << " of line data)\n"
            << "palette: " << distinct.size() << " distinct colours in 256 entries; the frames use "
            << used.count() << " of them\n";
  if (!ok) return fail(path.string() + ": " + error);
  return exit_success;
}

}  // namespace korvand::cli
