// Points turned by each rotation's cosine and sine against the polar form they replaced (the
// pair's length and angle at every point), on every gallery document and on random objects:
// whole frames, drawn and lit, compared pixel by pixel.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "documents/document_files.h"
#include "documents/environment_inputs.h"
#include "environment/environment.h"
#include "render/render_fixture.h"
#include "runners/compile.h"
#include "runners/runner_fixture.h"

namespace korvand::runners {
namespace {

namespace fs = std::filesystem;

const fs::path examples = KORVAND_EXAMPLES_DIR;

// How two pictures of the same frame differ: pixels drawn in either, pixels whose colour
// differs, and of those the largest step between shades of one group (16 for another group).
struct PictureDifference {
  int drawn = 0;
  int differing = 0;
  int largest = 0;

  void add(const render::Screen& one, const render::Screen& other) {
    for (std::size_t k = 0; k < one.size(); ++k) {
      // Background in both pictures is left out, so that it cannot water down the share of
      // differing pixels.
      if (one[k] == 0 && other[k] == 0) continue;
      ++drawn;
      if (one[k] == other[k]) continue;
      ++differing;
      // For example, 0x3F against 0x3E is a step of 1, but 0x3F against 0x40 is another group and
      // counts 16, which alone breaks the bound.
      const bool same_group = (one[k] >> 4) == (other[k] >> 4);
      largest = std::max(largest, same_group ? std::abs((one[k] & 15) - (other[k] & 15)) : 16);
    }
  }
};

// The bound: at most one drawn pixel in a thousand differs, and none by more than a shade.
::testing::AssertionResult within_bound(const PictureDifference& d) {
  // Multiplying avoids the rounding of a division: 2 of 2000 pixels pass, 3 do not, and below 1000
  // drawn pixels none may differ. An empty picture fails, as it would prove nothing.
  if (d.drawn > 0 && d.differing * 1000 <= d.drawn && d.largest <= 1) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << d.differing << " of " << d.drawn << " pixels differ, by up to " << d.largest;
}

struct Sections {
  std::vector<std::string> camera, light;
  std::vector<std::pair<RunObject, std::vector<std::string>>> objects;  // with action lines
};

// Draws whole frames in one of the two forms. Only the globals and the stopped mark last from
// frame to frame, so each form needs an instance of its own: sharing one would let the globals of
// one form reach the other.
class Frames {
 public:
  // Members are initialized in the order they are declared, so settings must stay ahead of inputs;
  // prepared fills it in and passes it on within the initializer.
  Frames() : inputs(prepared(settings)) {
    runner = inputs.runner();
    runner.work_directory = examples;
  }

  // One frame of the sections at time, drawn and lit, with the rotations in either form.
  render::Screen frame(const Sections& sections, float time, int count, bool polar) {
    auto target = render::make_render_target();
    testing::ScriptedChannel channel;
    language::RunContext context{channel, target->screen, {}};
    // The same seed for each frame gives both forms the same random numbers, so a difference can
    // only come from the rotations.
    language::seed_random(context.random, 1);
    language::DrawState draw_state;
    globals->time = time;
    globals->count = static_cast<std::int16_t>(count);
    render::CameraView camera;
    camera.polar_rotations = polar;
    FrameContext frame{draw_state, context, *target, camera, *globals, runner};
    // The order matters: the camera is set before the objects are drawn through it, and the light
    // shades what they have drawn.
    auto lines = tokenize_section(sections.camera, channel);
    run_camera_details(lines, frame);
    for (const auto& [object, action] : sections.objects) {
      // The sections are const and shared by both forms, so the details run on a copy.
      RunObject copy = object;
      lines = tokenize_section(action, channel);
      run_action_details(lines, copy, frame);
    }
    lines = tokenize_section(sections.light, channel);
    run_light_details(lines, frame);
    // Once set it stays set, so one look after the last frame covers them all.
    stopped = stopped || channel.pending.has_value();
    return target->screen;
  }

  static environment::Environment& prepared(environment::Environment& e) {
    environment::decode_configuration(e, environment::default_configuration());
    environment::decode_font(e, environment::default_font());
    return e;
  }

  environment::Environment settings;
  documents::RunnerInputs inputs;
  RunnerEnvironment runner;
  std::unique_ptr<language::AnimationGlobals> globals =
      std::make_unique<language::AnimationGlobals>();
  bool stopped = false;
};

// Takes over the parts alone; the camera, light and action lines travel in Sections.
RunObject run_object(const documents::ObjectDocument& document) {
  RunObject object;
  for (const documents::DetailGroup& part : document.parts) {
    object.parts.push_back({documents::field_text(part.name), part.lines});
  }
  return object;
}

std::vector<std::string> gallery() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(examples)) {
    const fs::path extension = entry.path().extension();
    if (extension == ".WBJ" || extension == ".WNM") names.push_back(entry.path().filename());
  }
  // A directory is listed in no fixed order; sorting keeps the order of failures the same between
  // runs.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(RotationForms, GalleryKeepsToThePolarForm) {
  PictureDifference sum;
  for (const std::string& name : gallery()) {
    PictureDifference d;
    if (fs::path(name).extension() == ".WBJ") {
      documents::ObjectDocument document;
      std::string error;
      ASSERT_TRUE(documents::read_object_file(examples / name, document, error)) << error;
      Sections sections{document.camera_lines, document.light_lines, {}};
      sections.objects.push_back({run_object(document), document.action_lines});
      Frames matrix, polar;
      d.add(matrix.frame(sections, 0.0f, 0, false), polar.frame(sections, 0.0f, 0, true));
    } else {
      documents::AnimationDocument document;
      std::string error;
      ASSERT_TRUE(documents::read_animation_file(examples / name, document, error)) << error;
      const AnimationJob job = documents::animation_job(document);
      Sections sections{job.camera_lines, job.light_lines, {}};
      testing::ScriptedChannel channel;
      for (const CompileEntry& entry : job.objects) {
        // A divider ends the list: entries behind it are not drawn.
        if (is_divider_name(entry.name)) break;
        auto object = load_compile_object(entry.name, examples, channel);
        ASSERT_TRUE(object) << entry.name;
        sections.objects.push_back({*object, entry.action_lines});
      }
      // Each form runs the frames in order with globals of its own, as a compile does.
      Frames matrix, polar;
      // The increment is set before the first frame, since frame itself sets only time and count.
      matrix.globals->increment = polar.globals->increment = job.increment;
      for (int counter = 0; counter < std::min(job.frames, 12); ++counter) {
        // Time is worked out from the start for each frame instead of being added up: a start of 0
        // and an increment of 0.5 give 1.5 at counter 3.
        const float time = job.start_time + static_cast<float>(counter) * job.increment;
        d.add(matrix.frame(sections, time, counter, false),
              polar.frame(sections, time, counter, true));
      }
    }
    // The bound applies to a document's frames taken together, up to twelve for an animation.
    EXPECT_TRUE(within_bound(d)) << name;
    sum.drawn += d.drawn;
    sum.differing += d.differing;
    sum.largest = std::max(sum.largest, d.largest);
  }
  // The totals go into the test report as properties and are not checked here.
  RecordProperty("drawn", sum.drawn);
  RecordProperty("differing", sum.differing);
  RecordProperty("largest", sum.largest);
}

// Spheres, cylinders and discs turned about every axis by their parts, their placement and the
// camera, at random.
TEST(RotationForms, RandomObjectsKeepToThePolarForm) {
  PictureDifference sum;
  // The seed fixes the object and appears in the failure messages, so a failing case can be drawn
  // again.
  for (unsigned seed = 1; seed <= 12; ++seed) {
    std::mt19937 random(seed);
    const auto uniform = [&](double low, double high) {
      return std::to_string(std::uniform_real_distribution<double>(low, high)(random));
    };
    const auto turn = [&](std::vector<std::string>& lines) {
      for (const char* axis : {"X", "Y", "Z"}) {
        lines.push_back(std::string("ROTATE ") + axis + ", " + uniform(-7, 7));
      }
    };
    RunObject object;
    for (int p = 0; p < 3; ++p) {
      std::vector<std::string> lines{"LUSTER " + std::to_string(1 + p % 2)};
      turn(lines);
      lines.push_back("SHIFT X, " + uniform(-3, 3));
      // The shift between the two sets of turns moves the part off the centre, so the second set
      // also swings its position.
      turn(lines);
      // Part 0 is a sphere, parts 1 and 2 are cylinders that need X, Y and Z set from their
      // letters.
      if (p == 0) {
        lines.push_back("SPHERE A, B AT " + uniform(-2, 2) + ", 0, 0 SIZE " + uniform(1, 3));
      } else {
        lines.push_back("CYLINDER A, B, C, D AT -1, 0, 0 SIZE " + uniform(1, 3) + ", 1, 1");
        lines.insert(lines.end(), {" Y = A", " X = B", " Z = C"});
      }
      // Gives colours 24, 88 and 152: groups 1, 5 and 9, each at shade 8. A pixel that falls to
      // another part therefore changes group and fails the bound.
      lines.push_back(" COLOR " + std::to_string(16 * (1 + p * 4) + 8));
      object.parts.push_back({"P" + std::to_string(p), lines});
    }
    // Seeds 1 to 12 give modes 15 to 48.
    std::vector<std::string> action{"MODE " + std::to_string(12 + seed * 3), "SHIFT Z, 14"};
    turn(action);
    action.push_back("COMPILE");
    Sections sections{
        {"POSITION " + uniform(-4, 4) + ", " + uniform(-4, 4) + ", 0", "DIRECTION 0, 0, 14"},
        {"AMBIENCE 0.2", "LIGHT -10, 12, -12", "LIGHT CAMERA"},
        {{object, action}}};
    Frames matrix, polar;
    PictureDifference d;
    d.add(matrix.frame(sections, 0.0f, 0, false), polar.frame(sections, 0.0f, 0, true));
    // A stopped frame would be only partly drawn, and comparing it would say little.
    EXPECT_FALSE(matrix.stopped || polar.stopped) << "seed " << seed;
    // Makes sure the object is really in view; from 2000 pixels on, the bound leaves room for two
    // that differ.
    EXPECT_GT(d.drawn, 2000) << "seed " << seed;
    EXPECT_TRUE(within_bound(d)) << "seed " << seed;
    sum.drawn += d.drawn;
    sum.differing += d.differing;
    sum.largest = std::max(sum.largest, d.largest);
  }
  EXPECT_TRUE(within_bound(sum));
  RecordProperty("drawn", sum.drawn);
  RecordProperty("differing", sum.differing);
  RecordProperty("largest", sum.largest);
}

}  // namespace
}  // namespace korvand::runners
