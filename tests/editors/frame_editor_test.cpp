/*
 * Runs the whole frame editor on key and mouse scripts, from the file chooser to the question on
 * leaving, and judges it by its message boxes, its pixels and the file it leaves. Most tests write
 * DEMO.WVF first, open it with open_demo, press F8 or edit a field, and leave with Esc and y.
 * run() tells whether the editor returned or was still waiting when the keys ran out, so each
 * script must hold exactly one key for each box it meets. Picture checks read the video memory
 * after the editor has gone back to the text screen, where the pixels of the last run still stand.
 */
#include "editors/frame_editor.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "documents/document_files.h"
#include "editors/mouse_paint.h"
#include "support/scripted_console.h"

namespace korvand::editors {
namespace {

namespace fs = std::filesystem;
using korvand::testing::RecordingMachine;
using Lines = std::vector<std::string>;

constexpr int message_row = 41;  // the row of a level-1 message box's text
// Chooses DEMO in the file chooser, the document that write_document puts into WORK.
constexpr const char* open_demo = "type demo\nkey enter\n";
// Esc raises the question about leaving and y answers it. A document with unsaved changes would
// ask about saving as well, so tests that edit add their own answers.
constexpr const char* leave = "key esc\nkey y\n";

// A machine whose clock moves on and whose user can press a key while long work polls for one:
// each poll of the break channel during a run takes ms_per_poll, and the key comes at poll
// key_at_poll.
class BusyMachine : public RecordingMachine {
 public:
  // The default of -1 means that no key comes: the count of polls goes up from 0 and cannot meet
  // it.
  BusyMachine(const std::string& script, std::uint64_t ms_per_poll, long key_at_poll = -1)
      : RecordingMachine(script, message_row), ms_per_poll_(ms_per_poll), key_at_(key_at_poll) {}

  // The time spent in polls is added to the scripted clock, so a run takes an exact time however
  // fast the test machine is.
  std::uint64_t milliseconds() override { return HeadlessMachine::milliseconds() + busy_ms_; }

 protected:
  // Only the polls of work on the graphics screen count.
  void poll_events() override {
    // Waiting in the chooser or at a message box must not advance the clock or the count, or
    // key_at_poll would depend on the screens shown before the run.
    if (video().mode != platform::DisplayMode::graphics) return;
    busy_ms_ += ms_per_poll_;
    // The count is raised before it is compared, so polls are numbered from 1: with key_at_poll 50
    // the x arrives in the fiftieth poll.
    if (++polls_ == key_at_) keyboard().type_character('x');
  }

 private:
  std::uint64_t ms_per_poll_;
  long key_at_;
  long polls_ = 0;
  std::uint64_t busy_ms_ = 0;
};

struct FrameEditorScreen : ::testing::Test {
  fs::path directory;
  fs::path work;
  environment::Environment environment;

  void SetUp() override {
    directory = fs::temp_directory_path() /
                ("korvand-frame-editor-" +
                 std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                 "-" + std::to_string(getpid()));
    fs::remove_all(directory);
    work = directory / "WORK";
    fs::create_directories(work);
    // Decoding the default configuration comes first, because it brings its own settings and
    // directories; the work directory and the two prompts are then set over it.
    environment::decode_configuration(environment, environment::default_configuration());
    environment.chart = environment::decode_color_chart(environment::default_color_chart());
    environment.start_directory = directory;
    environment.current_directory = directory;
    environment::set_directory(environment.work_directory, "C:\\WORK");
    environment::set_setting(environment, environment::Setting::prompt_on_save, "Y");
    environment::set_setting(environment, environment::Setting::prompt_on_exit, "Y");
  }
  void TearDown() override { fs::remove_all(directory); }

  // Writes the file under the name that open_demo types. new_frame_document supplies the other
  // fields, so a test states nothing but its detail lines.
  void write_document(const Lines& lines) {
    documents::FrameDocument document = documents::new_frame_document("DEMO");
    document.lines = lines;
    std::string error;
    ASSERT_TRUE(documents::write_frame_file(work / "DEMO.WVF", document, error)) << error;
  }

  // Runs the editor until it is left; false when the script ran out first.
  bool run(textui::Console& console) {
    try {
      run_frame_editor(console, environment);
    } catch (const platform::InputEnded&) {
      // The machine throws when a key is wanted and none is left, so false means that the editor
      // was still open. The exception ends the test's run but not the test, and the screen can
      // still be examined.
      return false;
    }
    return true;
  }

  // Returns the raw bytes, including those behind a field's terminator, which a comparison of
  // decoded documents might not show.
  static std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static bool saw(const RecordingMachine& machine, const std::string& text) {
    return std::any_of(machine.seen_rows().begin(), machine.seen_rows().end(),
                       [&](const std::string& row) { return row.find(text) != std::string::npos; });
  }
  // The texts of the message boxes in the order they were shown.
  static std::vector<std::string> boxes(const RecordingMachine& machine) {
    // Strips blanks and the byte 0xB3 from both ends of each recorded row and skips a row that
    // holds nothing else. What stays is the text of a box, so a test can compare the whole
    // sequence and notice an unexpected box.
    std::vector<std::string> texts;
    for (std::string row : machine.seen_rows()) {
      const auto first = row.find_first_not_of(" \xB3");
      const auto last = row.find_last_not_of(" \xB3");
      if (first == std::string::npos) continue;
      texts.push_back(row.substr(first, last - first + 1));
    }
    return texts;
  }
  // Pixel (x, y) with y from the bottom row up, as the frame language counts.
  static std::uint8_t pixel(const platform::VideoMemory& video, int x, int y) {
    // Video memory starts at the top row, so y = 0 is row 199: pixel (3, 4) lies at (199 - 4) *
    // 320 + 3 = 62403.
    return video.pixels[static_cast<std::size_t>((199 - y) * 320 + x)];
  }
};

TEST_F(FrameEditorScreen, ExecuteRefusesEmptyAndFaultyDetailsWithoutRunning) {
  struct Case {
    Lines lines;
    const char* message;
  };
  // In the second case the first and last lines are correct and the fault is between them. SCREEN
  // 5 would colour the picture if the editor ran lines up to the fault instead of checking all of
  // them first.
  const Case cases[] = {
      {{}, "Nothing to execute"},
      {{"SCREEN 5", "PIXEL 1, = 3", "SCREEN 6"}, "Syntax Error"},
  };
  for (const Case& c : cases) {
    write_document(c.lines);
    RecordingMachine machine(std::string(open_demo) + "key f8\nkey enter\n" + leave, message_row);
    textui::Console console(machine);
    // Colour 7 is set by none of the lines, so a picture still full of 7 proves that neither a
    // statement nor a clearing of the screen reached it.
    machine.video().pixels.fill(7);
    EXPECT_TRUE(run(console)) << c.message;
    EXPECT_TRUE(saw(machine, c.message)) << c.message;
    EXPECT_FALSE(saw(machine, "Processing time")) << c.message;
    EXPECT_TRUE(std::all_of(machine.video().pixels.begin(), machine.video().pixels.end(),
                            [](std::uint8_t p) { return p == 7; }))
        << c.message << ": nothing ran";
    EXPECT_TRUE(console.screen.saved.empty()) << "every box and the page closed";
  }
}

TEST_F(FrameEditorScreen, ARunShowsItsPictureAndReportsItsTimeWithTheSecondAdded) {
  // 6101 statements at 10 ms each: 61 seconds.
  write_document({"SCREEN 20", "FOR A = 1 TO 6100", "  PIXEL 3, 4 = 40"});
  // The report adds one second to the time measured: 61 + 1 = 62 seconds, shown as 1:02. Without
  // the added second the box would say 1:01.
  BusyMachine machine(std::string(open_demo) + "key f8\nkey enter\n" + leave, 10);
  textui::Console console(machine);
  EXPECT_TRUE(run(console));
  EXPECT_EQ(boxes(machine), (std::vector<std::string>{"Processing time 1:02 minute",
                                                      "Exit video frame editor ? (Y/N)"}));
  EXPECT_EQ(pixel(machine.video(), 3, 4), 40) << "the details drew on the graphics screen";
  EXPECT_EQ(pixel(machine.video(), 0, 0), 20);
  EXPECT_EQ(machine.video().mode, platform::DisplayMode::text) << "back on the text screen";
  EXPECT_TRUE(console.screen.saved.empty());
}

TEST_F(FrameEditorScreen, AnErrorOrAKeyStopsTheRunAndIsReported) {
  struct Case {
    const char* name;
    Lines lines;
    long key_at_poll;
    std::vector<std::string> reports;
  };
  // Each case lists its boxes in the order they appear. The division by zero gives three in a row,
  // the last naming the line that failed; the endless WHILE is stopped by the key from the
  // machine.
  const Case cases[] = {
      {"key", {"WHILE 1 = 1", "  A = A + 1"}, 50, {"User interrupt"}},
      {"maths", {"A = 1", "B = A / 0"}, -1, {"Maths error", "Divide by zero", "Line 2"}},
      {"move", {"MOVE 0, 200"}, -1, {"Move displacement too large"}},
      {"file", {"LOAD \"NOFILM\" FRAME 0"}, -1, {"File not found"}},
  };
  for (const Case& c : cases) {
    Lines lines = c.lines;
    // The added last line fills the picture with 9, so a 9 in the corner would show that the run
    // went on after the fault.
    lines.push_back("SCREEN 9");
    write_document(lines);
    std::string answers;
    // One enter for each expected box. With too few the keys run out in the editor, and with too
    // many the rest falls into the editor itself.
    for (std::size_t k = 0; k < c.reports.size(); ++k) answers += "key enter\n";
    BusyMachine machine(std::string(open_demo) + "key f8\n" + answers + leave, 1, c.key_at_poll);
    textui::Console console(machine);
    EXPECT_TRUE(run(console)) << c.name;
    std::vector<std::string> expected = c.reports;
    expected.push_back("Exit video frame editor ? (Y/N)");
    EXPECT_EQ(boxes(machine), expected) << c.name;
    EXPECT_NE(pixel(machine.video(), 0, 0), 9) << c.name << ": the run went on";
  }
}

TEST_F(FrameEditorScreen, MousePaintsAndPicksColoursAndHandsBackWhereItEnded) {
  // The pointer starts at (10, 20), that is row 179 from the top, painting with colour 40. A unit
  // of the pointer is 4 mickeys across (half a pixel) and 8 mickeys down (a row).
  write_document({"PIXEL 30, 20 = 77", "X = 10", "Y = 20", "C = 40", "MOUSE X, Y COLOR C",
                  "PIXEL X + 1, Y = C + 1"});
  // Traced in mickeys: 8 across is two half pixels, so one column; -16 down is two rows up. 152
  // across is 19 columns, from 11 to 30, and 16 down is two rows, from 177 back to 179, which is
  // the pixel set to 77 before.
  const std::string painting =
      "click left\n"         // (10, 179)
      "mouse 8 0\n"          // one pixel right
      "click left\n"         // (11, 179)
      "mouse 0 -16\n"        // two rows up
      "click left\n"         // (11, 177)
      "mouse 152 16\n"       // to (30, 179)
      "click right\n"        // takes colour 77
      "mouse -8 0\n"         // (29, 179)
      "click left\n"         // paints it with 77
      "mouse -9999 -9999\n"  // held at the top-left corner
      "click left\n"         // (0, 0)
      "key enter\n";         // ends the painting, the run goes on
  // The enter inside the painting ends MOUSE; the one after it closes the time report. Then the
  // usual keys leave the editor.
  RecordingMachine machine(std::string(open_demo) + "key f8\n" + painting + "key enter\n" + leave,
                           message_row);
  textui::Console console(machine);
  EXPECT_TRUE(run(console));
  EXPECT_TRUE(saw(machine, "Processing time 1 second"));

  // The expected picture starts as colour 0 throughout and is indexed from the top row, so y = 20
  // appears as row 179. Comparing all of it also catches a pixel painted or left anywhere else.
  render::Screen expected{};
  const auto set = [&](int column, int row, std::uint8_t colour) {
    expected[static_cast<std::size_t>(row * 320 + column)] = colour;
  };
  set(10, 179, 40);
  set(11, 179, 40);
  set(11, 177, 40);
  set(30, 179, 77);
  set(29, 179, 77);
  set(0, 0, 77);
  set(1, 0, 78);  // X, Y and C came back as 0, 199 and 77
  EXPECT_TRUE(machine.video().pixels == expected) << "painted pixels, and no pointer left behind";
}

// X and Y are not set, so they are 0 and the pointer starts at the bottom left. The press paints
// column 0, the two moves paint 1 and 2, and the move to column 3 comes after the release.
TEST_F(FrameEditorScreen, HoldingTheLeftButtonPaintsAlongTheWay) {
  write_document({"C = 12", "MOUSE X, Y COLOR C"});
  RecordingMachine machine(std::string(open_demo) +
                               "key f8\npress left\nmouse 8 0\nmouse 8 0\nrelease left\n"
                               "mouse 8 0\nkey enter\nkey enter\n" +
                               leave,
                           message_row);
  textui::Console console(machine);
  EXPECT_TRUE(run(console));
  const auto& video = machine.video();
  EXPECT_EQ((std::vector<int>{pixel(video, 0, 0), pixel(video, 1, 0), pixel(video, 2, 0),
                              pixel(video, 3, 0)}),
            (std::vector<int>{12, 12, 12, 0}))
      << "painted while held, not after the release";
}

// Esc ends the whole run, unlike Enter, which hands control back to the next statement. So there
// is no time report, and the enter closes the interrupt box.
TEST_F(FrameEditorScreen, EscWhilePaintingBreaksTheRun) {
  write_document({"C = 5", "MOUSE X, Y COLOR C", "SCREEN 9"});
  RecordingMachine machine(
      std::string(open_demo) + "key f8\nclick left\nkey esc\nkey enter\n" + leave, message_row);
  textui::Console console(machine);
  EXPECT_TRUE(run(console));
  EXPECT_EQ(boxes(machine),
            (std::vector<std::string>{"User interrupt", "Exit video frame editor ? (Y/N)"}));
  EXPECT_EQ(pixel(machine.video(), 0, 0), 5) << "painted before the Esc";
  EXPECT_EQ(pixel(machine.video(), 100, 100), 0) << "the run stopped before SCREEN 9";
}

TEST_F(FrameEditorScreen, ColorchartGivesTheChosenColourAndKeepsThePicture) {
  write_document({"SCREEN 3", "COLORCHART V", "PIXEL 0, 0 = V"});
  // The keys choose a colour in the chart editor; where they are not taken there, they answer
  // the report. Whatever follows is cut off when the script ends.
  RecordingMachine machine(std::string(open_demo) + "key f8\nkey right\nkey enter\n", message_row);
  textui::Console console(machine);
  run(console);
  // Rows of the chart count from the top, where shade 15 stands: group 2 and row 7 give 16 * 2 +
  // 15 - 7 = 40. The colour is taken from the remembered selection, so the test does not depend on
  // where the chart editor starts.
  const int chosen = 16 * console.remembered.chart_group + 15 - console.remembered.chart_row;
  EXPECT_EQ(pixel(machine.video(), 0, 0), chosen);
  EXPECT_EQ(pixel(machine.video(), 1, 0), 3) << "the picture came back after the chart";
  EXPECT_TRUE(saw(machine, "Processing time 1 second"));
}

TEST_F(FrameEditorScreen, LeavingAsksThenSavesUnsavedWork) {
  struct Case {
    const char* name;
    const char* keys;  // after a description line has been typed
    bool left;
    bool written;
  };
  // Enter counts as yes to leaving. A no to saving still leaves, while Esc at the save question
  // goes back to the editor, so the keys run out there and run() is false.
  const Case cases[] = {
      {"yes, yes", "key esc\nkey y\nkey y\n", true, true},
      {"enter, no", "key esc\nkey enter\nkey n\n", true, false},
      {"no", "key esc\nkey n\n", false, false},
      {"esc to the save", "key esc\nkey y\nkey esc\n", false, false},
  };
  for (const Case& c : cases) {
    write_document({"SCREEN 1"});
    // From the first detail line, up goes to the last description line, description[3]; typing
    // there is what makes the document unsaved.
    RecordingMachine machine(std::string(open_demo) + "key up\ntype red sky\nkey enter\n" + c.keys,
                             message_row);
    textui::Console console(machine);
    EXPECT_EQ(run(console), c.left) << c.name;
    // Read back from disk, so the case is decided by what was stored and not by what the editor
    // held. The detail lines must be the same in every case.
    documents::FrameDocument stored;
    std::string error;
    ASSERT_TRUE(documents::read_frame_file(work / "DEMO.WVF", stored, error)) << error;
    EXPECT_EQ(documents::field_text(stored.description[3]) == "red sky", c.written) << c.name;
    EXPECT_EQ(stored.lines, Lines{"SCREEN 1"}) << c.name;
    if (c.left) {
      EXPECT_TRUE(console.screen.saved.empty()) << c.name << ": the page removed";
    }
  }
}

TEST_F(FrameEditorScreen, FieldsPassedWithoutTypingKeepTheBytesAfterTheirTerminators) {
  documents::FrameDocument document = documents::new_frame_document("DEMO");
  // DEMO ends at name[4] and SKY at description[0][3], so the Z and the Q stand behind the
  // terminators; the W stands in a line whose text is empty. An editor that wrote each field back
  // from its text would lose all three.
  document.name[6] = 'Z';
  documents::set_field(document.description[0], "SKY");
  document.description[0][10] = 'Q';
  document.description[3][40] = 'W';
  document.lines = {"SCREEN 1"};
  std::string error;
  ASSERT_TRUE(documents::write_frame_file(work / "DEMO.WVF", document, error)) << error;
  const std::string before = read_file(work / "DEMO.WVF");

  // Through the name and the four description lines, then a save.
  std::string keys = std::string(open_demo) + "key home\n";
  // Five times Enter: the name and the four description lines. The save afterwards must give the
  // same bytes as before.
  for (int field = 0; field < 5; ++field) keys += "key enter\n";
  RecordingMachine machine(keys + "key f2\nkey y\n" + leave, message_row);
  textui::Console console(machine);
  EXPECT_TRUE(run(console));
  EXPECT_TRUE(saw(machine, "Save DEMO ? (Y/N)"));
  EXPECT_EQ(read_file(work / "DEMO.WVF"), before);
}

TEST_F(FrameEditorScreen, WithoutPromptsEscLeavesAndSavesAtOnce) {
  environment::set_setting(environment, environment::Setting::prompt_on_save, "N");
  environment::set_setting(environment, environment::Setting::prompt_on_exit, "N");
  write_document({});
  // Home goes to the name field, where the typed text is added to DEMO. The script holds no answer
  // to any question, so a question shown at Esc would use up the keys and make run() false.
  RecordingMachine machine(std::string(open_demo) + "key home\ntype pic\nkey esc\n", message_row);
  textui::Console console(machine);
  EXPECT_TRUE(run(console));
  EXPECT_TRUE(fs::exists(work / "DEMOPIC.WVF")) << "saved to the name in the field";
}

}  // namespace
}  // namespace korvand::editors
