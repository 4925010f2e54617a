/*
 * Drives the object editor with scripted keys and judges it by the screens it showed, whether it
 * was left, and the documents it wrote. A typical test puts CAR.WBJ into the work directory, runs
 * a script that first opens that object, then compares recorded screens or reads the file back
 * through the document reader. The file, the environment with its colour chart and the work
 * directory are shared state: a test has to set them before the run, and tables of cases restore
 * what an earlier case may have changed. Scripts depend on the fields' order on the page and on
 * which questions appear, so a change to either shifts the meaning of later keys.
 */
#include "editors/object_editor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "documents/document_files.h"
#include "editors/editor_fixture.h"
#include "render/screen.h"
#include "video/video_format.h"

namespace korvand::editors {
namespace {

namespace fs = std::filesystem;
using documents::ObjectDocument;
using documents::set_field;
using korvand::testing::EditorRun;
using korvand::testing::ShownScreen;

// The name is typed in lower case while the tests look for CAR, so runs opened this way also
// depend on the editor turning it into capitals.
constexpr const char* open_car = "type car\nkey enter\n";

// The whole box text of a label on its three rows.
std::string edge(char left, std::size_t width, char right) {
  // C4 is the horizontal rule of code page 437. The result is two cells wider than the label: a
  // width of 14 gives 16 cells.
  return std::string(1, left) + std::string(width, '\xC4') + std::string(1, right);
}

// Returns the raw bytes. A file that cannot be opened gives an empty vector, not a failure.
std::vector<std::uint8_t> contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ObjectEditorScreens : public korvand::testing::EditorFixture {
 protected:
  // The script starts on the editor's page with the object details selected. Tests that open
  // another name call run directly.
  EditorRun edit(const std::string& script) { return run(run_object_editor, open_car + script); }
  // Writes to CAR.WBJ whatever name the document carries. The assertion ends only this helper, so
  // after a failed write the test records the failure and carries on.
  void store(const ObjectDocument& document) {
    std::string error;
    ASSERT_TRUE(documents::write_object_file(work / "CAR.WBJ", document, error)) << error;
  }
  // Uses EXPECT because ASSERT cannot stand in a function that returns a value. After a failed
  // read the caller still gets a document, and its own comparisons run against that.
  ObjectDocument stored(const std::string& name = "CAR") {
    ObjectDocument document = documents::new_object_document(name, {});
    std::string error;
    EXPECT_TRUE(documents::read_object_file(work / (name + ".WBJ"), document, error)) << error;
    return document;
  }
  // An object that passes the check and draws a ball.
  ObjectDocument drawable() {
    // The chart is a copy of the environment's, so tests about colours must overwrite it before
    // they can tell the document's chart from the system's.
    ObjectDocument document = documents::new_object_document("CAR", environment.chart);
    document.parts = {
        {{'B', 'O', 'D', 'Y'}, {"SHIFT Z, 18", "SPHERE A, B AT 0, 0, 0 SIZE 3.5", " COLOR 36"}}};
    document.action_lines = {"COMPILE"};
    document.camera_lines = {"POSITION 0, 0, -2"};
    document.light_lines = {"LIGHT CAMERA"};
    return document;
  }
};

TEST_F(ObjectEditorScreens, ShowsTheDocumentAndTheCountsOfItsSections) {
  ObjectDocument document = documents::new_object_document("CAR", environment.chart);
  // Only the first and last description lines are filled. They stand on rows 15 and 18, and row 16
  // must show an empty field in between.
  set_field(document.description[0], "A red car");
  set_field(document.description[3], "the last line");
  // Empty entries count too: part C has no lines, yet the parts number 2, and the blank action
  // line below makes the action count 3.
  document.parts = {{{'B'}, {"SPHERE 1"}}, {{'C'}, {}}};
  document.action_lines = {"COMPILE", "", "COMPILE"};
  document.camera_lines = {"FOCUS 0.5"};
  store(document);
  const EditorRun run = edit("");
  ASSERT_FALSE(run.screens.empty());
  const ShownScreen& s = run.screens.back();
  // The two calls take their coordinates in opposite order: cells wants the row, then the first
  // and last column, both included, while attribute wants the column first. Columns 11 to 23 are
  // the 13 letters of the title.
  EXPECT_EQ(s.cells(6, 11, 23), "Object Editor");
  EXPECT_EQ(s.attribute(11, 6), textui::attr::page_highlight);
  // The trailing blanks are compared as well, so leftovers after a short name would fail.
  EXPECT_EQ(s.cells(12, 8, 30), "Object file : CAR      ");
  EXPECT_EQ(s.cells(15, 8, 31), "Description : A red car ");
  EXPECT_EQ(s.cells(16, 20, 21), ": ");
  EXPECT_EQ(s.cells(18, 20, 34), ": the last line");

  struct Box {
    int top;
    std::string label;
    int count;
  };
  const Box boxes[] = {{22, "Object details", 2},
                       {27, "Action details", 3},
                       {32, "Camera details", 1},
                       {37, "Light details", 0}};
  for (const Box& box : boxes) {
    const std::size_t width = box.label.size();
    EXPECT_EQ(s.cells(box.top, 8, 9 + static_cast<int>(width)), edge('\xDA', width, '\xBF'))
        << box.label;
    // The right border becomes a tee with a rule leading to the count. The two blanks after the
    // number make sure no further digit follows. For "Object details" and 2 this is 21 cells,
    // columns 8 to 28.
    const std::string middle = "\xB3" + box.label + "\xC3\xC4 " + std::to_string(box.count) + "  ";
    EXPECT_EQ(s.cells(box.top + 1, 8, 7 + static_cast<int>(middle.size())), middle) << box.label;
    EXPECT_EQ(s.cells(box.top + 2, 8, 9 + static_cast<int>(width)), edge('\xC0', width, '\xD9'))
        << box.label;
    EXPECT_EQ(s.attribute(9, box.top + 1),
              box.top == 22 ? textui::attr::page_highlight : textui::attr::page)
        << box.label << ": the object details are selected first";
  }
  const std::string hints =
      "F1-Help F2-Save F5-Syntax F6-Execute F9-Display F10/11/12-Colorchart/save/load ";
  EXPECT_EQ(s.cells(48, 2, 1 + static_cast<int>(hints.size())), hints);
}

TEST_F(ObjectEditorScreens, KeysMoveBetweenTheFields) {
  struct Case {
    const char* keys;
    int column, row;  // a cell that shows the selection
    std::uint8_t attribute;
  };
  const Case cases[] = {
      {"", 9, 23, textui::attr::page_highlight},
      {"key down\n", 9, 28, textui::attr::page_highlight},
      {"key down\nkey down\n", 9, 33, textui::attr::page_highlight},
      {"key up\n", 22, 18, textui::attr::cursor},  // description line 4, empty
      {"key up\nkey up\nkey up\nkey up\nkey up\n", 25, 12, textui::attr::cursor},  // after "CAR"
      {"key home\n", 25, 12, textui::attr::cursor},
      {"key pgup\nkey up\n", 25, 12, textui::attr::cursor},
      {"key home\nkey enter\n", 22, 15, textui::attr::cursor},
      {"key end\n", 4, 48, textui::attr::hint_selected},  // "-Help" on the key row
      {"key pgdn\nkey down\n", 4, 48, textui::attr::hint_selected},
      {"key down\nkey down\nkey down\nkey down\nkey down\n", 4, 48, textui::attr::hint_selected},
      {"key end\nkey right\nkey up\n", 9, 38, textui::attr::page_highlight},
  };
  store(documents::new_object_document("CAR", environment.chart));
  for (const Case& c : cases) {
    // No case leaves the editor, so the last screen is the page as the final key left it.
    const EditorRun run = edit(c.keys);
    ASSERT_FALSE(run.screens.empty()) << c.keys;
    EXPECT_EQ(run.screens.back().attribute(c.column, c.row), c.attribute) << c.keys;
  }
}

TEST_F(ObjectEditorScreens, TypedFieldsAreSavedUnderTheNewNameOnLeaving) {
  ObjectDocument document = drawable();
  store(document);
  // Home goes to the name, where three backspaces remove CAR. One Down reaches the first
  // description line and three more the fourth. The two answers at the end are for the exit
  // question and then the save question.
  const EditorRun run = edit(
      "key home\nkey backspace\nkey backspace\nkey backspace\ntype van\n"
      "key down\ntype A van\nkey down\nkey down\nkey down\ntype with wheels\n"
      "key esc\nkey y\nkey y\n");
  EXPECT_TRUE(run.left);
  EXPECT_TRUE(run.showed("Exit object editor ? (Y/N)"));
  EXPECT_TRUE(run.showed("Save VAN ? (Y/N)"));
  ObjectDocument expected = document;
  set_field(expected.name, "VAN");
  set_field(expected.description[0], "A van");
  set_field(expected.description[3], "with wheels");
  ASSERT_TRUE(fs::exists(work / "VAN.WBJ"));
  EXPECT_EQ(stored("VAN").description, expected.description);
  EXPECT_EQ(stored("VAN").parts, expected.parts);
  EXPECT_EQ(stored("CAR").description, document.description) << "the old file stays";
}

TEST_F(ObjectEditorScreens, F2SavesWhatReadsBackTheSame) {
  ObjectDocument document = drawable();
  // A part with no lines and a name made of bytes above 127 must survive the file format too.
  document.parts.push_back({{'\xC4', '\xC4', '\xC4'}, {}});
  store(document);
  // Up goes from the object details to the last description line. After the save, Enter alone
  // accepts the exit question.
  const EditorRun run = edit("key up\ntype wheels\nkey f2\nkey y\nkey esc\nkey enter\n");
  EXPECT_TRUE(run.left);
  EXPECT_EQ(run.times_shown("Save CAR ? (Y/N)"), 1) << "nothing was left to save on leaving";
  set_field(document.description[3], "wheels");
  const ObjectDocument back = stored();
  EXPECT_EQ(back.description, document.description);
  EXPECT_EQ(back.parts, document.parts);
  EXPECT_EQ(back.action_lines, document.action_lines);
  EXPECT_EQ(back.camera_lines, document.camera_lines);
  EXPECT_EQ(back.light_lines, document.light_lines);
  EXPECT_EQ(back.chart, document.chart);
}

TEST_F(ObjectEditorScreens, F5ShowsNoProblemsOrWhatTheCheckFound) {
  struct Case {
    const char* what;
    void (*change)(ObjectDocument&);
    const char* message;
  };
  const Case cases[] = {
      {"clean", [](ObjectDocument&) {}, "No problems"},
      {"camera", [](ObjectDocument& d) { d.camera_lines = {"FOCUS"}; },
       "Syntax error in camera details"},
      {"part", [](ObjectDocument& d) { d.parts[0].lines.push_back("SPHERE ("); },
       "Syntax error in BODY"},
      {"no parts", [](ObjectDocument& d) { d.parts.clear(); }, "No object parts"},
  };
  for (const Case& c : cases) {
    // Built afresh for each case, because the change damages it.
    ObjectDocument document = drawable();
    c.change(document);
    store(document);
    // Enter closes the message. The script holds no answer to a save question, since a check must
    // not count as a change to the document.
    const EditorRun run = edit("key f5\nkey enter\nkey esc\nkey y\n");
    EXPECT_TRUE(run.left) << c.what;
    EXPECT_TRUE(run.showed(c.message)) << c.what;
    if (std::string(c.message) != "No problems") {
      EXPECT_FALSE(run.showed("No problems")) << c.what;
    }
  }
}

TEST_F(ObjectEditorScreens, LeavingAsksAndLosesNothingUnsaved) {
  struct Case {
    const char* keys;  // after a change of the first description line
    bool prompt_on_exit;
    bool left;
    bool written;
  };
  // The same key means different things by question. N at the exit question stays in the editor,
  // but N at the save question leaves without a file. With the prompt off, the first Esc already
  // brings the save question, so a second Esc cancels that one and the work stays open.
  const Case cases[] = {
      {"key esc\nkey y\nkey y\n", true, true, true},
      {"key esc\nkey enter\nkey enter\n", true, true, true},
      {"key esc\nkey Y\nkey x\n", true, true, true},  // any key but N and Esc saves
      {"key esc\nkey y\nkey n\n", true, true, false},
      {"key esc\nkey y\nkey esc\n", true, false, false},
      {"key esc\nkey n\n", true, false, false},
      {"key esc\nkey esc\n", true, false, false},  // a close, and a second on the question
      {"key esc\nkey y\n", false, true, true},     // straight to the save question
      {"key esc\nkey esc\n", false, false, false},
  };
  for (const Case& c : cases) {
    // Each case must begin without the file, or one saved by an earlier case would pass for this
    // case's own.
    fs::remove(work / "CAR.WBJ");
    environment::set_setting(environment, environment::Setting::prompt_on_exit,
                             c.prompt_on_exit ? "Y" : "N");
    const EditorRun run = edit(std::string("key home\nkey down\ntype new\n") + c.keys);
    EXPECT_EQ(run.left, c.left) << c.keys;
    EXPECT_EQ(fs::exists(work / "CAR.WBJ"), c.written) << c.keys;
    EXPECT_EQ(run.showed("Exit object editor ? (Y/N)"), c.prompt_on_exit) << c.keys;
    if (c.written) {
      EXPECT_EQ(documents::field_text(stored().description[0]), "new") << c.keys;
    }
    // A cell in the middle of the screen stands for the whole page.
    if (c.left) {
      EXPECT_EQ(run.last.attribute(40, 25), textui::attr::cleared)
          << c.keys << ": the editor's page is gone";
    }
  }
}

TEST_F(ObjectEditorScreens, LeavingAnUnchangedDocumentAsksNoSaveQuestion) {
  store(drawable());
  // The time is kept because rewriting an unchanged document could leave equal bytes and go
  // unnoticed.
  const fs::file_time_type written = fs::last_write_time(work / "CAR.WBJ");
  const EditorRun run = edit("key esc\nkey y\n");
  EXPECT_TRUE(run.left);
  EXPECT_FALSE(run.showed("Save CAR ? (Y/N)"));
  EXPECT_EQ(fs::last_write_time(work / "CAR.WBJ"), written);
}

TEST_F(ObjectEditorScreens, AFailedSaveKeepsTheEditorOpenWithTheWork) {
  fs::create_directories(work / "BOX.WBJ" / "inside");  // no file can replace it
  // The first Enter closes the failure message on leaving, the second the one after F2. The cursor
  // is still on the first description line, so a single Up returns to the name, where BOX becomes
  // VAN and the save can succeed.
  const EditorRun run = edit(
      "key home\nkey backspace\nkey backspace\nkey backspace\ntype box\n"
      "key down\ntype kept\nkey esc\nkey y\nkey y\nkey enter\n"
      "key f2\nkey y\nkey enter\n"
      "key up\nkey backspace\nkey backspace\nkey backspace\ntype van\nkey esc\nkey y\nkey y\n");
  EXPECT_EQ(run.times_shown("Cannot save BOX.WBJ"), 2) << "on leaving and on F2";
  EXPECT_TRUE(run.left) << "left once the work was saved elsewhere";
  EXPECT_EQ(documents::field_text(stored("VAN").description[0]), "kept");
}

TEST_F(ObjectEditorScreens, F9ShowsTheStoredImageOnlyWhenThereIsOne) {
  ObjectDocument document = drawable();
  store(document);
  // With no image F9 opens nothing, so the script goes straight to Esc. The later run needs an
  // extra key to close the picture.
  EditorRun run = edit("key f9\nkey esc\nkey y\n");
  EXPECT_TRUE(run.left);
  for (const ShownScreen& s : run.screens) {
    EXPECT_EQ(s.mode, platform::DisplayMode::text) << "a new object has no image";
  }

  render::Screen picture{};
  // Each pixel holds the number of its 640-pixel row, cut to eight bits: pixel 1280 holds 2. Rows
  // that were moved or lost would show in the comparison.
  for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<std::uint8_t>(i / 640);
  korvand::testing::ScreenKeepingMachine channel("");
  document.image = video::encode_key_frame(picture, channel);
  ASSERT_FALSE(document.image.data.empty());
  // A chart of the document's own, with entry 65 as 1, 7, 9, so that drawing in the system colours
  // would be noticed.
  for (std::size_t i = 0; i < document.chart.size(); ++i) {
    document.chart[i] = {static_cast<std::uint8_t>(i % 64), 7, 9};
  }
  store(document);
  run = edit("key f9\nkey space\nkey esc\nkey y\n");
  EXPECT_TRUE(run.left);
  std::size_t shown = 0;
  // Finds the first screen that is not text. The assertions below guarantee a neighbour on both
  // sides, without which the indexes shown - 1 and shown + 1 would run outside the list.
  while (shown < run.screens.size() && run.screens[shown].mode == platform::DisplayMode::text) {
    ++shown;
  }
  ASSERT_LT(shown + 1, run.screens.size());
  ASSERT_GT(shown, 0u);
  const ShownScreen& before = run.screens[shown - 1];
  const ShownScreen& image = run.screens[shown];
  const ShownScreen& after = run.screens[shown + 1];
  EXPECT_EQ(image.pixels, picture);
  EXPECT_EQ(image.colours, document.chart) << "in the document's own colours";
  EXPECT_EQ(after.mode, platform::DisplayMode::text);
  EXPECT_EQ(after.text, before.text) << "the text screen came back";
}

TEST_F(ObjectEditorScreens, F6DisplaysAndF9ShowsThatDisplayAgain) {
  store(drawable());
  const EditorRun run =
      edit("key f6\nkey space\nkey enter\nkey enter\nkey f9\nkey space\nkey esc\nkey y\nkey y\n");
  EXPECT_TRUE(run.left);
  EXPECT_TRUE(run.showed("Memory size"));
  EXPECT_TRUE(run.showed("Save CAR ? (Y/N)")) << "a display changes the document";
  const ObjectDocument back = stored();
  ASSERT_FALSE(back.image.data.empty());
  // The expected picture is decoded from the saved file, so the test need not know what the
  // renderer draws for this object.
  render::Screen expected{};
  video::draw_video_frame(expected, back.image);
  const ShownScreen* last_picture = nullptr;
  // F6 draws in graphics mode as well, so the search keeps the last such screen, not the first.
  for (const ShownScreen& s : run.screens) {
    if (s.mode == platform::DisplayMode::graphics) last_picture = &s;
  }
  ASSERT_NE(last_picture, nullptr);
  EXPECT_EQ(last_picture->pixels, expected) << "F9 draws the kept picture";
}

TEST_F(ObjectEditorScreens, TheChartKeysExchangeWithTheSystemChartInMemory) {
  ObjectDocument document = drawable();
  // One colour throughout sets this chart apart from the system's.
  for (auto& entry : document.chart) entry = {1, 2, 3};
  store(document);
  // A copy, because F11 overwrites the environment's chart and each case has to start from the
  // original.
  const environment::ColorChart system = environment.chart;
  struct Case {
    const char* keys;
    bool system_is_document;  // the system chart took the document's
    bool document_is_system;  // the stored document took the system's
  };
  // Here Enter alone declines, unlike at the exit question. After Y, Enter closes the message.
  // Loading the system chart with F12 changes the document, so that script needs one more Y for
  // the save question; F11 leaves the document as it was and needs none.
  const Case cases[] = {
      {"key f11\nkey y\nkey enter\nkey esc\nkey y\n", true, false},
      {"key f11\nkey Y\nkey enter\nkey esc\nkey y\n", true, false},
      {"key f11\nkey enter\nkey esc\nkey y\n", false, false},
      {"key f12\nkey y\nkey enter\nkey esc\nkey y\nkey y\n", false, true},
      {"key f12\nkey enter\nkey esc\nkey y\n", false, false},
  };
  for (const Case& c : cases) {
    environment.chart = system;
    store(document);
    const EditorRun run = edit(c.keys);
    EXPECT_TRUE(run.left) << c.keys;
    EXPECT_EQ(environment.chart, c.system_is_document ? document.chart : system) << c.keys;
    EXPECT_EQ(stored().chart, c.document_is_system ? system : document.chart) << c.keys;
    EXPECT_EQ(run.showed("Saved"), c.system_is_document) << c.keys;
    EXPECT_EQ(run.showed("Loaded"), c.document_is_system) << c.keys;
    // The exchange stays in memory: saving to the system chart must not write its file.
    EXPECT_FALSE(fs::exists(root / "KORVAND.RGB")) << c.keys;
  }
}

TEST_F(ObjectEditorScreens, SavingOverAnotherDocumentAsksToReplaceItAndOnlyYesDoes) {
  ObjectDocument victim = drawable();
  set_field(victim.name, "VICTIM");
  std::string error;
  ASSERT_TRUE(documents::write_object_file(work / "VICTIM.WBJ", victim, error)) << error;
  const auto before = contents(work / "VICTIM.WBJ");
  struct Case {
    const char* answer;
    bool replaced;
  };
  const Case cases[] = {{"y", true}, {"n", false}, {"enter", false}, {"esc", false}};
  // Inside the loop the result named run hides the fixture's method of that name, hence the call
  // through this.
  for (const Case& c : cases) {
    // Put back for every case, since the case answered with Y replaces it.
    documents::write_object_file(work / "VICTIM.WBJ", victim, error);
    // A new object NEW renamed VICTIM in its name field, then F2.
    const EditorRun run =
        this->run(run_object_editor, std::string("type new\nkey enter\nkey home\n") +
                                         "key backspace\nkey backspace\nkey backspace\n" +
                                         "type victim\nkey f2\nkey " + c.answer + "\n");
    EXPECT_TRUE(run.showed("Replace VICTIM.WBJ ? (Y/N)")) << c.answer;
    EXPECT_FALSE(run.showed("Save VICTIM ? (Y/N)")) << c.answer;
    const auto after = contents(work / "VICTIM.WBJ");
    // Enter counts as a refusal here, although at the ordinary save question any key but N and Esc
    // saves.
    EXPECT_EQ(after != before, c.replaced) << c.answer;
    if (c.replaced) {
      // The replacement must match, byte for byte, a new object that was called VICTIM from the
      // start, so nothing of the old document or of the name NEW remains.
      EXPECT_EQ(after, documents::encode_object_file(
                           documents::new_object_document("VICTIM", environment.chart)));
    }
  }
  // The document's own file, and the one it was saved over once, take the ordinary question.
  const EditorRun own = this->run(run_object_editor, "type victim\nkey enter\nkey f2\nkey y\n");
  EXPECT_TRUE(own.showed("Save VICTIM ? (Y/N)"));
  EXPECT_FALSE(own.showed("Replace"));
  const EditorRun again =
      this->run(run_object_editor, std::string("type new\nkey enter\nkey home\n") +
                                       "key backspace\nkey backspace\nkey backspace\n" +
                                       "type victim\nkey f2\nkey y\nkey f2\nkey y\n");
  // The second F2 no longer counts as replacing a stranger's file, because the first save made it
  // this document's own.
  EXPECT_EQ(again.times_shown("Replace VICTIM.WBJ ? (Y/N)"), 1);
  EXPECT_TRUE(again.showed("Save VICTIM ? (Y/N)"));
}

}  // namespace
}  // namespace korvand::editors
