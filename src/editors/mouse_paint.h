#pragma once
// Painting with the mouse on the graphics screen: the window side of the frame language's MOUSE.

#include "framelang/frame_details.h"
#include "render/screen.h"
#include "textui/textui.h"

namespace korvand::editors {

// The pointer's limits in driver units: two horizontal units a pixel column, one vertical unit a
// row, so the pixel under the pointer is (horizontal / 2, vertical).
inline constexpr int paint_horizontal_limit = 638;
inline constexpr int paint_vertical_limit = 199;

// Motion read from the machine (mickeys) per driver unit: the motion ratio of 32 horizontally and
// 64 vertically, against the usual 8 mickeys for 8 units.
inline constexpr int paint_mickeys_horizontal = 4;
inline constexpr int paint_mickeys_vertical = 8;

// Resets the mouse and lets the user paint on screen, starting with the pointer at paint's x and
// y (y counted from the bottom row up) and the colour paint.colour: the left button, pressed or
// held, paints the pixel under the pointer, the right one takes its colour, any key ends. paint
// then holds where the pointer ended and the colour. An Esc that ended it is raised as code 27, so
// the run stops. False, with nothing done, when there is no mouse. The screen is left without the
// pointer.
bool paint_with_mouse(textui::Console& console, render::Screen& screen,
                      framelang::MousePaint& paint);

}  // namespace korvand::editors
