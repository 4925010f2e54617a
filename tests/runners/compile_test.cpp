/*
 * Compiles small animations into video files and reads the frames back to check them.
 * CompileFixture makes a directory tree of its own, writes the object BALL and fills in the job;
 * compile runs compile_frames, and pixel and frames_in look at the resulting file. BALL draws its
 * time and the global KK as colours, so one pixel tells which state a frame started from. Tests
 * that go on with an existing video compile once, change job.frames, take a CompileStart from
 * existing and compile again. The later tests put in hooks and compare runs on several threads
 * with a run on one.
 */
#include "runners/compile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "documents/documents.h"
#include "runners/compile_session.h"
#include "runners/runner_fixture.h"
#include "video/video_file.h"

namespace korvand::runners {
namespace {

namespace fs = std::filesystem;
using testing::DefaultFont;
using testing::ScriptedChannel;

// Each frame marks its bottom row: pixel (COUNT, 0) in the colour TIME * 10 and pixel
// (COUNT, 1) in the colour of the global KK, which the action details count up from 100.
class CompileFixture : public ::testing::Test {
 protected:
  CompileFixture() {
    // The test name and process id keep tests that run at the same time out of each other's
    // directories. Leftovers of an earlier run with the same id are removed first.
    root = fs::temp_directory_path() /
           ("korvand_compile_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
            std::to_string(getpid()));
    fs::remove_all(root);
    directories = {root / "work", root / "video", root / "start"};
    for (const fs::path& d : {directories.work, directories.video, directories.start}) {
      fs::create_directories(d);
    }
    environment.settings = {"15", "1", "5", "8", "N", "N"};
    environment.font = font.font();
    environment.work_directory = directories.work;
    write_object("BALL", "MARK", {"PIXEL COUNT, 0 = TIME * 10", "PIXEL COUNT, 1 = KK"});
    documents::set_field(job.video_name, "CLIP");
    // SET gives KK its 100 only when KK is not there yet, so frames 0, 1 and 2 draw 101, 102 and
    // 103. The FOR loop draws nothing; it gives a frame enough steps for a key to arrive in the
    // middle of it.
    job.objects = {
        {"BALL", {"SET KK = 100", "KK = KK + 1", "FOR I = 1 TO 40", " J = I", "COMPILE"}}};
    job.start_time = 1.0f;
    job.increment = 0.5f;
    job.frames = 3;
    hooks.milliseconds = [] { return std::uint64_t{0}; };
  }
  ~CompileFixture() override { fs::remove_all(root); }

  // Writes an object with a single part through the real encoder. Using the name of an existing
  // object overwrites its file, which tests do to change BALL.
  void write_object(const std::string& name, const std::string& part, documents::DetailText lines) {
    documents::ObjectDocument document = documents::new_object_document(name, {});
    document.parts.resize(1);
    documents::set_field(document.parts[0].name, part);
    document.parts[0].lines = std::move(lines);
    const std::vector<std::uint8_t> bytes = documents::encode_object_file(document);
    std::ofstream(directories.work / (name + ".WBJ"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  // The channel and draw_state belong to the fixture, so a code raised by one compile is still
  // there at the next. Tests that compile again after a failure assign a new channel first.
  CompileOutcome compile(const CompileStart& start = {}) {
    return compile_frames(job, start, directories, environment, draw_state, channel, hooks);
  }
  fs::path video() const { return directories.video / "CLIP.VDO"; }
  int frames_in(const fs::path& path) const {
    std::uint32_t total = 0;
    return video::probe_video(path, total);
  }
  // The colour at (x, y up from the bottom) of the file's frame.
  int pixel(int frame, int x, int y, const fs::path& path) {
    // Reading back uses a channel of its own, so it cannot disturb the codes and poll counts of
    // the compile under test.
    ScriptedChannel quiet;
    std::optional<video::VideoFrame> read = video::read_video_frame(path, frame, quiet);
    // A frame that cannot be read gives -1, which no test expects as a colour.
    if (!read) return -1;
    render::Screen screen{};
    video::draw_video_frame(screen, *read);
    // The screen is stored from the top row down, 320 pixels to a row, so (1, 1) is at 198 * 320 +
    // 1 = 63361.
    return screen[static_cast<std::size_t>((199 - y) * 320 + x)];
  }
  int pixel(int frame, int x, int y) { return pixel(frame, x, y, video()); }
  render::Screen frame_screen(int frame) {
    ScriptedChannel quiet;
    render::Screen screen{};
    std::optional<video::VideoFrame> read = video::read_video_frame(video(), frame, quiet);
    if (read) video::draw_video_frame(screen, *read);
    return screen;
  }
  // Gives the session the frames and size found in the video together with the user's answer. The
  // CompileStart that comes back has to be passed to the next compile for the answer to count.
  CompileStart existing(ExistingVideo answer) {
    std::uint32_t total = 0;
    const int n = video::probe_video(video(), total);
    CompileSession session(video(), {});
    return session.settle_interactive(n, total, answer, job.chart, channel);
  }

  fs::path root;
  CompileDirectories directories;
  DefaultFont font;
  RunnerEnvironment environment;
  language::DrawState draw_state;
  ScriptedChannel channel;
  AnimationJob job;
  CompileHooks hooks;
};

TEST_F(CompileFixture, FramesFollowTheTimeDetails) {
  job.objects.push_back({"\xC4\xC4\xC4", {}});
  // GHOST has no object file, so an attempt to load it would stop the compile with file_not_found.
  job.objects.push_back({"GHOST", {"COMPILE"}});  // after the divider: never loaded
  const CompileOutcome outcome = compile();
  EXPECT_FALSE(outcome.broken) << channel.raised.size();
  EXPECT_EQ(outcome.frames_written, 3);
  ASSERT_EQ(frames_in(video()), 3);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(pixel(k, k, 0), 10 + 5 * k) << "frame " << k;  // times 1, 1.5, 2 at COUNT k
    EXPECT_EQ(pixel(k, k, 1), 101 + k);
  }
  std::uint32_t total = 0;
  video::probe_video(video(), total);
  EXPECT_EQ(outcome.total, total);
}

TEST_F(CompileFixture, EmptyVideoNameWritesNameless) {
  // The name field is all zeros here, and the compile picks a file name of its own.
  job.video_name = {};
  job.frames = 1;
  compile();
  EXPECT_EQ(frames_in(directories.video / "NAMELESS.VDO"), 1);
}

TEST_F(CompileFixture, ContinuingGoesOnWithTheGlobalsOfTheLastFrame) {
  job.frames = 5;
  compile();
  // For a continued compile frames is the total wanted, not the number to add: 8 with 5 in the
  // file leaves 3 to draw.
  job.frames = 8;
  const CompileStart start = existing(ExistingVideo::continue_compile);
  EXPECT_EQ(start.first_frame, 5);
  const CompileOutcome outcome = compile(start);
  EXPECT_FALSE(outcome.broken);
  ASSERT_EQ(frames_in(video()), 8);
  EXPECT_EQ(pixel(5, 5, 0), 35);   // time 1 + 5 * 0.5
  EXPECT_EQ(pixel(5, 5, 1), 106);  // KK was 105 after frame 4
  EXPECT_EQ(pixel(7, 7, 1), 108);
  // The spare korvand.var kept beside it while the frames went is gone.
  for (const auto& entry : fs::directory_iterator(directories.start)) {
    EXPECT_EQ(entry.path().filename().string().find(".korvand.var"), std::string::npos)
        << entry.path();
  }
}

// The state stored after frame 4 has to reach the first frame drawn on a thread; a frame that
// began afresh would draw KK as 101 instead of 106. frames_written counts the new frames only.
TEST_F(CompileFixture, ContinuingOnThreadsStartsFromTheCompileState) {
  job.frames = 5;
  compile();
  job.frames = 8;
  const CompileOutcome outcome =
      compile_frames(job, existing(ExistingVideo::continue_compile), directories, environment,
                     draw_state, channel, hooks, 3);
  EXPECT_FALSE(outcome.broken);
  EXPECT_EQ(outcome.frames_written, 3);
  ASSERT_EQ(frames_in(video()), 8);
  EXPECT_EQ(pixel(5, 5, 1), 106);  // KK was 105 after frame 4
  EXPECT_EQ(pixel(7, 7, 1), 108);
}

TEST_F(CompileFixture, ContinuingAFileWithEnoughFramesWritesNothing) {
  compile();
  const CompileStart start = existing(ExistingVideo::continue_compile);
  const CompileOutcome outcome = compile(start);
  // The file already holds the 3 frames asked for, so none is drawn and the total stays at the
  // value that the start brought along.
  EXPECT_EQ(outcome.frames_written, 0);
  EXPECT_EQ(outcome.total, start.total);
}

TEST_F(CompileFixture, AppendingStartsAgainAfterTheOldFrames) {
  job.frames = 5;
  compile();
  job.frames = 3;
  const CompileStart start = existing(ExistingVideo::append);
  // Appending restarts the animation, not the file: frames 0, 1 and 2 of the new run become 5, 6
  // and 7 of the video.
  EXPECT_EQ(start.first_frame, 0);
  compile(start);
  ASSERT_EQ(frames_in(video()), 8);
  EXPECT_EQ(pixel(5, 0, 0), 10);  // COUNT 0 again, at the starting time
  // The file's frame 7 is COUNT 2 of the second run, at time 1 + 2 * 0.5 = 2.
  EXPECT_EQ(pixel(7, 2, 0), 20);
}

TEST_F(CompileFixture, ReplacingDeletesTheOldFile) {
  job.frames = 5;
  compile();
  job.frames = 2;
  compile(existing(ExistingVideo::replace));
  // Two frames and not seven, so nothing of the first run is left in front of the new one.
  EXPECT_EQ(frames_in(video()), 2);
}

TEST_F(CompileFixture, KeyDuringAFrameReportsTheNextFrameAndTheObject) {
  job.frames = 6;
  hooks.frame_drawn = [this](int frame, const render::Screen&) {
    // The count starts from the polls made so far, so the key comes 30 polls after frame 2 is
    // drawn, while the 40 turns of the next frame's loop are running. Changing the loop or how
    // often it polls can move the key to another place.
    if (frame == 2) channel.type_after_polls = channel.polls + 30;  // inside frame 3's loop
  };
  const CompileOutcome outcome = compile();
  EXPECT_TRUE(outcome.broken);
  // The counter is one more than the index of the frame being drawn: the break is in frame 3, so
  // it reads 4.
  EXPECT_EQ(outcome.frame_counter, 4);
  EXPECT_EQ(outcome.object_name, "BALL");
  EXPECT_EQ(frames_in(video()), 3);  // the interrupted frame is not written
  EXPECT_EQ(channel.pending, ' ');
}

TEST_F(CompileFixture, ContinuingWithoutCompileStateCannotBeContinued) {
  // Starting at frame 5 needs the globals left by frame 4, and no compile has run in this
  // directory to store them.
  const CompileOutcome outcome = compile({5, 0, 0, {}});
  EXPECT_TRUE(outcome.broken);
  EXPECT_EQ(channel.pending, platform::error_code::cannot_continue);
  // No frame was under way, so the counter is the starting frame itself and not one more, as it is
  // when a frame is interrupted.
  EXPECT_EQ(outcome.frame_counter, 5);
  EXPECT_EQ(outcome.object_name, "BALL");
  EXPECT_EQ(outcome.frames_written, 0);
}

TEST_F(CompileFixture, CompileStateOfAnotherVideoCannotBeContinued) {
  language::AnimationGlobals globals;
  VideoNameField other{};
  documents::set_field(other, "OTHER");
  // The stored state carries the name of its video. This one is readable but says OTHER where the
  // job says CLIP, so it is refused like an absent one.
  ASSERT_TRUE(save_compile_state(globals, other, directories.start));
  compile({5, 0, 0, {}});
  EXPECT_EQ(channel.pending, platform::error_code::cannot_continue);
}

TEST_F(CompileFixture, MissingObjectFileStopsTheCompile) {
  // GHOST goes in front of BALL, so the stop comes at the first object of the first frame, before
  // a frame is written.
  job.objects.insert(job.objects.begin(), {"GHOST", {"COMPILE"}});
  const CompileOutcome outcome = compile();
  EXPECT_TRUE(outcome.broken);
  EXPECT_EQ(channel.pending, platform::error_code::file_not_found);
  EXPECT_EQ(outcome.frame_counter, 1);
  EXPECT_EQ(outcome.object_name, "GHOST");
  EXPECT_EQ(frames_in(video()), 0);
}

TEST_F(CompileFixture, ObjectWithWrongLinesIsASyntaxError) {
  // The new text has no expression after the equals sign.
  write_object("BALL", "MARK", {"PIXEL COUNT, 0 ="});
  compile();
  EXPECT_EQ(channel.pending, platform::error_code::object_syntax_error);
}

// The video is opened once, at the first frame: a directory moved away during the compile takes
// all the frames with it. One that cannot be written at the first frame (here a file, which
// stops even a privileged user) stops the compile with code 22 and leaves nothing.
TEST_F(CompileFixture, TheVideoIsTheFileOpenedAtTheFirstFrame) {
  job.frames = 5;
  const fs::path kept = root / "kept";
  hooks.frame_drawn = [&](int frame, const render::Screen&) {
    if (frame != 2) return;
    // A rename leaves an open file usable, so the remaining frames still reach it. Opening the
    // video again by its path would fail, since a plain file now stands where the directory was.
    fs::rename(directories.video, kept);
    std::ofstream(directories.video) << "not a directory";
  };
  CompileOutcome outcome = compile();
  EXPECT_FALSE(outcome.broken);
  EXPECT_EQ(outcome.frames_written, 5);
  EXPECT_EQ(frames_in(kept / "CLIP.VDO"), 5);
  EXPECT_EQ(pixel(1, 1, 0, kept / "CLIP.VDO"), 15);

  hooks.frame_drawn = {};
  // A fresh channel makes sure that the 22 checked below comes from this second compile.
  channel = ScriptedChannel{};
  outcome = compile();
  EXPECT_TRUE(outcome.broken);
  EXPECT_EQ(channel.pending, 22);
  EXPECT_EQ(outcome.frames_written, 0);
}

// A compile state kept by the caller: it receives each written frame's globals, in order, and
// the first store that fails stops the compile there, one after another or on threads alike.
// korvand.var is then never written.
TEST_F(CompileFixture, AStateStoreThatFailsStopsTheCompile) {
  job.frames = 5;
  for (const int threads : {1, 3}) {
    SCOPED_TRACE(threads);
    // Each pass starts without a video and with an empty channel, so the counts below belong to
    // that pass alone.
    fs::remove(video());
    channel = ScriptedChannel{};
    std::vector<int> stored;  // KK of each frame stored
    // The hook refers to this pass's own stored vector, so it has to be set anew in each pass.
    hooks.save_state = [&](const StoredFrame& frame, std::string& error) {
      // Two frames have been stored by now, so it is the third, frame 2, whose state is refused.
      if (stored.size() == 2) {
        error = "cannot write CLIP.VAR: no room";
        return false;
      }
      // KK is the only global of this job and so has index 0. After frames 0 and 1 it is 101 and
      // 102.
      stored.push_back(static_cast<int>(frame.next.globals.global_values[0]));
      return true;
    };
    const CompileOutcome outcome =
        compile_frames(job, {}, directories, environment, draw_state, channel, hooks, threads);
    EXPECT_TRUE(outcome.broken);
    EXPECT_EQ(channel.pending, 22);
    EXPECT_EQ(stored, (std::vector<int>{101, 102}));
    // A frame goes into the video before its state is stored and counts as written only after
    // both. The refused frame is therefore in the file but not in the count.
    EXPECT_EQ(outcome.frames_written, 2);  // those with their state
    EXPECT_EQ(frames_in(video()), 3);      // the third is in the file all the same
    EXPECT_FALSE(fs::exists(directories.start / compile_state_file));
  }
}

// The video is readied once, before its first frame is written, on one thread or on threads
// alike; a readying that fails stops the compile with code 22 and nothing is written.
TEST_F(CompileFixture, TheVideoIsReadiedOnceBeforeItsFirstFrame) {
  job.frames = 5;
  for (const int threads : {1, 3}) {
    for (const bool fails : {false, true}) {
      SCOPED_TRACE(std::to_string(threads) + (fails ? " threads, failing" : " threads"));
      fs::remove(video());
      channel = ScriptedChannel{};
      int readied = 0;
      bool video_there = false;
      hooks.prepare_video = [&](std::string& error) {
        ++readied;
        video_there = fs::exists(video());
        // The text is set even when the hook succeeds: the return value alone decides, and a
        // leftover message must not stop the compile.
        error = "cannot replace CLIP.VDO: Operation not permitted";
        return !fails;
      };
      const CompileOutcome outcome =
          compile_frames(job, {}, directories, environment, draw_state, channel, hooks, threads);
      EXPECT_EQ(readied, 1);
      // The hook looks for the video itself, which shows that it runs before the file is created
      // and not just before the first frame goes in.
      EXPECT_FALSE(video_there);
      EXPECT_EQ(outcome.broken, fails);
      EXPECT_EQ(channel.pending, fails ? std::optional<int>(22) : std::nullopt);
      EXPECT_EQ(outcome.frames_written, fails ? 0 : 5);
      EXPECT_EQ(fs::exists(video()), !fails);
    }
  }
}

// An object file is read again when it changes, however little: the same size rewritten in
// place, or a new file renamed over it; the frames after the change draw what is on disk.
TEST_F(CompileFixture, ObjectFilesChangedDuringTheCompileCount) {
  job.frames = 4;
  hooks.frame_drawn = [&](int frame, const render::Screen&) {
    // The hook runs once a frame is drawn, so a change made after frame 0 shows from frame 1 on:
    // 1.5 * 20 = 30.
    if (frame == 0)
      write_object("BALL", "MARK", {"PIXEL COUNT, 0 = TIME * 20", "PIXEL COUNT, 1 = KK"});
    if (frame == 1) {
      write_object("NEW", "MARK", {"PIXEL COUNT, 0 = TIME * 30", "PIXEL COUNT, 1 = KK"});
      // The rename puts a different file under the old name, where the case before wrote into the
      // same one. Frame 2 then draws 2 * 30 = 60.
      fs::rename(directories.work / "NEW.WBJ", directories.work / "BALL.WBJ");
    }
  };
  const CompileOutcome outcome = compile();
  EXPECT_FALSE(outcome.broken);
  EXPECT_EQ(pixel(0, 0, 0), 10);
  EXPECT_EQ(pixel(1, 1, 0), 30);  // time 1.5
  EXPECT_EQ(pixel(2, 2, 0), 60);  // time 2
  // Time 2.5, so 2.5 * 30 = 75.
  EXPECT_EQ(pixel(3, 3, 0), 75);
}

// Continuing from the caller's state rather than korvand.var: its globals, time and random
// generator.
TEST_F(CompileFixture, ContinuingFromAGivenState) {
  job.frames = 2;
  compile();
  // With korvand.var gone, the carried state is the only place the globals can come from.
  fs::remove(directories.start / compile_state_file);
  job.frames = 3;
  CompileStart start = existing(ExistingVideo::continue_compile);
  CarriedState carried;
  carried.globals.global_count = 1;
  // Three characters are copied so that the zero that ends the name goes along.
  std::copy_n("KK", 3, carried.globals.global_names[0].begin());
  carried.globals.global_values[0] = 140.0f;
  carried.time = 3.0f;  // not 1 + 2 * 0.5
  start.carried = carried;
  const CompileOutcome outcome = compile(start);
  EXPECT_FALSE(outcome.broken);
  // The frame adds 1 to the carried 140. Going on from the first run would have given 103.
  EXPECT_EQ(pixel(2, 2, 1), 141);
  // The carried time of 3 gives 30, where counting from the start of the job would give 2 * 10 =
  // 20.
  EXPECT_EQ(pixel(2, 2, 0), 30);  // TIME * 10
}

// Frames drawn on threads give the file of frames drawn one after another, also where a frame
// depends on those before it.
struct ThreadCase {
  const char* name;
  std::vector<CompileEntry> objects;
  documents::DetailText part;  // the part ORB
  std::vector<std::string> light_lines;
  int frames = 8;
};

// The objects here are run with the part ORB, and the rows differ in what ties one frame to the
// next: globals, the random generator, a data file or another object. In the error row KD doubles
// from 1 to 2, 4, 8 and 16, so frame 3 divides by 16 - 16 = 0 and three frames come before the
// stop.
const ThreadCase thread_cases[] = {
    {"globals carried by the action details",
     {{"ORB", {"SET X0 = -2", "X0 = X0 + 0.5", "SHIFT X, X0", "COMPILE"}}},
     {"LUSTER 2", "SPHERE A, B AT 0, 0, 0 SIZE 0.8", " COLOR 24"},
     {},
     8},
    {"random numbers in the action details",
     {{"ORB", {"SHIFT X, RND * 4 - 2", "SHIFT Y, RND - 0.5", "COMPILE"}}},
     {"LUSTER 2", "SPHERE A, B AT 0, 0, 0 SIZE 0.8", " COLOR 24"},
     {},
     8},
    {"RANDOMIZE in the action details",
     {{"ORB", {"RANDOMIZE COUNT * 7", "SHIFT X, RND * 4 - 2", "COMPILE"}}},
     {"LUSTER 2", "SPHERE A, B AT 0, 0, 0 SIZE 0.8", " COLOR 24"},
     {},
     8},
    {"random numbers in a part",
     {{"ORB", {"SHIFT X, RND - 0.5", "COMPILE"}}},
     {"SPHERE A, B AT RND, 0, 0 SIZE 0.8", " COLOR 24 + RND * 8"},
     {},
     8},
    {"a part defines a global the action details read",
     {{"ORB", {"COMPILE", "ONCE = ONCE + 0.25", "SHIFT X, ONCE", "COMPILE"}}},
     {"SET ONCE = -1", "SPHERE A, B AT 0, 0, 0 SIZE 0.5", " COLOR 24"},
     {},
     8},
    {"random numbers in the light details",
     {{"ORB", {"COMPILE"}}},
     {"LUSTER 2", "SPHERE A, B AT 0, 0, 0 SIZE 0.8", " COLOR 24"},
     {"AMBIENCE RND * 0.5", "LIGHT CAMERA"},
     8},
    {"a data file written by one frame and read by the next",
     {{"ORB",
       {"READ \"CARRY\" FLOAT C[1]", "C[0] = C[0] + 0.5", "WRITE \"CARRY\" FLOAT C",
        "SHIFT X, C[0] - 2", "COMPILE"}}},
     {"SPHERE A, B AT 0, 0, 0 SIZE 0.8", " COLOR 24"},
     {},
     8},
    {"an error in a later frame",
     {{"ORB", {"SET KD = 1", "KD = KD * 2", "Q = 1 / (16 - KD)", "COMPILE"}}},
     {"SPHERE A, B AT KD * 0.1, 0, 0 SIZE 0.8", " COLOR 24"},
     {},
     8},
    {"a second object after the first",
     {{"ORB", {"SHIFT X, -1", "COMPILE"}}, {"BALL", {"SET KK = 1", "KK = KK + 1", "COMPILE"}}},
     {"SPHERE A, B AT TIME, 0, 0 SIZE 0.8", " COLOR 24"},
     {},
     8},
};

// A file that cannot be opened gives an empty vector, so two runs that both lack the file compare
// as equal.
std::vector<char> file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(CompileFixture, ThreadsWriteWhatOneThreadWrites) {
  // Moves the camera 6 back from the origin, around which the spheres are drawn.
  job.camera_lines = {"POSITION 0, 0, -6"};
  job.start_time = 0.0f;
  job.increment = 0.25f;
  for (const ThreadCase& c : thread_cases) {
    SCOPED_TRACE(c.name);
    write_object("ORB", "BODY", c.part);
    job.objects = c.objects;
    job.light_lines = c.light_lines;
    job.frames = c.frames;

    // Gathers what a caller can see of a compile, so that two runs can be compared after the
    // second has overwritten the files of the first.
    struct Run {
      CompileOutcome outcome;
      std::optional<int> pending;
      language::DrawState draw_state;
      std::vector<char> video;
      std::vector<char> state;
    };
    const auto run = [&](int threads) {
      // A run must not see anything of the one before it, so the video, the stored state, the data
      // file, the channel and the draw state all go back to their starting values. Without the
      // reset of CARRY.DAT the second run would go on counting from the first.
      fs::remove(video());
      fs::remove(directories.start / compile_state_file);
      std::ofstream(directories.work / "CARRY.DAT") << "0";
      channel = ScriptedChannel();
      draw_state = {};
      Run r;
      r.outcome =
          compile_frames(job, {}, directories, environment, draw_state, channel, hooks, threads);
      r.pending = channel.pending;
      r.draw_state = draw_state;
      r.video = file_bytes(video());
      r.state = file_bytes(directories.start / compile_state_file);
      return r;
    };
    const Run one = run(1);
    // The comparison of the first and last frames below needs two different frames.
    ASSERT_GT(one.outcome.frames_written, 1);
    // Something is drawn and it changes: a frame started from the wrong state would show.
    EXPECT_NE(frame_screen(0), render::Screen{});
    EXPECT_NE(frame_screen(0), frame_screen(one.outcome.frames_written - 1));
    // The screens above are read from the video of the single-thread run, so they have to come
    // before these runs replace it.
    for (const int threads : {2, 5}) {
      SCOPED_TRACE(threads);
      const Run many = run(threads);
      EXPECT_EQ(many.outcome.broken, one.outcome.broken);
      EXPECT_EQ(many.outcome.frame_counter, one.outcome.frame_counter);
      EXPECT_EQ(many.outcome.frames_written, one.outcome.frames_written);
      EXPECT_EQ(many.outcome.object_name, one.outcome.object_name);
      EXPECT_EQ(many.outcome.total, one.outcome.total);
      EXPECT_EQ(many.pending, one.pending);
      EXPECT_EQ(many.draw_state.run_message, one.draw_state.run_message);
      EXPECT_EQ(many.draw_state.line_message, one.draw_state.line_message);
      EXPECT_EQ(many.draw_state.current_line, one.draw_state.current_line);
      // The comparison is inside EXPECT_TRUE because EXPECT_EQ would print the bytes of both files
      // when they differ.
      EXPECT_TRUE(many.video == one.video) << "the videos differ";
      EXPECT_TRUE(many.state == one.state) << "korvand.var differs";
    }
  }
}

TEST(CompileState, GlobalsSurviveTheirStoredForm) {
  language::AnimationGlobals globals;
  globals.time = 2.5f;
  globals.increment = -0.25f;
  globals.count = 7;
  globals.global_count = 1;
  documents::set_field(globals.global_names[0], "SPEED");
  globals.global_values[0] = 3.75f;
  const auto bytes = encode_globals(globals);
  // These two bytes fix places in the stored layout, the count at 8 and the first global's name
  // from 12. An encoder and decoder that moved them together would still pass the round trip
  // below.
  EXPECT_EQ(bytes[8], 7);
  EXPECT_EQ(bytes[12], 'S');
  const language::AnimationGlobals back = decode_globals(bytes);
  // Encoding the decoded globals again compares all stored fields at once, without a check for
  // each.
  EXPECT_EQ(encode_globals(back), bytes);
  EXPECT_EQ(back.global_values[0], 3.75f);
}

}  // namespace
}  // namespace korvand::runners
