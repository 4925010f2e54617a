/*
 * Checks how preset globals are entered into the table of names and values: in upper case, without
 * replacing a defined name, and stopping one short of the table's size.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runners/runners.h"

namespace korvand::runners {
namespace {

std::string name_in(const language::AnimationGlobals& globals, int slot) {
  return globals.global_names[static_cast<std::size_t>(slot)].data();
}

TEST(GlobalPresets, DefinedOnceInUpperCaseAfterThoseThere) {
  language::AnimationGlobals globals;
  globals.global_names[0] = {'H', 'T'};
  globals.global_values[0] = 3.0f;
  globals.global_count = 1;
  // Only the first speed gets a slot: ht matches the HT already there, and Speed repeats SPEED, so
  // the count goes from 1 to 2.
  const std::vector<GlobalPreset> presets = {{"speed", 2.5f}, {"ht", 9.0f}, {"Speed", 7.0f}};
  preset_globals(globals, presets);
  ASSERT_EQ(globals.global_count, 2);
  EXPECT_EQ(globals.global_values[0], 3.0f);  // as SET would: a defined name keeps its value
  EXPECT_EQ(name_in(globals, 1), "SPEED");
  EXPECT_EQ(globals.global_values[1], 2.5f);
}

TEST(GlobalPresets, LeaveTheLastSlotToTheDetails) {
  language::AnimationGlobals globals;
  std::vector<GlobalPreset> presets;
  // Five more names than the table has slots.
  for (std::size_t i = 0; i < language::max_globals + 5; ++i) {
    presets.push_back({"G" + std::to_string(i), 1.0f});
  }
  preset_globals(globals, presets);
  EXPECT_EQ(globals.global_count, static_cast<std::int16_t>(language::max_globals - 1));
}

}  // namespace
}  // namespace korvand::runners
