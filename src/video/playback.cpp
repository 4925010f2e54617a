#include "video/playback.h"

#include <new>

#include "video/video_file.h"

namespace korvand::video {
namespace {

// The timer's input clock as the speed formula counts it.
constexpr double timer_hz = 1190000.0;
constexpr int fast_speed = 10;  // from here on a frame takes two ticks

}  // namespace

ChunkLoad load_video_chunk(const std::filesystem::path& path, std::uint64_t offset,
                           PlaybackVideo& video) {
  video.frames.clear();
  video.total = 0;
  FrameReader reader(path);
  if (!reader.seek(offset)) return {0, true};
  const auto damaged = [&] {
    video.frames.clear();
    video.total = 0;
    return ChunkLoad{0, true};
  };
  for (;;) {
    // The end of the file is tested before the chunk's size, so that a video of exactly 200
    // frames is one chunk and the last chunk of a longer one leads back to the first.
    if (reader.at_end()) return {0, false};
    const std::uint64_t start = reader.position();
    if (video.count() == chunk_frames) return {start, false};
    VideoFrame frame;
    switch (reader.read(frame)) {
      case FrameReader::Next::end:
        return {0, false};
      case FrameReader::Next::damaged:
        return damaged();
      case FrameReader::Next::out_of_memory:
        return {start, false};
      case FrameReader::Next::frame:
        break;
    }
    if (frame.data.empty()) continue;
    const std::uint16_t size = frame.size();
    try {
      video.frames.push_back(std::move(frame));
    } catch (const std::bad_alloc&) {
      return {start, false};
    }
    video.total += size;
  }
}

PlaybackTiming playback_timing(int speed) {
  PlaybackTiming timing;
  if (speed <= 0) return timing;
  if (speed < fast_speed) timing.ticks_per_frame = static_cast<std::int16_t>(20 / speed + 1);
  const double divisor = timer_hz / (static_cast<double>(timing.ticks_per_frame) * speed);
  // Beyond what the timer can tick, the fastest rate it has (a divisor of 0 would be slowest).
  timing.divisor = static_cast<std::uint16_t>(divisor < 1.0 ? 1.0 : divisor);
  return timing;
}

void advance_frame(PlaybackState& state, int count, platform::BreakChannel& channel) {
  state.current = static_cast<std::int16_t>(state.current + state.direction);
  if (state.current >= count) {
    state.current = 0;
    if (state.more_chunks) channel.raise(platform::error_code::chunk_end);
  }
  if (state.current < 0) {
    state.current = static_cast<std::int16_t>(count - 1);
    if (state.more_chunks) channel.raise(platform::error_code::chunk_end);
  }
}

bool playback_tick(PlaybackState& state, const PlaybackVideo& video, Screen& screen,
                   platform::BreakChannel& channel) {
  if (video.frames.empty() || --state.countdown > 0) return false;
  draw_video_frame(screen, video.frames[static_cast<std::size_t>(state.current)]);
  advance_frame(state, video.count(), channel);
  state.countdown = state.ticks_per_frame;
  return true;
}

}  // namespace korvand::video
