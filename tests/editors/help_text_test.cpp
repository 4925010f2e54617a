#include "editors/help_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/cp437.h"

namespace korvand::editors::help {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> help_sources() {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(fs::path(KORVAND_SOURCE_DIR) / "data" / "help")) {
    if (entry.path().extension() == ".txt") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(HelpText, TheShippedHelpRoundTrips) {
  std::vector<std::string> lines;
  std::string source;
  for (const fs::path& file : help_sources()) {
    const std::string text = contents(file);
    std::string error;
    const auto read = read_help_source(text, error);
    ASSERT_TRUE(read) << file << ":" << error;
    lines.insert(lines.end(), read->begin(), read->end());
    source += text;
  }
  ASSERT_FALSE(lines.empty());
  std::string error;
  const auto packed = pack_help(lines, error);
  ASSERT_TRUE(packed) << error;
  EXPECT_LE(packed->text.size(), text_capacity);
  EXPECT_LE(read_lexicon(packed->lexicon).size(), max_words);

  std::string unpacked;
  for (const std::string& line : unpack_help(load_help(packed->text, packed->lexicon))) {
    unpacked += platform::cp437_to_utf8(line) + "\n";
  }
  EXPECT_EQ(unpacked, source);
  // Worth packing at all: the words and runs take real space off.
  EXPECT_LT(packed->text.size(), source.size());
}

TEST(HelpText, PackedCodesNeverLookLikeLineEnds) {
  // Many distinct frequent words push the word numbers through every low and high byte.
  std::vector<std::string> lines;
  for (int i = 0; i < 400; ++i) {
    std::string word = "word";
    for (int n = i; n > 0; n /= 26) word += static_cast<char>('a' + n % 26);
    lines.push_back(word + " " + word + " " + word + std::string(120, ' ') + "x");
  }
  std::string error;
  const auto packed = pack_help(lines, error);
  ASSERT_TRUE(packed) << error;
  const auto& text = packed->text;
  EXPECT_EQ(std::count(text.begin(), text.end(), line_end), 400);
  EXPECT_EQ(std::count(text.begin(), text.end(), end_marker), 1);
  EXPECT_EQ(text.back(), end_marker);
  EXPECT_GT(read_lexicon(packed->lexicon).size(), 256u);
  EXPECT_EQ(unpack_help(load_help(packed->text, packed->lexicon)), lines);
}

TEST(HelpText, FindingKeys) {
  const auto text = load_help(
      std::vector<std::uint8_t>{'a', 'b', 0, 'c', 'd', 0, 179, 'C', 198, 0, 'C', 1, 179, 'D', 198},
      {});
  EXPECT_EQ(find_help_key(text, 0, marker_of(section_key('C'))), 2u);  // a line above it
  EXPECT_EQ(find_help_key(text, 0, "ab"), 0u);       // within the first two bytes: the start
  EXPECT_EQ(find_help_key(text, 0, "cd"), 0u);       // no line end before: the start
  EXPECT_EQ(find_help_key(text, 0, marker_of(section_key('D'))), std::nullopt);  // after the end
  EXPECT_EQ(find_help_key(text, 7, marker_of(section_key('C'))), std::nullopt);
}

TEST(HelpText, SourceFaults) {
  struct Case {
    std::string utf8;
    std::string error;
  };
  const Case cases[] = {
      {"ok\n\tno\n", "2: a character"},
      {"caf\xC3\xA9 \xE2\x82\xAC\n", "1: a character"},  // the euro sign has no code
      {std::string(75, 'x') + "\n", "1: wider than 74"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(read_help_source(c.utf8, error)) << c.utf8;
    EXPECT_TRUE(error.starts_with(c.error)) << error;
  }
  std::string error;
  EXPECT_FALSE(pack_help(std::vector<std::string>(1100, std::string(60, 'q') + "!"), error));
  EXPECT_NE(error.find("more than 64000"), std::string::npos) << error;
}

TEST(HelpText, LexiconClipsLongWordsAndKeepsTheirNumbers) {
  const std::string bytes = std::string("short") + '\0' + std::string(20, 'L') + '\0' + "next" + '\0';
  const auto words = read_lexicon(
      std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  ASSERT_EQ(words.size(), 3u);
  EXPECT_EQ(words[1], std::string(15, 'L'));
  EXPECT_EQ(words[2], "next");
}

}  // namespace
}  // namespace korvand::editors::help
