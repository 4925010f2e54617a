#pragma once
// A run of frame details in a directory of its own: the environment with the built-in
// settings and chart, a screen, a channel that can be made to hold a key, and the report.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "environment/environment.h"
#include "framelang/frame_details.h"
#include "language/draw_state.h"
#include "render/screen.h"
#include "video/screens.h"

namespace korvand::framelang::testing {

namespace fs = std::filesystem;

// A directory named after the running test, so that tests never share files.
inline fs::path test_directory() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "-" + info->name();
  std::replace(name.begin(), name.end(), '/', '-');
  return fs::temp_directory_path() / ("korvand-frames-" + std::to_string(getpid()) + "-" + name);
}

struct FrameRunTest : ::testing::Test {
  fs::path directory = test_directory();
  environment::Environment environment;
  render::Screen screen{};
  video::testing::TestChannel channel;
  language::DrawState draw_state;
  FrameHooks hooks;
  int end = -1;

  void SetUp() override {
    fs::remove_all(directory);
    fs::create_directories(directory);
    environment::decode_configuration(environment, environment::default_configuration());
    environment.chart = environment::decode_color_chart(environment::default_color_chart());
    environment.start_directory = directory;
    environment.current_directory = directory;
  }
  void TearDown() override { fs::remove_all(directory); }

  void run(const std::vector<std::string>& lines) {
    FrameInputs inputs{environment, screen, channel, draw_state, hooks};
    end = run_frame_details(lines, inputs);
  }

  // Pixel (x, y) as the language counts it: y from the bottom row up.
  std::uint8_t pixel(int x, int y) const {
    return screen[static_cast<std::size_t>((render::screen_height - 1 - y) * render::screen_width +
                                           x)];
  }
  // The first count pixels of the bottom row, where the tests leave their results.
  std::vector<int> results(std::size_t count) const {
    std::vector<int> values;
    for (std::size_t x = 0; x < count; ++x) values.push_back(pixel(static_cast<int>(x), 0));
    return values;
  }
  int code() const { return channel.code.value_or(0); }
};

}  // namespace korvand::framelang::testing
