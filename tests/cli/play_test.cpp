#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include "cli/test_video.h"
#include "editors/play_one.h"
#include "platform/headless/headless_machine.h"

namespace korvand::editors {
namespace {

namespace fs = std::filesystem;
namespace headless = platform::headless;

// Single steps leave the information line's outline where a delta frame does not redraw, as the
// playback screen does; the pictures are compared inside it.
bool same_inside_outline(const video::Screen& a, const video::Screen& b) {
  for (int y = 1; y < render::screen_height - 1; ++y) {
    for (int x = 1; x < render::screen_width - 1; ++x) {
      const auto at = static_cast<std::size_t>(y * render::screen_width + x);
      if (a[at] != b[at]) return false;
    }
  }
  return true;
}

struct PlayOne : ::testing::Test {
  fs::path path = fs::temp_directory_path() / ("korvand-play-" + std::to_string(getpid()) + ".VDO");
  std::vector<video::Screen> screens = cli::testing::test_screens();
  environment::Environment environment;

  void SetUp() override {
    ASSERT_TRUE(cli::testing::write_test_video(path, screens));
    environment::decode_configuration(environment, environment::default_configuration());
  }
  void TearDown() override { fs::remove(path); }

  std::unique_ptr<headless::HeadlessMachine> machine(const std::string& keys) {
    std::string error;
    auto script = headless::parse_key_script(keys, error);
    EXPECT_TRUE(script) << error;
    return std::make_unique<headless::HeadlessMachine>(std::move(*script),
                                                       platform::LocalTime{2026, 1, 1});
  }
};

TEST_F(PlayOne, PlaysInTheFilesColoursUntilEsc) {
  for (const char* speed : {"0", "10"}) {
    SCOPED_TRACE(speed);
    // Backwards, deltas land on the wrong pictures until play comes round to the key frame.
    environment::set_setting(environment, environment::Setting::playback_speed, speed);
    auto m = machine(
        "wait 700\nkey down\nkey down\nkey up\nkey left\nwait 300\nkey right\nwait 1000\n"
        "key esc\n");
    std::string error;
    ASSERT_TRUE(play_one_video(*m, environment, path, error)) << error;
    EXPECT_TRUE(m->script_used_up());
    EXPECT_EQ(m->video().colour_registers, cli::testing::test_palette());
    EXPECT_TRUE(std::any_of(screens.begin(), screens.end(), [&m](const video::Screen& screen) {
      return same_inside_outline(screen, m->video().pixels);
    }));
  }
}

TEST_F(PlayOne, StepsFrameByFrame) {
  // Play stops at the first key before a frame is due; each Down then shows the next frame.
  environment::set_setting(environment, environment::Setting::playback_speed, "1");
  auto m = machine("key down\nkey down\nkey esc\n");
  std::string error;
  ASSERT_TRUE(play_one_video(*m, environment, path, error)) << error;
  EXPECT_TRUE(same_inside_outline(m->video().pixels, screens[1]));
}

TEST_F(PlayOne, AOneFrameFileOpensInSingleStep) {
  ASSERT_TRUE(cli::testing::write_test_video(path, {screens[2]}));
  // The script ends while the picture waits for a key: the screen as the user sees it then.
  auto m = machine("");
  std::string error;
  EXPECT_THROW(play_one_video(*m, environment, path, error), platform::InputEnded);
  const auto& pixels = m->video().pixels;
  const std::size_t strip = 10 * render::screen_width;
  EXPECT_FALSE(std::equal(pixels.begin(), pixels.begin() + strip, screens[2].begin()))
      << "no information line";
  video::Screen below = screens[2];
  std::copy(pixels.begin(), pixels.begin() + strip, below.begin());
  EXPECT_TRUE(same_inside_outline(pixels, below));
}

TEST_F(PlayOne, AFileThatIsNoVideoIsRefused) {
  auto m = machine("key esc\n");
  std::string error;
  EXPECT_FALSE(play_one_video(*m, environment, path.string() + ".missing", error));
  EXPECT_EQ(error, "not a playable video file");
}

}  // namespace
}  // namespace korvand::editors
