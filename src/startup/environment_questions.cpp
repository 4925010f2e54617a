/*
 * Writes the configuration or the colour chart after an optional question. Both savers go to the
 * start directory, ask through ask_before_saving, stop if declined says so, and otherwise write,
 * showing an error box on failure. Only the configuration saver reports back, through its answer
 * key and the saved flag.
 */
#include "startup/environment_questions.h"

namespace korvand::startup {
namespace {

namespace key = textui::key;

bool declined(int answer) {
  return answer == 'n' || answer == 'N' || answer == key::esc;
}

// A skipped question returns Enter, which declined does not count as a refusal, so the callers
// need no separate case for writing unasked.
int ask_before_saving(textui::Console& console, const environment::Environment& environment,
                      std::string_view question, int level) {
  if (level == -1 ||
      environment::setting_switch(environment, environment::Setting::prompt_on_save) != 'Y')
    return key::enter;
  return textui::ask_key(console, question, textui::attr::message, level);
}

// The reason (errno text) stays out of the box: it is short and the old file is still there.
void show_write_error(textui::Console& console, std::string_view file, int level) {
  textui::ask_key(console, "Cannot write " + std::string(file), textui::attr::error, level);
}

}  // namespace

int save_configuration(textui::Console& console, environment::Environment& environment,
                       bool& saved) {
  environment::to_start_directory(environment);
  const int answer = ask_before_saving(console, environment, "Save configuration ? (Y/N)", 1);
  if (declined(answer)) return answer;
  std::string error;
  if (!environment::write_configuration(environment, error)) {
    show_write_error(console, environment::configuration_file, 1);
    return answer;
  }
  saved = true;
  return answer;
}

void save_color_chart(textui::Console& console, environment::Environment& environment, int level) {
  environment::to_start_directory(environment);
  const int answer = ask_before_saving(console, environment, "Save color chart ? (Y/N)", level);
  if (declined(answer)) return;
  std::string error;
  if (!environment::write_color_chart(environment, error)) {
    // A level of -1 only means that no question is wanted; the error box still needs a real level,
    // so 1 is used.
    show_write_error(console, environment::color_chart_file, level == -1 ? 1 : level);
  }
}

}  // namespace korvand::startup
