#pragma once
// What playback does between the keys: frames held in chunks of up to 200, the timer rate that
// a playback speed asks for, and the tick that draws the next frame. The screens around it (the
// file chooser, the prompts, the waiting for keys) are editors/playback_screen.h.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/break_channel.h"
#include "video/video_format.h"

namespace korvand::video {

inline constexpr int chunk_frames = 200;

// The frames held in memory, one chunk at a time.
struct PlaybackVideo {
  std::string name;                // the file name without extension
  std::vector<VideoFrame> frames;  // at most chunk_frames
  std::int32_t total = 0;          // sum of the held frames' sizes

  int count() const { return static_cast<int>(frames.size()); }
};

struct ChunkLoad {
  std::uint64_t next_offset = 0;  // where the next chunk starts; 0 after the last chunk
  bool damaged = false;           // a record could not be read; nothing is held
};

// Fills video with the frames that start offset bytes into the file's frames. Records of size 0
// are passed over. The chunk ends after 200 frames, when memory runs out, or at the end of the
// file (next offset 0).
ChunkLoad load_video_chunk(const std::filesystem::path& path, std::uint64_t offset,
                           PlaybackVideo& video);

// The timer of continuous play, for a playback speed of frames a second.
struct PlaybackTiming {
  std::int16_t ticks_per_frame = 2;
  std::uint16_t divisor = 0;  // of the 1.19 MHz timer; 0 is the standard rate
};
// Speed 0 plays free-running (no timer); a negative speed plays at the standard rate.
PlaybackTiming playback_timing(int speed);

// What a single step returns in place of a key when it ran past a chunk: load the next one.
inline constexpr int next_chunk_code = 10;

// State shared between the main flow and the tick.
struct PlaybackState {
  std::int16_t current = 0;    // frame of the chunk to draw next
  std::int16_t direction = 1;  // +1 forwards, -1 backwards
  std::int16_t countdown = 0;  // ticks until the next frame is drawn
  std::int16_t ticks_per_frame = 2;
  bool more_chunks = false;  // the file holds more frames than the first chunk
};

// Steps current in the direction of play, wrapping within the chunk; a wrap of a video with
// more chunks raises platform::error_code::chunk_end.
void advance_frame(PlaybackState& state, int count, platform::BreakChannel& channel);
// One timer tick of continuous play: every ticks_per_frame ticks the current frame is drawn
// and play moves on. True when it drew.
bool playback_tick(PlaybackState& state, const PlaybackVideo& video, Screen& screen,
                   platform::BreakChannel& channel);

}  // namespace korvand::video
