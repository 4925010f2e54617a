#pragma once
// The help text and its lexicon as packed from data/help at build time, for `korvand init`.

#include <string_view>

namespace korvand::startup {

std::string_view default_help_hlp();
std::string_view default_help_lex();

}  // namespace korvand::startup
