#pragma once
// The main menu's video playback: a file of the video directory is chosen, its frame count and
// size are shown, and its frames are played on the graphics screen, continuously at the
// configured speed (forwards or backwards) or one at a time with an information line.

#include "environment/environment.h"
#include "textui/textui.h"

namespace korvand::editors {

// Returns when the user leaves; the environment's colour chart keeps the last file's palette.
void play_videos(textui::Console& console, environment::Environment& environment);

}  // namespace korvand::editors
