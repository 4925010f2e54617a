#pragma once
// korvand compile: an animation document compiled into its video file with the core of the
// editor's compile, its object and data files taken from the animation's own directory.

#include <filesystem>
#include <functional>
#include <vector>

#include "cli/commands.h"
#include "cli/interrupt.h"

namespace korvand::cli {

// What to do with a video file that already holds frames.
enum class ExistingChoice { refuse, restart, continue_compile, append };

struct CompileRequest {
  std::filesystem::path animation;
  std::filesystem::path output;  // NAME.VDO; empty: the animation's video name in its directory
  ExistingChoice existing = ExistingChoice::refuse;
  bool progress = false;  // a progress line on stderr
  int threads = 0;        // frames drawn at once; 0: one for each core the process may use
  // Only frames first_frame to last_frame (counted from 0) written, each as the whole compile
  // makes it; last_frame -1: to the animation's last.
  bool frame_range = false;
  int first_frame = 0;
  int last_frame = -1;
  std::vector<GlobalDefinition> globals;  // defined before frame 0
  bool quiet = false;                     // no summary
  bool verbose = false;                   // what is compiled, and each frame's time
  // Told when the compile takes the video over (its first frame is about to be computed), and
  // when it leaves the video alone because of what it holds (frames without an answer, another
  // kind of file, a state that cannot be continued).
  std::function<void()> video_begun;
  std::function<void()> video_refused;
};

// The compile state of the command line's compile, NAME.VAR beside NAME.VDO: one for each video,
// so that compiles of other videos in the same directory never meet it.
std::filesystem::path compile_state_path(const std::filesystem::path& video);

// Messages on stderr, a summary on stdout; returns the exit status. frame_drawn sees each frame
// as it is computed (before it is written).
int compile_animation_file(const CompileRequest& request, const InterruptCount& interrupts,
                           const std::function<void(int frame)>& frame_drawn = {});

}  // namespace korvand::cli
