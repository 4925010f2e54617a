/*
 * Plays generated video files through play_videos on a headless machine and checks what stood on
 * the display before each command of a key script. SetUp makes a fresh directory and settings,
 * write_video fills it with solid-colour frames, and play runs one script and keeps copies of the
 * displays in seen. The tests then tell frames apart by pixel colour. Files must exist before
 * play, and a script needs enough keys to leave the program, or play returns false.
 */
#include "editors/playback_screen.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <optional>
#include <vector>

#include "editors/observed_machine.h"
#include "platform/files.h"
#include "video/graphics.h"
#include "video/screens.h"
#include "video/video_file.h"

namespace korvand::editors {
namespace {

namespace fs = std::filesystem;
using korvand::testing::ObservedMachine;
using korvand::testing::row_text;
using platform::DisplayMode;
using platform::VideoMemory;
using video::Screen;
using video::testing::text_at;

constexpr std::uint8_t text_colour = 255;  // "Object color": no frame uses it
// Choose the first file of the list, then Enter at "Videofile" and at the frames message.
constexpr const char* open_first = "key enter\nkey enter\nkey enter\nkey enter\n";

struct Playback : ::testing::Test {
  fs::path directory;
  environment::Environment environment;
  std::vector<VideoMemory> seen;  // the display before each script command

  void SetUp() override {
    directory = fs::temp_directory_path() /
                ("korvand-playback-" +
                 std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                 "-" + std::to_string(getpid()));
    // Frames are appended to a file, so a leftover from an earlier run would lengthen the new
    // videos.
    fs::remove_all(directory);
    fs::create_directories(directory / "MOVIES");
    environment.start_directory = directory;
    environment.current_directory = directory;
    environment::set_directory(environment.video_directory, "C:\\MOVIES");
    environment::set_setting(environment, environment::Setting::object_color, "255");
    speed(25);
  }
  void TearDown() override { fs::remove_all(directory); }

  void speed(int frames_a_second) {
    environment::set_setting(environment, environment::Setting::playback_speed,
                             std::to_string(frames_a_second));
  }

  static video::Palette palette(int shift) {
    video::Palette chart{};
    for (std::size_t i = 0; i < chart.size(); ++i) {
      chart[i] = {static_cast<std::uint8_t>((i + static_cast<std::size_t>(shift)) % 64), 1, 2};
    }
    return chart;
  }

  // Frame k shows the solid colour k % 250 + 1.
  fs::path write_video(const std::string& name, int frames) const {
    const fs::path path = directory / "MOVIES" / (name + ".VDO");
    for (int k = 0; k < frames; ++k) {
      Screen screen;
      // Colours run from 1 to 250, which leaves 0 for a screen with nothing drawn and 255 for the
      // texts; frame 250 has colour 1 again.
      screen.fill(static_cast<std::uint8_t>(k % 250 + 1));
      video::testing::TestChannel channel;
      // Each call adds one frame of 1200 bytes, so three frames give the 3600 bytes that the
      // frames message reports.
      EXPECT_EQ(video::write_key_frame(screen, palette(7), path, channel), 1200u);
    }
    return path;
  }

  // Runs playback from the main menu's screen; false when the keys ran out first.
  bool play(const std::string& script) {
    seen.clear();
    ObservedMachine machine(script, [&](const VideoMemory& video) { seen.push_back(video); });
    textui::Console console(machine);
    textui::init_text_screen(machine.video(), environment.colours);
    textui::draw_page(console.screen, 0);
    const VideoMemory before = machine.video();
    try {
      play_videos(console, environment);
    } catch (const platform::headless::ScriptEnded&) {
      // The display is not compared here, because playback was cut off in the middle and had no
      // chance to restore it.
      return false;
    }
    EXPECT_EQ(machine.video().mode, DisplayMode::text);
    for (int row = 5; row <= 43; ++row) {
      EXPECT_EQ(row_text(machine.video(), row), row_text(before, row)) << row;
    }
    return true;
  }

  // The pointers lead into seen, so they hold only until the next play, which clears it.
  std::vector<const VideoMemory*> graphics() const {
    std::vector<const VideoMemory*> shown;
    for (const VideoMemory& video : seen) {
      if (video.mode == DisplayMode::graphics) shown.push_back(&video);
    }
    return shown;
  }
  bool saw_row(int row, const std::string& text) const {
    return std::any_of(seen.begin(), seen.end(), [&](const VideoMemory& video) {
      return row_text(video, row).find(text) != std::string::npos;
    });
  }
};

// The frame shown: frame k is colour k % 250 + 1; nothing drawn yet is -1.
int shown_frame(const VideoMemory& video) {
  return video.pixels[160 * 320 + 100] - 1;
}

// Frames drawn between the graphics screens seen, counting steps forwards (or backwards) modulo
// the number of distinct pictures.
std::vector<int> frames_drawn(const std::vector<const VideoMemory*>& shown, int modulo,
                              int direction = 1) {
  std::vector<int> counts;
  int count = 0, last = -1;
  for (const VideoMemory* video : shown) {
    const int frame = shown_frame(*video);
    // Adding modulo brings a negative remainder back into range: from 199 to 0 with modulo 200
    // gives -199, then 1. As last starts at -1, a first frame 0 counts as one drawn. A jump of a
    // full modulo would count as nothing, so waits must be short enough to rule it out.
    if (frame >= 0) count += ((frame - last) * direction % modulo + modulo) % modulo;
    if (last < 0 && frame >= 0 && direction < 0) count = 1;
    last = frame < 0 ? last : frame;
    counts.push_back(count);
  }
  return counts;
}

TEST_F(Playback, ASinglePictureOpensInSingleStep) {
  write_video("ONE", 1);
  ASSERT_TRUE(play(std::string(open_first) + "key enter\nkey left\nkey right\nkey x\nkey esc\n"));
  // Four keys open the file and five follow. One display precedes each, so seen[k] is what the key
  // at position k answers.
  ASSERT_EQ(seen.size(), 9u);
  EXPECT_EQ(row_text(seen[0], 10, 28, 46), "Playback Video File");
  EXPECT_EQ(row_text(seen[0], 12, 28, 37), "C:\\MOVIES\\");
  EXPECT_EQ(row_text(seen[2], 40, 60, 72), "Videofile ONE");
  EXPECT_EQ(row_text(seen[2], 50, 1, 38), "<Enter>-Playback video <Esc>-Exit     ");
  EXPECT_EQ(row_text(seen[3], 40, 54, 72), "1 frames 1200 bytes");
  for (std::size_t k = 4; k <= 7; ++k) {
    const Screen& screen = seen[k].pixels;
    EXPECT_EQ(seen[k].mode, DisplayMode::graphics) << k;
    EXPECT_EQ(text_at(screen, 2, 2, text_colour, 10), "VIDEO: ONE") << k;
    EXPECT_EQ(text_at(screen, 125, 2, text_colour, 8), "FRAME: 0") << k;
    EXPECT_EQ(text_at(screen, 210, 2, text_colour, 16), "SIZE: 1200 BYTES") << k;
    EXPECT_EQ(screen[199 * 320 + 160], text_colour) << "outline " << k;
    EXPECT_EQ(shown_frame(seen[k]), 0) << k;
  }
  EXPECT_EQ(seen[4].colour_registers[10], (platform::Rgb6{17, 1, 2}));
  EXPECT_EQ(environment.chart, palette(7));  // the chart keeps the file's palette
  EXPECT_EQ(row_text(seen[8], 10, 28, 46), "Playback Video File");  // another key: the chooser
}

TEST_F(Playback, PromptsAndErrorsLeaveOrChooseAgain) {
  const fs::path path = write_video("FILM", 3);
  EXPECT_TRUE(play("key enter\nkey enter\nkey esc\n"));  // Esc at "Videofile"
  EXPECT_EQ(seen.size(), 3u);
  EXPECT_TRUE(play("key enter\nkey enter\nkey enter\nkey x\nkey esc\n"));  // and at the count
  EXPECT_EQ(row_text(seen[3], 40, 54, 72), "3 frames 3600 bytes");
  EXPECT_EQ(seen.size(), 5u);

  // After this message and after the version error one key is enough to leave; after the frame
  // error the chooser returns and needs its own Esc.
  EXPECT_TRUE(play("type nope\nkey enter\nkey x\n"));
  EXPECT_TRUE(saw_row(40, " File not found "));

  auto bytes = platform::read_file(path, 1 << 20).value();
  bytes[0] = 1;
  std::string error;
  ASSERT_TRUE(platform::write_file_atomically(path, bytes, error));
  EXPECT_TRUE(play("key enter\nkey enter\nkey x\n"));
  EXPECT_TRUE(saw_row(40, " File version error "));

  // The first byte is put back so that the version is accepted and only the 100 bytes missing from
  // the last frame can cause an error.
  bytes[0] = 2;
  bytes.resize(bytes.size() - 100);
  ASSERT_TRUE(platform::write_file_atomically(path, bytes, error));
  EXPECT_TRUE(play("key enter\nkey enter\nkey x\nkey esc\n"));
  EXPECT_EQ(row_text(seen[2], 40, 55, 74), " Video frame error  ");
  EXPECT_EQ(row_text(seen[3], 10, 28, 46), "Playback Video File");
}

// Each speed runs for 100 waits of 100 ms, so counts[10 * second] is the total after that many
// seconds, and the 101st display precedes the Esc. At speed 60 the 200 frames are played round
// three times.
TEST_F(Playback, TimedPlayShowsTheSpeedInFramesASecond) {
  write_video("RUN", 200);
  for (const int n : {1, 5, 9, 10, 25, 60}) {
    speed(n);
    std::string script = open_first;
    for (int k = 0; k < 100; ++k) script += "wait 100\n";
    ASSERT_TRUE(play(script + "key esc\n")) << n;
    const std::vector<int> counts = frames_drawn(graphics(), 200);
    ASSERT_EQ(counts.size(), 101u);
    for (int second = 1; second <= 10; ++second) {
      const int drawn = counts[static_cast<std::size_t>(10 * second)];
      // The timer counts 1193182 Hz where the divisor assumes 1190000: 0.27 % fast.
      EXPECT_GE(drawn, n * second - 1) << "speed " << n << " after " << second << " s";
      EXPECT_LE(drawn, n * second * 1.003 + 1) << "speed " << n << " after " << second << " s";
    }
  }
}

TEST_F(Playback, TimedPlayRunsThroughChunksAndBackwards) {
  write_video("LONG", 450);
  std::string script = open_first;
  for (int k = 0; k < 750; ++k) script += "wait 20\n";  // 15 seconds
  ASSERT_TRUE(play(script + "key esc\n"));
  const std::vector<int> forwards = frames_drawn(graphics(), 250);
  // 15 seconds at 25 frames a second make 375, short of the file's end. The modulo is 250 because
  // the colours repeat, so the step from frame 249 to 250 still counts as one.
  EXPECT_NEAR(forwards.back(), 375, 3);
  // A frame lasts 40 ms and a wait 20 ms, so a step of two between displays would mean a skipped
  // frame.
  for (std::size_t k = 1; k < forwards.size(); ++k) {
    ASSERT_LE(forwards[k] - forwards[k - 1], 1) << "no frame is left out, at " << k;
  }

  speed(10);
  script = std::string(open_first) + "key left\n";
  for (int k = 0; k < 30; ++k) script += "wait 100\n";
  ASSERT_TRUE(play(script + "key esc\n"));
  // shown[0] precedes the Left key and shown[1] the first wait, so shown[2] is the display after
  // 100 ms. The last index is 31, which is 29 steps later: frame 171.
  const auto shown = graphics();
  EXPECT_EQ(shown_frame(*shown[2]), 0);  // frame 0, then backwards within the chunk held
  EXPECT_EQ(shown_frame(*shown[3]), 199);
  EXPECT_EQ(shown_frame(*shown.back()), 200 - 29);
}

TEST_F(Playback, FreeRunningFollowsFrameAfterFrame) {
  write_video("FAST", 50);
  speed(0);
  std::string script = open_first;
  for (int k = 0; k < 60; ++k) script += "wait 0\n";
  script += "key left\n";
  for (int k = 0; k < 10; ++k) script += "wait 0\n";
  ASSERT_TRUE(play(script + "key esc\n"));
  const auto shown = graphics();
  ASSERT_EQ(shown.size(), 72u);
  for (std::size_t k = 1; k < 61; ++k) {
    EXPECT_EQ(shown_frame(*shown[k]), static_cast<int>(k) % 50) << k;
  }
  // Left is taken after shown[60], so the comparison starts where both displays come after it.
  // Adding 49 modulo 50 is one step back, and frame 0 leads to 49.
  for (std::size_t k = 62; k < shown.size(); ++k) {
    EXPECT_EQ(shown_frame(*shown[k]), (shown_frame(*shown[k - 1]) + 49) % 50) << k;
  }
}

TEST_F(Playback, SingleStepNumbersAllFramesOfALongFile) {
  write_video("LONG", 450);
  std::string script = open_first;
  for (int k = 0; k < 452; ++k) script += "key down\n";
  ASSERT_TRUE(play(script + "key up\nkey up\nkey esc\n"));
  std::vector<int> numbers;
  for (const VideoMemory* video : graphics()) {
    const std::string frame = text_at(video->pixels, 125, 2, text_colour, 10);
    // The display before the first Down carries no frame number and is skipped, so 455 displays
    // leave 454 numbers.
    if (frame.rfind("FRAME: ", 0) != 0) continue;
    const int number = std::stoi(frame.substr(7));
    numbers.push_back(number);
    EXPECT_EQ(shown_frame(*video), number % 250) << number;
    EXPECT_EQ(text_at(video->pixels, 210, 2, text_colour, 16), "SIZE: 1200 BYTES");
  }
  ASSERT_EQ(numbers.size(), 454u);
  // The first Down shows frame 0, so 450 of them reach frame 449 and the other two start over.
  for (int k = 0; k < 450; ++k) EXPECT_EQ(numbers[static_cast<std::size_t>(k)], k);
  // After the last chunk the numbers start again at 0; Up steps back within the chunk held.
  EXPECT_EQ(std::vector<int>(numbers.begin() + 450, numbers.end()),
            (std::vector<int>{0, 1, 0, 199}));
}

}  // namespace
}  // namespace korvand::editors
