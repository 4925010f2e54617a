// The light of every gallery document, object pictures and animation frames alike: lit once a
// frame it equals the light of every pixel running the details, and lit by vectors it keeps to
// the angle form within one shade on at most one lit pixel in a thousand.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "documents/document_files.h"
#include "documents/environment_inputs.h"
#include "environment/environment.h"
#include "render/angle_lighting.h"
#include "render/lighting.h"
#include "render/render_fixture.h"
#include "runners/compile.h"
#include "runners/runner_fixture.h"

namespace korvand::runners {
namespace {

namespace fs = std::filesystem;

const fs::path examples = KORVAND_EXAMPLES_DIR;

// Collects object and animation files alike. A directory that cannot be opened gives an empty list
// instead of an exception, and sorting makes the order of the tests independent of the file
// system.
std::vector<std::string> gallery() {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(examples, error)) {
    const fs::path extension = entry.path().extension();
    if (extension == ".WBJ" || extension == ".WNM") {
      names.push_back(entry.path().filename().string());
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The light terms of light lines that hold only constants, read from their text; empty when a
// line is of another kind.
std::optional<std::vector<render::LightTerm>> constant_terms(const std::vector<std::string>& lines,
                                                             const render::CameraView& camera) {
  std::vector<render::LightTerm> terms;
  // These settings hold for the LIGHT lines that follow, until changed. INTENSITY 0.5 before two
  // LIGHT lines gives both 0.5, while a LIGHT line above it keeps 1.
  float intensity = 1.0f, specular = 4.0f, radial = 0.0f;
  for (std::string line : lines) {
    // With the commas gone the stream reads plain words: LIGHT 0, 10, 0 gives first = 0, then y =
    // 10 and z = 0.
    std::replace(line.begin(), line.end(), ',', ' ');
    std::istringstream in(line);
    std::string keyword;
    in >> keyword;
    float value = 0.0f;
    if (keyword == "LIGHT") {
      std::string first;
      in >> first;
      // A CAMERA light stays at the origin. Any other position is given in world coordinates and
      // has to be converted with the camera of this frame.
      render::LightSource source{0.0f, 0.0f, 0.0f, specular};
      if (first != "CAMERA") {
        render::Point3 world{std::stof(first), 0.0f, 0.0f};
        if (!(in >> world.y >> world.z)) return std::nullopt;
        source = render::light_position(world, camera, specular);
      }
      terms.push_back({false, intensity, source, radial});
    } else if (!(in >> value)) {
      return std::nullopt;
    } else if (keyword == "AMBIENCE") {
      terms.push_back({true, value, {}, 0.0f});
    } else if (keyword == "INTENSITY") {
      intensity = value;
    } else if (keyword == "SPECULAR") {
      // SPECULAR scales the starting value, so SPECULAR 1 gives the default 4 and SPECULAR 0.5
      // gives 2.
      specular = 4.0f * value;
    } else if (keyword == "RADIAL") {
      radial = value;
    } else {
      return std::nullopt;
    }
  }
  return terms;
}

// Holds what one document needs across its frames. The constructor decodes the settings before it
// builds the inputs from them, which is why inputs is a pointer filled in later; it stays a member
// so that it lasts as long as runner.
class GalleryLight : public ::testing::TestWithParam<std::string> {
 protected:
  // False when the drawing stopped, as a build without point mode stops what draws in it.
  bool drew_all() {
    if (!channel.pending) return true;
#ifdef KORVAND_SOFT_FLOAT
    if (draw_state.line_message == "Drawing mode 1 to 99") return false;
#endif
    // Any other stop is recorded as a failure here, so callers can simply return on false.
    ADD_FAILURE() << *channel.pending << " " << draw_state.run_message << " "
                  << draw_state.line_message;
    return false;
  }

  GalleryLight() {
    environment::decode_configuration(settings, environment::default_configuration());
    environment::decode_font(settings, environment::default_font());
    inputs = std::make_unique<documents::RunnerInputs>(settings);
    runner = inputs->runner();
    runner.work_directory = examples;
  }

  // Lights the drawn frame three ways and compares them.
  void light_frame(const render::RenderTarget& drawn, const render::CameraView& camera,
                   language::AnimationGlobals& globals, const std::vector<std::string>& lines) {
    // Lights a copy of the drawn frame with a copy of the camera, so each call starts from the
    // same unlit picture and leaves nothing behind for the next.
    const auto lit = [&](const std::vector<std::string>& light_lines) {
      render::testing::Frame copy;
      copy.target = drawn;
      render::CameraView view = camera;
      language::RunContext context{channel, copy.target.screen, {}};
      FrameContext frame{draw_state, context, copy.target, view, globals, runner};
      auto tokens = tokenize_section(light_lines, channel);
      run_light_details(tokens, frame);
      EXPECT_FALSE(channel.pending) << draw_state.line_message;
      return copy.target.screen;
    };
    {
      auto tokens = tokenize_section(lines, channel);
      language::link_blocks(draw_state, tokens, channel);
      // Confirms that these lines qualify for lighting once a frame. Without this, both pictures
      // below could come from the pixel by pixel way and agree without proving anything.
      ASSERT_TRUE(same_light_for_every_pixel(tokens));
    }
    const render::Screen once = lit(lines);
    // A letter carried from pixel to pixel makes the same lines run at every pixel.
    std::vector<std::string> carried = lines;
    carried.push_back("Z = Z");
    const render::Screen every_pixel = lit(carried);
    EXPECT_TRUE(once == every_pixel) << "frame " << frames;

    const auto terms = constant_terms(lines, camera);
    ASSERT_TRUE(terms);
    render::testing::Frame by_angles;
    by_angles.target = drawn;
    // The pass asks for the light of pixel k, and the answer comes from the angle formula instead
    // of the vectors.
    render::light_pass(by_angles.target, [&](int k, int luster) -> std::optional<float> {
      return render::testing::angle_light_total(*terms, k, luster, camera, by_angles.target);
    });
    // Sums over all frames of the document, so the allowed share of differing pixels applies to
    // the document as a whole, not to each frame.
    difference += render::testing::shade_difference(drawn, once, by_angles.target.screen);
    ++frames;
  }

  environment::Environment settings;
  std::unique_ptr<documents::RunnerInputs> inputs;
  RunnerEnvironment runner;
  testing::ScriptedChannel channel;
  language::DrawState draw_state;
  render::testing::ShadeDifference difference;
  int frames = 0;
};

TEST_P(GalleryLight, OnceAFrameAndByVectorsGiveTheSamePixels) {
  const std::string& name = GetParam();
  auto globals = std::make_unique<language::AnimationGlobals>();
  language::RunContext context{channel, {}, {}};
  // A fixed seed gives details that use RND the same numbers on each run.
  language::seed_random(context.random, 1);
  render::CameraView camera;

  if (fs::path(name).extension() == ".WBJ") {
    documents::ObjectDocument document;
    std::string error;
    ASSERT_TRUE(documents::read_object_file(examples / name, document, error)) << error;
    RunObject object;
    for (const documents::DetailGroup& part : document.parts) {
      object.parts.push_back({documents::field_text(part.name), part.lines});
    }
    render::testing::Frame drawn;
    context.picture = drawn.target.screen;
    FrameContext frame{draw_state, context, drawn.target, camera, *globals, runner};
    // The camera lines run first because the actions draw through the camera they set; the light
    // comes last, over the finished picture.
    auto lines = tokenize_section(document.camera_lines, channel);
    run_camera_details(lines, frame);
    lines = tokenize_section(document.action_lines, channel);
    run_action_details(lines, object, frame);
    if (!drew_all()) return;
    // Without light no pixel would be counted as lit, and the check for lit pixels at the end
    // would fail.
    if (document.light_lines.empty()) GTEST_SKIP() << "no light details";
    light_frame(drawn.target, camera, *globals, document.light_lines);
  } else {
    documents::AnimationDocument document;
    std::string error;
    ASSERT_TRUE(documents::read_animation_file(examples / name, document, error)) << error;
    const AnimationJob job = documents::animation_job(document);
    globals->increment = job.increment;
    float time = job.start_time;
    for (int counter = 0; counter < std::min(job.frames, 40); ++counter) {
      globals->time = time;
      globals->count = static_cast<std::int16_t>(counter);
      // Each frame starts on a new target, while camera, globals, random numbers and draw state
      // carry over, so values built up by the details continue. The context carries over too, so
      // its picture is set again each time.
      render::testing::Frame drawn;
      context.picture = drawn.target.screen;
      FrameContext frame{draw_state, context, drawn.target, camera, *globals, runner};
      auto lines = tokenize_section(job.camera_lines, channel);
      run_camera_details(lines, frame);
      for (const CompileEntry& entry : job.objects) {
        // The divider ends the list: entries after it are neither loaded nor drawn.
        if (is_divider_name(entry.name)) break;
        lines = tokenize_section(entry.action_lines, channel);
        auto object = load_compile_object(entry.name, examples, channel);
        ASSERT_TRUE(object) << entry.name;
        run_action_details(lines, *object, frame);
      }
      if (!drew_all()) return;
      light_frame(drawn.target, camera, *globals, job.light_lines);
      // Time is stepped and rounded to float once a frame, so it carries the rounding of each
      // step, which start + counter * increment would not.
      time = static_cast<float>(double{time} + job.increment);
    }
  }
  // Guards the next check, which says little if nothing was lit.
  EXPECT_GT(difference.lit, 0);
  EXPECT_TRUE(render::testing::within_a_shade(difference));
  RecordProperty("lit", difference.lit);
  RecordProperty("differing", difference.differing);
}

INSTANTIATE_TEST_SUITE_P(Gallery, GalleryLight, ::testing::ValuesIn(gallery()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           // Test names may not contain a dot. Replacing it instead of cutting the
                           // extension keeps an object and an animation of the same name apart:
                           // A.WBJ becomes A_WBJ and A.WNM becomes A_WNM.
                           std::string name = info.param;
                           std::replace(name.begin(), name.end(), '.', '_');
                           return name;
                         });

}  // namespace
}  // namespace korvand::runners
