#pragma once
// What the runner and compile tests share: one frame's working state with the built-in font,
// configured drawing settings and a scripted break channel.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "execution/part_fixture.h"
#include "runners/runners.h"

namespace korvand::runners::testing {

using execution::testing::DefaultFont;
using execution::testing::ScriptedChannel;

// The value of a global variable, none when it is not defined.
inline std::optional<float> global_value(const language::AnimationGlobals& globals,
                                         const std::string& name) {
  for (int k = 0; k < globals.global_count; ++k) {
    const auto& stored = globals.global_names[static_cast<std::size_t>(k)];
    if (name == stored.data()) return globals.global_values[static_cast<std::size_t>(k)];
  }
  return std::nullopt;
}

class FrameFixture {
 public:
  FrameFixture() {
    context.picture = target->screen;
    environment.settings = {"15", "1", "5", "8", "N", "N"};
    environment.font = font.font();
    environment.work_directory = ".";
  }
  FrameFixture(const FrameFixture&) = delete;
  FrameFixture& operator=(const FrameFixture&) = delete;

  std::vector<language::DetailLine> section(const std::vector<std::string>& lines) {
    return tokenize_section(lines, channel);
  }
  void camera(const std::vector<std::string>& lines) {
    auto tokens = section(lines);
    run_camera_details(tokens, frame);
  }
  void action(const std::vector<std::string>& lines) {
    auto tokens = section(lines);
    run_action_details(tokens, object, frame);
  }
  void light(const std::vector<std::string>& lines) {
    auto tokens = section(lines);
    run_light_details(tokens, frame);
  }
  std::optional<float> global(const std::string& name) const { return global_value(globals, name); }
  std::uint8_t pixel(int x, int y) const {  // y up from the bottom, as PIXEL counts
    return target->screen[static_cast<std::size_t>((199 - y) * 320 + x)];
  }

  DefaultFont font;
  ScriptedChannel channel;
  language::RunContext context{channel, {}, {}};
  std::unique_ptr<render::RenderTarget> target = render::make_render_target();
  render::CameraView camera_view;
  language::AnimationGlobals globals;
  language::DrawState draw_state;
  RunnerEnvironment environment;
  RunObject object;
  FrameContext frame{draw_state, context, *target, camera_view, globals, environment};
};

}  // namespace korvand::runners::testing
