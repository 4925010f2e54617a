/*
 * Replays a video file record by record onto one screen buffer and hands the picture to a callback
 * after each frame, keeping counts on the way. The buffer carries over from record to record, so
 * frames must be drawn in file order. Key frames are found by adding up the pixels of each row's
 * code words, without drawing them. Separate helpers turn a screen and its palette into an indexed
 * image.
 */
#include "cli/video_frames.h"

#include <cstddef>

#include "cli/file_checks.h"

#include "platform/platform.h"
#include "render/screen.h"
#include "video/video_file.h"

namespace korvand::cli {
namespace {

// Low byte first: 0x40 0x01 is 320. The caller makes sure that at + 1 is inside data.
std::uint16_t word_at(const std::vector<std::uint8_t>& data, std::size_t at) {
  return static_cast<std::uint16_t>(data[at] | data[at + 1] << 8);
}

// The pixels a row's code words cover, or -1 when one of them is a skip.
int covered_pixels(const std::vector<std::uint8_t>& data, std::size_t at, std::size_t end) {
  // A second byte of 0 means that as many pixel bytes follow as first says: 5, 0 covers 5 pixels
  // and moves at by 7 in all. Other second bytes but 255 are the count themselves, so 7, 20 covers
  // 20. The -1 for a skip is below the screen's width, which fails the row.
  int pixels = 0;
  while (at + 1 < end) {
    const std::uint8_t first = data[at];
    const std::uint8_t second = data[at + 1];
    at += 2;
    if (second == 255) return -1;
    if (second == 0) {
      pixels += first;
      at += first;
    } else {
      pixels += second;
    }
  }
  return pixels;
}

}  // namespace

bool is_key_frame(const video::VideoFrame& frame) {
  if (frame.offset != 0 || frame.width != render::screen_width ||
      frame.height != render::screen_height) {
    return false;
  }
  std::size_t at = 0;
  for (int row = 0; row < frame.height; ++row) {
    if (at + 2 > frame.data.size()) return false;
    const std::size_t length = word_at(frame.data, at);
    at += 2;
    if (covered_pixels(frame.data, at, at + length) < frame.width) return false;
    at += length;
  }
  return true;
}

bool read_video_pictures(const std::filesystem::path& path, VideoSummary& summary,
                         const std::function<bool(int, const video::Screen&)>& picture,
                         std::string& error) {
  summary = VideoSummary{};
  platform::QuietChannel channel;
  if (const auto problem = unreadable(path)) {
    error = *problem;
    return false;
  }
  video::FrameReader reader(path);
  if (reader.status() == video::FrameReader::Status::damaged) {
    error = "damaged: the header and palette are cut off after " +
            std::to_string(reader.file_size()) + " of " + std::to_string(video::file_header_size) +
            " bytes, no frames";
    return false;
  }
  if (reader.status() != video::FrameReader::Status::ok ||
      video::read_video_palette(summary.palette, path, channel) == 0) {
    error = "not a video file";
    return false;
  }
  video::Screen screen{};
  video::VideoFrame frame;
  for (;;) {
    // Taken before the read, so that damage is reported where the bad record starts.
    const std::uint64_t record_at = video::file_header_size + reader.position();
    const auto next = reader.read(frame);
    if (next == video::FrameReader::Next::end) return true;
    if (next != video::FrameReader::Next::frame) {
      if (next == video::FrameReader::Next::damaged) {
        // Records count from 1 in the message, empty ones included: after 3 frames and 1 empty
        // record the broken one is record 5.
        summary.damaged_at = record_at;
        error = "damaged from byte " + std::to_string(record_at) + ": record " +
                std::to_string(summary.frames + summary.empty_records + 1) +
                " is cut off or broken, " +
                (summary.frames == 0 ? std::string("no frame before it")
                 : summary.frames == 1
                     ? std::string("the frame before it is whole")
                     : "the " + std::to_string(summary.frames) + " frames before it are whole");
      } else {
        error = "out of memory";
      }
      return false;
    }
    if (frame.data.empty()) {
      // An empty record gets no number and no call, so the numbers given to picture have no gaps.
      ++summary.empty_records;
      continue;
    }
    if (is_key_frame(frame)) ++summary.key_frames;
    summary.line_data += frame.data.size();
    video::draw_video_frame(screen, frame);
    const int number = summary.frames++;
    // A stop asked for by the callback is a success; the summary then covers only the records up
    // to this frame.
    if (!picture(number, screen)) return true;
  }
}

std::vector<platform::Rgb8> palette_colours(const video::Palette& palette) {
  std::vector<platform::Rgb8> colours;
  colours.reserve(palette.size());
  for (const auto& c : palette) {
    colours.push_back(
        {platform::to_8bit(c.red), platform::to_8bit(c.green), platform::to_8bit(c.blue)});
  }
  return colours;
}

// Pixels stay palette indexes and are repeated, not blended: at scale 2, output row 3 and column 5
// come from screen row 1 and column 2.
platform::IndexedImage scaled_picture(const video::Screen& screen, const video::Palette& palette,
                                      int scale) {
  platform::IndexedImage image;
  image.width = render::screen_width * scale;
  image.height = render::screen_height * scale;
  image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
  image.palette = palette_colours(palette);
  std::size_t out = 0;
  for (int row = 0; row < image.height; ++row) {
    const std::size_t source = static_cast<std::size_t>(row / scale) * render::screen_width;
    for (int column = 0; column < image.width; ++column) {
      image.pixels[out++] = screen[source + column / scale];
    }
  }
  return image;
}

}  // namespace korvand::cli
