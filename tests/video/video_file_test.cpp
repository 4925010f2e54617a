/*
 * Exercises writing, probing, scanning and reading video files on a real disk. Each test works on
 * one path in its own temporary directory: it writes frames through the writers or stores raw
 * bytes, often a good file with one place changed, then reads the result back. The offsets used
 * throughout follow from the layout: a 784-byte header (16 bytes and a palette of 768), then for
 * each frame a 16-byte record header and its data. Failures are looked for in the TestChannel
 * given to each call, so a test takes a fresh channel where an earlier code would blur the result.
 */
#include "video/video_file.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <random>

#include "platform/files.h"
#include "video/screens.h"

namespace korvand::video {
namespace {

namespace fs = std::filesystem;
using testing::make_screen;
using testing::TestChannel;
using Bytes = std::vector<std::uint8_t>;

// Channels stay within 0 to 63. The shift moves only red, so palettes with different shifts differ
// in red alone: entry 0 has red 0 for shift 0 and red 5 for shift 5.
Palette ramp_palette(int shift) {
  Palette palette{};
  for (std::size_t i = 0; i < palette.size(); ++i) {
    palette[i] = {static_cast<std::uint8_t>((i + static_cast<std::size_t>(shift)) % 64),
                  static_cast<std::uint8_t>(i / 4), static_cast<std::uint8_t>(63 - i % 64)};
  }
  return palette;
}

// A solid frame has a known size: each row is a 2-byte count and two runs (254 + 66 pixels) of 2
// bytes, so 200 rows take 1200 bytes. The offsets in the tests below depend on this.
Screen solid(int colour) {
  return make_screen([colour](int, int) { return colour; });
}

struct VideoFiles : ::testing::Test {
  fs::path directory;
  fs::path path;

  void SetUp() override {
    // Test name and process id keep tests that run at the same time apart. The directory is
    // emptied first in case an earlier process with the same id left files; the video itself is
    // not created, so a test starts without one.
    directory = fs::temp_directory_path() /
                ("korvand-video-" +
                 std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                 "-" + std::to_string(getpid()));
    fs::remove_all(directory);
    fs::create_directories(directory);
    path = directory / "FILM.VDO";
  }
  void TearDown() override { fs::remove_all(directory); }

  // When read_file gives no value the result is an empty vector, so an unreadable file looks like
  // an empty one here.
  Bytes bytes() const { return platform::read_file(path, 1 << 26).value_or(Bytes{}); }
  void write(const Bytes& content) const {
    // Replaces the whole file. The stream closes when it goes out of scope, so the content has
    // been handed over before the caller opens the path again.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(content.data()),
              static_cast<std::streamsize>(content.size()));
  }
  // A file of frames of these solid colours.
  void write_solid_frames(std::initializer_list<int> colours) const {
    // Frames are appended to whatever the path already holds. A failed ASSERT leaves only this
    // helper, not the test that called it.
    for (int colour : colours) {
      TestChannel channel;
      ASSERT_EQ(write_key_frame(solid(colour), ramp_palette(0), path, channel), 1200u);
    }
  }
};

TEST_F(VideoFiles, KeyFramesWriteTheHeaderOnce) {
  TestChannel channel;
  EXPECT_EQ(write_key_frame(solid(7), ramp_palette(0), path, channel), 1200u);
  Bytes file = bytes();
  // Header, record header and data of one frame: 784 + 16 + 1200 = 2000 bytes.
  ASSERT_EQ(file.size(), 784u + 16 + 1200);
  const auto header = encode_file_header(ramp_palette(0));
  // The record header is little-endian: 64, 1 is the width 320, 200 the height, and 0xB0, 0x04 the
  // data size 1200. The data starts with row 0: a count of 4, then 254 and 66 pixels of colour 7.
  EXPECT_TRUE(std::equal(header.begin(), header.end(), file.begin()));
  EXPECT_EQ(Bytes(file.begin() + 784, file.begin() + 800),
            (Bytes{0, 0, 0, 0, 64, 1, 200, 0, 0, 0, 0, 0, 0xB0, 0x04, 0, 0}));
  EXPECT_EQ(Bytes(file.begin() + 800, file.begin() + 806), (Bytes{4, 0, 7, 254, 7, 66}));
  // A second frame with another palette appends its record only.
  EXPECT_EQ(write_key_frame(solid(8), ramp_palette(5), path, channel), 1200u);
  file = bytes();
  EXPECT_EQ(file.size(), 784u + 2 * (16 + 1200));
  EXPECT_TRUE(std::equal(header.begin(), header.end(), file.begin()));
  EXPECT_FALSE(channel.code);
  // The total counts frame data without headers, so two frames give 2 * 1200 and not 2 * 1216.
  std::uint32_t total = 0;
  EXPECT_EQ(probe_video(path, total), 2);
  EXPECT_EQ(total, 2400u);
}

TEST_F(VideoFiles, NothingIsWrittenWhenABreakIsPendingOrTheFrameTooLarge) {
  // With a key pending the writer returns 0 before it creates the file, so not even a header is
  // left behind.
  TestChannel user;
  user.user_key = true;
  EXPECT_EQ(write_key_frame(solid(1), ramp_palette(0), path, user), 0u);
  EXPECT_FALSE(fs::exists(path));

  write_solid_frames({1});
  const Bytes before = bytes();
  TestChannel channel;
  // One pixel of 1 and two of 2 need two code words, 4 bytes for every 3 pixels, which takes the
  // frame over the size limit. The file must keep its old bytes: a partly appended record would
  // damage the frames already there.
  const Screen busy = make_screen([](int x, int) { return x % 3 == 0 ? 1 : 2; });
  EXPECT_EQ(write_key_frame(busy, ramp_palette(0), path, channel), 0u);
  EXPECT_EQ(channel.code, platform::error_code::frame_error);
  EXPECT_EQ(bytes(), before);
}

TEST_F(VideoFiles, AFileThatCannotBeWrittenIsReported) {
  TestChannel channel;
  // The path names an existing directory, which cannot be opened as a file. The second case fails
  // because the parent directory does not exist and the writer does not create it.
  EXPECT_EQ(write_key_frame(solid(1), ramp_palette(0), directory, channel), 0u);
  EXPECT_EQ(channel.code, platform::error_code::frame_error);
  TestChannel missing_directory;
  write_key_frame(solid(1), ramp_palette(0), directory / "NONE" / "A.VDO", missing_directory);
  EXPECT_EQ(missing_directory.code, platform::error_code::frame_error);
}

TEST_F(VideoFiles, KeyAndDeltaFramesPlayBackInOrder) {
  // The fixed seed repeats the same random sequence on every run. Screen i differs from screen i -
  // 1 in at most 500 * i pixels, so the deltas grow from frame to frame.
  std::mt19937 rng(21);
  std::vector<Screen> screens{testing::random_screen(rng, 3)};
  for (int i = 1; i < 12; ++i) {
    Screen next = screens.back();
    for (int n = 0; n < 500 * i; ++n) {
      testing::pixel(next, static_cast<int>(rng() % 320), static_cast<int>(rng() % 200)) =
          static_cast<std::uint8_t>(rng());
    }
    screens.push_back(next);
  }
  TestChannel channel;
  // The key frame has to come first: it creates the file with its header, and the deltas after it
  // are coded against the screen before them.
  ASSERT_GT(write_key_frame(screens[0], ramp_palette(3), path, channel), 0u);
  for (std::size_t i = 1; i < screens.size(); ++i) {
    write_delta_frame(screens[i], screens[i - 1], path, channel);
  }
  ASSERT_FALSE(channel.code);
  std::uint32_t total = 0;
  ASSERT_EQ(probe_video(path, total), 12);
  Palette palette{};
  EXPECT_EQ(read_video_palette(palette, path, channel), 1);
  EXPECT_EQ(palette, ramp_palette(3));
  // The starting colour must not matter, since frame 0 covers the whole screen. From then on each
  // delta is drawn over the result of the one before, so skipping or reordering frames would break
  // the comparison.
  Screen shown = solid(99);
  std::uint32_t sizes = 0;
  for (int i = 0; i < 12; ++i) {
    const auto frame = read_video_frame(path, i, channel);
    ASSERT_TRUE(frame) << i;
    sizes += frame->size();
    draw_video_frame(shown, *frame);
    EXPECT_EQ(shown, screens[static_cast<std::size_t>(i)]) << "frame " << i;
  }
  EXPECT_EQ(sizes, total);
  EXPECT_FALSE(channel.code);
}

TEST_F(VideoFiles, DeltaFramesNeedAVideoFile) {
  TestChannel channel;
  // A delta does not start a file: it reports an error and leaves the path absent.
  write_delta_frame(solid(1), solid(2), path, channel);
  EXPECT_EQ(channel.code, platform::error_code::frame_error);
  EXPECT_FALSE(fs::exists(path));
}

TEST_F(VideoFiles, ProbeTellsMissingWrongVersionAndDamagedFiles) {
  write_solid_frames({1, 2, 3});
  const Bytes good = bytes();
  // Each change is made to a copy, so the cases do not affect one another.
  const auto with = [&](auto change) {
    Bytes b = good;
    change(b);
    return b;
  };
  struct Case {
    const char* name;
    Bytes content;
    int result;
  };
  // The version is the first two bytes, low byte first, so 0, 2 is not version 2, and a file too
  // short to hold both bytes counts as a wrong version and not as damaged. Setting byte 14 of a
  // record adds 65536 to its size, 1200 becoming 66736 in a file of 4432 bytes.
  const Case cases[] = {
      {"three frames", good, 3},
      {"version 1", with([](Bytes& b) { b[0] = 1; }), probe_wrong_version},
      {"version 2 in the high byte", with([](Bytes& b) {
         b[0] = 0;
         b[1] = 2;
       }),
       probe_wrong_version},
      {"empty", {}, probe_wrong_version},
      {"one byte", {2}, probe_wrong_version},
      {"header only", Bytes(good.begin(), good.begin() + 784), 0},
      {"short palette", Bytes(good.begin(), good.begin() + 500), probe_damaged},
      {"last record cut", Bytes(good.begin(), good.end() - 1), probe_damaged},
      {"half a record header", Bytes(good.begin(), good.begin() + 784 + 8), probe_damaged},
      {"size field past the end", with([](Bytes& b) { b[784 + 14] = 1; }), probe_damaged},
      {"size field beyond any frame", with([](Bytes& b) {
         b[784 + 12] = 0xFF;
         b[784 + 13] = 0xFF;
       }),
       probe_damaged},
  };
  for (const Case& c : cases) {
    write(c.content);
    // Starting from 99 shows that the probe sets the total itself, to 0 when it fails.
    std::uint32_t total = 99;
    EXPECT_EQ(probe_video(path, total), c.result) << c.name;
    EXPECT_EQ(total, c.result == 3 ? 3600u : 0u) << c.name;
  }
  fs::remove(path);
  std::uint32_t total = 99;
  EXPECT_EQ(probe_video(path, total), probe_missing);
  EXPECT_EQ(total, 0u);
  EXPECT_EQ(probe_video(directory, total), probe_missing);
}

// Where the whole records end, for cutting a damaged file back to them.
TEST_F(VideoFiles, ScanFindsTheWholeRecordsBeforeTheDamage) {
  write_solid_frames({1, 2, 3});
  const Bytes good = bytes();
  constexpr std::uint64_t record = 16 + 1200;
  Bytes second_size_past_end = good;
  second_size_past_end[784 + record + 14] = 1;
  struct Case {
    const char* name;
    Bytes content;
    int frames;
    std::uint64_t whole;
    bool cut_off;
  };
  // The whole length stops after the last complete record. With the second size damaged it is 784
  // + 1216 = 2000, although the bytes of two more frames follow. A file that ends just after its
  // header is complete with no frames, and so not cut off.
  const Case cases[] = {
      {"three frames", good, 3, 784 + 3 * record, false},
      {"header only", Bytes(good.begin(), good.begin() + 784), 0, 784, false},
      {"last record cut", Bytes(good.begin(), good.end() - 1), 2, 784 + 2 * record, true},
      {"half a record header", Bytes(good.begin(), good.begin() + 784 + 8), 0, 784, true},
      {"second size past the end", second_size_past_end, 1, 784 + record, true},
  };
  for (const Case& c : cases) {
    write(c.content);
    const VideoLayout layout = scan_video(path);
    EXPECT_EQ(layout.frames(), c.frames) << c.name;
    EXPECT_EQ(layout.whole_length, c.whole) << c.name;
    EXPECT_EQ(layout.cut_off(), c.cut_off) << c.name;
    EXPECT_EQ(layout.total, 1200u * static_cast<unsigned>(c.frames)) << c.name;
  }
  // A header cut inside the palette has no point to cut back to, so the status is checked instead
  // of a length.
  write(Bytes(good.begin(), good.begin() + 500));
  EXPECT_EQ(scan_video(path).status, FrameReader::Status::damaged);
}

TEST_F(VideoFiles, ReadingFramesByNumber) {
  write_solid_frames({10, 11, 12});
  TestChannel channel;
  for (int i = 0; i < 3; ++i) {
    const auto frame = read_video_frame(path, i, channel);
    ASSERT_TRUE(frame);
    Screen screen{};
    draw_video_frame(screen, *frame);
    EXPECT_EQ(screen, solid(10 + i));
  }
  EXPECT_FALSE(channel.code);
  // Frames are numbered from 0, so 3 is the first number past the end of this file. A bad number
  // and a missing file give different codes.
  for (int number : {3, -1, 1000}) {
    TestChannel past;
    EXPECT_FALSE(read_video_frame(path, number, past)) << number;
    EXPECT_EQ(past.code, platform::error_code::frame_error) << number;
  }
  TestChannel missing;
  EXPECT_FALSE(read_video_frame(directory / "NONE.VDO", 0, missing));
  EXPECT_EQ(missing.code, platform::error_code::file_not_found);
}

TEST_F(VideoFiles, BadFramesAreVideoFrameErrors) {
  write_solid_frames({4});
  const Bytes good = bytes();
  const auto with = [&](auto change) {
    Bytes b = good;
    change(b);
    return b;
  };
  // Offsets of the record header and of its data. Each row of the solid frame takes 6 bytes, so
  // row r starts at data + 6 * r.
  constexpr std::size_t record = 784, data = 800;
  struct Case {
    const char* name;
    Bytes content;
  };
  // Each case breaks one rule. The last row's count becomes 4 + 9 * 256 = 2308 with 4 bytes left;
  // two runs of 200 or two skips of 255 exceed 320 pixels; offset 0x0280 = 640 starts two rows
  // down, so 200 rows run off the screen; width 0x0141 is 321. The last case raises the size to
  // 1202 to match the file, leaving two bytes that belong to no row.
  const Case cases[] = {
      {"version 1", with([](Bytes& b) { b[0] = 1; })},
      {"truncated", Bytes(good.begin(), good.end() - 10)},
      {"a row's count past the data", with([&](Bytes& b) { b[data + 6 * 199 + 1] = 9; })},
      {"a run past the width", with([&](Bytes& b) {
         b[data + 3] = 200;
         b[data + 5] = 200;
       })},
      {"a skip past the width", with([&](Bytes& b) {
         b[data + 3] = 255;
         b[data + 2] = 255;
         b[data + 5] = 255;
         b[data + 4] = 255;
       })},
      {"rows past the screen", with([&](Bytes& b) {
         b[record + 8] = 0x80;
         b[record + 9] = 0x02;
       })},
      {"offset beyond 16 bits", with([&](Bytes& b) { b[record + 10] = 1; })},
      {"more rows than coded", with([&](Bytes& b) { b[record + 6] = 201; })},
      {"wider than the screen", with([&](Bytes& b) { b[record + 4] = 0x41; })},
      {"bytes after the last row",
       [&] {
         Bytes b = good;
         b[record + 12] += 2;
         b.insert(b.end(), {0, 0});
         return b;
       }()},
  };
  for (const Case& c : cases) {
    write(c.content);
    TestChannel channel;
    EXPECT_FALSE(read_video_frame(path, 0, channel)) << c.name;
    EXPECT_EQ(channel.code, platform::error_code::frame_error) << c.name;
  }
}

TEST_F(VideoFiles, PaletteReading) {
  Palette palette = ramp_palette(9);
  TestChannel missing;
  // A missing file also returns 1, so the code in the channel and not the result tells it from a
  // palette that was read. The palette passed in stays as it was.
  EXPECT_EQ(read_video_palette(palette, path, missing), 1);
  EXPECT_EQ(missing.code, platform::error_code::file_not_found);
  EXPECT_EQ(palette, ramp_palette(9));

  write_solid_frames({1});
  Bytes file = bytes();
  file[0] = 1;
  write(file);
  TestChannel channel;
  // A wrong version returns 0, sets no code and leaves the palette alone.
  EXPECT_EQ(read_video_palette(palette, path, channel), 0);
  EXPECT_EQ(palette, ramp_palette(9));
  file[0] = 2;
  // Byte 16 is the red of entry 0; 0xFF masked to six bits gives the 63 expected below.
  file[16] = 0xFF;  // outside the registers' range: its low six bits
  write(file);
  EXPECT_EQ(read_video_palette(palette, path, channel), 1);
  Palette expected = ramp_palette(0);
  expected[0].red = 63;
  EXPECT_EQ(palette, expected);
  // 700 bytes end inside the palette, which runs to byte 784. Like the wrong version, this returns
  // 0 without a code.
  write(Bytes(file.begin(), file.begin() + 700));
  EXPECT_EQ(read_video_palette(palette, path, channel), 0);
  EXPECT_FALSE(channel.code);
}

}  // namespace
}  // namespace korvand::video
