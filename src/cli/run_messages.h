#pragma once
// What stopped an object display or an animation compile, as one line for stderr:
// FILE:SECTION:LINE: message, with as much of the place as the run left behind. The program's
// own text (messages, section names) comes out as UTF-8.

#include <filesystem>
#include <string>
#include <string_view>

#include "language/draw_state.h"

namespace korvand::cli {

struct RunPlace {
  std::filesystem::path document;          // the object or animation file that was run
  std::filesystem::path object_directory;  // where its object files are (a compile)
  std::string object_name;                 // the animation's entry at the break (a compile)
  std::string reason;  // what the system said about a file that could not be written
};

// Code 18: a number left the range of the detail language's numbers.
inline constexpr std::string_view math_range_message =
    "mathematical error: a result out of range (an overflow, or not a number)";

std::string run_error_message(int code, const language::DrawState& state, const RunPlace& place);

}  // namespace korvand::cli
