#pragma once
// Inside frame details: the working state of one run, which the control flow and the frame
// statements share.

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "execution/diagnostic.h"
#include "execution/execution_state.h"
#include "execution/text_regions.h"
#include "framelang/frame_details.h"
#include "language/blocks.h"
#include "language/random.h"
#include "language/variables.h"
#include "runners/runner_lines.h"

namespace korvand::framelang::detail {

// Where SAVE ... DELTA last wrote and the picture that file's last frame leaves (a plain SAVE to
// it counts too), which the next delta frame to that file is coded against.
struct DeltaFile {
  std::filesystem::path path;  // empty until the first SAVE ... DELTA
  std::unique_ptr<render::Screen> previous;
  std::uintmax_t size = 0;  // the file's length after the frame previous was taken from
};

struct FrameRun {
  // The variable set is made without globals, and the random generator seeded with 1.
  FrameRun(FrameInputs& run_inputs, std::span<language::DetailLine> run_lines)
      : inputs(run_inputs),
        lines(run_lines),
        context{run_inputs.channel, run_inputs.screen, {}},
        set(language::create_variable_set(nullptr, context)) {
    language::seed_random(context.random, 1);
  }
  FrameRun(const FrameRun&) = delete;  // the set refers to the context
  FrameRun& operator=(const FrameRun&) = delete;

  FrameInputs& inputs;
  std::span<language::DetailLine> lines;
  language::RunContext context;
  language::VariableSet set;
  execution::ForStack fors;
  execution::WhileStack whiles;
  execution::CallStack calls;
  execution::TextSetting text;
  std::array<execution::GlyphLine, execution::glyph_count> glyphs{};
  execution::DiagnosticState diagnostics;
  runners::detail::LineWalk walk;
  DeltaFile delta;
  // The lengths of the videos this run has written, while they were whole: a SAVE to one of
  // them needs no walk over its records to know that it is a sound video.
  std::map<std::filesystem::path, std::uintmax_t> whole_videos;
  bool fast = false;
  bool stopped = false;  // END, or an error that stops the run at once

  render::Screen& screen() { return inputs.screen; }
  platform::BreakChannel& channel() { return inputs.channel; }
  environment::Environment& environment() { return inputs.environment; }
  language::DetailLine& line(int index) { return lines[static_cast<std::size_t>(index)]; }
  int count() const { return static_cast<int>(lines.size()); }
};

// "integer" of the language: the value truncated toward zero, in 64 bits. Values beyond any
// count the statements take saturate (NaN too), so they are refused rather than wrapped.
std::int64_t whole_number(float value);

// Raises the code with the run message and stops the run.
void stop_with(FrameRun& run, int code, std::string_view run_message);

// Tells the caller's hook, if any, that the environment's chart has changed.
void chart_changed(FrameRun& run);

// The frame statements, each given the run and the index of its line.
void screen_line(FrameRun& run, int index);
void change_line(FrameRun& run, int index);
void filter_line(FrameRun& run, int index);
void move_line(FrameRun& run, int index);
void chart_line(FrameRun& run, int index);
void colorchart_line(FrameRun& run, int index);
void mouse_line(FrameRun& run, int index);

// The statements that reach files of the video directory (frame_files.cpp).
void load_line(FrameRun& run, int index, bool overlay);
void save_line(FrameRun& run, int index);
void delete_line(FrameRun& run, int index);
void loadchart_line(FrameRun& run, int index);
void savechart_line(FrameRun& run, int index);

// MOVE's shift of the whole screen by d bytes toward the end (d > 0) or the start (d < 0);
// what is uncovered becomes colour 0. |d| must be below the screen size.
void shift_screen(render::Screen& screen, int d);

}  // namespace korvand::framelang::detail
