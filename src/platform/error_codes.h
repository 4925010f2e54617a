#pragma once
// The codes of the break-and-error channel: the one table of their numbers, names and report
// texts. Code that raises one names it here; the screen reports and the command line's messages
// read their texts from here. A number read from the channel that is not in the table is a key
// the user pressed.

#include <array>
#include <string_view>

namespace korvand::platform {

namespace error_code {
inline constexpr int chunk_end = 13;            // playback reads it itself
inline constexpr int cannot_continue = 16;      // a compile that cannot be continued
inline constexpr int math_error = 18;           // the mathematical library's error
inline constexpr int no_memory = 19;            // no storage for a line, a set, an array, a delta
inline constexpr int file_not_found = 20;       // a missing file
inline constexpr int out_of_memory = 21;        // no memory
inline constexpr int frame_error = 22;          // a frame that cannot be coded or read
inline constexpr int evaluation_error = 23;     // with the variable set's message
inline constexpr int statement_error = 24;      // with the line message
inline constexpr int run_error = 25;            // the run message says it all
inline constexpr int object_syntax_error = 26;  // an object file loaded for a compile
inline constexpr int user_break = 27;           // Esc in the diagnostic overlay or the mouse paint
inline constexpr int string_error = 28;         // a string or data-file error
}  // namespace error_code

// What a report of a code shows, one message box after the other.
enum class ReportForm {
  text,           // the code's text alone
  run_message,    // the run message alone
  line_message,   // the run message, the line message, and "Line n" when the line is known
  text_and_line,  // the run message, the code's text, the line message and "Line n"
};

struct ErrorCodeEntry {
  int code = 0;
  std::string_view name;
  std::string_view text;  // as the screen shows it, in code page 437
  ReportForm form = ReportForm::text;
};

inline constexpr std::string_view user_interrupt_text = "User interrupt";

inline constexpr std::array<ErrorCodeEntry, 13> error_codes{{
    {error_code::chunk_end, "chunk_end", user_interrupt_text, ReportForm::text},
    {error_code::cannot_continue, "cannot_continue", "Cannot be continued", ReportForm::text},
    {error_code::math_error, "math_error", "Mathematical error", ReportForm::text},
    {error_code::no_memory, "no_memory", user_interrupt_text, ReportForm::text},
    {error_code::file_not_found, "file_not_found", "File not found", ReportForm::text},
    {error_code::out_of_memory, "out_of_memory", "Out of memory", ReportForm::text},
    {error_code::frame_error, "frame_error", "Video frame error", ReportForm::text},
    {error_code::evaluation_error, "evaluation_error", "Mathematical error",
     ReportForm::text_and_line},
    {error_code::statement_error, "statement_error", "", ReportForm::line_message},
    {error_code::run_error, "run_error", "", ReportForm::run_message},
    {error_code::object_syntax_error, "object_syntax_error", "Syntax error in object details",
     ReportForm::text},
    {error_code::user_break, "user_break", user_interrupt_text, ReportForm::text},
    {error_code::string_error, "string_error", "String error", ReportForm::text_and_line},
}};

// The user's key: any number the table does not hold.
inline constexpr ErrorCodeEntry user_key_entry{0, "user_key", user_interrupt_text,
                                               ReportForm::text};

constexpr const ErrorCodeEntry& error_entry(int code) {
  for (const ErrorCodeEntry& entry : error_codes) {
    if (entry.code == code) return entry;
  }
  return user_key_entry;
}

}  // namespace korvand::platform
