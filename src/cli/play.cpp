// korvand play VIDEO: one video file on the playback screen, in the window.

#include <memory>

#include "cli/commands.h"
#include "cli/file_checks.h"
#include "editors/play_one.h"
#include "platform/backends/backends.h"
#include "video/video_file.h"

namespace korvand::cli {

// Checks the file before opening a machine, so that a bad path or a damaged video ends in a
// message without a window.
int run_play(const std::filesystem::path& path) {
  if (const auto problem = unreadable(path)) return fail_in(path.string(), *problem);
  std::uint32_t total = 0;
  // The result is either a frame count or one of the probe codes tested below.
  const int frames = video::probe_video(path, total);
  if (frames == video::probe_missing) return fail(path.string() + ": no frames");
  if (frames == video::probe_wrong_version) return fail(path.string() + ": not a video file");
  if (frames == video::probe_damaged) return fail(path.string() + ": damaged video file");
  const auto environment = load_settings();
  const auto machine = platform::open_window_machine();
  if (!machine) return fail("this build has no window to play in; try korvand export");
  // A machine can open and still report another display, so this is tested apart from the null
  // check.
  if (machine->display_code() != platform::vga_colour_display) {
    return fail("no display to play in; try korvand export");
  }
  std::string error;
  try {
    if (!editors::play_one_video(*machine, environment, path, error)) {
      return fail_in(path.string(), error);
    }
  } catch (const platform::InputEnded&) {
  }
  // Reached after a full playback and after InputEnded alike: input that ends stops the playback
  // without making it a failure.
  return exit_success;
}

}  // namespace korvand::cli
