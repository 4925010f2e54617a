#pragma once
// What stopped an object display or an animation compile, as one line for stderr, pointing into
// the file the user edits: "FILE:LINE:COLUMN: error: " in a text form, "FILE: error: part BALL,
// line 2, column 5: " in a document file, then "frame N:" for a compile (N as COUNT counts) and
// the message. The column
// is that of the statement's first word: the run does not keep which of its tokens failed. The
// program's own text (messages, section names) comes out as UTF-8.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "cli/document_places.h"
#include "language/draw_state.h"

namespace korvand::cli {

struct RunPlace {
  std::filesystem::path document;          // the object or animation file that was run
  std::filesystem::path object_directory;  // where its object files are (a compile)
  std::string object_name;                 // the animation's entry at the break (a compile)
  std::size_t object_index = 0;            // and its index among the entries
  int frame = -1;                          // COUNT of the frame at the break; -1: a display
  std::string reason;  // what the system said about a file that could not be written
  // The document as it was read, when it cannot be read again (standard input); else null.
  const SourceDocument* source = nullptr;
};

// Code 18: a number left the range of the detail language's numbers.
inline constexpr std::string_view math_range_message =
    "mathematical error: a result out of range (an overflow, or not a number)";

// A code's report text as a command line's message words it, after a colon: in lower case.
std::string code_words(int code);

std::string run_error_message(int code, const language::DrawState& state, const RunPlace& place);
// A run stopped by Ctrl-C: where it was, when that is known.
std::string run_interrupt_message(const language::DrawState& state, const RunPlace& place);

}  // namespace korvand::cli
