#pragma once
// --watch of display and compile: the render again each time a file it reads changes on disk,
// so that a document kept open in another editor shows each save.

#include <chrono>
#include <filesystem>
#include <functional>
#include <vector>

#include "cli/interrupt.h"

namespace korvand::cli {

// A watch ends only by Ctrl-C (or SIGTERM, SIGHUP): the status of a run that a SIGINT ended.
inline constexpr int watch_ended_status = 130;

struct WatchTiming {
  std::chrono::milliseconds poll{200};
  // A change is rendered once the files have stayed the same this long: an editor may write a
  // file in pieces, or remove it before it renames the new one into its place.
  std::chrono::milliseconds settle{150};
  // Render anyway after this, if a file keeps changing.
  std::chrono::milliseconds longest_settle{3000};
};

// Runs render, then again after each change of the files files() names (asked again after every
// render: a document may name other files after a change). A file that is missing, comes, goes,
// is replaced by a rename or changes its modification time or size counts as changed. Returns
// watch_ended_status once interrupts counts one, or at once the status of a wrong command line,
// or of a render after which stop() says that no save can mend it. A file that changes while
// render runs starts the next render as soon as it ends.
int watch(const std::function<int()>& render,
          const std::function<std::vector<std::filesystem::path>()>& files,
          const InterruptCount& interrupts, const WatchTiming& timing = {},
          const std::function<bool()>& stop = {});

// What a display of object reads: the document and the start-up files of the current directory.
std::vector<std::filesystem::path> display_inputs(const std::filesystem::path& object);
// What a compile of animation reads: the document, the object files its entries name beside it,
// and the start-up files.
std::vector<std::filesystem::path> compile_inputs(const std::filesystem::path& animation);

}  // namespace korvand::cli
