/*
 * Takes the program from the display check through its three start-up files to the main menu and
 * back to the standard text mode. The checks run in order, and a failed one returns its own exit
 * code before the text screen is set up, so early returns have nothing to restore. One Environment
 * and one Console live in run_program and are passed by reference to the steps that need them.
 */
#include "startup/program.h"

namespace korvand::startup {
namespace {

// The answer to the display warning: one key, read as it comes.
int read_console_key(platform::Machine& machine) {
  auto& keyboard = machine.keyboard();
  while (!keyboard.key_waiting()) machine.wait_for_input(50);
  // A read that yields nothing becomes 0, which display_accepted takes as a refusal.
  return keyboard.read().value_or(0);
}

bool display_accepted(platform::Machine& machine) {
  if (machine.display_code() == platform::vga_colour_display) return true;
  machine.console_line("* Error - VGA required - Continue ? (Y/N)");
  const int answer = read_console_key(machine);
  if (answer != 'y' && answer != 'Y') return false;
  // Keys typed after the Y are dropped so that they don't act on the menu.
  machine.keyboard().discard_all();
  return true;
}

// Leaves the screen as the program found it: the standard text mode with its default colours.
void restore_video_default(platform::VideoMemory& video) {
  // init_text_screen leaves this flag false, so it must be true again before the mode is set.
  video.default_palette_loading = true;
  platform::set_text_mode(video);
}

}  // namespace

int run_program(platform::Machine& machine, const std::filesystem::path& directory) {
  if (!display_accepted(machine)) return exit_no_vga;
  environment::Environment environment;
  if (!environment::load_environment(environment, directory)) {
    machine.console_line("* Error - File KORVAND.CFG not found");
    return exit_no_configuration;
  }
  if (!environment::load_color_chart(environment)) {
    machine.console_line("* Error - File KORVAND.RGB not found");
    return exit_no_color_chart;
  }
  if (!environment::load_font(environment)) {
    machine.console_line("* Error - File KORVAND.FNF not found");
    return exit_no_font;
  }
  textui::Console console(machine);
  textui::init_text_screen(machine.video(), environment.colours);
  textui::clear_screen(console.screen);
  draw_title_band(console.screen);
  textui::init_mouse(console,
                     environment::setting_switch(environment, environment::Setting::mouse_driver));
  run_main_menu(console, environment);
  textui::clear_screen(console.screen);
  environment::to_start_directory(environment);
  restore_video_default(machine.video());
  return exit_normal;
}

}  // namespace korvand::startup
