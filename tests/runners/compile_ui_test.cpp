/*
 * Plays scripted keys to the compile and display screens, then checks the boxes they showed and
 * what they left on disk, in the environment and in the document. The fixture lays out a start
 * directory with one object file and keeps the animation in memory; a compile runs on a recording
 * machine of its own and hands back the rows seen, while the frame count is read from the video
 * file itself. Directory and environment last through a test, so a second compile meets the video
 * and the korvand.var that the first one left.
 */
#include "editors/compile_ui.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "documents/document_files.h"
#include "platform/files.h"
#include "support/scripted_console.h"
#include "video/video_file.h"

namespace korvand::editors {
namespace {

using documents::new_object_document;

using documents::AnimationDocument;
using documents::new_animation_document;
using documents::ObjectDocument;
using documents::set_field;
using documents::write_object_file;

namespace fs = std::filesystem;

// The environment of a start directory with WORK and VIDEO beside KORVAND.CFG, and one object
// file BALL that marks pixel (COUNT, 0) of every frame.
class CompileScreens : public ::testing::Test {
 protected:
  CompileScreens() {
    // Test name and process id make the directory's name, so tests running side by side in several
    // processes do not clear each other's files.
    root = fs::temp_directory_path() /
           ("korvand_compile_ui_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
            std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "WORK");
    fs::create_directories(root / "VIDEO");
    environment::decode_configuration(environment, environment::default_configuration());
    environment::decode_font(environment, environment::default_font());
    environment.chart = environment::decode_color_chart(environment::default_color_chart());
    environment::set_directory(environment.work_directory, "WORK");
    environment::set_directory(environment.video_directory, "VIDEO");
    environment.start_directory = root;
    environment.current_directory = root;

    ObjectDocument ball = new_object_document("BALL", environment.chart);
    ball.parts = {{{}, {"PIXEL COUNT, 0 = 40"}}};
    set_field(ball.parts[0].name, "MARK");
    std::string error;
    EXPECT_TRUE(write_object_file(root / "WORK" / "BALL.WBJ", ball, error)) << error;

    // The animation is never written to disk: the screen gets it from memory, so a test changes
    // what is compiled by setting its fields between two compiles.
    animation = new_animation_document("CLIP", environment.chart);
    animation.objects = {{{}, {"COMPILE"}}};
    set_field(animation.objects[0].name, "BALL");
    set_field(animation.frame_count, "3");
    set_field(animation.time_increment, "1");
  }
  ~CompileScreens() override { fs::remove_all(root); }

  // The boxes shown while a key was awaited.
  std::vector<std::string> compile(const std::string& script, int threads = 1) {
    testing::RecordingMachine machine(script, 41);
    textui::Console console(machine);
    textui::init_text_screen(machine.video(), environment.colours);
    try {
      compile_animation(console, environment, animation, threads);
    } catch (const platform::headless::ScriptEnded&) {
      // Thrown when the screen waits for a key the script does not have. Caught here, it fails the
      // test, and the rows seen so far are still returned.
      ADD_FAILURE() << "the keys ran out";
    }
    EXPECT_EQ(machine.video().mode, platform::DisplayMode::text);
    return machine.seen_rows();
  }
  int frames() const {
    std::uint32_t total = 0;
    // The total is only there because the call needs it; the tests look at the returned number of
    // frames alone.
    return video::probe_video(root / "VIDEO" / "CLIP.VDO", total);
  }
  static bool shows(const std::vector<std::string>& rows, const std::string& text) {
    // The text must stand within one row; a message spread over two rows would not be found.
    return std::any_of(rows.begin(), rows.end(),
                       [&](const std::string& row) { return row.find(text) != std::string::npos; });
  }

  fs::path root;
  environment::Environment environment;
  AnimationDocument animation;
};

TEST_F(CompileScreens, CompilesAndReportsTheTime) {
  const auto rows = compile("key enter\nkey enter\n");
  EXPECT_EQ(frames(), 3);
  EXPECT_TRUE(shows(rows, "Processing time 1 second"));
  // The compile moves the current directory from the start directory to WORK, yet korvand.var is
  // written in the start directory.
  EXPECT_EQ(environment.current_directory, root / "WORK");
  EXPECT_TRUE(fs::exists(root / "korvand.var"));
}

TEST_F(CompileScreens, NoToContinueAppends) {
  compile("key enter\nkey enter\n");
  // The x answers the delete question: anything but a yes there goes on to the second question. N
  // then adds a whole new run behind the old one, 3 + 3 = 6 frames.
  const auto rows = compile("type x\ntype N\nkey enter\nkey enter\n");
  EXPECT_TRUE(shows(rows, "Delete CLIP video file ? (Y/N)"));
  EXPECT_TRUE(shows(rows, "Continue previous compile ? (Y/N)"));
  EXPECT_EQ(frames(), 6);
}

TEST_F(CompileScreens, YesToDeleteStartsAgain) {
  compile("key enter\nkey enter\n");
  // Three frames and not six, because the yes removes the old video before the new run writes its
  // own.
  compile("type y\nkey enter\nkey enter\n");
  EXPECT_EQ(frames(), 3);
}

TEST_F(CompileScreens, EscapeLeavesTheFileAlone) {
  compile("key enter\nkey enter\n");
  // This one key has to end the screen; if a further box waited for an answer, the script would
  // run out and fail the test.
  compile("key esc\n");
  EXPECT_EQ(frames(), 3);
}

// The lock of the command line's compile: while another compile holds the video, F7 says so
// and leaves the video alone; once it is released F7 compiles.
TEST_F(CompileScreens, AVideoBeingCompiledIsLeftAlone) {
  compile("key enter\nkey enter\n");
  platform::FileLock other;
  long holder = 0;
  std::string error;
  ASSERT_EQ(other.take(root / "VIDEO" / "CLIP.VDO", holder, error),
            platform::FileLock::Result::taken)
      << error;
  const auto rows = compile("key enter\n");
  // A single key was enough for this run: with the lock held, the screen ends after the box and
  // compiles nothing.
  EXPECT_TRUE(shows(rows, "Video file in use"));
  EXPECT_EQ(frames(), 3);
  // The release has to come before the next compile, which would otherwise meet the same box. The
  // y then deletes the three old frames, so the count is 3 again and not 6.
  other.release();
  compile("type y\nkey enter\nkey enter\n");
  EXPECT_EQ(frames(), 3);
  EXPECT_FALSE(fs::exists(root / "VIDEO" / ".CLIP.VDO.lock"));
}

TEST_F(CompileScreens, MissingObjectIsReportedAfterTheBreak) {
  set_field(animation.objects[0].name, "GHOST");
  // One key more than a good compile needs, as the break brings boxes of its own. The frame in the
  // message counts from 1, and the video gets no frame.
  const auto rows = compile("key enter\nkey enter\nkey enter\n");
  EXPECT_TRUE(shows(rows, "Break in frame 1"));
  EXPECT_TRUE(shows(rows, "Break in object GHOST"));
  EXPECT_TRUE(shows(rows, "File not found"));
  EXPECT_EQ(frames(), 0);
}

TEST_F(CompileScreens, ContinuingWithoutStateCannotBeContinued) {
  compile("key enter\nkey enter\n");
  fs::remove(root / "korvand.var");
  // Five frames leave two to add to the three in the video, so there is something to continue. The
  // answers are no to deleting and yes to continuing, which needs the korvand.var removed above.
  set_field(animation.frame_count, "5");
  const auto rows = compile("type x\ntype y\nkey enter\nkey enter\nkey enter\n");
  EXPECT_TRUE(shows(rows, "Break in frame 3"));
  EXPECT_TRUE(shows(rows, "Cannot be continued"));
  EXPECT_EQ(frames(), 3);
}

// A file that cannot be opened gives an empty string and no error.
std::string file_bytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// On several threads the screens compile the video of one frame after another, byte for byte,
// with the same korvand.var and the same boxes: with frames that carry random numbers and
// globals on, and with an error that breaks the fifth frame.
TEST_F(CompileScreens, ThreadsGiveTheCompileOfOneFrameAfterAnother) {
  ObjectDocument ball = new_object_document("BALL", environment.chart);
  ball.parts = {{{},
                 {"SHIFT Z, 18", "SHIFT X, TIME / 4 - 1 + SPIN", "SPHERE A, B AT 0, 0, 0 SIZE 2.5",
                  " COLOR 36 + INT(RND * 6)"}}};
  set_field(ball.parts[0].name, "BODY");
  ball.light_lines = {"LIGHT CAMERA"};
  std::string error;
  ASSERT_TRUE(write_object_file(root / "WORK" / "BALL.WBJ", ball, error)) << error;
  // COUNT is 0 in the first frame, so the divisor is 0 in the fifth, where COUNT is 4: four frames
  // are written before the break. BALL.WBJ must be written before this insertion, since both files
  // come from the same document.
  ball.parts[0].lines.insert(ball.parts[0].lines.begin(), "Q = 1 / (COUNT - 4)");
  ASSERT_TRUE(write_object_file(root / "WORK" / "FAULT.WBJ", ball, error)) << error;
  animation.objects = {{{}, {"SET SPIN = 0", "SPIN = SPIN + 0.25", "COMPILE"}}};
  set_field(animation.objects[0].name, "BALL");
  set_field(animation.frame_count, "7");

  const struct {
    std::string object;
    std::string script;
    int frames;
  } cases[] = {{"BALL", "key enter\nkey enter\n", 7},
               {"FAULT", "key enter\nkey enter\nkey enter\nkey enter\nkey enter\nkey enter\n", 4}};
  for (const auto& c : cases) {
    set_field(animation.objects[0].name, c.object);
    std::vector<std::string> rows[2];
    std::string video[2];
    std::string state[2];
    for (const int threads : {1, 4}) {
      const int i = threads == 1 ? 0 : 1;
      // Both files go before each run. A video left over would bring up the delete question, which
      // these scripts do not answer.
      fs::remove(root / "VIDEO" / "CLIP.VDO");
      fs::remove(root / "korvand.var");
      rows[i] = compile(c.script, threads);
      video[i] = file_bytes(root / "VIDEO" / "CLIP.VDO");
      state[i] = file_bytes(root / "korvand.var");
    }
    EXPECT_EQ(video[1], video[0]) << c.object;
    EXPECT_EQ(state[1], state[0]) << c.object;
    EXPECT_EQ(rows[1], rows[0]) << c.object;
    // This reads the video of the last run, the one on four threads.
    EXPECT_EQ(frames(), c.frames) << c.object;
    // Compared both ways: FAULT must show the break and BALL must not.
    EXPECT_EQ(shows(rows[1], "Break in frame 5"), c.object == "FAULT");
  }
}

TEST_F(CompileScreens, DisplayKeepsThePictureInTheDocument) {
  ObjectDocument ball = new_object_document("BALL", environment.chart);
  ball.parts = {{{}, {"SHIFT Z, 18", "SPHERE A, B AT 0, 0, 0 SIZE 3.5", " COLOR 36"}}};
  set_field(ball.parts[0].name, "BODY");
  ball.action_lines = {"COMPILE"};
  ball.light_lines = {"LIGHT CAMERA"};
  testing::RecordingMachine machine("key space\nkey enter\nkey enter\n", 41);
  textui::Console console(machine);
  textui::init_text_screen(machine.video(), environment.colours);
  display_object(console, environment, ball);
  // The document now holds a picture that was never written to a file, so it is marked unsaved.
  EXPECT_FALSE(ball.saved);
  ASSERT_FALSE(ball.image.data.empty());
  // Starts all zero, so a pixel the stored picture does not draw stays 0 in the checks below.
  render::Screen screen{};
  video::draw_video_frame(screen, ball.image);
  const std::uint8_t colour = static_cast<std::uint8_t>(
      environment::setting_integer(environment, environment::Setting::object_color));
  EXPECT_EQ(screen[0], colour);           // the box
  // Pixels are indexed by row * 320 + column; this is row 100, column 160, the middle of the
  // screen.
  EXPECT_NE(screen[100 * 320 + 160], 0);  // the sphere
  EXPECT_EQ(screen[192 * 320 + 262], 0);  // no "<ANY KEY>" in the stored picture
  EXPECT_TRUE(shows(machine.seen_rows(), "Memory size"));
}

}  // namespace
}  // namespace korvand::editors
