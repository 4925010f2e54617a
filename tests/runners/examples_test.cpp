// The bundled examples, as the build imports them from their text, are what the editors would
// accept and run: they pass the document checks, and every animation compiles in the built-in
// settings, frame after frame.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "documents/document_checks.h"
#include "documents/document_files.h"
#include "documents/environment_inputs.h"
#include "environment/environment.h"
#include "runners/compile.h"
#include "runners/runner_fixture.h"
#include "support/build_variant.h"

namespace korvand::runners {
namespace {

namespace fs = std::filesystem;

const fs::path examples = KORVAND_EXAMPLES_DIR;

// The file names in the examples of one extension, sorted so that failures read in order.
std::vector<std::string> examples_with(const std::string& extension) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(examples, error)) {
    if (entry.path().extension() == extension) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A directory of its own under the system's temporary directory, removed at the end.
class TemporaryDirectory {
 public:
  TemporaryDirectory() {
    std::string pattern = (fs::temp_directory_path() / "korvand-examples-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TemporaryDirectory() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

TEST(Examples, TheBuildImportedThem) {
  EXPECT_FALSE(examples_with(".WBJ").empty()) << examples;
  EXPECT_FALSE(examples_with(".WNM").empty()) << examples;
}

TEST(Examples, ObjectsPassTheirChecks) {
  for (const std::string& name : examples_with(".WBJ")) {
    documents::ObjectDocument document;
    std::string error;
    ASSERT_TRUE(documents::read_object_file(examples / name, document, error))
        << name << ": " << error;
    const documents::DocumentCheck finding = documents::check_object_document(document);
    EXPECT_EQ(finding.code, 0) << name << ": " << finding.message;
  }
}

// One animation per test, so that they can run side by side.
class ExampleAnimation : public ::testing::TestWithParam<std::string> {};

TEST_P(ExampleAnimation, PassesItsCheckAndCompiles) {
  const std::string& name = GetParam();
  documents::AnimationDocument document;
  std::string error;
  ASSERT_TRUE(documents::read_animation_file(examples / name, document, error)) << error;
  documents::AnimationDocument checked = document;
  const documents::DocumentCheck finding = documents::check_animation_document(checked, examples);
  ASSERT_EQ(finding.code, 0) << finding.message;

  AnimationJob job = documents::animation_job(document);
  ASSERT_GT(job.frames, 0);
  // The gallery keeps its animations short; the benchmark's long run only repeats its motion.
  job.frames = std::min(job.frames, 40);
  const TemporaryDirectory out;
  ASSERT_FALSE(out.path().empty());
  environment::Environment settings;
  environment::decode_configuration(settings, environment::default_configuration());
  environment::decode_font(settings, environment::default_font());
  const documents::RunnerInputs inputs(settings);
  RunnerEnvironment environment = inputs.runner();
  environment.work_directory = examples;
  language::DrawState draw_state;
  testing::ScriptedChannel channel;
  const CompileOutcome outcome = compile_frames(job, {}, {examples, out.path(), out.path()},
                                                environment, draw_state, channel, {});
#ifdef KORVAND_SOFT_FLOAT
  // This build has no point mode: an animation that draws in it stops for that reason only.
  if (outcome.broken) {
    EXPECT_EQ(draw_state.line_message, "Drawing mode 1 to 99") << draw_state.run_message;
    return;
  }
#endif
  EXPECT_FALSE(outcome.broken) << "frame " << outcome.frame_counter << ", " << outcome.object_name
                               << ": " << draw_state.run_message << " " << draw_state.line_message
                               << " line " << draw_state.current_line + 1;
  EXPECT_EQ(outcome.frames_written, job.frames);
}

std::vector<char> file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Drawn on threads, the gallery's videos and compile states are those of one frame after another.
TEST_P(ExampleAnimation, ThreadsWriteTheSameFile) {
  documents::AnimationDocument document;
  std::string error;
  ASSERT_TRUE(documents::read_animation_file(examples / GetParam(), document, error)) << error;
  AnimationJob job = documents::animation_job(document);
  job.frames = std::min(job.frames, 16);  // past the first bounce of BOUNCE
  environment::Environment settings;
  environment::decode_configuration(settings, environment::default_configuration());
  environment::decode_font(settings, environment::default_font());
  const documents::RunnerInputs inputs(settings);
  RunnerEnvironment environment = inputs.runner();
  environment.work_directory = examples;

  std::vector<char> videos[2];
  std::vector<char> states[2];
  const int threads[2] = {1, 4};
  for (int i = 0; i < 2; ++i) {
    const TemporaryDirectory out;
    ASSERT_FALSE(out.path().empty());
    language::DrawState draw_state;
    testing::ScriptedChannel channel;
    const CompileOutcome outcome = compile_frames(job, {}, {examples, out.path(), out.path()},
                                                  environment, draw_state, channel, {}, threads[i]);
    if (!language::has_point_mode && outcome.broken &&
        draw_state.line_message == korvand::testing::mode_range_message) {
      GTEST_SKIP() << korvand::testing::no_point_mode;
    }
    EXPECT_EQ(outcome.frames_written, job.frames) << threads[i] << " threads";
    videos[i] = file_bytes(out.path() / video_file_name(job.video_name));
    states[i] = file_bytes(out.path() / compile_state_file);
  }
  EXPECT_FALSE(videos[0].empty());
  EXPECT_TRUE(videos[0] == videos[1]) << "the videos differ";
  EXPECT_TRUE(states[0] == states[1]) << "korvand.var differs";
}

INSTANTIATE_TEST_SUITE_P(Gallery, ExampleAnimation, ::testing::ValuesIn(examples_with(".WNM")),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return info.param.substr(0, info.param.find('.'));
                         });

}  // namespace
}  // namespace korvand::runners
