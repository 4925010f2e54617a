#include "editors/help_text.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "language/draw_state.h"
#include "platform/cp437.h"

namespace korvand::editors::help {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> help_sources() {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(fs::path(KORVAND_SOURCE_DIR) / "data" / "help")) {
    if (entry.path().extension() == ".txt") files.push_back(entry.path());
  }
  // A directory is listed in no particular order, so sorting keeps the joined text, and with it
  // the packed result, the same from run to run.
  std::sort(files.begin(), files.end());
  return files;
}

std::string contents(const fs::path& path) {
  // Binary mode hands over the bytes unchanged. A file that cannot be opened gives an empty
  // string.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(HelpText, TheShippedHelpRoundTrips) {
  std::vector<std::string> lines;
  std::string source;
  for (const fs::path& file : help_sources()) {
    const std::string text = contents(file);
    std::string error;
    // Files are read one at a time so that a fault can be reported with its file; the error text
    // itself begins with the line number.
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

  // Line by line, so that a fault names the first line that does not come back.
  std::vector<std::string> unpacked;
  for (const std::string& line : unpack_help(load_help(packed->text, packed->lexicon))) {
    // Unpacked lines are in code page 437 and have to go back to UTF-8 before they can match the
    // source.
    unpacked.push_back(platform::cp437_to_utf8(line));
  }
  std::vector<std::string> expected;
  std::istringstream in(source);
  for (std::string line; std::getline(in, line);) expected.push_back(line);
  // Has to stop the test on a mismatch, because the loop below uses one index for both vectors.
  ASSERT_EQ(unpacked.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    ASSERT_EQ(unpacked[i], expected[i]) << "line " << i + 1;
  }
  // Worth packing at all: the words and runs take real space off.
  EXPECT_LT(packed->text.size(), source.size());
}

TEST(HelpText, PackedCodesNeverLookLikeLineEnds) {
  // Many distinct frequent words push the word numbers through every low and high byte.
  std::vector<std::string> lines;
  for (int i = 0; i < 400; ++i) {
    std::string word = "word";
    // Writes i in base 26 with letters, lowest digit first, so the words are all different: 0 adds
    // nothing, 1 adds b and 26 adds ab. The x after the 120 blanks keeps them from being trailing
    // blanks.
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
  // More than 256 words means that one byte cannot number them all, which is the case this test
  // needs to reach.
  EXPECT_GT(read_lexicon(packed->lexicon).size(), 256u);
  EXPECT_EQ(unpack_help(load_help(packed->text, packed->lexicon)), lines);
}

TEST(HelpText, FindingKeys) {
  // The marker for C starts at offset 6, with line ends at 5 and 2 before it. The search goes back
  // over the nearer one and answers 2, so the line above is shown too. The marker for D stands
  // behind the byte 1 at offset 11, which ends the text.
  const auto text = load_help(
      std::vector<std::uint8_t>{'a', 'b', 0, 'c', 'd', 0, 179, 'C', 198, 0, 'C', 1, 179, 'D', 198},
      {});
  EXPECT_EQ(find_help_key(text, 0, marker_of(section_key('C'))), 2u);  // a line above it
  EXPECT_EQ(find_help_key(text, 0, "ab"), 0u);  // within the first two bytes: the start
  EXPECT_EQ(find_help_key(text, 0, "cd"), 0u);  // no line end before: the start
  EXPECT_EQ(find_help_key(text, 0, marker_of(section_key('D'))), std::nullopt);  // after the end
  // Starting at 7 is one byte past the beginning of the marker, and the search does not wrap round
  // to it.
  EXPECT_EQ(find_help_key(text, 7, marker_of(section_key('C'))), std::nullopt);
}

TEST(HelpText, SourceFaults) {
  struct Case {
    std::string utf8;
    std::string error;
  };
  // The number in front of each error is the line, counted from 1. The last case is one character
  // over the permitted width of 74.
  const Case cases[] = {
      {"ok\n\tno\n", "2: a character"},
      {"caf\xC3\xA9 \xE2\x82\xAC\n", "1: a character"},  // the euro sign has no code
      {"\xCE\xB2\n", "1: a character"},                  // beta would come back as the sharp s
      {std::string(75, 'x') + "\n", "1: wider than 74"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(read_help_source(c.utf8, error)) << c.utf8;
    EXPECT_TRUE(error.starts_with(c.error)) << error;
  }
  std::string error;
  // 1100 lines of 61 characters with a line end each come to 68200 bytes, above the 64000 named in
  // the error.
  EXPECT_FALSE(pack_help(std::vector<std::string>(1100, std::string(60, 'q') + "!"), error));
  EXPECT_NE(error.find("more than 64000"), std::string::npos) << error;
}

TEST(HelpText, LexiconClipsLongWordsAndKeepsTheirNumbers) {
  // Each word ends with a zero byte. The 20 letters are cut to 15, and the rest must not turn up
  // as a word of its own, or "next" would move from number 2 to 3.
  const std::string bytes =
      std::string("short") + '\0' + std::string(20, 'L') + '\0' + "next" + '\0';
  const auto words =
      read_lexicon(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  ASSERT_EQ(words.size(), 3u);
  EXPECT_EQ(words[1], std::string(15, 'L'));
  EXPECT_EQ(words[2], "next");
}

}  // namespace
}  // namespace korvand::editors::help

namespace korvand::editors::help {
namespace {

// An example in the help source: a line "Example:" or "Example (KIND):", then its detail lines,
// each indented by two blanks.
struct HelpExample {
  std::string where;  // file:line
  std::string kind;   // part, action, camera, light or frame
  std::vector<std::string> lines;
};

// Walks through each file with open pointing at the example being filled, or null outside one. The
// first line that is blank or not indented by two blanks closes the example, and that same line
// may start another.
std::vector<HelpExample> help_examples() {
  std::vector<HelpExample> examples;
  for (const fs::path& file : help_sources()) {
    std::istringstream in(contents(file));
    std::string line;
    HelpExample* open = nullptr;
    for (int number = 1; std::getline(in, line); ++number) {
      if (open && line.starts_with("  ") && line.find_first_not_of(' ') != std::string::npos) {
        // Only the two blanks of the help layout go; deeper indentation belongs to the example and
        // is kept.
        open->lines.push_back(line.substr(2));
        continue;
      }
      open = nullptr;
      std::string kind;
      if (line == "Example:") {
        kind = "part";
      } else if (line.starts_with("Example (") && line.ends_with("):")) {
        // Cuts off the 9 characters in front and the 2 behind: "Example (camera):" has 17, so 6
        // are taken from position 9.
        kind = line.substr(9, line.size() - 11);
      } else {
        continue;
      }
      examples.push_back({file.filename().string() + ":" + std::to_string(number), kind, {}});
      // Taken anew after each push_back, since growing the vector can move its elements and leave
      // an older pointer dangling.
      open = &examples.back();
    }
  }
  return examples;
}

// The smallest document in which the example's lines stand where the kind says.
std::string document_for(const HelpExample& example) {
  std::string lines;
  for (const std::string& line : example.lines) lines += "| " + line + "\n";
  if (example.kind == "frame") return "korvand frame document\ndetails:\n" + lines;
  const auto section = [&](const char* kind, const char* fallback) {
    return example.kind == kind ? lines : std::string(fallback);
  };
  return "korvand object document\npart: EXAMPLE\n" + section("part", "| PLOT 0, 0, 0\n") +
         "action:\n" + section("action", "| COMPILE\n") + "camera:\n" +
         section("camera", "| POSITION 0, 0, -10\n") + "light:\n" + section("light", "");
}

TEST(HelpText, EveryExampleInTheHelpPassesTheCheck) {
  const auto examples = help_examples();
  ASSERT_FALSE(examples.empty());
  const fs::path directory =
      fs::temp_directory_path() / ("korvand-help-examples-" + std::to_string(getpid()));
  fs::remove_all(directory);
  fs::create_directories(directory);
  std::string files;
  for (std::size_t i = 0; i < examples.size(); ++i) {
    const HelpExample& example = examples[i];
    const std::set<std::string> kinds{"part", "action", "camera", "light", "frame"};
    EXPECT_TRUE(kinds.contains(example.kind)) << example.where << ": kind " << example.kind;
    EXPECT_FALSE(example.lines.empty()) << example.where;
    // Named after the example's place, so that a fault points back into the help source.
    std::string name = example.where;
    // The place contains a colon between file and line, which is replaced for the file name:
    // intro.txt:12 would become intro.txt_12.
    std::replace(name.begin(), name.end(), ':', '_');
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the command reads it.
    std::ofstream(directory / (name + ".txt")) << document_for(example);
    files += " '" + (directory / (name + ".txt")).string() + "'";
  }
  const fs::path output = directory / "output";
  // One command checks all the files. The emulator stands unquoted, so it may be empty or carry
  // arguments of its own, while the paths are quoted against blanks. Error output joins the normal
  // output in the file shown on failure.
  const std::string command = std::string(KORVAND_EMULATOR) + " '" + KORVAND_BINARY + "' check" +
                              files + " > '" + output.string() + "' 2>&1";
  const int status = std::system(command.c_str());
  EXPECT_EQ(status, 0) << contents(output);
  // Comes after the check above, which still reads the output file from this directory.
  fs::remove_all(directory);
}

// Text is drawn only where a loop's steps fall on a letter: the example of PRINT must step
// finely enough that its letters show, so its picture differs from the one without them.
TEST(HelpText, ThePrintExampleDrawsItsLetters) {
  if (!language::has_point_mode) GTEST_SKIP() << "the example draws in point mode";
  const auto examples = help_examples();
  const auto print = std::find_if(examples.begin(), examples.end(), [](const HelpExample& e) {
    return std::any_of(e.lines.begin(), e.lines.end(),
                       [](const std::string& line) { return line.find("PRINT \"") != line.npos; });
  });
  ASSERT_NE(print, examples.end());
  // The same example without the PRINT line and the block under it.
  HelpExample plain = *print;
  plain.lines.clear();
  std::size_t inside = std::string::npos;  // the PRINT line's indentation while in its block
  for (const std::string& line : print->lines) {
    const std::size_t indent = line.find_first_not_of(' ');
    if (inside != std::string::npos && indent > inside) continue;
    inside = std::string::npos;
    if (line.find("PRINT \"") != std::string::npos) {
      inside = indent;
      continue;
    }
    plain.lines.push_back(line);
  }
  const fs::path directory =
      fs::temp_directory_path() / ("korvand-help-print-" + std::to_string(getpid()));
  fs::remove_all(directory);
  std::vector<std::string> pictures;
  const HelpExample& with_letters = *print;
  const HelpExample& without = plain;
  for (const HelpExample* example : {&with_letters, &without}) {
    const fs::path folder = directory / std::to_string(pictures.size());
    fs::create_directories(folder);
    std::string document = document_for(*example);
    // Seen from above and lit, as the reference shows the part examples.
    document.replace(document.find("| POSITION 0, 0, -10\n"), 21,
                     "| POSITION 0, 5, -17\n| DIRECTION 0, 0, 0\n");
    document += "| AMBIENCE 0.3\n| LIGHT CAMERA\n";
    std::ofstream(folder / "TEXT.WBJ.txt") << document;
    const std::string command = std::string(KORVAND_EMULATOR) + " '" + KORVAND_BINARY +
                                "' display -q '" + (folder / "TEXT.WBJ.txt").string() + "' -o '" +
                                (folder / "TEXT.png").string() + "' > '" +
                                (folder / "output").string() + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << contents(folder / "output");
    pictures.push_back(contents(folder / "TEXT.png"));
  }
  EXPECT_FALSE(pictures[0].empty());
  EXPECT_TRUE(pictures[0] != pictures[1]) << print->where << ": the letters draw nothing";
  fs::remove_all(directory);
}

}  // namespace
}  // namespace korvand::editors::help
