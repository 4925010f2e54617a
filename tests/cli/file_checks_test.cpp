// Outputs that would destroy an input, and inputs that cannot be read, as the subcommands see
// them before they do any work.

#include "cli/file_checks.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>

#include "cli/interrupt.h"

namespace korvand::cli {
namespace {

namespace fs = std::filesystem;

// Each test runs in a fresh directory that is made the current one, so the relative names in the
// cases resolve there. The field before keeps the old working directory for the tear-down.
struct FileChecksTest : ::testing::Test {
  fs::path root;
  fs::path before;

  void SetUp() override {
    // mkdtemp replaces the six X characters in place, so it needs a writable string, which
    // afterwards holds the real name.
    std::string pattern = (fs::temp_directory_path() / "korvand-checks-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root = pattern;
    before = fs::current_path();
    // The start-up files are those of the current directory.
    fs::current_path(root);
    for (const char* name : {"MOON.WBJ", "KORVAND.CFG", "FILM.VDO"}) std::ofstream(name) << "x";
    fs::create_directory("sub");
    // A link's target is resolved from the link's own directory, so this one leads to MOON.WBJ in
    // the root. Its .png name satisfies the ending rule, which leaves the file behind it as the
    // reason to refuse.
    fs::create_symlink("../MOON.WBJ", "sub/ALIAS.png");
    fs::create_symlink("KORVAND.CFG", "settings.png");
    // The name ends in .png, so only the file type can cause a refusal.
    ASSERT_EQ(mkfifo("PIPE.png", 0666), 0);
  }
  void TearDown() override {
    // The directory is left before it is removed, and the error_code overload keeps a failed
    // removal from throwing.
    fs::current_path(before);
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

TEST_F(FileChecksTest, AnOutputNeverReplacesAnInputOrAStartUpFile) {
  struct Case {
    const char* output;
    OutputKind kind;
    const char* refusal;  // a part of the message; nullptr: allowed
  };
  // MOON.WBJ as a PNG breaks two rules, and the replaced input is the one reported. The start-up
  // names count in any directory, in either case and even when no such file exists, as
  // sub/korvand.rgb shows.
  const Case cases[] = {
      {"MOON.png", OutputKind::png, nullptr},
      {"moon.PNG", OutputKind::png, nullptr},
      {"sub/NEW.png", OutputKind::png, nullptr},
      {"MOON.WBJ", OutputKind::png, "would replace the input MOON.WBJ"},
      {"./MOON.WBJ", OutputKind::document_text, "would replace the input MOON.WBJ"},
      {"sub/ALIAS.png", OutputKind::png, "would replace the input MOON.WBJ"},
      {"KORVAND.CFG", OutputKind::png, "start-up file KORVAND.CFG"},
      {"settings.png", OutputKind::png, "start-up file KORVAND.CFG"},
      {"sub/korvand.rgb", OutputKind::document_text, "start-up file KORVAND.RGB"},
      {"KORVAND.VAR", OutputKind::document_text, "start-up file korvand.var"},
      {"moon.gif", OutputKind::png, "give a name ending in .png"},
      {"moon", OutputKind::png, "give a name ending in .png"},
      {"MOON.txt", OutputKind::object, "give a name ending in .WBJ"},
      {"MOON.wnm", OutputKind::animation, nullptr},
      {"MOON.WBJ.txt", OutputKind::document_text, nullptr},
      {"MOON", OutputKind::document_text, nullptr},
      {"MOON.WNM", OutputKind::document_text, "not a .WNM file"},
      {"film.vdo", OutputKind::document_text, "not a .vdo file"},
      {"PIPE.png", OutputKind::png, "not a regular file (a FIFO)"},
      {"sub", OutputKind::document_text, "Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    const auto refusal = refused_output(c.output, c.kind, {"MOON.WBJ"});
    if (c.refusal == nullptr) {
      // The streamed reason is evaluated only when the expectation fails, so an empty refusal is
      // not dereferenced.
      EXPECT_FALSE(refusal.has_value()) << refusal->reason;
    } else {
      // ASSERT leaves the test here, before the next line would dereference an empty optional.
      ASSERT_TRUE(refusal.has_value());
      EXPECT_NE(refusal->reason.find(c.refusal), std::string::npos) << refusal->reason;
    }
  }
}

// Links are followed to their target. The last case goes through a regular file as if it were a
// directory.
TEST_F(FileChecksTest, UnreadableInputsSayWhy) {
  EXPECT_EQ(unreadable("MOON.WBJ"), std::nullopt);
  EXPECT_EQ(unreadable("sub/ALIAS.png"), std::nullopt);
  EXPECT_EQ(unreadable("NONE.VDO"), "no such file");
  EXPECT_EQ(unreadable("sub"), "is a directory");
  EXPECT_EQ(unreadable("/dev/zero"), "not a regular file");
  EXPECT_EQ(unreadable("MOON.WBJ/x"), "Not a directory");
}

TEST_F(FileChecksTest, AVideoOutputIsTriedBeforeAnyWork) {
  std::string error;
  EXPECT_TRUE(video_output_possible("NEW.VDO", error)) << error;
  EXPECT_FALSE(fs::exists("NEW.VDO")) << "the check leaves no empty video behind";
  // A video that already exists is no obstacle.
  EXPECT_TRUE(video_output_possible("FILM.VDO", error)) << error;
  EXPECT_FALSE(video_output_possible("none/NEW.VDO", error));
  EXPECT_EQ(error, "cannot write none/NEW.VDO: the directory none does not exist");
  EXPECT_FALSE(video_output_possible("PIPE.png", error));
  EXPECT_NE(error.find("FIFO"), std::string::npos) << error;
}

// The reason told before a code belongs to that code only.
TEST(InterruptChannel, KeepsTheReasonOfTheFirstCode) {
  // The reason is given before the code it explains. Code 28 arrives while 22 is pending and
  // changes neither the code nor its reason.
  InterruptChannel channel([] { return 0; });
  channel.explain("cannot write A.VDO: No space left on device");
  channel.raise(22);
  channel.explain("cannot write B.VDO: Read-only file system");
  channel.raise(28);
  EXPECT_EQ(channel.pending(), 22);
  EXPECT_EQ(channel.reason(), "cannot write A.VDO: No space left on device");

  // A code raised without an explanation has an empty reason.
  InterruptChannel plain([] { return 0; });
  plain.raise(18);
  EXPECT_EQ(plain.reason(), "");
}

TEST(NotADocument, EachKindOfFileSaysWhatItIs) {
  // The first two bytes read as version 2, and 800 bytes leave room for the 784-byte file header.
  // Under the name toys.dat only these contents can give the video away.
  std::vector<std::uint8_t> video(800, 0);
  video[0] = 2;
  const auto bytes = [](std::string_view text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
  };
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* begins;  // nullptr: may be a document
  };
  // Texts with zero bytes pass their length, 12 or 5, because a view made from the bare literal
  // would end at the first zero. The MP4 literal is split so that the f of ftypisom is not read as
  // another hex digit of \x18.
  const std::vector<Case> cases = {
      {"TOYS.VDO", bytes("anything"), "a video, not a document; korvand info/play/export read it"},
      {"toys.dat", video, "a video, not"},
      {"TOYS.WNM", video, "a video, not"},
      {"P.png", bytes("\x89PNG\r\n\x1a\n...."), "a PNG picture"},
      {"P.WBJ.txt", bytes("GIF89a......"), "a GIF picture"},
      {"m",
       bytes(std::string_view("\0\0\0\x18"
                              "ftypisom",
                              12)),
       "an MP4 video"},
      {"w", bytes("\x1a\x45\xdf\xa3...."), "a WebM video"},
      {"noise", bytes(std::string_view("ab\0cd", 5)), "not a document's text form"},
      {"T.WBJ", bytes("korvand object document\n"), "the text form of a document, not a .WBJ"},
      // Document files are binary; a text form may hold any UTF-8 and tabs.
      {"T.WBJ", bytes(std::string_view("\x01\0\x02", 3)), nullptr},
      {"T.WBJ.txt", bytes("korvand object document\n\t# \xc3\xa9\r\n"), nullptr},
      {"T.txt", bytes(""), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto reason = not_a_document(c.name, c.bytes);
    if (c.begins == nullptr) {
      EXPECT_FALSE(reason) << *reason;
    } else {
      ASSERT_TRUE(reason);
      // Searching backwards from position 0 can match only at the start, which makes this a prefix
      // test.
      EXPECT_EQ(reason->rfind(c.begins, 0), 0u) << *reason;
    }
  }
  // doc import reads any name as text.
  EXPECT_FALSE(not_a_document("T.WBJ", bytes("korvand object document\n"), true));
}

}  // namespace
}  // namespace korvand::cli
