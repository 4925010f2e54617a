// The entries of KORVAND.CFG as `korvand config` changes them against the configuration screen:
// the same value typed into each field gives the same file.

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "editors/observed_machine.h"
#include "environment/configuration_entries.h"
#include "platform/files.h"
#include "startup/configuration_screen.h"

namespace korvand::startup {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Takes each entry down two paths, once through entry_input and set_entry and once through keys
// typed on the screen, and compares the resulting bytes.
TEST(ConfigurationEntries, EachEntrySavedAsTheScreenSavesIt) {
  // A value for each entry unlike the default, typed as a user might.
  const std::array<const char*, environment::configuration_entries.size()> typed = {
      "123", "7", "-e", "15", "y", "y", "33", "n", "n", "n", "c:\\work1", "d:\\v\\x"};
  std::string pattern = (fs::temp_directory_path() / "korvand-entries-XXXXXX").string();
  // mkdtemp overwrites the six X characters in place, so it needs the writable buffer of the
  // string.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path root = pattern;
  const auto defaults = environment::default_configuration();
  for (std::size_t entry = 0; entry < typed.size(); ++entry) {
    std::string error;
    // Both paths start from a default file, so values saved for earlier entries cannot carry over.
    ASSERT_TRUE(platform::write_file_atomically(root / "KORVAND.CFG", defaults, error)) << error;

    environment::Environment by_command;
    ASSERT_TRUE(environment::load_environment(by_command, root));
    const auto value = environment::entry_input(entry, typed[entry], error);
    ASSERT_TRUE(value) << error;
    environment::set_entry(by_command, entry, *value);
    // A typed value equal to the default would let the final comparison pass even if the screen
    // saved nothing.
    ASSERT_NE(environment::encode_configuration(by_command), defaults) << entry;

    environment::Environment on_screen;
    ASSERT_TRUE(environment::load_environment(on_screen, root));
    std::string script;
    // The screen's fields follow the order of the entries, so entry 3 is three presses down.
    for (std::size_t i = 0; i < entry; ++i) script += "key down\n";
    script += std::string("key ctrl-del\ntype ") + typed[entry] + "\nkey f2\n";
    // Typing n into this field switches the save question off before F2 is handled. An answer
    // scripted anyway would not be read by that question.
    if (entry != static_cast<std::size_t>(environment::Setting::prompt_on_save)) {
      script += "type y\n";  // the save question
    }
    script += "key esc\n";
    // The exit question is switched off in the same way once its own field holds n.
    if (entry != static_cast<std::size_t>(environment::Setting::prompt_on_exit)) {
      script += "type y\n";  // the exit question
    }
    testing::ObservedMachine machine(script, {});
    textui::Console console(machine);
    textui::init_text_screen(machine.video(), on_screen.colours);
    run_configuration(console, on_screen);
    EXPECT_TRUE(machine.script_used_up()) << script;

    // A file that cannot be read counts as empty and so fails the comparison.
    const auto saved = platform::read_file(root / "KORVAND.CFG", 4096).value_or(Bytes{});
    const auto wanted = environment::encode_configuration(by_command);
    EXPECT_EQ(saved, Bytes(wanted.begin(), wanted.end()))
        << environment::configuration_entries[entry].label;
  }
  fs::remove_all(root);
}

}  // namespace
}  // namespace korvand::startup
