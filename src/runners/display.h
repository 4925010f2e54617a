#pragma once
// The object display without its screens: one picture of one object, drawn with the object's
// own camera, action and light details, framed and named, and coded as the object's image.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "language/draw_state.h"
#include "platform/break_channel.h"
#include "render/screen.h"
#include "runners/runners.h"
#include "video/video_format.h"

namespace korvand::runners {

struct DisplayJob {
  RunObject object;  // its name is what the frame shows
  std::vector<std::string> action_lines;
  std::vector<std::string> camera_lines;
  std::vector<std::string> light_lines;
  std::uint8_t frame_colour = 0;  // the box and the name, from "Object color"
};

struct DisplayOutcome {
  bool broken = false;       // a code waits on the channel for the caller to report
  render::Screen screen{};   // what is shown: the image and "<ANY KEY>"
  video::VideoFrame image;   // the picture with its box and name; no data after a break
  long elapsed_seconds = 0;  // rounded up, at least 1
  std::uint64_t elapsed_milliseconds = 0;
};

inline constexpr std::string_view any_key_text = "<ANY KEY>";

DisplayOutcome display_picture(DisplayJob& job, const RunnerEnvironment& environment,
                               language::DrawState& draw_state, platform::BreakChannel& channel,
                               const std::function<std::uint64_t()>& milliseconds,
                               std::span<const GlobalPreset> globals = {});

}  // namespace korvand::runners
