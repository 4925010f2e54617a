#pragma once
// A video file's pictures one after another, as playback shows them: each record drawn over the
// picture the records before it left.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/picture.h"
#include "video/video_format.h"

namespace korvand::cli {

struct VideoSummary {
  video::Palette palette{};
  int frames = 0;         // pictures shown: records with line data
  int key_frames = 0;     // of those, frames that set every pixel of the screen
  int empty_records = 0;  // records without line data, which playback passes over
  std::uint64_t line_data = 0;
  // The file offset of the first record that is cut off or broken; the frames before it were
  // read.
  std::optional<std::uint64_t> damaged_at;
};

// Calls picture for every frame in order, with its number from 0; picture returns false to stop.
// False with a message when the file is missing, not a video file or damaged; on damage after
// the header the frames before it have been given, and summary.damaged_at says where it starts.
bool read_video_pictures(const std::filesystem::path& path, VideoSummary& summary,
                         const std::function<bool(int, const video::Screen&)>& picture,
                         std::string& error);

// True when the frame sets every pixel of the whole screen.
bool is_key_frame(const video::VideoFrame& frame);

// The picture enlarged scale times in both directions, one pixel a block, with the palette.
platform::IndexedImage scaled_picture(const video::Screen& screen, const video::Palette& palette,
                                      int scale);
std::vector<platform::Rgb8> palette_colours(const video::Palette& palette);

}  // namespace korvand::cli
