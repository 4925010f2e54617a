#include <iostream>

#include "cli/commands.h"

namespace korvand::cli {

int fail(std::string_view message, int status) {
  std::cerr << "korvand: " << message << "\n";
  return status;
}

environment::Environment load_settings() {
  environment::Environment environment;
  const auto here = std::filesystem::current_path();
  if (!environment::load_environment(environment, here)) {
    environment::decode_configuration(environment, environment::default_configuration());
    environment.start_directory = here;
    environment.current_directory = here;
  }
  if (!environment::load_color_chart(environment)) {
    environment.chart = environment::decode_color_chart(environment::default_color_chart());
  }
  if (!environment::load_font(environment))
    environment::decode_font(environment, environment::default_font());
  return environment;
}

}  // namespace korvand::cli
