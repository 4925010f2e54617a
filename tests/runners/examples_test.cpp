// The bundled examples are what the editors would accept and run: they pass the document
// checks, and the animation compiles.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "editors/document_checks.h"
#include "editors/document_files.h"
#include "runners/compile.h"
#include "runners/runner_fixture.h"

namespace korvand::runners {
namespace {

namespace fs = std::filesystem;

const fs::path examples = fs::path(KORVAND_SOURCE_DIR) / "data" / "examples";

TEST(Examples, ObjectsPassTheirChecks) {
  for (const char* name : {"GLOBE", "MOON", "FLOOR"}) {
    editors::ObjectDocument document;
    std::string error;
    ASSERT_TRUE(editors::read_object_file(examples / (std::string(name) + ".WBJ"), document, error))
        << name << ": " << error;
    EXPECT_EQ(editors::check_object_document(document).code, 0) << name;
  }
}

TEST(Examples, AnimationsPassTheirChecksAndCompile) {
  for (const char* name : {"ORBIT", "BENCH"}) {
    editors::AnimationDocument document;
    std::string error;
    ASSERT_TRUE(
        editors::read_animation_file(examples / (std::string(name) + ".WNM"), document, error))
        << name << ": " << error;
    EXPECT_EQ(editors::check_animation_document(document, examples).code, 0) << name;
  }
  editors::AnimationDocument orbit;
  std::string error;
  ASSERT_TRUE(editors::read_animation_file(examples / "ORBIT.WNM", orbit, error));
  AnimationJob job;
  job.video_name = orbit.output_name;
  for (const auto& entry : orbit.objects) {
    job.objects.push_back({editors::field_text(entry.name), entry.lines});
  }
  job.camera_lines = orbit.camera_lines;
  job.light_lines = orbit.light_lines;
  job.increment = 0.25f;
  job.frames = 2;
  job.chart = orbit.chart;
  const fs::path out = fs::temp_directory_path() / "korvand_examples_test";
  fs::remove_all(out);
  fs::create_directories(out);
  testing::DefaultFont font;
  RunnerEnvironment environment{{"40", "1", "5", "0", "N", "N"}, font.font(), examples};
  execution::DrawState draw_state;
  testing::ScriptedChannel channel;
  const CompileOutcome outcome =
      compile_frames(job, {}, {examples, out, out}, environment, draw_state, channel, {});
  EXPECT_FALSE(outcome.broken) << draw_state.run_message << " " << draw_state.line_message;
  EXPECT_EQ(outcome.frames_written, 2);
  fs::remove_all(out);
}

}  // namespace
}  // namespace korvand::runners
