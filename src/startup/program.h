#pragma once
// The program's entry and top level: display check, the three start-up files, the title band and
// the main menu.

#include <filesystem>
#include <string_view>

#include "environment/environment.h"
#include "platform/platform.h"
#include "textui/textui.h"

namespace korvand::startup {

// Exit codes of the program.
inline constexpr int exit_normal = 0;
inline constexpr int exit_no_vga = 1;
inline constexpr int exit_no_configuration = 2;
inline constexpr int exit_no_color_chart = 3;
inline constexpr int exit_no_font = 4;

// Runs the whole program in directory on machine and returns its exit code.
int run_program(platform::Machine& machine, const std::filesystem::path& directory);

// The main menu's selection: 1 to 6 the entries, 7 the function-key row.
inline constexpr int menu_entries = 6;
inline constexpr int function_key_row = 7;

void draw_title_band(textui::TextScreen& screen);
void draw_main_menu(textui::TextScreen& screen, int selection);
// The menu loop; returns when the user has confirmed leaving.
void run_main_menu(textui::Console& console, environment::Environment& environment);
// Asks whether to leave; true on yes.
bool confirm_exit(textui::Console& console, const environment::Environment& environment);

}  // namespace korvand::startup
