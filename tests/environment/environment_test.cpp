/*
 * Exercises the environment record in memory, as encoded bytes and as files on disk. A sample
 * record is encoded, cut short or saved, then read back and compared field by field. File tests
 * work in a temporary directory, where load_environment comes first because it records the start
 * and current directories that the later loads, saves and directory changes depend on. The last
 * tests hold the built-in defaults to limits on values, contrast and brightness, and compare the
 * default font with its data file.
 */
#include "environment/environment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/files.h"
#include "textui/textui.h"

namespace korvand::environment {
namespace {

namespace fs = std::filesystem;

// The stream is a temporary that closes at the end of the statement, so the file is complete when
// the next call opens it.
void write_bytes(const fs::path& path, std::span<const std::uint8_t> bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// Binary mode keeps the line ends exactly as the caller wrote them.
void write_text(const fs::path& path, std::string_view text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Gives each test a new, empty directory, so that a file found there was put there by the test
// itself.
struct EnvironmentFiles : ::testing::Test {
  fs::path root;

  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "korvand-env-XXXXXX").string();
    // mkdtemp replaces the X characters in the string's own buffer, so pattern holds the real path
    // afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root = pattern;
  }
  // GoogleTest calls this after a failed assertion too, so failing tests also clear their
  // directory.
  void TearDown() override { fs::remove_all(root); }
};

// A record with something different in every field of the configuration and the chart.
Environment sample_environment() {
  Environment environment;
  const char* texts[] = {"123", "2", "7.5", "12", "Y", "N", "99", "N", "Y", "N"};
  // The texts are in the order of the Setting values. A new setting needs a new text here, or the
  // loop reads past the array.
  for (int i = 0; i < setting_count; ++i)
    set_setting(environment, static_cast<Setting>(i), texts[i]);
  set_directory(environment.work_directory, "D:\\WORK\\OBJECTS");
  set_directory(environment.video_directory, "E:\\VIDEO");
  // Components stay within 0 to 63: green falls from 63 to 48 and blue rises to 45. Red, green and
  // blue of a slot differ, apart from slot 0, so swapped components show up.
  for (std::size_t i = 0; i < 16; ++i) {
    environment.colours[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(63 - i),
                              static_cast<std::uint8_t>(i * 3)};
  }
  // i % 64 keeps the low six bits of i and i / 4 the high six, so no two chart colours are equal
  // and a shifted entry is noticed.
  for (std::size_t i = 0; i < 256; ++i) {
    environment.chart[i] = {static_cast<std::uint8_t>(i % 64), static_cast<std::uint8_t>(i / 4),
                            static_cast<std::uint8_t>((i * 7) % 64)};
  }
  return environment;
}

TEST(Settings, TextSwitchAndIntegerReadings) {
  Environment environment;
  set_setting(environment, Setting::object_color, "ABCDEFGHIJ");  // eight bytes hold seven
  EXPECT_EQ(setting_text(environment, Setting::object_color), "ABCDEFG");
  // Nothing has set this switch yet: an empty field reads as 0, not as 'N'.
  EXPECT_EQ(setting_switch(environment, Setting::mouse_driver), 0);

  // A field read from a file may fill all eight bytes; it is still read within them.
  environment.settings[0].fill('7');
  EXPECT_EQ(setting_text(environment, Setting::object_color), "77777777");
  EXPECT_EQ(setting_integer(environment, Setting::object_color), 77777777);

  // The number is read from the front: blanks and tabs are skipped, a sign is taken, and digits
  // count up to the first other character. Without digits the value is 0.
  const struct {
    const char* text;
    int value;
  } readings[] = {{"40", 40}, {" \t-12x", -12}, {"+7", 7}, {"", 0},
                  {"abc", 0}, {"1 2", 1},       {"-", 0}};
  for (const auto& r : readings) {
    set_setting(environment, Setting::playback_speed, r.text);
    EXPECT_EQ(setting_integer(environment, Setting::playback_speed), r.value) << r.text;
  }

  // The 32-byte field keeps 31 characters and a closing zero, so 40 are cut to 31.
  DirectoryField field{};
  set_directory(field, std::string(40, 'X'));
  EXPECT_EQ(directory_text(field), std::string(31, 'X'));
}

// Fixes the file layout by offset: ten settings of 8 bytes from 0, two directories of 32 bytes at
// 80 and 112, and sixteen colours of 3 bytes from 144 to 191. Moving a field would make existing
// files read wrongly.
TEST(ConfigurationBytes, LayoutOfTheFields) {
  const Environment environment = sample_environment();
  const auto bytes = encode_configuration(environment);
  // Reads up to the first zero byte, so these checks also need the encoder to close each text with
  // one.
  const auto text_at = [&](std::size_t offset) {
    return std::string(reinterpret_cast<const char*>(bytes.data() + offset));
  };
  EXPECT_EQ(text_at(0), "123");
  EXPECT_EQ(text_at(2 * 8), "7.5");
  EXPECT_EQ(text_at(9 * 8), "N");
  EXPECT_EQ(text_at(80), "D:\\WORK\\OBJECTS");
  EXPECT_EQ(text_at(112), "E:\\VIDEO");
  // Colour 0 of the sample is {0, 63, 0}; colour 15 starts at 144 + 45 = 189 and ends with blue 15
  // * 3 = 45 at byte 191.
  EXPECT_EQ(bytes[144], 0);
  EXPECT_EQ(bytes[145], 63);
  EXPECT_EQ(bytes[146], 0);
  EXPECT_EQ(bytes[144 + 15 * 3], 15);
  EXPECT_EQ(bytes[191], 45);

  const auto chart = encode_color_chart(environment.chart);
  // Chart entry 5 is red 5, green 5 / 4 = 1 and blue 5 * 7 = 35, stored in that order.
  EXPECT_EQ(chart[3 * 5 + 0], 5);
  EXPECT_EQ(chart[3 * 5 + 1], 1);
  EXPECT_EQ(chart[3 * 5 + 2], 35);
  EXPECT_EQ(decode_color_chart(chart), environment.chart);
}

// The record is full before decoding, so empty fields afterwards prove that the decoder clears
// what the bytes do not reach.
TEST(ConfigurationBytes, ShortPrefixLeavesTheRestZero) {
  Environment environment = sample_environment();
  const auto full = encode_configuration(environment);
  decode_configuration(environment, std::span(full).first(10));  // "123", "2" and two more bytes
  EXPECT_EQ(setting_text(environment, Setting::object_color), "123");
  EXPECT_EQ(setting_text(environment, Setting::object_luster), "2");
  EXPECT_EQ(setting_text(environment, Setting::object_quality), "");
  EXPECT_EQ(directory_text(environment.work_directory), "");
  EXPECT_EQ(environment.colours[15], platform::Rgb6{});

  const auto chart = encode_color_chart(sample_environment().chart);
  // Seven bytes are two whole colours and the red of colour 2. Its blue is 14 in the sample and
  // must come back as 0.
  const ColorChart short_chart = decode_color_chart(std::span(chart).first(7));
  EXPECT_EQ(short_chart[1], sample_environment().chart[1]);
  EXPECT_EQ(short_chart[2], (platform::Rgb6{2, 0, 0}));
  EXPECT_EQ(short_chart[255], platform::Rgb6{});
}

TEST_F(EnvironmentFiles, SavedRecordLoadsTheSame) {
  Environment saved = sample_environment();
  // Both writers take their target from start_directory, so it has to be set before they run.
  saved.start_directory = root;
  std::string error;
  ASSERT_TRUE(write_configuration(saved, error)) << error;
  ASSERT_TRUE(write_color_chart(saved, error)) << error;
  EXPECT_EQ(fs::file_size(root / "KORVAND.CFG"), 192u);
  EXPECT_EQ(fs::file_size(root / "KORVAND.RGB"), 768u);

  // Starts from a fresh record, so each equal field must have come from the files. The chart is
  // loaded second, because the record learns the directory from load_environment.
  Environment loaded;
  ASSERT_TRUE(load_environment(loaded, root));
  ASSERT_TRUE(load_color_chart(loaded));
  EXPECT_EQ(loaded.settings, saved.settings);
  EXPECT_EQ(loaded.work_directory, saved.work_directory);
  EXPECT_EQ(loaded.video_directory, saved.video_directory);
  EXPECT_EQ(loaded.colours, saved.colours);
  EXPECT_EQ(loaded.chart, saved.chart);
  EXPECT_EQ(loaded.start_directory, root);
  EXPECT_EQ(loaded.current_directory, root);
}

// A load that finds no file returns false and leaves the record as it was, including its start
// directory.
TEST_F(EnvironmentFiles, MissingConfigurationChangesNothing) {
  Environment environment = sample_environment();
  environment.start_directory = "/somewhere";
  EXPECT_FALSE(load_environment(environment, root));
  EXPECT_EQ(environment.start_directory, "/somewhere");
  EXPECT_EQ(setting_text(environment, Setting::object_color), "123");
  // Points the record at the empty directory, so the chart and font are looked for where neither
  // exists.
  environment.current_directory = root;
  EXPECT_FALSE(load_color_chart(environment));
  EXPECT_FALSE(load_font(environment));
  EXPECT_EQ(environment.chart, sample_environment().chart);
}

TEST_F(EnvironmentFiles, ShortOversizedAndLowerCaseFilesLoad) {
  const Environment sample = sample_environment();
  auto configuration = encode_configuration(sample);
  // 100 bytes hold the 80 bytes of settings and 20 bytes of the work directory, enough for its 15
  // characters and the closing zero. The video directory and the colours lie beyond the cut and
  // read as empty and black.
  write_bytes(root / "korvand.cfg", std::span(configuration).first(100));
  std::vector<std::uint8_t> chart(800, 9);  // oversized: the first 768 bytes count
  write_bytes(root / "Korvand.Rgb", chart);
  write_text(root / "korvand.fnf", "A 1\n");

  Environment environment;
  ASSERT_TRUE(load_environment(environment, root));
  EXPECT_EQ(setting_text(environment, Setting::mouse_driver), "N");
  EXPECT_EQ(directory_text(environment.work_directory), "D:\\WORK\\OBJECTS");
  EXPECT_EQ(directory_text(environment.video_directory), "");
  EXPECT_EQ(environment.colours[0], platform::Rgb6{});
  ASSERT_TRUE(load_color_chart(environment));
  EXPECT_EQ(environment.chart[255], (platform::Rgb6{9, 9, 9}));
  ASSERT_TRUE(load_font(environment));
  // A glyph's slot is its character code less 32, so 'A' is in slot 33.
  EXPECT_TRUE(environment.glyphs['A' - 32].has_value());

  // Saving replaces the file that was read rather than adding KORVAND.CFG beside it.
  std::string error;
  ASSERT_TRUE(write_configuration(environment, error)) << error;
  EXPECT_FALSE(fs::exists(root / "KORVAND.CFG"));
  EXPECT_EQ(fs::file_size(root / "korvand.cfg"), 192u);
}

// The glyph slots a font text fills, as the characters in slot order.
std::string filled_slots(const Environment& environment) {
  std::string characters;
  // The result follows character codes, not the order of lines: glyphs given as "!", "_", "0" come
  // out as "!0_".
  for (std::size_t i = 0; i < environment.glyphs.size(); ++i) {
    if (environment.glyphs[i]) characters += static_cast<char>(32 + i);
  }
  return characters;
}

// Reading stops at the first line that is not a character from "!" to "_", a blank and then a
// digit. The glyphs before that line are kept, and a repeated one does not stop the reading.
TEST(Font, GlyphLinesUpToTheFirstOtherLine) {
  const struct {
    std::string text;
    std::string slots;
  } cases[] = {
      {"", ""},
      {"A 1\nB 2\n", "AB"},
      {"A 1\r\nB 2\r\n", "AB"},
      {"A 1\nB 2", "AB"},         // no line end after the last line
      {"A 1\n\nB 2\n", "A"},      // a blank line ends the font
      {"A 1\na 1\nB 2\n", "A"},   // so does a character above "_"
      {"A 1\n  1\nB 2\n", "A"},   // and one below "!"
      {"A 1\nB1\nC 3\n", "A"},    // no blank after the character
      {"A 1\nB x\nC 3\n", "A"},   // no digit after the blank
      {"A 1\nA 2\nB 3\n", "AB"},  // a second "A" is skipped, reading goes on
      {"! 0\n_ 9\n0 1\n", "!0_"},
      {"A 1 COLOR 3\n", "A"},
  };
  for (const auto& c : cases) {
    Environment environment;
    // No case defines "Z", so a slot that was not emptied would show up in the comparison.
    environment.glyphs['Z' - 32] = FontGlyph{};  // decoding empties every slot first
    decode_font(environment, c.text);
    EXPECT_EQ(filled_slots(environment), c.slots) << "font [" << c.text << "]";
  }
}

TEST(Font, FirstLineWinsAndLongLinesAreCut) {
  Environment environment;
  // 4 + 296 = 300 characters, 45 more than the 255 that are kept.
  const std::string long_line = "B 1 " + std::string(296, '1');
  decode_font(environment, "A 1 2\r\nA 9\n" + long_line + "\nC 3\n");
  ASSERT_TRUE(environment.glyphs['A' - 32].has_value());
  const FontGlyph& a = *environment.glyphs['A' - 32];
  // The stored text has lost both the carriage return and the line feed, and the later "A 9" has
  // not replaced it.
  EXPECT_EQ(a.text, "A 1 2");
  ASSERT_FALSE(a.tokens.empty());
  EXPECT_EQ(a.tokens.back().code, language::code::end);
  ASSERT_TRUE(environment.glyphs['B' - 32].has_value());
  EXPECT_EQ(environment.glyphs['B' - 32]->text, long_line.substr(0, 255));
  // The rest of the long line is not read as a line of its own.
  EXPECT_TRUE(environment.glyphs['C' - 32].has_value());
}

// The drive letter is dropped and the rest is taken from the start directory. "WORK" finds the
// existing "work" in its own spelling, while "VIDEO", which does not exist, stays as written.
TEST_F(EnvironmentFiles, WorkAndVideoDirectoriesStartFromTheStartDirectory) {
  fs::create_directories(root / "work");
  Environment environment = sample_environment();
  set_directory(environment.work_directory, "D:\\WORK");
  set_directory(environment.video_directory, "C:\\VIDEO");
  std::string error;
  environment.start_directory = root;
  ASSERT_TRUE(write_configuration(environment, error)) << error;

  Environment loaded;
  ASSERT_TRUE(load_environment(loaded, root));
  to_work_directory(loaded);
  EXPECT_EQ(loaded.current_directory, root / "work");
  // Called while "work" is current: the result must be beside it, not below it.
  to_video_directory(loaded);
  EXPECT_EQ(loaded.current_directory, root / "VIDEO");
  to_work_directory(loaded);
  to_start_directory(loaded);
  EXPECT_EQ(loaded.current_directory, root);

  // Configuration files go to the start directory whatever is current.
  to_work_directory(loaded);
  ASSERT_TRUE(write_color_chart(loaded, error)) << error;
  EXPECT_TRUE(fs::exists(root / "KORVAND.RGB"));
  EXPECT_FALSE(fs::exists(root / "work" / "KORVAND.RGB"));
}

// Loads through a relative name, which would stop being valid once the process changed its
// directory. The record must therefore hold the absolute path.
TEST_F(EnvironmentFiles, StartDirectoryIsAbsolute) {
  write_bytes(root / "KORVAND.CFG", default_configuration());
  const fs::path before = fs::current_path();
  fs::current_path(root.parent_path());
  Environment environment;
  const bool loaded = load_environment(environment, root.filename());
  // Goes back before the assertion, which may leave the test early; the process-wide directory
  // must not stay changed for the tests that follow.
  fs::current_path(before);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(environment.start_directory, root);
}

TEST(Defaults, SettingsAndDirectories) {
  Environment environment;
  decode_configuration(environment, default_configuration());
  // Integer division gives the group of sixteen colours, so values from 32 to 47 all pass.
  EXPECT_EQ(setting_integer(environment, Setting::object_color) / 16, 2);
  EXPECT_EQ(setting_text(environment, Setting::object_luster), "1");
  EXPECT_EQ(setting_text(environment, Setting::object_quality), "5");
  EXPECT_EQ(setting_text(environment, Setting::system_draw_mode), "20");
  EXPECT_EQ(setting_switch(environment, Setting::system_wire_mode), 'N');
  EXPECT_EQ(setting_switch(environment, Setting::system_fast_mode), 'N');
  EXPECT_GT(setting_integer(environment, Setting::playback_speed), 0);
  EXPECT_EQ(setting_switch(environment, Setting::prompt_on_save), 'Y');
  EXPECT_EQ(setting_switch(environment, Setting::prompt_on_exit), 'Y');
  EXPECT_EQ(setting_switch(environment, Setting::mouse_driver), 'Y');
  EXPECT_EQ(directory_text(environment.work_directory), "C:\\");
  EXPECT_EQ(directory_text(environment.video_directory), "C:\\");
}

// Relative luminance as used for sRGB: components of 0 to 63 are scaled to 0 to 1, made linear and
// weighted. The weights add up to 1, so black gives 0 and white 1.
double luminance(const platform::Rgb6& c) {
  const auto linear = [](std::uint8_t v) {
    const double s = v / 63.0;
    // Very dark components take the straight part of the curve: 2 / 63 is about 0.032 and does, 3
    // / 63 is about 0.048 and takes the power.
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(c.red) + 0.7152 * linear(c.green) + 0.0722 * linear(c.blue);
}

// The WCAG contrast ratio, from 1 for equal colours to 1.05 / 0.05 = 21 for white on black. The
// order of the arguments does not matter, and the added 0.05 keeps the divisor above zero.
double contrast(const platform::Rgb6& a, const platform::Rgb6& b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(Defaults, EveryTextAttributeIsLegible) {
  Environment environment;
  decode_configuration(environment, default_configuration());
  std::array<platform::Rgb6, 16> slot{};
  for (std::size_t role = 0; role < 16; ++role) {
    // The bitwise OR passes 63 exactly when one of the components does, so one comparison covers
    // all three.
    EXPECT_LE(environment.colours[role].red | environment.colours[role].green |
                  environment.colours[role].blue,
              63);
    // The record orders colours by role, but attributes refer to slots, so the colours are moved
    // through role_slot before they are looked up.
    slot[static_cast<std::size_t>(textui::role_slot[role])] = environment.colours[role];
  }
  namespace attr = textui::attr;
  for (const std::uint8_t a : {attr::title_border, attr::title_text, attr::title_highlight,
                               attr::hint_selected, attr::message, attr::saving, attr::error,
                               attr::video_error, attr::not_found, attr::memory_error, attr::page,
                               attr::page_highlight, attr::field_text, attr::field, attr::cursor}) {
    // The low and high four bits of an attribute pick the two slots: 0x1F compares slots 15 and 1.
    // 4.5 is the WCAG minimum for text of normal size.
    EXPECT_GE(contrast(slot[a & 15], slot[a >> 4]), 4.5) << std::hex << int{a};
  }
}

TEST(Defaults, ChartGroupsRampFromDarkToBright) {
  const ColorChart chart = decode_color_chart(default_color_chart());
  EXPECT_EQ(chart[0], platform::Rgb6{});
  EXPECT_EQ(chart[15], (platform::Rgb6{63, 63, 63}));
  // Group 0 is left out of the ramp check; just its first and last colours are fixed above.
  for (std::size_t group = 1; group < 16; ++group) {
    const std::size_t first = group * 16;
    EXPECT_LT(luminance(chart[first]), 0.01) << group;
    for (std::size_t shade = 1; shade < 16; ++shade) {
      // Strictly brighter at each step, so two equal neighbours in a group fail as well.
      EXPECT_LT(luminance(chart[first + shade - 1]), luminance(chart[first + shade]))
          << group << "/" << shade;
    }
    for (const platform::Rgb6& c : std::span(chart).subspan(first, 16)) {
      EXPECT_LE(c.red | c.green | c.blue, 63);
    }
  }
}

TEST(Defaults, FontIsTheDataFile) {
  std::ifstream in(fs::path(KORVAND_SOURCE_DIR) / "data" / "KORVAND.FNF", std::ios::binary);
  ASSERT_TRUE(in);
  std::stringstream text;
  text << in.rdbuf();
  // The font built into the program must equal the data file byte for byte, line ends included, so
  // an edit to one needs the same edit to the other.
  EXPECT_EQ(default_font(), text.str());
}

}  // namespace
}  // namespace korvand::environment
