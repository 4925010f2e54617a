#pragma once
// `korvand init [DIR] [--force]`: a directory the program can start in, with the built-in
// KORVAND.CFG, KORVAND.RGB and KORVAND.FNF, and the help files korvand.hlp and korvand.lex.

#include <filesystem>
#include <string>

namespace korvand::startup {

// Creates dir when missing and writes the five files. A file that exists in any case is kept
// unless force. Returns 0 when all were written, else 1; message has one line for each file
// written or kept, or says what failed.
int init_workspace(const std::filesystem::path& dir, bool force, std::string& message);

}  // namespace korvand::startup
