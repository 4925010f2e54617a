/*
 * Checks how init_workspace fills a directory with the built-in startup and help files, which
 * files it leaves alone, and how it reports failure. Each test works below its own temporary root
 * and compares whole file contents with the built-in defaults. The function answers 0 or 1 and
 * puts the details, such as file names, into the message.
 */
#include "startup/workspace.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "environment/environment.h"
#include "platform/files.h"
#include "startup/default_help.h"

namespace korvand::startup {
namespace {

namespace fs = std::filesystem;

// A file that cannot be read gives a marker text, so that a failed comparison does not look like
// an empty file.
std::string read_text(const fs::path& path) {
  const auto bytes = platform::read_file(path, 1 << 20);
  return bytes ? std::string(bytes->begin(), bytes->end()) : "<missing>";
}

template <std::size_t N>
std::string text_of(const std::array<std::uint8_t, N>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

struct InitWorkspace : ::testing::Test {
  fs::path root;

  void SetUp() override {
    // mkdtemp writes the final name over the X characters, so it needs a writable buffer, and the
    // pattern is the real path afterwards.
    std::string pattern = (fs::temp_directory_path() / "korvand-init-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root = pattern;
  }
  void TearDown() override { fs::remove_all(root); }
};

TEST_F(InitWorkspace, WritesTheBuiltInDefaultsIntoANewDirectory) {
  // Neither "new" nor "ws" exists yet, so both levels have to be created.
  const fs::path dir = root / "new" / "ws";
  std::string message;
  ASSERT_EQ(init_workspace(dir, false, message), 0) << message;
  EXPECT_EQ(read_text(dir / "KORVAND.CFG"), text_of(environment::default_configuration()));
  EXPECT_EQ(read_text(dir / "KORVAND.RGB"), text_of(environment::default_color_chart()));
  EXPECT_EQ(read_text(dir / "KORVAND.FNF"), std::string(environment::default_font()));
  EXPECT_EQ(read_text(dir / "korvand.hlp"), std::string(default_help_hlp()));
  EXPECT_EQ(read_text(dir / "korvand.lex"), std::string(default_help_lex()));
  for (const char* name : {"KORVAND.CFG", "KORVAND.RGB", "KORVAND.FNF", "korvand.hlp"}) {
    EXPECT_NE(message.find(name), std::string::npos) << message;
  }

  // What init writes, the program starts from.
  environment::Environment environment;
  ASSERT_TRUE(environment::load_environment(environment, dir));
  EXPECT_TRUE(environment::load_color_chart(environment));
  EXPECT_TRUE(environment::load_font(environment));
}

TEST_F(InitWorkspace, KeepsExistingFilesOfAnyCaseUnlessForced) {
  // On a file system that tells case apart, a search for the exact name would miss this file and
  // write a second KORVAND.CFG beside it.
  std::ofstream(root / "korvand.cfg") << "mine";
  std::ofstream(root / "KORVAND.FNF") << "A 1\n";
  std::string message;
  EXPECT_EQ(init_workspace(root, false, message), 0);
  EXPECT_EQ(read_text(root / "korvand.cfg"), "mine");
  EXPECT_FALSE(fs::exists(root / "KORVAND.CFG"));
  EXPECT_EQ(read_text(root / "KORVAND.FNF"), "A 1\n");
  EXPECT_EQ(read_text(root / "KORVAND.RGB"),
            text_of(environment::default_color_chart()));  // missing: written
  EXPECT_NE(message.find("korvand.cfg: exists"), std::string::npos) << message;
  EXPECT_NE(message.find("--force"), std::string::npos) << message;

  // Forcing replaces the contents under the name already there, so korvand.cfg keeps its
  // lower-case name.
  ASSERT_EQ(init_workspace(root, true, message), 0) << message;
  EXPECT_EQ(read_text(root / "korvand.cfg"), text_of(environment::default_configuration()));
  EXPECT_FALSE(fs::exists(root / "KORVAND.CFG"));
  EXPECT_EQ(read_text(root / "KORVAND.FNF"), std::string(environment::default_font()));
}

TEST_F(InitWorkspace, FailsWhenTheDirectoryCannotBeMade) {
  // A plain file stands first where the directory itself should be, then where its parent should
  // be.
  std::ofstream(root / "plain") << "a file";
  std::string message;
  EXPECT_EQ(init_workspace(root / "plain", false, message), 1);
  EXPECT_NE(message.find("plain"), std::string::npos) << message;
  EXPECT_EQ(init_workspace(root / "plain" / "below", false, message), 1);
  EXPECT_FALSE(message.empty());
}

}  // namespace
}  // namespace korvand::startup
