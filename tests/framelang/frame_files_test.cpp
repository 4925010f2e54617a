// The statements that reach files: LOAD, OVERLAY, SAVE [DELTA], DELETE, LOADCHART, SAVECHART,
// and where each kind of file goes.

#include <gtest/gtest.h>

#include <fstream>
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
    // The delta follows the file's last frame, which the plain save wrote.
    {"DeltaAfterAPlainSaveToTheSameFile",
     {{K::save_delta, "A"},
      {K::paint, ""},
      {K::save, "A"},
      {K::paint, ""},
      {K::save_delta, "A"},
      {K::paint, ""},
      {K::save_delta, "A"}},
     {{"A", "KKDD"}}},
    {"DeletedAndSavedAgainGoesOnFromTheNewFile",
     {{K::save_delta, "A"},
      {K::remove, "A"},
      {K::paint, ""},
      {K::save, "A"},
      {K::paint, ""},
      {K::save_delta, "A"}},
     {{"A", "KD"}}},
};

INSTANTIATE_TEST_SUITE_P(FrameDetails, FrameSaves, ::testing::ValuesIn(save_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// A key frame of another colour saved between two deltas: the second delta is coded against
// it, so the third picture keeps its own background.
TEST_F(FrameRunTest, DeltaAfterAKeyFramePlaysItsOwnPicture) {
  run({"SCREEN 20", "SAVE \"M\" DELTA", "SCREEN 30", "SAVE \"M\"", "SCREEN 20", "PIXEL 5,5=40",
       "SAVE \"M\" DELTA"});
  ASSERT_EQ(code(), 0) << draw_state.run_message;
  const auto pictures = played(directory / "M.VDO");
  ASSERT_EQ(pictures.size(), 3u);
  render::Screen third;
  third.fill(20);
  third[static_cast<std::size_t>((render::screen_height - 1 - 5) * render::screen_width + 5)] = 40;
  EXPECT_TRUE(pictures[2] == third);
}

// SAVE and DELETE reach videos only: every other file stays byte for byte as it was, and the
// run stops at the statement with a message that names the file.
TEST_F(FrameRunTest, SaveAndDeleteLeaveFilesThatAreNoVideosAlone) {
  struct Case {
    const char* file;      // made before the run, with the bytes below ("" for none)
    const char* contents;  // nullptr: a directory
    const char* line;
    const char* message;
  };
  const Case cases[] = {
      {"KORVAND.CFG", "settings", "SAVE \"KORVAND.CFG\"", "KORVAND.CFG is a start-up file"},
      {"KORVAND.CFG", "settings", "DELETE \"korvand.cfg\"", "KORVAND.CFG is a start-up file"},
      {"KORVAND.RGB", "chart", "SAVE \"KORVAND.RGB\" DELTA", "KORVAND.RGB is a start-up file"},
      {"korvand.hlp", "help", "SAVE \"KORVAND.HLP\"", "korvand.hlp is a start-up file"},
      {"korvand.lex", "words", "DELETE \"KORVAND.LEX\"", "korvand.lex is a start-up file"},
      {"", "", "SAVE \"KORVAND.VAR\"", "KORVAND.VAR is a start-up file"},
      {"", "", "SAVE \"KORVAND.TXT\"", "KORVAND.TXT is a start-up file"},
      {"BALL.WBJ", "object", "DELETE \"BALL.WBJ\"", "BALL.WBJ is a document, not a video"},
      {"", "", "SAVE \"NEW.WNM\"", "NEW.WNM is a document, not a video"},
      {"NUMS.DAT", "1 2 3", "SAVE \"NUMS.DAT\"", "NUMS.DAT is a document, not a video"},
      {"NOTES.TXT", "notes", "DELETE \"NOTES.TXT\"", "NOTES.TXT is not a video file"},
      {"X.VDO", "hi\n", "SAVE \"X\"", "X.VDO is not a video file"},
      {"X.VDO", "hi\n", "SAVE \"X\" DELTA", "X.VDO is not a video file"},
      {"SUB.VDO", nullptr, "SAVE \"SUB\"", "SUB.VDO is not a file"},
  };
  for (const Case& c : cases) {
    SetUp();
    channel.code.reset();
    const fs::path path = directory / c.file;
    if (*c.file != 0 && c.contents != nullptr) {
      std::ofstream(path, std::ios::binary) << c.contents;
    } else if (*c.file != 0) {
      fs::create_directory(path);
    }
    run({"SCREEN 5", c.line, "SCREEN 9"});
    EXPECT_EQ(code(), platform::error_code::run_error) << c.line;
    EXPECT_EQ(draw_state.run_message, c.message) << c.line;
    EXPECT_EQ(draw_state.current_line, 1) << c.line;
    if (*c.file == 0) {
      EXPECT_EQ(std::distance(fs::directory_iterator(directory), fs::directory_iterator()), 0)
          << c.line << " made no file";
    } else if (c.contents != nullptr) {
      const auto bytes = platform::read_file(path, 100);
      ASSERT_TRUE(bytes) << c.line;
      EXPECT_EQ(std::string(bytes->begin(), bytes->end()), c.contents) << c.line;
    } else {
      EXPECT_TRUE(fs::is_directory(path)) << c.line;
    }
  }
}

// A video cut off inside its last record takes no frame behind the damage; it may be deleted,
// and an empty file becomes a video.
TEST_F(FrameRunTest, DamagedVideoIsRefusedButMayBeDeleted) {
  const fs::path cut = directory / "CUT.VDO";
  ASSERT_TRUE(cli::testing::write_test_video(cut, cli::testing::test_screens()));
  fs::resize_file(cut, fs::file_size(cut) - 5);
  const auto before = platform::read_file(cut, 1 << 20);
  run({"SAVE \"CUT\""});
  EXPECT_EQ(code(), platform::error_code::run_error);
  EXPECT_EQ(draw_state.run_message.rfind("CUT.VDO is damaged from byte ", 0), 0u)
      << draw_state.run_message;
  EXPECT_EQ(platform::read_file(cut, 1 << 20), before);
  SetUp();
  channel.code.reset();
  ASSERT_TRUE(cli::testing::write_test_video(cut, cli::testing::test_screens()));
  fs::resize_file(cut, fs::file_size(cut) - 5);
  std::ofstream(directory / "EMPTY.VDO").close();
  run({"DELETE \"CUT\"", "SCREEN 4", "SAVE \"EMPTY\""});
  EXPECT_EQ(code(), 0) << draw_state.run_message;
  EXPECT_FALSE(fs::exists(cut));
  EXPECT_EQ(frame_kinds(directory / "EMPTY.VDO"), "K");
}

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
  // 65536 and 65537 are not frames 0 and 1 of a 16-bit count.
  for (const char* frame : {"3", "65536", "65537", "-1", "1000000 * 1000000"}) {
    run({std::string("LOAD \"FILM\" FRAME ") + frame, "SCREEN 9"});
    EXPECT_EQ(code(), platform::error_code::frame_error) << frame;
    EXPECT_EQ(draw_state.current_line, 0) << frame;
    EXPECT_EQ(pixel(0, 0), 0) << frame;
    channel.code.reset();
  }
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
  EXPECT_EQ(code(), platform::error_code::file_not_found);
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
