#include "platform/files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace korvand::platform {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> bytes_of(std::string_view text) {
  return {text.begin(), text.end()};
}

void write_text(const fs::path& path, std::string_view text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string read_text(const fs::path& path) {
  const auto bytes = read_file(path, 1 << 20);
  return bytes ? std::string(bytes->begin(), bytes->end()) : "<missing>";
}

// Names in directory, hidden ones included: a failed save must leave no temporary behind.
std::vector<std::string> entries(const fs::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

struct FilesTest : ::testing::Test {
  fs::path root;

  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "korvand-files-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(root, ec);
  }
};

TEST_F(FilesTest, DirectorySettingsMapOntoTheStartDirectory) {
  // start/Work, start/VIDEO and start/video (two spellings), start/clips/Sub, a file named "film".
  fs::create_directories(root / "Work");
  fs::create_directories(root / "VIDEO");
  fs::create_directories(root / "video");
  fs::create_directories(root / "clips" / "Sub");
  write_text(root / "film", "");

  const struct {
    std::string setting;
    fs::path expected;  // relative to the start directory
  } cases[] = {
      {"C:\\", ""},
      {"", ""},
      {"C:", ""},
      {"d:\\", ""},
      {"D:\\VIDEO", "VIDEO"},  // the exact spelling wins over "video"
      {"C:\\video", "video"},
      {"C:\\WORK", "Work"},
      {"C:WORK", "Work"},
      {"\\WORK\\", "Work"},
      {"WORK", "Work"},
      {"C:\\\\WORK", "Work"},
      {"C:\\CLIPS\\SUB", "clips/Sub"},
      {"C:\\CLIPS/SUB", "clips/Sub"},
      {"C:\\WORK\\NEW\\DEEP", "Work/NEW/DEEP"},  // missing parts as written
      {"C:\\FILM", "FILM"},                      // a file is no directory to match
      {"C:\\.\\WORK", "Work"},
      {"C:\\WORK\\..\\VIDEO", "VIDEO"},
      // Nothing stored may reach outside the start directory.
      {"C:\\..", ""},
      {"C:\\..\\..\\ETC", "ETC"},
      {"C:\\WORK/../../..", ""},
      {"C:\\A\\..\\..\\B", "B"},
      // Malformed: the start directory.
      {"1:\\WORK", ""},
      {"C:\\WO:RK", ""},
      {"CC:\\WORK", ""},
      {std::string("C:\\W\0RK", 7), ""},
  };
  for (const auto& c : cases) {
    const fs::path expected = c.expected.empty() ? root : root / c.expected;
    EXPECT_EQ(resolve_directory(root, c.setting), expected) << "setting [" << c.setting << "]";
  }
}

TEST_F(FilesTest, AbsoluteSettingsAreLinuxPaths) {
  fs::create_directories(root / "Abs" / "Inner");
  const std::string absolute = root.string() + "/ABS/inner";
  EXPECT_EQ(resolve_directory("/elsewhere", absolute), root / "Abs" / "Inner");
  EXPECT_EQ(resolve_directory("/elsewhere", root.string() + "/Abs/../new"), root / "new");
  EXPECT_EQ(resolve_directory("/elsewhere", "/"), fs::path("/"));
}

TEST_F(FilesTest, FindFileIgnoresCase) {
  write_text(root / "korvand.cfg", "x");
  fs::create_directories(root / "Sub");
  EXPECT_EQ(find_file(root, "KORVAND.CFG"), root / "korvand.cfg");
  EXPECT_EQ(find_file(root, "sub"), root / "Sub");
  EXPECT_EQ(find_file(root, "KORVAND.RGB"), root / "KORVAND.RGB");
  EXPECT_EQ(find_file(root / "missing", "A.WBJ"), root / "missing" / "A.WBJ");
}

TEST(MatchesPattern, WildcardsIgnoreCase) {
  const struct {
    std::string_view name, pattern;
    bool matches;
  } cases[] = {
      {"clip.vdo", "*.VDO", true},
      {"CLIP.VDO", "*.vdo", true},
      {"clip.vdo.bak", "*.VDO", false},
      {"vdo", "*.VDO", false},
      {".vdo", "*.VDO", true},
      {"a.vdo", "?.VDO", true},
      {"ab.vdo", "?.VDO", false},
      {"abc", "a*c", true},
      {"abc", "a*b", false},
      {"aXbYbc", "a*b*c", true},
      {"abcabd", "*abd", true},
      {"", "*", true},
      {"", "", true},
      {"x", "", false},
      {"", "?", false},
      {"AB", "a?**", true},
      {"\x82.WBJ", "\x82.wbj", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(matches_pattern(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
  }
}

TEST_F(FilesTest, ListFilesTakesMatchingRegularFilesSorted) {
  write_text(root / "b.vdo", "");
  write_text(root / "A.VDO", "");
  write_text(root / "c.txt", "");
  fs::create_directories(root / "d.vdo");
  EXPECT_EQ(list_files(root, "*.VDO"), (std::vector<std::string>{"A.VDO", "b.vdo"}));
  EXPECT_TRUE(list_files(root / "missing", "*").empty());
}

TEST_F(FilesTest, ReadFileIsBounded) {
  write_text(root / "ten", "0123456789");
  EXPECT_EQ(read_file(root / "ten", 4), bytes_of("0123"));
  EXPECT_EQ(read_file(root / "ten", 100), bytes_of("0123456789"));
  write_text(root / "empty", "");
  EXPECT_EQ(read_file(root / "empty", 10), std::vector<std::uint8_t>{});
  EXPECT_FALSE(read_file(root / "missing", 10).has_value());
  EXPECT_FALSE(read_file(root, 10).has_value());
}

TEST_F(FilesTest, AtomicWriteReplacesAndKeepsPermissions) {
  std::string error;
  ASSERT_TRUE(write_file_atomically(root / "F.DAT", bytes_of("first"), error)) << error;
  fs::permissions(root / "F.DAT", fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_TRUE(write_file_atomically(root / "F.DAT", bytes_of("second"), error)) << error;
  EXPECT_EQ(read_text(root / "F.DAT"), "second");
  EXPECT_EQ(fs::status(root / "F.DAT").permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(entries(root), std::vector<std::string>{"F.DAT"});
}

TEST_F(FilesTest, FailedWriteKeepsWhatWasThere) {
  // The target is a directory: the temporary is written, the rename fails.
  fs::create_directories(root / "TARGET" / "inside");
  std::string error;
  EXPECT_FALSE(write_file_atomically(root / "TARGET", bytes_of("data"), error));
  EXPECT_NE(error.find("TARGET"), std::string::npos) << error;
  EXPECT_TRUE(fs::is_directory(root / "TARGET" / "inside"));
  EXPECT_EQ(entries(root), std::vector<std::string>{"TARGET"});

  // A directory that does not exist.
  error.clear();
  EXPECT_FALSE(write_file_atomically(root / "none" / "F.DAT", bytes_of("data"), error));
  EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
}

TEST_F(FilesTest, ReadOnlyDirectoryKeepsTheOldFile) {
  write_text(root / "F.DAT", "old");
  fs::permissions(root, fs::perms::owner_read | fs::perms::owner_exec);
  if (access(root.c_str(), W_OK) == 0) GTEST_SKIP() << "running with rights to write anyway";
  std::string error;
  EXPECT_FALSE(write_file_atomically(root / "F.DAT", bytes_of("new"), error));
  EXPECT_NE(error.find("Permission denied"), std::string::npos) << error;
  EXPECT_EQ(read_text(root / "F.DAT"), "old");
  EXPECT_EQ(entries(root), std::vector<std::string>{"F.DAT"});
}

}  // namespace
}  // namespace korvand::platform
