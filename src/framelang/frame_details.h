#pragma once
// Frame details: the small programs of the video frame editor, which load, overlay, change and
// save video frames and edit the colour chart. This core runs them once, headless: it draws
// into the screen it is given and reports through the break channel and the DrawState, as the
// other runners do. What needs the window (the colour chart editor, painting with the mouse)
// comes in as hooks; without them those statements stop the run.
//
// The detail language's loops and calls work as in every section; the frame statements are:
//   SCREEN c                  fill the screen with colour c
//   PIXEL x , y = c           one pixel, y counted from the bottom
//   LOAD S FRAME n            draw frame n (from 0) of video file S
//   OVERLAY S FRAME n         the same with colour 0 transparent
//   SAVE S [DELTA]            append the screen as a key frame, or with DELTA as the changes
//                             since the file's last frame
//   DELETE S                  delete the video file
//   CHANGE a TO b             colour a becomes colour b
//   FILTER [g]                smooth colour group g (0 to 20), or all groups
//   MOVE dx , dy              the picture dx pixels right and dy rows up
//   LOADCHART S               the colour chart from a video file
//   SAVECHART                 the colour chart into KORVAND.RGB
//   CHART n = r , g , b       colour n (16 to 255) of the chart
//   CHART n TO R , G , B      colour n of the chart into three letters
//   COLORCHART V              the colour chart editor; V the colour chosen      (a hook)
//   MOUSE X , Y COLOR C       paint with the mouse from and back into X, Y, C   (a hook)
//   NORMAL | FAST             a waiting key stops the run between statements, or not
// File names are 1 to 8 letters or digits with an optional 3-character extension, ".VDO"
// without one, in the video directory. SAVE and DELETE reach videos only: a start-up file, a
// document or data file, any other existing file that is not a video (and, for SAVE, a video
// damaged at its end, whose new frame nobody could reach) is refused with a run message that
// names it, and left as it was.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "environment/environment.h"
#include "language/draw_state.h"
#include "platform/break_channel.h"
#include "render/screen.h"

namespace korvand::framelang {

inline constexpr std::size_t max_frame_detail_lines = 100;

// The run messages.
inline constexpr std::string_view frame_details_error = "Error in frame editor details";
inline constexpr std::string_view too_many_loops = "Too many nested loops";
inline constexpr std::string_view too_many_calls = "Too many nested calls";
inline constexpr std::string_view filter_range = "Filter color 0 to 20";
inline constexpr std::string_view move_too_large = "Move displacement too large";
inline constexpr std::string_view mouse_missing = "Mouse not detected";
inline constexpr std::string_view maths_error = "Maths error";
inline constexpr std::string_view string_error = "String error";
inline constexpr std::string_view chart_range = "Chart color 0 to 255";
inline constexpr std::string_view chart_value_range = "Chart values 0 to 63";
inline constexpr std::string_view mouse_form = "MOUSE takes three variables";
inline constexpr std::string_view too_many_lines = "More than 100 frame detail lines";
inline constexpr std::string_view chart_not_written = "Cannot write KORVAND.RGB";
inline constexpr std::string_view colorchart_needs_window = "COLORCHART needs the window";
inline constexpr std::string_view mouse_needs_window = "MOUSE needs the window";

// Where the mouse paints: x from the left (0 to 319), y from the bottom row up (0 to 199), and
// the colour it paints with.
struct MousePaint {
  int x = 0;
  int y = 0;
  int colour = 0;
};

// A file a statement has read or written, for a caller that tells what the run does.
struct FileReached {
  // saved: a whole frame, also the first of SAVE S DELTA; saved_delta: the changes alone.
  enum class Kind { loaded, overlaid, saved, saved_delta, deleted, chart_loaded, chart_saved };
  Kind kind = Kind::loaded;
  std::size_t line = 0;  // from 0
  std::filesystem::path file;
  int frame = -1;  // the frame loaded or written, from 0; -1 for none
};

// What only the window can do. An absent hook makes its statement stop the run with code 25.
struct FrameHooks {
  // Runs the colour chart editor on the chart and returns the colour chosen. The picture is
  // restored afterwards, whatever the editor drew over it.
  std::function<int(environment::ColorChart& chart, render::Screen& screen)> edit_color_chart;
  // Resets the mouse driver and lets the user paint until a key; false when there is no mouse.
  // An Esc that ended the painting is raised as code 27 by the hook.
  std::function<bool(render::Screen& screen, MousePaint& paint)> paint_with_mouse;
  // The chart was changed by LOADCHART or CHART: the colour registers should follow it.
  std::function<void(const environment::ColorChart& chart)> chart_changed;
  // A frame was loaded or saved, a video deleted or the chart loaded or saved.
  std::function<void(const FileReached& reached)> file_reached;
};

// What one run is given, none of it owned here. The environment supplies the colour chart
// (read and changed), the directories, the user font and the "Object color" of DIAGNOSE; its
// current directory is moved as files are reached.
struct FrameInputs {
  environment::Environment& environment;
  render::Screen& screen;  // cleared to colour 0 when the run starts
  platform::BreakChannel& channel;
  language::DrawState& draw_state;  // the report: run message, line message, current line
  FrameHooks hooks;
};

// Runs the lines once, from a clear screen, and returns the index of the line where the run
// ended: the line count past the last line, the END line or the line of the statement after
// which it stopped. The DrawState's current line holds the same index. The run stops at an
// error (a code is then waiting), and outside FAST mode at any waiting key or code; in FAST mode
// the channel is asked only every 4096 statements, so that a loop that never ends
// can still be broken. With a code already waiting nothing runs.
int run_frame_details(std::span<const std::string> lines, FrameInputs& inputs);

// A statement that can only run in the window.
struct WindowStatement {
  std::size_t line = 0;   // from 0
  std::string_view name;  // "MOUSE" or "COLORCHART"
};

// The first line that begins with MOUSE or COLORCHART, for callers without the window that
// would rather refuse the details before they change anything.
std::optional<WindowStatement> find_window_statement(std::span<const std::string> lines);

}  // namespace korvand::framelang
