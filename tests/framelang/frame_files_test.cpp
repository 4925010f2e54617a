// The statements that reach files: LOAD, OVERLAY, SAVE [DELTA], DELETE, LOADCHART, SAVECHART,
// and where each kind of file goes.

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "cli/test_video.h"
#include "cli/video_frames.h"
#include "framelang/frame_fixture.h"
#include "platform/files.h"
#include "video/video_file.h"

namespace korvand::framelang {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;
using testing::FrameRunTest;

// "K" for a key frame and "D" for a delta frame, one letter a frame of the file.
std::string frame_kinds(const fs::path& path) {
  std::string kinds;
  for (int n = 0;; ++n) {
    video::testing::TestChannel channel;
    const auto frame = video::read_video_frame(path, n, channel);
    if (!frame) break;
    kinds += cli::is_key_frame(*frame) ? 'K' : 'D';
  }
  return kinds;
}

// What playback shows of the file, picture by picture.
std::vector<render::Screen> played(const fs::path& path) {
  std::vector<render::Screen> pictures;
  cli::VideoSummary summary;
  std::string error;
  EXPECT_TRUE(cli::read_video_pictures(
      path, summary,
      [&](int, const render::Screen& picture) {
        pictures.push_back(picture);
        return true;
      },
      error))
      << error;
  return pictures;
}

// A program of saves, with a pixel painted between them so that each picture differs a little
// from the one before; the pictures each file should play back are followed alongside.
struct Step {
  enum Kind { paint, save, save_delta, remove } kind;
  std::string file;
};

struct SaveCase {
  const char* name;
  std::vector<Step> steps;
  std::map<std::string, std::string> kinds;  // file -> frame kinds
};

void PrintTo(const SaveCase& c, std::ostream* os) {
  *os << c.name;
}

class FrameSaves : public FrameRunTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(FrameSaves, WriteKeyAndDeltaFramesThatPlayBackTheirPictures) {
  const SaveCase& c = GetParam();
  Lines lines = {"SCREEN 3"};
  render::Screen picture;
  picture.fill(3);
  std::map<std::string, std::vector<render::Screen>> expected;
  int painted = 0;
  for (const Step& step : c.steps) {
    switch (step.kind) {
      case Step::paint:
        ++painted;
        lines.push_back("PIXEL " + std::to_string(painted * 10) +
                        ", 100 = " + std::to_string(painted + 100));
        picture[static_cast<std::size_t>(99 * render::screen_width + painted * 10)] =
            static_cast<std::uint8_t>(painted + 100);
        break;
      case Step::save:
      case Step::save_delta:
        lines.push_back("SAVE \"" + step.file + "\"" +
                        (step.kind == Step::save_delta ? " DELTA" : ""));
        expected[step.file].push_back(picture);
        break;
      case Step::remove:
        lines.push_back("DELETE \"" + step.file + "\"");
        expected[step.file].clear();
        break;
    }
  }
  run(lines);
  ASSERT_EQ(code(), 0) << draw_state.run_message;
  for (const auto& [file, kinds] : c.kinds) {
    const fs::path path = directory / (file + ".VDO");
    EXPECT_EQ(frame_kinds(path), kinds) << file;
    EXPECT_TRUE(played(path) == expected[file]) << file;
  }
}

using K = Step::Kind;
const SaveCase save_cases[] = {
    {"ThreeDeltasToOneFile",
     {{K::save_delta, "A"},
      {K::paint, ""},
      {K::save_delta, "A"},
      {K::paint, ""},
      {K::save_delta, "A"}},
     {{"A", "KDD"}}},
    {"AnotherFileInBetweenStartsAgain",
     {{K::save_delta, "A"},
      {K::paint, ""},
      {K::save_delta, "B"},
      {K::paint, ""},
      {K::save_delta, "A"}},
     {{"A", "KK"}, {"B", "K"}}},
    {"PlainSaveLeavesTheDeltaGoing",
     {{K::save_delta, "A"}, {K::paint, ""}, {K::save, "B"}, {K::paint, ""}, {K::save_delta, "A"}},
     {{"A", "KD"}, {"B", "K"}}},
    {"DeletedDeltaFileStartsAgainWithAKeyFrame",
     {{K::save_delta, "A"},
      {K::paint, ""},
      {K::remove, "A"},
      {K::paint, ""},
      {K::save_delta, "A"},
      {K::paint, ""},
      {K::save_delta, "A"}},
     {{"A", "KD"}}},
    {"PlainSavesAreKeyFrames", {{K::save, "A"}, {K::paint, ""}, {K::save, "A"}}, {{"A", "KK"}}},
};

INSTANTIATE_TEST_SUITE_P(FrameDetails, FrameSaves, ::testing::ValuesIn(save_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// A video of three pictures (a key frame and two deltas) in the video directory.
struct Film : FrameRunTest {
  std::vector<render::Screen> pictures = cli::testing::test_screens();

  void SetUp() override {
    FrameRunTest::SetUp();
    ASSERT_TRUE(cli::testing::write_test_video(directory / "FILM.VDO", pictures));
  }
};

TEST_F(Film, LoadDrawsTheFrameCountedFromZero) {
  run({"LOAD \"film\" FRAME 0"});
  EXPECT_EQ(code(), 0);
  EXPECT_TRUE(screen == pictures[0]);
  run({"LOAD \"FILM.VDO\" FRAME 0", "LOAD \"FILM\" FRAME 1", "LOAD \"FILM\" FRAME 2"});
  EXPECT_TRUE(screen == pictures[2]) << "each delta drawn over the picture before";
}

TEST_F(Film, LoadPastTheLastFrameStopsWithAVideoFrameError) {
  run({"LOAD \"FILM\" FRAME 3", "SCREEN 9"});
  EXPECT_EQ(code(), video::pending::frame_error);
  EXPECT_EQ(draw_state.current_line, 0);
  EXPECT_EQ(pixel(0, 0), 0);
}

TEST_F(Film, OverlayLeavesColourZeroTransparent) {
  run({"SCREEN 9", "OVERLAY \"FILM\" FRAME 0"});
  for (std::size_t i = 0; i < screen.size(); ++i) {
    ASSERT_EQ(screen[i], pictures[0][i] == 0 ? 9 : pictures[0][i]) << i;
  }
}

TEST_F(Film, LoadchartTakesTheFilesPalette) {
  int changes = 0;
  hooks.chart_changed = [&](const environment::ColorChart&) { ++changes; };
  run({"LOADCHART \"FILM\""});
  EXPECT_EQ(code(), 0);
  EXPECT_EQ(environment.chart, cli::testing::test_palette());
  EXPECT_EQ(changes, 1);
  run({"LOADCHART \"NOFILM\""});
  EXPECT_EQ(code(), video::pending::file_not_found);
}

TEST_F(FrameRunTest, SavechartWritesTheChartWithoutAQuestion) {
  run({"CHART 99 = 1, 2, 3", "SAVECHART"});
  EXPECT_EQ(code(), 0);
  const auto bytes =
      platform::read_file(directory / "KORVAND.RGB", environment::color_chart_size + 1);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(environment::decode_color_chart(*bytes), environment.chart);
  EXPECT_EQ(environment.chart[99], (platform::Rgb6{1, 2, 3}));
}

// Video files in the video directory, data files in the work directory, the chart in the start
// directory, new files in upper case.
TEST_F(FrameRunTest, EachKindOfFileGoesToItsDirectory) {
  environment::set_directory(environment.video_directory, "C:\\VIDEO");
  environment::set_directory(environment.work_directory, "C:\\WORK");
  fs::create_directories(directory / "VIDEO");
  fs::create_directories(directory / "WORK");
  run({"SCREEN 7", "SAVE \"out\"", "FLOAT A[2]", "WRITE \"NUMS\" FLOAT A", "SAVECHART", "SCREEN 0",
       "LOAD \"OUT\" FRAME 0", "DELETE \"GONE.VDO\""});
  EXPECT_EQ(code(), 0) << draw_state.run_message << " / " << draw_state.line_message;
  EXPECT_TRUE(fs::is_regular_file(directory / "VIDEO" / "OUT.VDO"));
  EXPECT_TRUE(fs::is_regular_file(directory / "WORK" / "NUMS.DAT"));
  EXPECT_TRUE(fs::is_regular_file(directory / "KORVAND.RGB"));
  EXPECT_EQ(pixel(0, 0), 7) << "LOAD reads the video directory";
}

}  // namespace
}  // namespace korvand::framelang
