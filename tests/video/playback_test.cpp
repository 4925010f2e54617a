/*
 * Checks playback from the speed setting to the drawn frame: the tick arithmetic, loading a file
 * in chunks of at most 200 frames, and stepping through a loaded chunk. The chunk tests write
 * solid-colour key frames to a temporary file, so one decoded pixel tells which frame was loaded.
 * Each load returns the offset to pass to the next one, and 0 once the file is used up. The tick
 * test needs no file, as its frames are encoded in memory.
 */
#include "video/playback.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include "video/screens.h"
#include "video/video_file.h"

namespace korvand::video {
namespace {

namespace fs = std::filesystem;
using testing::make_screen;
using testing::TestChannel;

TEST(PlaybackTiming, TicksAndDivisorFromTheSpeed) {
  // The divisor is 1190000 / (speed * ticks): speed 9 with 3 ticks gives 1190000 / 27. A speed of
  // zero or less gives divisor 0, and a huge speed, whose quotient would round down to 0, gives 1.
  const struct {
    int speed;
    int ticks_per_frame;
    int divisor;
  } cases[] = {
      {1, 21, 1190000 / 21},
      {2, 11, 1190000 / 22},
      {3, 7, 1190000 / 21},
      {9, 3, 1190000 / 27},
      {10, 2, 1190000 / 20},
      {25, 2, 1190000 / 50},
      {0, 2, 0},
      {-4, 2, 0},
      {99999999, 2, 1},
  };
  for (const auto& c : cases) {
    const PlaybackTiming timing = playback_timing(c.speed);
    EXPECT_EQ(timing.ticks_per_frame, c.ticks_per_frame) << c.speed;
    EXPECT_EQ(timing.divisor, c.divisor) << c.speed;
  }
}

struct Chunks : ::testing::Test {
  fs::path path;
  void SetUp() override {
    path = fs::temp_directory_path() /
           ("korvand-chunks-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".VDO");
    // Frames are appended to the file, so a leftover one would shift every count and offset.
    fs::remove(path);
  }
  void TearDown() override { fs::remove(path); }

  // Frame k is the solid colour k % 250 + 1: 1216 bytes a record.
  void write_frames(int count) const {
    Palette palette{};
    for (int k = 0; k < count; ++k) {
      TestChannel channel;
      const Screen screen = make_screen([k](int, int) { return k % 250 + 1; });
      // Each row is a 2-byte count and two 2-byte runs, 254 + 66 pixels: 6 bytes * 200 rows =
      // 1200, without the 16-byte record header.
      ASSERT_EQ(write_key_frame(screen, palette, path, channel), 1200u);
    }
  }
};

std::uint8_t colour_of(const VideoFrame& frame) {
  Screen screen{};
  draw_video_frame(screen, frame);
  return screen[0];
}

TEST_F(Chunks, A450FrameFileLoadsAs200And200And50) {
  write_frames(450);
  PlaybackVideo video;
  ChunkLoad load = load_video_chunk(path, 0, video);
  EXPECT_FALSE(load.damaged);
  EXPECT_EQ(video.count(), 200);
  EXPECT_EQ(video.total, 200 * 1200);
  EXPECT_EQ(load.next_offset, 200u * 1216);
  EXPECT_EQ(colour_of(video.frames[199]), 200);
  load = load_video_chunk(path, load.next_offset, video);
  EXPECT_EQ(video.count(), 200);
  EXPECT_EQ(colour_of(video.frames[0]), 201);
  EXPECT_EQ(load.next_offset, 400u * 1216);
  load = load_video_chunk(path, load.next_offset, video);
  EXPECT_EQ(video.count(), 50);
  // The last frame is k = 449, whose colour is 449 % 250 + 1 = 200.
  EXPECT_EQ(colour_of(video.frames[49]), 450 % 250);
  EXPECT_EQ(load.next_offset, 0u);
}

// A full chunk that ends exactly at the end of the file must give 0, not the file's size as an
// offset.
TEST_F(Chunks, ExactlyTwoHundredFramesAreOneChunk) {
  write_frames(200);
  PlaybackVideo video;
  const ChunkLoad load = load_video_chunk(path, 0, video);
  EXPECT_EQ(video.count(), 200);
  EXPECT_EQ(load.next_offset, 0u);
}

TEST_F(Chunks, EmptyRecordsArePassedOverAndDamageIsReported) {
  write_frames(2);
  {
    std::ofstream out(path, std::ios::binary | std::ios::app);
    const VideoFrame empty{0, 0, 320, 200, 0, {}};
    const auto header = encode_record_header(empty);
    out.write(reinterpret_cast<const char*>(header.data()), header.size());
  }
  write_frames(1);
  PlaybackVideo video;
  ChunkLoad load = load_video_chunk(path, 0, video);
  EXPECT_FALSE(load.damaged);
  EXPECT_EQ(video.count(), 3);

  // One missing byte spoils only the last record, yet the whole chunk is dropped, intact frames
  // included.
  fs::resize_file(path, fs::file_size(path) - 1);
  load = load_video_chunk(path, 0, video);
  EXPECT_TRUE(load.damaged);
  EXPECT_EQ(video.count(), 0);
  EXPECT_TRUE(load_video_chunk(path, 1u << 30, video).damaged);
  EXPECT_TRUE(load_video_chunk(path.string() + "X", 0, video).damaged);
}

PlaybackVideo solid_frames(int count) {
  PlaybackVideo video;
  TestChannel channel;
  for (int k = 0; k < count; ++k) {
    video.frames.push_back(encode_key_frame(make_screen([k](int, int) { return k + 1; }), channel));
  }
  return video;
}

TEST(PlaybackTick, AFrameEveryTicksPerFrameWrappingBothWays) {
  const PlaybackVideo video = solid_frames(3);
  for (const bool more : {false, true}) {
    for (const int direction : {1, -1}) {
      PlaybackState state;
      state.ticks_per_frame = 3;
      state.countdown = 3;
      state.direction = static_cast<std::int16_t>(direction);
      state.more_chunks = more;
      Screen screen{};
      TestChannel channel;
      std::vector<int> drawn;
      // Twelve ticks at 3 a frame draw on ticks 3, 6, 9 and 12. Both directions start with the
      // first frame.
      for (int tick = 1; tick <= 12; ++tick) {
        if (playback_tick(state, video, screen, channel)) drawn.push_back(screen[0]);
        // The end of a chunk is told once the play wraps, only when more chunks follow.
        if (tick == 9) {
          EXPECT_EQ(channel.code.has_value(), more) << direction;
        }
      }
      const std::vector<int> expected =
          direction == 1 ? std::vector<int>{1, 2, 3, 1} : std::vector<int>{1, 3, 2, 1};
      EXPECT_EQ(drawn, expected) << "direction " << direction << " more " << more;
      if (more) {
        // The channel keeps the first code raised, so nothing else was raised before the chunk's
        // end.
        EXPECT_EQ(channel.code, platform::error_code::chunk_end);
      }
    }
  }
}

}  // namespace
}  // namespace korvand::video
