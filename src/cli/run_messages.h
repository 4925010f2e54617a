#pragma once
// What stopped an object display or an animation compile, as one line for stderr:
// FILE:SECTION:LINE: message, with as much of the place as the run left behind.

#include <filesystem>
#include <string>

#include "language/draw_state.h"

namespace korvand::cli {

struct RunPlace {
  std::filesystem::path document;          // the object or animation file that was run
  std::filesystem::path object_directory;  // where its object files are (a compile)
  std::string object_name;                 // the animation's entry at the break (a compile)
};

std::string run_error_message(int code, const language::DrawState& state, const RunPlace& place);

}  // namespace korvand::cli
