#pragma once
// Data files: READ and WRITE move one array between an execution and a file of the directory
// given (the work directory, which the caller makes current first with to_work_directory).
//
// File forms, no header and no record of the shape:
//   FLOAT  text: each element as format_number writes it, in storage order, the lines separated
//          by CR LF (13 10), none after the last.
//   CHAR   the element bytes as they are, exactly elements bytes.

#include <array>
#include <cstddef>
#include <filesystem>
#include <string_view>

#include "language/draw_state.h"
#include "language/variables.h"

namespace korvand::language {

inline constexpr std::string_view data_extension = ".DAT";

struct DataFileName {
  std::array<char, 16> chars{};  // zero-terminated

  std::string_view view() const;
};

// Builds the string list from token index (15 characters at most) into name: 1 to 8 letters or
// digits, optionally "." and exactly 3 letters or digits; without an extension default_extension
// is appended. A bad name counts a string error. Returns the index after the list.
std::size_t data_file_name(LineRef line, VariableSet& set, DataFileName& name,
                           std::string_view default_extension, std::size_t index = 1);

// WRITE S FLOAT V | WRITE S CHAR V: replaces the file with V's array. Counts "Data write error"
// when V has no array of the stated type or the file cannot be written.
void write_data_statement(LineRef line, VariableSet& set, const std::filesystem::path& directory);

// READ S FLOAT V[E] | READ S FLOAT V[E][E], likewise CHAR: declares V as its declaration
// statement would (errors with code 24 through draw_state) and fills it from the file. A shorter
// file leaves the rest 0, a longer one is read only as far as the array reaches, and a FLOAT line
// that is not a number reads as 0.
void read_data_statement(LineRef line, VariableSet& set, language::DrawState& draw_state,
                         const std::filesystem::path& directory);

}  // namespace korvand::language
