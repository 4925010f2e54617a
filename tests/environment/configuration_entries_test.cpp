/*
 * Checks how configuration entries are found by name, how typed values are accepted or refused,
 * and how faults in start files are described. Most damaged files are made from the built-in
 * defaults, which must themselves yield no faults, by changing a few bytes at known offsets, so
 * that each fault text can be tied to the bytes that caused it.
 */
#include "environment/configuration_entries.h"
#include "language/draw_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace korvand::environment {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes default_bytes() {
  const auto bytes = default_configuration();
  return Bytes(bytes.begin(), bytes.end());
}

// An empty list gives an empty string, so a comparison with "" demands that there are no faults
// and prints them if there are.
std::string joined(const std::vector<std::string>& faults) {
  std::string text;
  for (const std::string& fault : faults) text += fault + "\n";
  return text;
}

// Hyphen, underscore and space count as the same separator, repeated spaces as one, and a trailing
// colon is ignored. The whole name must match: "object" is not taken as short for "object-color".
TEST(ConfigurationEntries, NamesAreKeysOrLabelsInAnyCase) {
  const struct {
    const char* name;
    std::optional<std::size_t> entry;
  } cases[] = {
      {"object-color", 0},
      {"Object color", 0},
      {"OBJECT_COLOR", 0},
      {"Object color      : ", 0},
      {"playback  speed", 6},
      {"video-directory", video_directory_entry},
      {"Work directory:", 10},
      {"object", std::nullopt},
      {"object-colour", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(find_entry(c.name), c.entry) << c.name;
}

// An absent stored value means the text is refused, unlike the empty text that entry 0 accepts and
// stores. Directories may have 31 characters: 31 letters V pass, while a slash and 31 letters make
// 32 and fail.
TEST(ConfigurationEntries, ValuesFollowTheScreensFieldRules) {
  const struct {
    std::size_t entry;
    std::string typed;
    std::optional<std::string> stored;
  } cases[] = {
      {0, "255", "255"},
      {0, "1000", std::nullopt},  // three digits at most
      {0, "1a", std::nullopt},
      {0, "-1", std::nullopt},
      {0, "", ""},
      {1, "7", "7"},
      {1, "12", std::nullopt},
      {2, ".5", ".5"},
      {2, "-e", "-e"},
      {2, "1.5", std::nullopt},
      {2, "x", std::nullopt},
      {4, "y", "Y"},
      {4, "N", "N"},
      {4, "yes", std::nullopt},
      {4, "1", std::nullopt},
      {6, "99", "99"},
      {10, "c:\\work", "C:\\WORK"},        // letters raised
      {10, "1c:", std::nullopt},           // a letter first
      {10, "C:\\WORK.DIR", std::nullopt},  // no "."
      {11, "C:/VIDEO", std::nullopt},
      {10, "/tmp/Abs Dir", "/tmp/Abs Dir"},  // an absolute path, kept as typed
      {10, "/tmp/a\tb", std::nullopt},
      {10, "/" + std::string(31, 'a'), std::nullopt},
      {11, std::string(31, 'V'), std::string(31, 'V')},
      {11, std::string(32, 'V'), std::nullopt},
  };
  for (const auto& c : cases) {
    std::string reason;
    EXPECT_EQ(entry_input(c.entry, c.typed, reason), c.stored) << c.entry << " " << c.typed;
    if (!c.stored) {
      EXPECT_NE(reason.find(configuration_entries[c.entry].label), std::string::npos) << reason;
    }
  }
}

TEST(StartFileFaults, TheDefaultsAreSound) {
  EXPECT_EQ(joined(configuration_faults(default_bytes())), "");
  const auto chart = default_color_chart();
  EXPECT_EQ(joined(color_chart_faults(Bytes(chart.begin(), chart.end()))), "");
  EXPECT_EQ(joined(font_faults(default_font())), "");
}

// The short settings lie 8 bytes apart, so entry n starts at n * 8 and Playback speed, entry 6, at
// 48. The work directory starts at 80 and the colours at 144, as 16 groups of red, green and blue
// that end at 192.
TEST(StartFileFaults, ConfigurationFaultsNameSizeAndValues) {
  const Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  const struct {
    const char* name;
    Bytes bytes;
    std::vector<std::string> faults;  // each found in the text of one fault, in order
  } cases[] = {
      // Every setting of an empty file reads as zero, and draw mode 0 exists only where points do.
      {"empty",
       {},
       korvand::language::has_point_mode
           ? std::vector<std::string>{"the file is empty, 192 expected"}
           : std::vector<std::string>{"the file is empty, 192 expected", "System draw mode:"}},
      {"short",
       [] {
         Bytes b = default_bytes();
         b.resize(100);
         return b;
       }(),
       {"the file has 100 bytes, 192 expected"}},
      {"long",
       [] {
         Bytes b = default_bytes();
         b.resize(300);
         return b;
       }(),
       {"the file has 300 bytes, 192 expected: the bytes after the first 192 are not read"}},
      {"png",
       png,
       {
           "the file has 16 bytes",
           "Object color: \"\\x89PNG\\x0D\\x0A\\x1A\\x0A\" fills its 8 bytes",
       }},
      {"lower-case switch",
       [] {
         Bytes b = default_bytes();
         b[4 * 8] = 'y';
         return b;
       }(),
       {"System wire mode: \"y\" is not Y or N"}},
      {"long number",
       [] {
         Bytes b = default_bytes();
         std::fill_n(b.begin() + 6 * 8, 4, '9');
         return b;
       }(),
       {"Playback speed: \"9999\" is not a whole number of at most 2 digits"}},
      {"directory",
       [] {
         Bytes b = default_bytes();
         b[80] = '1';
         return b;
       }(),
       {"Work directory: \"1:\\\" is not a directory"}},
      {"drawing settings every display refuses",
       [] {
         Bytes b = default_bytes();
         // 999 has the permitted three digits and fails only because it is above 255; the 9 below
         // is likewise a single digit above the limit of 2.
         std::copy_n("999", 3, b.begin());
         b[8] = '9';
         return b;
       }(),
       {"Object color: \"999\" is not a whole number from 0 to 255: every display and compile "
        "stops at it",
        "Object luster: \"9\" is not a whole number from 0 to 2"}},
      {"colours",
       [] {
         Bytes b = default_bytes();
         // This is the red of the first colour, and 144 + 15 * 3 + 2 = 191 is the blue of the
         // sixteenth, the last byte of the file. The low six bits of 64 are 0, those of 255 are
         // 63.
         b[144] = 64;
         b[144 + 15 * 3 + 2] = 255;
         return b;
       }(),
       {"environment colours above 63, shown as their low six bits: Page open red 64, Backgound "
        "blue 255"}},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> faults = configuration_faults(c.bytes);
    // Stops the test before the loop below could index past the end of a shorter list.
    ASSERT_GE(faults.size(), c.faults.size()) << c.name << "\n" << joined(faults);
    for (std::size_t i = 0; i < c.faults.size(); ++i) {
      EXPECT_NE(faults[i].find(c.faults[i]), std::string::npos) << c.name << "\n" << joined(faults);
    }
    // Arbitrary bytes may spoil further settings, so for this case only the listed faults are
    // required.
    if (std::string_view(c.name) != "png") {
      EXPECT_EQ(faults.size(), c.faults.size()) << c.name;
    }
  }
}

TEST(StartFileFaults, ChartAndFont) {
  Bytes chart(768, 10);
  // With three bytes a colour, 3 * 17 + 1 = 52 is the green of colour 17.
  chart[3 * 17 + 1] = 70;
  EXPECT_EQ(joined(color_chart_faults(chart)),
            "components above 63, shown as their low six bits: colour 17 green 70\n");
  EXPECT_EQ(joined(color_chart_faults(Bytes(10, 0))),
            "the file has 10 bytes, 768 expected: the colours that are missing read as black\n");

  // Reading stops at the first line that is no glyph line: in the third case B is never reached
  // and 1 glyph counts. A blank line is the regular end and gives no fault. A lower-case "a" does
  // not start a glyph line.
  const struct {
    const char* text;
    const char* faults;
  } fonts[] = {
      {"", "the file is empty: the font has no glyphs\n"},
      {"\x89PNG\r\n\x1A\n", "line 1 is no glyph line and ends the font: it has no glyphs\n"},
      {"A 0.1,0.1\nB 0.2\n\nnotes\n", ""},  // a blank line ends a font before its notes
      {"A 0.1,0.1\nnotes\nB 0.2\n", "line 2 is no glyph line and ends the font after 1 glyph\n"},
      {"A 0.1\r\nA 0.2\r\n", "line 2: a second glyph for \"A\", which is not used\n"},
      {"a 0.1\n", "line 1 is no glyph line and ends the font: it has no glyphs\n"},
  };
  for (const auto& f : fonts) EXPECT_EQ(joined(font_faults(f.text)), f.faults) << f.text;
}

}  // namespace
}  // namespace korvand::environment
