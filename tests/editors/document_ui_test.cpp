/*
 * Drives the functions that open, save and check documents with scripted keys, then compares what
 * they leave in memory, on the screen and on disk. Each test gets a fresh start directory with a
 * folder WORK in it, and an environment whose work directory is that folder. A RecordingMachine
 * feeds the keys and records a watched row, a Console wraps it, and the function under test takes
 * the console. Afterwards a test looks at the returned document or key, the recorded rows, the
 * files in WORK and the stack of saved screens, which tells whether a box or page is still open.
 */
#include "editors/document_ui.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "documents/document_files.h"
#include "support/scripted_console.h"

namespace korvand::editors {
namespace {

namespace fs = std::filesystem;
using korvand::testing::RecordingMachine;
using Bytes = std::vector<std::uint8_t>;

// RecordingMachine records the row it is told to watch, so a test that reads a question or a
// report passes this number along with its script.
constexpr int message_row = 41;  // the row of a level-1 message box's text

struct DocumentScreens : ::testing::Test {
  fs::path directory;
  fs::path work;
  environment::Environment environment;

  // The directory name joins the test's name and the process id, so tests running at once in
  // several processes do not meet. It is cleared first because an aborted run of the same name
  // would have left its files behind.
  void SetUp() override {
    directory = fs::temp_directory_path() /
                ("korvand-document-ui-" +
                 std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                 "-" + std::to_string(getpid()));
    fs::remove_all(directory);
    work = directory / "WORK";
    fs::create_directories(work);
    environment.start_directory = directory;
    environment.current_directory = directory;
    // The root of a drive letter stands for the start directory, so this names the folder created
    // above and not a real drive.
    environment::set_directory(environment.work_directory, "C:\\WORK");
    environment::set_setting(environment, environment::Setting::prompt_on_save, "Y");
    // Red counts from 0 to 63 and starts again, so entry 65 is {1, 1, 2}. The pattern differs from
    // the empty chart some tests pass as {}, which lets them tell the system chart from a
    // document's own.
    for (std::size_t i = 0; i < environment.chart.size(); ++i) {
      environment.chart[i] = {static_cast<std::uint8_t>(i % 64), 1, 2};
    }
  }
  void TearDown() override { fs::remove_all(directory); }

  // Reads the file byte for byte. A file that cannot be opened gives an empty vector, so comparing
  // with encoded bytes also fails when nothing was written.
  static Bytes contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // The stream is a temporary that ends with the statement, so the bytes are flushed and the file
  // is closed before the function under test opens it.
  static void write(const fs::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  static bool saw(const RecordingMachine& machine, const std::string& text) {
    return std::any_of(machine.seen_rows().begin(), machine.seen_rows().end(),
                       [&](const std::string& row) { return row.find(text) != std::string::npos; });
  }
};

// WORK is empty here, so the result must equal a new document with the typed name in capitals and
// the system chart. The current directory starts as the start directory, and opening has to move
// it to WORK.
TEST_F(DocumentScreens, OpeningANameWithoutAFileGivesANewDocumentOnItsPage) {
  RecordingMachine machine("type fly\nkey enter\n");
  textui::Console console(machine);
  const std::optional<documents::AnimationDocument> document =
      open_animation_document(console, environment);
  ASSERT_TRUE(document.has_value());
  EXPECT_EQ(*document, documents::new_animation_document("FLY", environment.chart));
  EXPECT_EQ(environment.current_directory, work);
  EXPECT_EQ(console.screen.saved.size(), 1u) << "the page, for the editor to remove";
  EXPECT_EQ(korvand::testing::attribute_at(console.screen, 40, 25), textui::attr::page);
}

// The file is stored as car.wbj, the typed name is car and the document's name is CAR: the lookup
// has to find the file whatever the case of its letters, also where the file system tells them
// apart.
TEST_F(DocumentScreens, OpeningAnExistingFileReadsIt) {
  // Built with an empty chart, so the comparison of charts below would fail if opening put the
  // environment's chart in its place.
  documents::ObjectDocument stored = documents::new_object_document("CAR", {});
  stored.parts = {{{'B', 'O', 'D', 'Y'}, {"SPHERE 1", ""}}};
  stored.camera_lines = {"FOCUS 0.5"};
  stored.image.data = {1, 0, 2, 3};
  write(work / "car.wbj", documents::encode_object_file(stored));
  RecordingMachine machine("type car\nkey enter\n");
  textui::Console console(machine);
  const std::optional<documents::ObjectDocument> document =
      open_object_document(console, environment);
  ASSERT_TRUE(document.has_value());
  EXPECT_EQ(documents::field_text(document->name), "CAR");
  EXPECT_EQ(document->parts, stored.parts);
  EXPECT_EQ(document->camera_lines, stored.camera_lines);
  EXPECT_EQ(document->image, stored.image);
  EXPECT_EQ(document->chart, stored.chart) << "the file's chart, not the system chart";
  EXPECT_TRUE(document->saved);
}

TEST_F(DocumentScreens, ARefusedFileIsReportedAndNeitherOpenedNorChanged) {
  documents::FrameDocument stored = documents::new_frame_document("EDIT");
  stored.lines = {"LOAD \"A\", 1", "SAVE \"B\""};
  Bytes bytes = documents::encode_frame_file(stored);
  // Three bytes short, the file breaks off in its frame details, the section the expected report
  // names.
  bytes.resize(bytes.size() - 3);
  write(work / "EDIT.WVF", bytes);
  // The first two lines choose the file; the last enter closes the report. Were no report shown,
  // that key would be left over and script_used_up() would be false.
  RecordingMachine machine("type edit\nkey enter\nkey enter\n", message_row);
  textui::Console console(machine);
  EXPECT_FALSE(open_frame_document(console, environment).has_value());
  EXPECT_TRUE(saw(machine, "EDIT.WVF: the file ends in the frame details"));
  EXPECT_TRUE(machine.script_used_up()) << "the message waited for its key";
  EXPECT_TRUE(console.screen.saved.empty()) << "no page was left behind";
  EXPECT_EQ(contents(work / "EDIT.WVF"), bytes);
}

TEST_F(DocumentScreens, EscInTheChooserOpensNothing) {
  RecordingMachine machine("key esc\n");
  textui::Console console(machine);
  EXPECT_FALSE(open_object_document(console, environment).has_value());
  EXPECT_TRUE(console.screen.saved.empty());
}

// N in either case and Esc refuse, and the other keys of the table save, even x. The call returns
// the key as it was pressed, 27 for Esc and 13 for Enter, so the caller can tell a plain no from
// an Esc.
TEST_F(DocumentScreens, SavingAsksFirstAndWritesOnlyOnYes) {
  struct Case {
    const char* answer;
    int key;
    bool written;
  };
  const Case cases[] = {{"n", 'n', false}, {"N", 'N', false},   {"esc", 27, false},
                        {"y", 'y', true},  {"enter", 13, true}, {"x", 'x', true}};
  for (const Case& c : cases) {
    // The case before may have written the file, which would make a refusal look like a save.
    // Removing a file that is not there is no error.
    fs::remove(work / "CAR.WBJ");
    documents::ObjectDocument document = documents::new_object_document("CAR", environment.chart);
    document.action_lines = {"COMPILE"};
    // Starts as unsaved, so that a refusal must leave the flag alone and a save must turn it.
    document.saved = false;
    std::string own_name = "CAR";
    RecordingMachine machine(std::string("key ") + c.answer + "\n", message_row);
    textui::Console console(machine);
    EXPECT_EQ(save_object_document(console, environment, document, own_name), c.key) << c.answer;
    EXPECT_TRUE(saw(machine, "Save CAR ? (Y/N)")) << c.answer;
    EXPECT_EQ(fs::exists(work / "CAR.WBJ"), c.written) << c.answer;
    EXPECT_EQ(document.saved, c.written) << c.answer;
    if (c.written) {
      EXPECT_EQ(contents(work / "CAR.WBJ"), documents::encode_object_file(document));
    }
    EXPECT_TRUE(console.screen.saved.empty()) << c.answer << ": every box closed";
  }
}

// Both the document's name and own_name are empty, so the save has to choose a name and also put
// it into the document. With the question switched off the call returns Enter, as if the user had
// agreed.
TEST_F(DocumentScreens, SavingWithoutThePromptAndWithoutANameWritesNoname) {
  environment::set_setting(environment, environment::Setting::prompt_on_save, "N");
  documents::AnimationDocument document = documents::new_animation_document("", environment.chart);
  document.saved = false;
  std::string own_name;
  RecordingMachine machine("");  // nothing may wait for a key
  textui::Console console(machine);
  EXPECT_EQ(save_animation_document(console, environment, document, own_name), textui::key::enter);
  EXPECT_EQ(documents::field_text(document.name), "NONAME");
  EXPECT_EQ(contents(work / "NONAME.WNM"), documents::encode_animation_file(document));
  EXPECT_TRUE(document.saved);
}

TEST_F(DocumentScreens, SavingReplacesTheOldFileInItsOwnLetterCase) {
  // The old content is three bytes that are no frame file, so the comparison below passes only if
  // the save replaced them under the existing lower-case name.
  write(work / "edit.wvf", {1, 2, 3});
  environment::set_setting(environment, environment::Setting::prompt_on_save, "N");
  documents::FrameDocument document = documents::new_frame_document("EDIT");
  document.lines = {"LOAD \"A\", 1"};
  std::string own_name = "EDIT";
  RecordingMachine machine("");
  textui::Console console(machine);
  save_frame_document(console, environment, document, own_name);
  EXPECT_EQ(contents(work / "edit.wvf"), documents::encode_frame_file(document));
  EXPECT_EQ(std::distance(fs::directory_iterator(work), fs::directory_iterator()), 1)
      << "no second file, no temporary left";
}

TEST_F(DocumentScreens, AFailedWriteIsReportedAndKeepsTheDocumentUnsaved) {
  // No folder MISSING is made under the start directory, so the write has nowhere to go. The
  // script says yes to the question, then closes the report.
  environment::set_directory(environment.work_directory, "C:\\MISSING");
  documents::FrameDocument document = documents::new_frame_document("EDIT");
  document.saved = false;
  std::string own_name = "EDIT";
  RecordingMachine machine("key y\nkey enter\n", message_row);
  textui::Console console(machine);
  EXPECT_EQ(save_frame_document(console, environment, document, own_name), textui::key::esc)
      << "Esc keeps the caller in its editor";
  EXPECT_TRUE(saw(machine, "Cannot save EDIT.WVF"));
  EXPECT_TRUE(machine.script_used_up());
  EXPECT_FALSE(document.saved);
}

// The checks return 2 after a reported finding and 0 for a clean document. FOCUS without a value
// is the fault in the camera details and FOCUS 0.5 mends it. The animation names an object CAR, so
// it fails until CAR.WBJ lies in the work directory, and then passes unchanged.
TEST_F(DocumentScreens, ChecksReportTheirFindingUntilAKeyIsPressed) {
  documents::ObjectDocument object = documents::new_object_document("CAR", {});
  object.parts = {{{'P'}, {"PLOT 1, 2, 3"}}};
  object.action_lines = {"COMPILE"};
  object.camera_lines = {"FOCUS"};
  RecordingMachine machine("key enter\n", message_row);
  textui::Console console(machine);
  EXPECT_EQ(check_object_document(console, object), 2);
  EXPECT_TRUE(saw(machine, "Syntax error in camera details"));
  EXPECT_TRUE(console.screen.saved.empty()) << "closed again";

  object.camera_lines = {"FOCUS 0.5"};
  RecordingMachine quiet("");  // a clean document waits for nothing
  textui::Console quiet_console(quiet);
  EXPECT_EQ(check_object_document(quiet_console, object), 0);

  documents::AnimationDocument animation = documents::new_animation_document("FLY", {});
  animation.objects = {{{'C', 'A', 'R'}, {"COMPILE"}}};
  animation.camera_lines = {"FOCUS 0.5"};
  RecordingMachine missing("key enter\n", message_row);
  textui::Console missing_console(missing);
  EXPECT_EQ(check_animation_document(missing_console, environment, animation), 2);
  EXPECT_TRUE(saw(missing, "CAR file not found"));
  write(work / "CAR.WBJ", documents::encode_object_file(object));
  RecordingMachine found("");
  textui::Console found_console(found);
  EXPECT_EQ(check_animation_document(found_console, environment, animation), 0)
      << "looked for in the work directory";
}

}  // namespace
}  // namespace korvand::editors
