#pragma once
// The object display and the animation compile on the user's screens: the "Please wait" boxes,
// the questions about an existing video, the graphics screen while the work runs, and the
// reports afterwards. The work itself is runners/display.h and runners/compile.h.

#include "documents/documents.h"
#include "environment/environment.h"
#include "textui/textui.h"

namespace korvand::editors {

// Draws the object, keeps the picture (with its box and name) as the document's image, which
// clears its saved flag, and waits for a key; or reports the break that stopped it.
void display_object(textui::Console& console, environment::Environment& environment,
                    documents::ObjectDocument& document);

// Compiles the animation into its video file; the environment ends in its work directory.
// The frames are drawn on that many threads (0: one for each core); the video, korvand.var and
// the reports are those of the compile one frame after another.
void compile_animation(textui::Console& console, environment::Environment& environment,
                       documents::AnimationDocument& document, int threads = 0);

// Every line reallocated at its own length, as the drivers do before they run.
void compact_lines(documents::ObjectDocument& document);
void compact_lines(documents::AnimationDocument& document);

}  // namespace korvand::editors
