/*
 * Drives path resolution, lookup, bounded reads and atomic saves against real directories, links
 * and FIFOs rather than mocks. The fixture gives each test a fresh root, and the tests lay out
 * files there, call one function and then look at the disk. Save tests check three things
 * together: the returned error text, the bytes at the target, and the whole directory listing, so
 * a leftover temporary fails a test even when the data is right. The later tests cover the saving
 * classes, whose destructors are part of what is checked, hence the inner blocks around them.
 */
#include "platform/files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace korvand::platform {
namespace {

namespace fs = std::filesystem;

// The char iterators cannot become std::uint8_t list elements without narrowing from a pointer, so
// the braces pick the range constructor and convert byte by byte.
std::vector<std::uint8_t> bytes_of(std::string_view text) {
  return {text.begin(), text.end()};
}

void write_text(const fs::path& path, std::string_view text) {
  // The stream is a temporary: it is flushed and closed at the end of this statement, so the
  // caller can read the file at once. An existing file is truncated first.
  std::ofstream(path, std::ios::binary) << text;
}

std::string read_text(const fs::path& path) {
  // The limit is 1 MiB. A file that cannot be read becomes "<missing>", so a comparison fails with
  // a readable message instead of dereferencing an empty optional.
  const auto bytes = read_file(path, 1 << 20);
  return bytes ? std::string(bytes->begin(), bytes->end()) : "<missing>";
}

// Names in directory, hidden ones included: a failed save must leave no temporary behind.
std::vector<std::string> entries(const fs::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory order is unspecified, and the tests compare whole lists. The sort is bytewise, so
  // names starting with a dot come before letters.
  std::sort(names.begin(), names.end());
  return names;
}

struct FilesTest : ::testing::Test {
  fs::path root;

  void SetUp() override {
    // mkdtemp overwrites the six X's in place, which is why the pattern is a mutable string and is
    // copied to root only afterwards.
    std::string pattern = (fs::temp_directory_path() / "korvand-files-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    // Some tests take write permission away from root, and without it remove_all could not delete
    // the entries. This runs after skipped and failed tests too; errors go to ec and are dropped.
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(root, ec);
  }
};

TEST_F(FilesTest, DirectorySettingsMapOntoTheStartDirectory) {
  // start/Work, start/VIDEO and start/video (two spellings), start/clips/Sub, a file named "film".
  fs::create_directories(root / "Work");
  // Two directories differing only in case need a case-sensitive file system under the temporary
  // directory.
  fs::create_directories(root / "VIDEO");
  fs::create_directories(root / "video");
  fs::create_directories(root / "clips" / "Sub");
  write_text(root / "film", "");

  // The table goes from drive forms to case matching, then to ".." handling and malformed input.
  // For "C:\A\..\..\B" the first ".." cancels A, the second finds itself at the start directory
  // and stays there, and B is then appended as written. The entry with an embedded NUL passes its
  // length, 7, because a plain literal would end at the NUL.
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
    // Appending an empty path would add a trailing slash, and such a path compares unequal to root
    // itself.
    const fs::path expected = c.expected.empty() ? root : root / c.expected;
    EXPECT_EQ(resolve_directory(root, c.setting), expected) << "setting [" << c.setting << "]";
  }
}

TEST_F(FilesTest, AbsoluteSettingsAreLinuxPaths) {
  fs::create_directories(root / "Abs" / "Inner");
  // The upper-case "ABS" and lower-case "inner" must find Abs/Inner. "/elsewhere" must leave no
  // trace in the results: an absolute setting replaces the start directory.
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
  // With no match the result is still a usable path, spelled as asked, so a caller can create the
  // file there. The same holds when the directory itself is missing.
  EXPECT_EQ(find_file(root, "KORVAND.RGB"), root / "KORVAND.RGB");
  EXPECT_EQ(find_file(root / "missing", "A.WBJ"), root / "missing" / "A.WBJ");
}

// "abcabd" against "*abd" needs backtracking: the first "ab" fits, "c" fails against "d", and the
// star has to take in "abc" before the rest matches. The \x82 entry checks that a byte outside
// ASCII equals itself.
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
  // The directory d.vdo fits the pattern but is left out. The extra parentheses keep the comma
  // inside the braces from splitting the macro's arguments.
  EXPECT_EQ(list_files(root, "*.VDO"), (std::vector<std::string>{"A.VDO", "b.vdo"}));
  EXPECT_TRUE(list_files(root / "missing", "*").empty());
}

TEST_F(FilesTest, ReadFileIsBounded) {
  write_text(root / "ten", "0123456789");
  // A longer file is cut at the limit without being reported as a failure.
  EXPECT_EQ(read_file(root / "ten", 4), bytes_of("0123"));
  EXPECT_EQ(read_file(root / "ten", 100), bytes_of("0123456789"));
  write_text(root / "empty", "");
  // An empty file gives an empty vector, which is distinct from the empty optional of a missing
  // file or a directory.
  EXPECT_EQ(read_file(root / "empty", 10), std::vector<std::uint8_t>{});
  EXPECT_FALSE(read_file(root / "missing", 10).has_value());
  EXPECT_FALSE(read_file(root, 10).has_value());
}

TEST_F(FilesTest, AtomicWriteReplacesAndKeepsPermissions) {
  std::string error;
  ASSERT_TRUE(write_file_atomically(root / "F.DAT", bytes_of("first"), error)) << error;
  // Replacing a file by rename brings in a new inode with its own mode, so the old mode survives
  // only if the save carries it over.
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
  // Listing and reading still work, but making or renaming entries needs write permission on the
  // directory. F.DAT itself stays writable, so a save that fell back to writing in place would be
  // caught here.
  fs::permissions(root, fs::perms::owner_read | fs::perms::owner_exec);
  // A privileged user passes this check whatever the mode bits say, and the save would then
  // succeed.
  if (access(root.c_str(), W_OK) == 0) GTEST_SKIP() << "running with rights to write anyway";
  std::string error;
  EXPECT_FALSE(write_file_atomically(root / "F.DAT", bytes_of("new"), error));
  EXPECT_NE(error.find("Permission denied"), std::string::npos) << error;
  EXPECT_EQ(read_text(root / "F.DAT"), "old");
  EXPECT_EQ(entries(root), std::vector<std::string>{"F.DAT"});
}

// What a save writes to, for each kind of thing that can stand at the path.
TEST_F(FilesTest, SaveTargetFollowsLinksAndRefusesSpecialFiles) {
  write_text(root / "FILE", "old");
  fs::create_directory(root / "DIR");
  ASSERT_EQ(mkfifo((root / "FIFO").c_str(), 0666), 0);
  fs::create_directory(root / "sub");
  fs::create_symlink("FILE", root / "LINK");              // relative, same directory
  fs::create_symlink("../LINK", root / "sub" / "CHAIN");  // relative to the link's directory
  fs::create_symlink(root / "NEW", root / "DANGLING");    // to a file not made yet
  fs::create_symlink("FIFO", root / "TO_FIFO");
  fs::create_symlink("LOOP_B", root / "LOOP_A");
  fs::create_symlink("LOOP_A", root / "LOOP_B");
  struct Case {
    const char* path;
    const char* target;  // nullptr: refused
    const char* reason;  // in the refusal
  };
  const Case cases[] = {
      {"FILE", "FILE", ""},
      {"MISSING", "MISSING", ""},
      {"LINK", "FILE", ""},
      {"sub/CHAIN", "FILE", ""},
      {"DANGLING", "NEW", ""},
      {"DIR", nullptr, "Is a directory"},
      {"FIFO", nullptr, "not a regular file (a FIFO)"},
      {"TO_FIFO", nullptr, "not a regular file (a FIFO)"},
      {"LOOP_A", nullptr, "Too many levels of symbolic links"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string error;
    const auto target = save_target(root / c.path, error);
    if (c.target == nullptr) {
      EXPECT_FALSE(target.has_value());
      // The message has to name the path as the caller gave it: for TO_FIFO that is the link, not
      // the FIFO it leads to.
      EXPECT_NE(error.find(c.path), std::string::npos) << error;
      EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    } else {
      ASSERT_TRUE(target.has_value()) << error;
      // The target may be spelled through "..", and NEW and MISSING do not exist; weakly_canonical
      // normalises both sides without requiring the last part to exist.
      EXPECT_EQ(fs::weakly_canonical(*target), fs::weakly_canonical(root / c.target));
    }
  }
  std::string error;
  EXPECT_FALSE(save_target("/dev/null", error).has_value());
  EXPECT_NE(error.find("(a device)"), std::string::npos) << error;
}

TEST_F(FilesTest, SavingThroughALinkKeepsTheLink) {
  fs::create_directory(root / "real");
  write_text(root / "real" / "DOC.WBJ", "old");
  fs::create_symlink("real/DOC.WBJ", root / "LINK.WBJ");
  std::string error;
  ASSERT_TRUE(write_file_atomically(root / "LINK.WBJ", bytes_of("new"), error)) << error;
  // A rename onto the link's own name would have put a regular file in its place and left
  // real/DOC.WBJ old.
  EXPECT_TRUE(fs::is_symlink(root / "LINK.WBJ"));
  EXPECT_EQ(read_text(root / "real" / "DOC.WBJ"), "new");
  // The temporary went beside the target, and is gone.
  EXPECT_EQ(entries(root / "real"), std::vector<std::string>{"DOC.WBJ"});
}

TEST_F(FilesTest, ASpecialFileIsNeverReplaced) {
  ASSERT_EQ(mkfifo((root / "PIPE.png").c_str(), 0666), 0);
  std::string error;
  EXPECT_FALSE(write_file_atomically(root / "PIPE.png", bytes_of("data"), error));
  EXPECT_NE(error.find("FIFO"), std::string::npos) << error;
  // A rename would succeed over a FIFO and silently turn it into a regular file, so the type is
  // checked as well as the error.
  EXPECT_EQ(fs::status(root / "PIPE.png").type(), fs::file_type::fifo);
  EXPECT_EQ(entries(root), std::vector<std::string>{"PIPE.png"});
}

// Temporaries of a killed save go at the next save of the same file; those of a save still
// running (locked), of other files, and names that only look alike stay.
TEST_F(FilesTest, ASaveRemovesTheTemporariesOfKilledSaves) {
  for (const char* name :
       {".F.DAT.tmp12", ".F.DAT.tmp7", ".F.DAT.tmpx", ".G.DAT.tmp3", "F.DAT.tmp4"}) {
    write_text(root / name, "left");
  }
  const int running = ::open((root / ".F.DAT.tmp7").c_str(), O_RDONLY);
  ASSERT_GE(running, 0);
  // An flock lock belongs to the open file description, so it also holds against another open of
  // the file in this same process. It must last until the save has returned.
  ASSERT_EQ(flock(running, LOCK_EX), 0);
  std::string error;
  ASSERT_TRUE(write_file_atomically(root / "F.DAT", bytes_of("data"), error)) << error;
  ::close(running);
  // Only .F.DAT.tmp12 goes: tmp7 is locked, "x" is no number, G.DAT is another file, and the last
  // name lacks the leading dot.
  EXPECT_EQ(entries(root), (std::vector<std::string>{".F.DAT.tmp7", ".F.DAT.tmpx", ".G.DAT.tmp3",
                                                     "F.DAT", "F.DAT.tmp4"}));
}

// Saves through a link, longer and shorter: each leaves the target with its bytes and beside it
// at most the spare, which a sweep leaves (it is held) and end() removes.
TEST_F(FilesTest, ARepeatedSaveKeepsOneSpareWhileItRuns) {
  fs::create_directory(root / "real");
  fs::create_symlink("real/S.VAR", root / "S.VAR");
  {
    RepeatedSave save(root / "S.VAR");
    // The lengths run 5, 14, 5, 1, 14, so a file reused without being truncated would show an old
    // tail after the shorter text.
    for (const char* text : {"first", "second, longer", "third", "4", "fifth and last"}) {
      SCOPED_TRACE(text);
      std::string error;
      ASSERT_TRUE(save.save(bytes_of(text), error)) << error;
      EXPECT_EQ(read_text(root / "S.VAR"), text);
      EXPECT_TRUE(fs::is_symlink(root / "S.VAR"));
      remove_stale_temporaries(root / "real" / "S.VAR");
      const auto names = entries(root / "real");
      EXPECT_LE(names.size(), 2u);
      // The spare has to sort ahead of the target; the next test relies on this to find it.
      EXPECT_EQ(names.back(), "S.VAR");
    }
    // end() does not finish the object: the saves after it must work again, and the destructor
    // then has to clear away whatever they left.
    save.end();
    EXPECT_EQ(entries(root / "real"), std::vector<std::string>{"S.VAR"});
    std::string error;
    ASSERT_TRUE(save.save(bytes_of("again"), error)) << error;
    ASSERT_TRUE(save.save(bytes_of("and again"), error)) << error;
  }
  EXPECT_EQ(read_text(root / "S.VAR"), "and again");
  EXPECT_EQ(entries(root / "real"), std::vector<std::string>{"S.VAR"});
}

// Whatever comes to stand at the spare's name or the target's is never written into.
TEST_F(FilesTest, ARepeatedSaveWritesOnlyItsOwnFiles) {
  RepeatedSave save(root / "S.VAR");
  std::string error;
  ASSERT_TRUE(save.save(bytes_of("one"), error)) << error;
  ASSERT_TRUE(save.save(bytes_of("two"), error)) << error;
  std::vector<std::string> names = entries(root);
  if (names.size() == 1) GTEST_SKIP() << "no names traded here: every save is an atomic save";
  ASSERT_EQ(names.size(), 2u);
  const fs::path spare = root / names.front();
  // The same name now stands for a different inode, so the name alone cannot tell the save that
  // the spare is still its own.
  fs::remove(spare);
  write_text(spare, "someone else's");
  ASSERT_TRUE(save.save(bytes_of("three"), error)) << error;
  EXPECT_EQ(read_text(root / "S.VAR"), "three");
  EXPECT_EQ(read_text(spare), "someone else's");
  write_text(root / "OTHER", "kept");
  fs::remove(root / "S.VAR");
  // S.VAR and OTHER now share one inode, and writing into S.VAR in place would change OTHER. Two
  // saves follow because the first may move that inode to the spare's name, where the second would
  // overwrite it if it reused it unchecked.
  fs::create_hard_link(root / "OTHER", root / "S.VAR");
  ASSERT_TRUE(save.save(bytes_of("four"), error)) << error;
  ASSERT_TRUE(save.save(bytes_of("five"), error)) << error;
  EXPECT_EQ(read_text(root / "S.VAR"), "five");
  EXPECT_EQ(read_text(root / "OTHER"), "kept");
}

TEST_F(FilesTest, AnUncommittedSaveLeavesNothing) {
  write_text(root / "F.DAT", "old");
  {
    AtomicSave save(root / "F.DAT");
    std::string error;
    ASSERT_TRUE(save.open(error)) << error;
    ASSERT_TRUE(save.write(bytes_of("half"), error)) << error;
    // Seeing the temporary here gives the listing below its meaning: the destructor removed a file
    // that did exist.
    EXPECT_TRUE(fs::exists(save.temporary()));
  }
  EXPECT_EQ(read_text(root / "F.DAT"), "old");
  EXPECT_EQ(entries(root), std::vector<std::string>{"F.DAT"});
}

TEST_F(FilesTest, ARelativePathNamesTheCurrentDirectory) {
  fs::permissions(root, fs::perms::owner_read | fs::perms::owner_exec);
  if (access(root.c_str(), W_OK) == 0) GTEST_SKIP() << "running with rights to write anyway";
  const fs::path before = fs::current_path();
  // The current directory belongs to the whole process. It is restored before the message is
  // checked, and the save uses EXPECT rather than ASSERT so that a failure cannot skip the
  // restoring.
  fs::current_path(root);
  std::string error;
  EXPECT_FALSE(write_file_atomically("OUT.gif", bytes_of("data"), error));
  fs::current_path(before);
  // "OUT.gif" has an empty parent path, which the message must show as ".".
  EXPECT_EQ(error, "cannot write OUT.gif: cannot make a file in .: Permission denied");
}

}  // namespace
}  // namespace korvand::platform
