#pragma once
// Direct pixel output and the two screen post-passes. Screen coordinates of the language count
// x 0 to 319 from the left and y 0 to 199 from the bottom: pixel (x, y) is byte
// (199 - y) * 320 + x.

#include "language/draw_state.h"
#include "language/variables.h"
#include "platform/break_channel.h"
#include "render/render_target.h"
#include "render/screen.h"

namespace korvand::render {

// PIXEL x, y = c: screen byte of (x, y) <- the low 8 bits of c, no depth test and no depth or
// luster change (each value truncated toward zero). Outside the screen: code 25 on C0's run
// channel with the run message "Pixel position out of range", and c is not evaluated. An
// evaluation error leaves the screen as it was.
void pixel_statement(language::LineRef line, language::VariableSet& c0,
                     language::DrawState& draw_state, Screen& screen);

// Fills one-pixel holes between drawn pixels: first a horizontal pass over columns 1 to 318
// (a hole takes the left colour, the mean depth and the right luster), then a vertical pass over
// rows 1 to 198 (the colour and luster from above, the mean depth). Both fill in place, so a
// filled pixel can serve as a neighbour later in its pass. The channel is asked once per column
// and once per row; a waiting key or code ends the whole fill at once.
void gap_fill(RenderTarget& target, platform::BreakChannel& channel);

// The FILTER pass over colour group 0 to 15, or -1 for all groups: two passes over columns 0 to
// 318, each column's rows 0 to 198 (the last column and row never change), smoothing pixels
// whose neighbours disagree with them.
void colour_filter(Screen& screen, int group);

}  // namespace korvand::render
