/*
 * Compiles a shortened example animation to a video in a private directory and compares the
 * resulting files byte for byte. The fixture prepares the inputs for each test, and its helpers
 * run a compile, count the frames and read the bytes. The tests cover what happens when a video
 * already exists and whether a stopped compile can be carried on to an identical result.
 */
#include "cli/compile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "cli/commands.h"
#include "documents/document_files.h"
#include "video/video_file.h"

namespace korvand::cli {
namespace {

namespace fs = std::filesystem;

constexpr int frames = 5;

std::vector<char> bytes_of(const fs::path& path) {
  // A file that can't be opened gives an empty vector, not an error.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int frames_in(const fs::path& path) {
  std::uint32_t total = 0;
  return video::probe_video(path, total);
}

// An example animation and its objects in a directory of their own, cut to a few frames. SPIN
// draws in mesh modes only, which every build of the program has.
struct Compile : ::testing::Test {
  fs::path directory;
  fs::path animation;
  fs::path video;

  void SetUp() override {
    directory = fs::temp_directory_path() / ("korvand-compile-" + std::to_string(getpid()));
    // Process numbers get reused, so an earlier run may have left a directory of the same name.
    fs::remove_all(directory);
    fs::create_directories(directory);
    const fs::path examples = KORVAND_EXAMPLES_DIR;
    for (const char* name : {"TILES.WBJ", "TOP.WBJ"}) {
      fs::copy_file(examples / name, directory / name);
    }
    documents::AnimationDocument document;
    std::string error;
    // A fatal failure in SetUp keeps the test body from running on a half-prepared directory.
    ASSERT_TRUE(documents::read_animation_file(examples / "SPIN.WNM", document, error)) << error;
    documents::set_field(document.frame_count, std::to_string(frames));
    animation = directory / "SPIN.WNM";
    ASSERT_TRUE(documents::write_animation_file(animation, document, error)) << error;
    video = directory / "SPIN.VDO";
  }
  void TearDown() override { fs::remove_all(directory); }

  int compile(ExistingChoice existing, const InterruptCount& interrupts = {},
              const std::function<void(int)>& frame_drawn = {}) const {
    CompileRequest request;
    request.animation = animation;
    request.existing = existing;
    return compile_animation_file(request, interrupts, frame_drawn);
  }

  std::vector<char> uninterrupted() {
    // EXPECT is used because ASSERT can't appear in a function that returns a value.
    EXPECT_EQ(compile(ExistingChoice::refuse), 0);
    EXPECT_EQ(frames_in(video), frames);
    auto bytes = bytes_of(video);
    fs::remove(video);
    // The state file goes along with the video, so that the next compile starts from nothing.
    fs::remove(compile_state_path(video));
    return bytes;
  }
};

TEST_F(Compile, RefusesAnExistingVideoWithoutAnAnswer) {
  ASSERT_EQ(compile(ExistingChoice::refuse), 0);
  const auto before = bytes_of(video);
  EXPECT_EQ(compile(ExistingChoice::refuse), 1);
  EXPECT_EQ(bytes_of(video), before);
  // Appending adds a whole second compile, 5 + 5 = 10 frames.
  EXPECT_EQ(compile(ExistingChoice::append), 0);
  EXPECT_EQ(frames_in(video), 2 * frames);
}

// Ctrl-C pressed while a frame is drawn: once lets that frame be written, twice drops it; either
// way --continue ends with the bytes of a compile that was never stopped.
TEST_F(Compile, AnInterruptedCompileContinuesToTheSameBytes) {
  const std::vector<char> expected = uninterrupted();
  struct Case {
    int frame;
    int presses;
    int kept;
  };
  // Frames count from 0. Stopping at frame 2 leaves frames 0 and 1 finished, so one press keeps 3
  // and two presses keep 2; two presses at frame 0 keep none.
  for (const Case& c : {Case{0, 1, 1}, Case{2, 1, 3}, Case{2, 2, 2}, Case{0, 2, 0}}) {
    SCOPED_TRACE("frame " + std::to_string(c.frame) + ", presses " + std::to_string(c.presses));
    int presses = 0;
    // The first callback reads presses by reference, so it sees the value that the second one sets
    // once the chosen frame is reached.
    const int status = compile(
        ExistingChoice::refuse, [&presses] { return presses; },
        [&](int frame) {
          if (frame == c.frame) presses = c.presses;
        });
    EXPECT_EQ(status, exit_interrupted);
    EXPECT_EQ(std::max(frames_in(video), 0), c.kept);
    // With no frame kept there is nothing to continue, and refuse must succeed, so an interrupted
    // compile may not leave an empty video behind. This run has no callbacks and goes to the end.
    EXPECT_EQ(compile(c.kept > 0 ? ExistingChoice::continue_compile : ExistingChoice::refuse), 0);
    EXPECT_EQ(bytes_of(video), expected);
    // Each case must begin without a video, or its first compile would be refused.
    fs::remove(video);
    fs::remove(compile_state_path(video));
  }
}

}  // namespace
}  // namespace korvand::cli
