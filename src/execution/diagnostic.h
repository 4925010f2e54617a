#pragma once
// The DIAGNOSE overlay: drawing pauses and two lines of text appear in the top-left corner of
// the graphics screen, a value that tells the state of the drawing and the statement's own
// string list; the user continues (any key), silences the overlay for the rest of the run
// (Enter) or breaks the execution (Esc, raised as code 27).

#include <cstdint>

#include "language/variables.h"
#include "platform/break_channel.h"
#include "render/render_target.h"
#include "render/screen.h"

namespace korvand::execution {

// One flag per run of object part details or frame details, cleared when the run starts.
struct DiagnosticState {
  bool suppressed = false;  // Enter answered a diagnostic of this run
};

void reset_diagnostics(DiagnosticState& state);

// What the first line shows:
//   plotted_point     "PIXEL: sx, sy" of the last plotted point   (object part details)
//   global_variables  "n GLOBAL VARIABLES"                         (action details)
//   screen_size       "SIZE n BYTES", the screen's coded size      (frame details)
enum class DiagnosticKind : std::uint8_t {
  plotted_point = 1,
  global_variables = 2,
  screen_size = 3
};

// Where the overlay appears and whom it asks. The screen is the one shown while waiting.
struct DiagnosticScene {
  render::Screen& screen;
  render::PlottedPoint last_plotted;  // for plotted_point
  platform::BreakChannel& channel;
};

// Unless suppressed: draws the two lines in the colour with the built-in font, waits for the
// answer (not when the set already holds an evaluation error) and restores the screen. The
// second line is the string list from token 1 of line, built in set (at most 51 characters).
// On Esc every key still waiting is read and dropped before code 27 is raised.
void show_diagnostic(DiagnosticState& state, DiagnosticKind kind, std::uint8_t colour,
                     language::VariableSet& set, language::LineRef line, DiagnosticScene scene);

}  // namespace korvand::execution
