#include <iostream>

#include "cli/commands.h"

namespace korvand::cli {

int fail(std::string_view message, int status) {
  std::cerr << "korvand: " << message << "\n";
  return status;
}

startup::Environment load_settings() {
  startup::Environment environment;
  const auto here = std::filesystem::current_path();
  if (!startup::load_environment(environment, here)) {
    startup::decode_configuration(environment, startup::default_configuration());
    environment.start_directory = here;
    environment.current_directory = here;
  }
  if (!startup::load_color_chart(environment)) {
    environment.chart = startup::decode_color_chart(startup::default_color_chart());
  }
  if (!startup::load_font(environment)) startup::decode_font(environment, startup::default_font());
  return environment;
}

}  // namespace korvand::cli
