// korvand info VIDEO: what a video file holds, and how long it plays with these settings.

#include <algorithm>
#include <array>
#include <cstdio>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "cli/commands.h"
#include "cli/export.h"
#include "cli/faults.h"
#include "cli/interrupt.h"
#include "cli/video_frames.h"
#include "platform/cp437.h"
#include "render/screen.h"

namespace korvand::cli {
namespace {

// What one run finds out about a video, gathered in full before printing so that the text and JSON
// forms show the same values.
struct Facts {
  std::string file;
  VideoSummary summary;
  std::uintmax_t bytes = 0;
  std::size_t distinct = 0;
  std::size_t used = 0;
  double fps = 0;
  std::string damage;  // empty for a sound file
};

// Fixed notation with the given number of decimals, rounded and without an exponent: 18.2 with 3
// digits is "18.200".
std::string number(double value, int digits) {
  std::ostringstream text;
  text.setf(std::ios::fixed);
  text.precision(digits);
  text << value;
  return text.str();
}

// Frames that are not key frames are counted as delta frames. The duration is derived from the
// playback setting: 91 frames at 18.2 a second last 5.00 s.
void print_text(const Facts& f) {
  const VideoSummary& s = f.summary;
  std::cout << f.file << "\n"
            << "frames: " << s.frames << " (" << s.key_frames << " key, " << s.frames - s.key_frames
            << " delta)";
  if (s.empty_records > 0) std::cout << ", " << s.empty_records << " empty records";
  std::cout << "\nsize: " << render::screen_width << " × " << render::screen_height << " pixels\n"
            << "frame rate: " << number(f.fps, 1) << " frames/s (the Playback speed setting)\n"
            << "duration: " << number(s.frames / f.fps, 2) << " s\n"
            << "bytes: " << f.bytes << " (" << s.line_data << " of line data)\n"
            << "palette: " << f.distinct << " distinct colours in 256 entries; the frames use "
            << f.used << " of them\n";
}

// One object on one line. The damage is an unquoted null for a sound file, otherwise the reader's
// message as a JSON string.
void print_json(const Facts& f) {
  const VideoSummary& s = f.summary;
  std::cout << "{\"file\": " << json_string(f.file) << ", \"frames\": " << s.frames
            << ", \"key_frames\": " << s.key_frames
            << ", \"delta_frames\": " << s.frames - s.key_frames
            << ", \"empty_records\": " << s.empty_records << ", \"width\": " << render::screen_width
            << ", \"height\": " << render::screen_height
            << ", \"frames_per_second\": " << number(f.fps, 3)
            << ", \"duration_seconds\": " << number(s.frames / f.fps, 3)
            << ", \"bytes\": " << f.bytes << ", \"line_data_bytes\": " << s.line_data
            << ", \"distinct_colours\": " << f.distinct << ", \"colours_used\": " << f.used
            << ", \"damage\": " << (f.damage.empty() ? "null" : json_string(f.damage)) << "}\n";
}

}  // namespace

// Collects everything in a single pass over the frames, then prints in the chosen form. JSON takes
// precedence over quiet, and the lines per frame appear only in the text form.
int run_info(const InfoOptions& options) {
  const std::filesystem::path path = options.video;
  Facts facts;
  facts.file = path.string();
  std::array<bool, 256> used{};  // a byte a colour: marked at every pixel, cheaper than a bit
  std::string error;
  std::vector<std::string> frame_lines;
  auto previous = std::make_unique<video::Screen>();
  const bool ok = read_video_pictures(
      path, facts.summary,
      [&](int number, const video::Screen& screen) {
        // Pixels are palette indices, so each one marks its entry directly.
        for (const auto pixel : screen) used[pixel] = true;
        if (options.verbose) {
          std::size_t changed = 0;
          // Each comparison adds 0 or 1. The first frame is compared with the initial contents of
          // previous, later ones with the frame before.
          for (std::size_t i = 0; i < screen.size(); ++i) changed += screen[i] != (*previous)[i];
          frame_lines.push_back("frame " + std::to_string(number) + ": " + std::to_string(changed) +
                                " pixels changed");
          *previous = screen;
        }
        // Returning false ends the reading at the first interrupt.
        return interrupt_count() == 0;
      },
      error);
  // Comes before the test of ok, so that a reading stopped by a signal is told as interrupted,
  // with its own exit status.
  if (interrupt_count() > 0) return fail_in(path.string(), "interrupted", exit_interrupted);
  // A damaged file is described up to the damage, and then the damage.
  if (!ok && !facts.summary.damaged_at) return fail_in(path.string(), error);
  // The set merges palette entries of equal colour: 256 entries that are all black count as one.
  std::set<std::tuple<int, int, int>> distinct;
  for (const auto& c : facts.summary.palette) distinct.insert({c.red, c.green, c.blue});
  facts.distinct = distinct.size();
  // Counts entries, not colours: two used entries of the same colour count twice here but once in
  // distinct.
  facts.used = static_cast<std::size_t>(std::count(used.begin(), used.end(), true));
  std::error_code ec;
  facts.bytes = std::filesystem::file_size(path, ec);
  facts.fps = playback_frames_per_second(load_settings());
  if (!ok) facts.damage = error;
  if (options.format == "json") {
    print_json(facts);
  } else if (options.quiet) {
    std::cout << facts.summary.frames << "\n";
  } else {
    print_text(facts);
    for (const std::string& line : frame_lines) std::cout << line << "\n";
  }
  // The description is already on standard output; the damage still makes the command fail, so
  // scripts can notice it.
  if (!ok) return fail_in(path.string(), error);
  return exit_success;
}

}  // namespace korvand::cli
