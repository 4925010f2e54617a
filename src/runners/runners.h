#pragma once
// The runners of one frame: the camera details (which clear the picture and build the camera),
// the action details of one object (which place it and draw its parts), one object part, and
// the light details (a pass over every lit pixel of the finished picture).
//
// Every runner evaluates in a variable set of its own made with the compile's globals, stops as
// soon as a code waits on the break channel, and reports through that channel and the message
// slots of the DrawState. The caller tokenises a section (tokenize_section) before it runs it;
// the part runner tokenises its part itself.

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "execution/text_regions.h"
#include "language/blocks.h"
#include "language/draw_state.h"
#include "language/variables.h"
#include "render/camera.h"
#include "render/geometry.h"
#include "render/render_target.h"

namespace korvand::runners {

// What the runners need of the configuration. The views and the font point into the caller's
// environment, which outlives the run.
struct RunnerEnvironment {
  language::DrawSettings settings;       // reloaded into the DrawState for every object
  execution::Font font;                  // the user font, character code - 32
  std::filesystem::path work_directory;  // where READ and WRITE find their files
};

// An object as the runners draw it: the parts with their lines, and its placement.
struct ObjectPart {
  std::string name;  // up to 31 characters
  std::vector<std::string> lines;
};
struct RunObject {
  std::string name;
  std::vector<ObjectPart> parts;
  render::PositionList placement;  // filled by the action details
};

// A part whose name begins with the divider character ends COMPILE's walk over the parts.
inline constexpr char divider_character = '\xC4';
inline bool is_divider_name(std::string_view name) {
  return !name.empty() && name.front() == divider_character;
}

// A global given from outside before the first frame, defined as SET NAME = VALUE would
// define it: once, so that the details' own SET of the name then leaves it alone.
struct GlobalPreset {
  std::string name;  // 1 to 12 letters or digits, the first a letter
  float value = 0.0f;
};
// Defines each preset not defined yet, the name in upper case; never fills the last slot, whose
// definition the details report as an overflow.
void preset_globals(language::AnimationGlobals& globals, std::span<const GlobalPreset> presets);

// What one frame is made with, none of it owned here. run.screen should be target's screen.
struct FrameContext {
  language::DrawState& draw_state;
  language::RunContext& run;  // the break channel and the random generator
  render::RenderTarget& target;
  render::CameraView& camera;
  language::AnimationGlobals& globals;
  const RunnerEnvironment& environment;
  // False when only the frame's variables are wanted: COMPILE then draws no part.
  bool draw_parts = true;
};

// The run messages.
inline constexpr std::string_view configuration_error = "Configuration error";
inline constexpr std::string_view action_error = "Error in action details";
inline constexpr std::string_view part_error = "Error in object part ";
inline constexpr std::string_view camera_error = "Error in camera details";
inline constexpr std::string_view light_error = "Error in light details";

// The lines tokenised, each beside its own copy of the text. Stops at the first line that
// cannot be tokenised (its code is then raised), returning the lines done so far.
std::vector<language::DetailLine> tokenize_section(std::span<const std::string> lines,
                                                   platform::BreakChannel& channel);

// Clears the screen and the depth memory and builds the camera: its list and its scales (which
// are set even when the details stop early).
void run_camera_details(std::span<language::DetailLine> lines, FrameContext& frame);

// Places the object and, through COMPILE, draws its parts. The caller learns of a stop only
// through the pending code.
void run_action_details(std::span<language::DetailLine> lines, RunObject& object,
                        FrameContext& frame);

// Draws one part with the statement executor.
void run_object_part(RunObject& object, std::size_t part, FrameContext& frame);

// Runs the light lines once for every drawn pixel with a luster and re-shades it. With no such
// pixel no light line runs at all.
void run_light_details(std::span<language::DetailLine> lines, FrameContext& frame);
// True when the linked light lines give every pixel the same terms: no random numbers, no
// reads of the picture, no global assigned, and no letter read before the pixel's own run of
// the lines has surely assigned it. Such lines run once a frame instead of once a pixel.
bool same_light_for_every_pixel(std::span<const language::DetailLine> lines);

}  // namespace korvand::runners
