// korvand frames as a shell runs it: in a directory of its own, without KORVAND.CFG.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "video/video_file.h"

namespace korvand::cli {
namespace {

namespace fs = std::filesystem;

// Each test runs the korvand binary through the shell and judges it by exit status, printed text
// and the files left in its own directory, which is created before the test and deleted after it.
struct Frames : ::testing::Test {
  fs::path directory;

  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Process id and test name together keep concurrent test processes out of each other's files.
    // An id can come round again, so leftovers under the same name are cleared first.
    directory = fs::temp_directory_path() /
                ("korvand-frames-cli-" + std::to_string(getpid()) + "-" + info->name());
    fs::remove_all(directory);
    fs::create_directories(directory);
  }
  void TearDown() override { fs::remove_all(directory); }

  // The frame document's text form.
  void write_document(const std::string& name, const std::vector<std::string>& lines) const {
    std::ofstream out(directory / name);
    out << "korvand frame document\ndetails:\n";
    for (const auto& line : lines) out << "| " << line << "\n";
  }

  struct Result {
    // Stays -1 when the shell did not exit normally, which no real exit status can equal.
    int status = -1;
    std::string output;  // stdout and stderr
  };

  Result korvand(const std::string& arguments) const {
    const fs::path output = directory / "output.txt";
    // The emulator is left unquoted so that the shell can split it into words or find it empty.
    // The redirection comes after the cd, so output.txt lands in the test's directory.
    const std::string command = "cd '" + directory.string() + "' && " + KORVAND_EMULATOR + " '" +
                                KORVAND_BINARY + "' " + arguments + " > output.txt 2>&1";
    Result result;
    const int status = std::system(command.c_str());
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(output);
    result.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Removed so that later checks of the directory see no file of the harness itself.
    fs::remove(output);
    return result;
  }
};

TEST_F(Frames, RunsTheTextFormAndKeepsTheFinalScreen) {
  write_document("STRIPES.txt",
                 {"FOR Y = 0 TO 199", "  FOR X = 0 TO 319", "    PIXEL X, Y = 32 + INT(X / 20)",
                  "  SAVE \"STRIPES\" DELTA", "MOVE 0, 10", "SAVE \"STRIPES\" DELTA"});
  const Result result = korvand("frames STRIPES.txt -o last.png");
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_NE(result.output.find("STRIPES.txt: run to the end, the picture in last.png"),
            std::string::npos)
      << result.output;
  std::uint32_t total = 0;
  // One SAVE for each of the 200 rows, and one more after the MOVE, make 201 frames.
  EXPECT_EQ(video::probe_video(directory / "STRIPES.VDO", total), 201);
  std::ifstream png(directory / "last.png", std::ios::binary);
  std::string signature(8, '\0');
  png.read(signature.data(), 8);
  EXPECT_EQ(signature, "\x89PNG\r\n\x1a\n");
}

// What is refused before anything runs, and what stops a run: nothing written in the first
// cases, and the message names the line.
TEST_F(Frames, ReportsFaultsAndErrorsWithTheirLine) {
  struct Case {
    std::vector<std::string> lines;
    std::string message;
    bool saved;  // the SAVE on line 1 ran
  };
  // The first two cases are refused before the run, so the valid SAVE ahead of the fault leaves no
  // file. The others fail while running, after SAVE has written OUT.VDO.
  const Case cases[] = {
      {{"SAVE \"OUT\"", "LOAD \"OUT\""}, "DOC.txt:4:", false},
      {{"SAVE \"OUT\"", "MOUSE X, Y COLOR C"}, "DOC.txt:4:3: error: MOUSE needs the window", false},
      {{"SAVE \"OUT\"", "A = 1 / 0"}, "DOC.txt:4:3: error: Maths error: Divide by zero", true},
      {{"SAVE \"OUT\"", "FILTER 21"}, "DOC.txt:4:3: error: Filter color 0 to 20", true},
      {{"SAVE \"OUT\"", "LOAD \"NONE\" FRAME 0"}, "DOC.txt:4:3: error: file not found", true},
  };
  for (const Case& c : cases) {
    // All cases share one directory, so a video from the case before would spoil the check of
    // saved.
    fs::remove(directory / "OUT.VDO");
    write_document("DOC.txt", c.lines);
    const Result result = korvand("frames DOC.txt -o shown.png");
    EXPECT_EQ(result.status, 1) << result.output;
    // rfind with position 0 can match at the very start alone, so the message must open the
    // output.
    EXPECT_EQ(result.output.rfind(c.message, 0), 0u) << result.output;
    EXPECT_EQ(fs::exists(directory / "OUT.VDO"), c.saved) << c.message;
    EXPECT_FALSE(fs::exists(directory / "shown.png")) << c.message;
  }
}

}  // namespace
}  // namespace korvand::cli
