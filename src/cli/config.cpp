// korvand config [NAME [VALUE]]: the settings and directories of KORVAND.CFG, one of them, or a
// change of one as the configuration screen would make it, refusing what a display or compile
// would refuse later. A directory may also be an absolute path.

#include <iostream>
#include <string>

#include "cli/commands.h"
#include "environment/configuration_entries.h"
#include "platform/cp437.h"

namespace korvand::cli {
namespace {

namespace fs = std::filesystem;
using environment::configuration_entries;

// The key that sets the entry, then its value: a line of the listing reads as the arguments
// that would set it again.
std::string entry_line(const environment::Environment& environment, std::size_t entry) {
  std::string key(configuration_entries[entry].key);
  key.resize(17, ' ');
  return key + platform::cp437_to_utf8(environment::entry_value(environment, entry));
}

// Why the change would leave a setting that every display and compile refuses; empty when none.
std::string drawing_refusal(const environment::Environment& environment, std::size_t entry) {
  for (const auto& fault : environment::drawing_setting_faults(environment)) {
    for (const std::size_t concerned : fault.entries) {
      if (concerned == entry) return fault.refusal;
    }
  }
  return {};
}

std::string entry_keys() {
  std::string keys;
  for (const auto& entry : configuration_entries) {
    keys += (keys.empty() ? "" : ", ") + std::string(entry.key);
  }
  return keys;
}

}  // namespace

int run_config(const ConfigOptions& options) {
  const fs::path here = fs::current_path();
  environment::Environment environment;
  if (!environment::load_environment(environment, here)) {
    return fail("no KORVAND.CFG in " + here.string() + " (korvand init makes a workspace)");
  }
  if (!options.quiet) warn_start_file_faults(here);
  if (options.name.empty()) {
    for (std::size_t entry = 0; entry < configuration_entries.size(); ++entry) {
      std::cout << entry_line(environment, entry) << "\n";
    }
    return exit_success;
  }
  const auto entry = environment::find_entry(options.name);
  if (!entry) {
    return fail("no setting \"" + options.name + "\" in KORVAND.CFG; the names are " +
                    entry_keys() + " (or their labels, in quotes)",
                exit_usage);
  }
  if (!options.change) {
    std::cout << platform::cp437_to_utf8(environment::entry_value(environment, *entry)) << "\n";
    return exit_success;
  }
  std::string reason;
  const auto value = environment::entry_input(*entry, options.value, reason);
  if (!value) return fail(reason, exit_usage);
  const std::string old_value =
      platform::cp437_to_utf8(environment::entry_value(environment, *entry));
  environment::set_entry(environment, *entry, *value);
  if (const std::string refusal = drawing_refusal(environment, *entry); !refusal.empty()) {
    return fail(refusal + " (displays and compiles would stop at it)", exit_usage);
  }
  std::string error;
  if (!environment::write_configuration(environment, error)) return fail(error);
  if (options.verbose) {
    std::cout << configuration_entries[*entry].key << ": " << old_value << " → "
              << platform::cp437_to_utf8(environment::entry_value(environment, *entry)) << "\n";
  }
  return finish_output(exit_success);
}

}  // namespace korvand::cli
