/*
 * Cuts an object file at chosen lengths and checks that load_compile_object names the place where
 * the bytes run out. three_parts builds the whole file and reports where its parts start, and
 * ExplainingChannel catches the code and the text that the loader gives.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runners/compile.h"

namespace korvand::runners {
namespace {

namespace fs = std::filesystem;

// Keeps the first code raised but the latest explanation. Once a code is set key_waiting returns
// true, so code that polls it sees a break.
struct ExplainingChannel : platform::BreakChannel {
  int code = 0;
  std::string reason;
  void raise(int raised) override {
    if (code == 0) code = raised;
  }
  bool key_waiting() override { return code != 0; }
  void explain(std::string_view text) override { reason = text; }
};

// Low byte first: 7 becomes 07 00. A value above 65535 would lose its upper bits.
void put_u16(std::vector<std::uint8_t>& bytes, std::size_t value) {
  bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
  bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

// A .WBJ of three parts of one line each, up to the end of the parts; where each part starts.
std::vector<std::uint8_t> three_parts(std::vector<std::size_t>& part_starts) {
  // The header is 200 bytes with the part count at 192. A part takes 32 + 2 + 2 + 7 = 43 bytes, so
  // the parts start at 200, 243 and 286 and the file ends at 329.
  std::vector<std::uint8_t> bytes(200, 0);
  bytes[192] = 3;
  for (int p = 0; p < 3; ++p) {
    part_starts.push_back(bytes.size());
    std::vector<std::uint8_t> name(32, 0);
    name[0] = static_cast<std::uint8_t>('A' + p);
    bytes.insert(bytes.end(), name.begin(), name.end());
    put_u16(bytes, 1);
    const std::string line = "COLOR 1";
    put_u16(bytes, line.size());
    bytes.insert(bytes.end(), line.begin(), line.end());
  }
  return bytes;
}

TEST(CompileObject, ACutFileSaysWhereItEnds) {
  std::string pattern = (fs::temp_directory_path() / "korvand-cut-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path root = pattern;
  std::vector<std::size_t> starts;
  const std::vector<std::uint8_t> whole = three_parts(starts);
  const struct {
    std::size_t size;
    const char* reason;  // empty: the object loads
  } cases[] = {
      {0, "the file ends in the header"},
      {150, "the file ends in the header"},
      {starts[0] + 10, "the file ends in part 1"},
      {starts[1], "the file ends in part 2"},
      {starts[2] + 36, "the file ends in part 3"},  // inside its line
      {whole.size(), ""},
  };
  for (const auto& c : cases) {
    // The stream is a temporary, so the file is written and closed before it is loaded.
    std::ofstream(root / "MOON.WBJ", std::ios::binary)
        .write(reinterpret_cast<const char*>(whole.data()), static_cast<std::streamsize>(c.size));
    ExplainingChannel channel;
    const auto object = load_compile_object("MOON", root, channel);
    if (*c.reason == '\0') {
      ASSERT_TRUE(object);
      EXPECT_EQ(object->parts.size(), 3u);
      EXPECT_EQ(channel.code, 0);
      continue;
    }
    EXPECT_FALSE(object) << c.size;
    EXPECT_EQ(channel.code, platform::error_code::out_of_memory) << c.size;
    EXPECT_EQ(channel.reason, (root / "MOON.WBJ").string() + ": " + c.reason) << c.size;
  }
  fs::remove_all(root);
}

}  // namespace
}  // namespace korvand::runners
