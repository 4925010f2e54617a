#pragma once
// Whole-document syntax checks, run before an object is displayed or an animation compiled:
// every line of every section through the line check of its kind, and the sections that the
// run needs. Each check looks at everything and keeps one finding: the last in the order of the
// steps below wins.
//
// The line checks tokenise the lines in place, as the run will: letters that the tokenizer
// upper-cases (single-letter variables, strings, matched names) change in the document.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "documents/documents.h"
#include "platform/break_channel.h"

namespace korvand::documents {

// The names a document gives its files (the video, an animation's objects) are plain file names
// in the document's folder, without their extension: 1 to max_file_name characters, no folder
// separator, drive, dot or wildcard. A name that is more would reach outside the folder or make
// a file the editors cannot name.
inline constexpr std::size_t max_file_name = 8;
struct NameFault {
  std::size_t column = 1;  // from 1, in the name, where the fault begins
  std::string reason;
};
// Nothing when the name is one; an empty name is refused as well. extension: the one the file
// takes ("VDO"), which a name must not repeat.
std::optional<NameFault> file_name_fault(std::string_view name, std::string_view extension = {});

struct DocumentCheck {
  int code = 0;         // 0: the document may run
  std::string message;  // what to tell the user; empty for code 0
};

// Codes of check_object_document.
namespace object_check {
inline constexpr int part_syntax = 1;    // "Syntax error in " + the first faulty part's name
inline constexpr int camera_syntax = 2;  // "Syntax error in camera details"
inline constexpr int light_syntax = 3;   // "Syntax error in light details"
inline constexpr int no_parts = 4;       // "No object parts"
inline constexpr int action_syntax = 5;  // "Syntax error in action details"
inline constexpr int no_camera = 7;      // "No camera details"
inline constexpr int no_action = 8;      // "No action details"
}  // namespace object_check

// Codes of check_animation_document. "Entry" is the last object entry found at fault.
namespace animation_check {
inline constexpr int action_syntax = 1;  // "Syntax error in " + entry + " action details"
inline constexpr int file_missing = 2;   // entry + " file not found"
inline constexpr int no_objects = 3;     // "No objects to compile"
inline constexpr int camera_syntax = 4;  // "Syntax error in camera details"
inline constexpr int light_syntax = 5;   // "Syntax error in light details"
inline constexpr int no_camera = 7;      // "No camera details"
inline constexpr int no_action = 8;      // "No action details in " + entry
inline constexpr int frame_count = 9;    // "Frame count in time details"
}  // namespace animation_check

// In order, each step overwriting the code:
//   1. no camera lines: 7; no action lines: 8; no parts: 4
//   2. the parts from the last to the first, each line: 1 (so the first faulty part is named)
//   3. camera lines: 2    4. light lines: 3    5. action lines: 5
// channel receives code 19 when a line cannot be tokenised for want of memory.
DocumentCheck check_object_document(ObjectDocument& document,
                                    platform::BreakChannel* channel = nullptr);

// In order, each step overwriting the code (entries are taken up to the first divider):
//   1. no object entries: 3
//   2. "Number of frames" below 1 as an integer: 9
//   3. each entry: no action lines: 8; each faulty action line: 1
//   4. each entry without entry name + ".WBJ" in object_directory: 2
//   5. no camera lines: 7    6. camera lines: 4    7. light lines: 5
DocumentCheck check_animation_document(AnimationDocument& document,
                                       const std::filesystem::path& object_directory,
                                       platform::BreakChannel* channel = nullptr);

}  // namespace korvand::documents
