/*
 * Drives the animation editor with scripts of keys and typed text and checks what it shows and
 * what it writes. A test may first put a document in the work folder with store(), then edit()
 * opens FLY and plays the rest of the script. The returned EditorRun holds the screens in the
 * order shown and tells whether the editor was left, and stored() reads the saved file back.
 * Scripts that are to leave the editor must also answer its questions, so their last keys are as
 * much a part of a test as the edits.
 */
#include "editors/animation_editor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "documents/document_files.h"
#include "editors/editor_fixture.h"
#include "video/video_file.h"

namespace korvand::editors {
namespace {

namespace fs = std::filesystem;
using documents::AnimationDocument;
using documents::field_text;
using documents::set_field;
using korvand::testing::EditorRun;
using korvand::testing::ShownScreen;

// The name is typed in small letters, but the editor shows and saves it as FLY, which is why the
// helpers use FLY.WNM.
constexpr const char* open_fly = "type fly\nkey enter\n";
// From the first selected field (the objects) to the time details, and into them.
constexpr const char* into_time_details = "key down\nkey down\nkey down\nkey enter\n";

class AnimationEditorScreens : public korvand::testing::EditorFixture {
 protected:
  // Each call is a new editor run that starts by opening FLY, so a file the script needs must be
  // stored before this is called.
  EditorRun edit(const std::string& script) { return run(run_animation_editor, open_fly + script); }
  void store(const AnimationDocument& document) {
    std::string error;
    ASSERT_TRUE(documents::write_animation_file(work / "FLY.WNM", document, error)) << error;
  }
  AnimationDocument stored(const std::string& name = "FLY") {
    AnimationDocument document = documents::new_animation_document(name, {});
    std::string error;
    // EXPECT and not ASSERT, since ASSERT can't be used in a function that returns a value. After
    // a failed read the test goes on with whatever the document holds.
    EXPECT_TRUE(documents::read_animation_file(work / (name + ".WNM"), document, error)) << error;
    return document;
  }
  // An animation of one object, BALL, whose file is in the work folder.
  AnimationDocument compilable() {
    // Writes BALL.WBJ as a side effect but only returns the animation; the caller must pass it to
    // store() before the editor can open it.
    documents::ObjectDocument ball = documents::new_object_document("BALL", environment.chart);
    ball.parts = {{{'M'}, {"PIXEL 1, 0 = 40"}}};
    std::string error;
    EXPECT_TRUE(documents::write_object_file(work / "BALL.WBJ", ball, error)) << error;
    AnimationDocument document = documents::new_animation_document("FLY", environment.chart);
    document.objects = {{{'B', 'A', 'L', 'L'}, {"COMPILE"}}};
    document.camera_lines = {"POSITION 0, 0, -2"};
    // Two frames, the number that the compiled video is checked for.
    set_field(document.frame_count, "2");
    return document;
  }
};

TEST_F(AnimationEditorScreens, ANewAnimationShowsItsNameAsItsVideoAndTheFourBoxes) {
  const EditorRun run = edit("");
  ASSERT_FALSE(run.screens.empty());
  const ShownScreen& s = run.screens.back();
  EXPECT_EQ(s.cells(6, 11, 26), "Animation Editor");
  // The arguments differ in order: cells() takes the row and then the first and last column,
  // attribute() takes the column and then the row.
  EXPECT_EQ(s.attribute(11, 6), textui::attr::page_highlight);
  EXPECT_EQ(s.cells(12, 8, 33), "Animation file : FLY      ");
  EXPECT_EQ(s.cells(14, 8, 29), "Video file : FLY      ");
  EXPECT_EQ(s.cells(17, 8, 21), "Description : ");
  EXPECT_EQ(s.cells(20, 20, 21), ": ");

  struct Box {
    int top;
    std::string middle;
  };
  // The first three boxes end in a connector to their count of lines, while the time details have
  // no count and a plain right edge. "Camera" needs a string of its own because C and a are hex
  // digits and would be read as part of the \xB3 escape.
  const Box boxes[] = {{23, "\xB3Object action details\xC3\xC4 0  "},
                       {28,
                        "\xB3"
                        "Camera details\xC3\xC4 0  "},
                       {33, "\xB3Light details\xC3\xC4 0  "},
                       {38, "\xB3Time details\xB3"}};
  for (const Box& box : boxes) {
    // The last column is included, so text that starts at column 8 ends at 7 + its length.
    const int last = 7 + static_cast<int>(box.middle.size());
    // The search starts at 1 to pass the left edge, and the - 1 takes that edge off again. For
    // "Time details" the right edge is at index 13, which gives a width of 12.
    const std::size_t width = box.middle.find_first_of("\xC3\xB3", 1) - 1;
    EXPECT_EQ(s.cells(box.top + 1, 8, last), box.middle);
    EXPECT_EQ(s.cells(box.top, 8, 9 + static_cast<int>(width)),
              "\xDA" + std::string(width, '\xC4') + "\xBF")
        << box.middle;
    EXPECT_EQ(s.cells(box.top + 2, 8, 9 + static_cast<int>(width)),
              "\xC0" + std::string(width, '\xC4') + "\xD9")
        << box.middle;
  }
  EXPECT_EQ(s.attribute(9, 24), textui::attr::page_highlight) << "the objects come first";
  const std::string hints = "F1-Help F2-Save F5-Syntax F7-Execute F10/11/12-Colorchart/save/load ";
  EXPECT_EQ(s.cells(48, 2, 1 + static_cast<int>(hints.size())), hints);
}

TEST_F(AnimationEditorScreens, KeysMoveBetweenTheFields) {
  struct Case {
    const char* keys;
    int column, row;
    std::uint8_t attribute;
  };
  // The cursor columns follow from the labels, which start at column 8: "Animation file : " has 17
  // characters, so the name starts at 25 and the cursor after FLY is at 28. In the last case three
  // steps to the right lead from F1 to the F7 hint, which covers column 31.
  const Case cases[] = {
      {"key down\n", 9, 29, textui::attr::page_highlight},
      {"key down\nkey down\nkey down\n", 9, 39, textui::attr::page_highlight},
      {"key up\n", 22, 20, textui::attr::cursor},              // description line 4
      {"key home\n", 28, 12, textui::attr::cursor},            // after "FLY"
      {"key home\nkey down\n", 24, 14, textui::attr::cursor},  // the video file name
      {"key end\n", 4, 48, textui::attr::hint_selected},
      {"key end\nkey up\n", 9, 39, textui::attr::page_highlight},
      {"key pgdn\nkey right\nkey right\nkey right\n", 31, 48, textui::attr::hint_selected},
  };
  for (const Case& c : cases) {
    const EditorRun run = edit(c.keys);
    ASSERT_FALSE(run.screens.empty()) << c.keys;
    EXPECT_EQ(run.screens.back().attribute(c.column, c.row), c.attribute) << c.keys;
  }
}

TEST_F(AnimationEditorScreens, TheVideoNameChangesWithoutRenamingTheDocument) {
  // The three backspaces remove FLY, the video name a new animation starts with. At the end, Esc
  // asks to leave, the first y agrees and the second one saves.
  const EditorRun run = edit(
      "key home\nkey down\nkey backspace\nkey backspace\nkey backspace\ntype clip\n"
      "key down\ntype Through the air\nkey esc\nkey y\nkey y\n");
  EXPECT_TRUE(run.left);
  EXPECT_TRUE(run.showed("Save FLY ? (Y/N)"));
  const AnimationDocument back = stored();
  EXPECT_EQ(field_text(back.output_name), "CLIP");
  EXPECT_EQ(field_text(back.description[0]), "Through the air");
  EXPECT_FALSE(fs::exists(work / "CLIP.WNM"));
}

TEST_F(AnimationEditorScreens, TheTimeDetailsDialogDimsTheEditorAndEditsTheThreeFields) {
  // Fields start with the cursor after their value, so typing adds to it: "0" becomes "0.5e-2",
  // and "1" with 2345 stops at "1234". The first Esc closes the dialog from the time increment;
  // Enter opens it there again, and the 5 turns "0.25" into "0.255".
  const EditorRun run = edit(std::string(into_time_details) +
                             "type x.5e-2\nkey enter\nkey backspace\ntype 0.25\n"
                             "key down\ntype 2345\nkey up\nkey esc\n" +
                             "key enter\ntype 5\nkey esc\nkey esc\nkey y\nkey y\n");
  EXPECT_TRUE(run.left);
  const AnimationDocument back = stored();
  EXPECT_EQ(field_text(back.start_time), "0.5e-2") << "the letter x is refused";
  EXPECT_EQ(field_text(back.time_increment), "0.255") << "the second visit starts where it ended";
  EXPECT_EQ(field_text(back.frame_count), "1234") << "four digits at most";

  // The first screen of the dialog, and the editor screens before and after it.
  std::size_t dialog = 0;
  while (dialog < run.screens.size() && !run.screens[dialog].contains("Starting time    : ")) {
    ++dialog;
  }
  ASSERT_LT(dialog, run.screens.size());
  // Makes sure there is a screen before the dialog, as dialog - 1 is used below.
  ASSERT_GT(dialog, 0u);
  const ShownScreen& s = run.screens[dialog];
  EXPECT_EQ(s.attribute(2, 6), textui::attr::box_shadow);
  EXPECT_EQ(s.attribute(77, 44), textui::attr::box_shadow);
  EXPECT_EQ(s.attribute(9, 39), textui::attr::box_shadow) << "the dimmed label keeps its text";
  EXPECT_EQ(s.cells(39, 9, 20), "Time details");
  // Column 1 lies just left of the dimmed area, whose opposite corners, (2, 6) and (77, 44), are
  // checked above.
  EXPECT_EQ(s.attribute(1, 20), textui::attr::page_shadow) << "outside the dimmed area";
  EXPECT_EQ(s.cells(34, 46, 62), "\xDA\xC4\xC4\xC4Time details\xC4");
  EXPECT_EQ(s.attribute(50, 34), textui::attr::page_highlight);
  EXPECT_EQ(s.cells(42, 46, 46), "\xC0");
  EXPECT_EQ(s.cells(36, 48, 75), "Starting time    : 0       \xB3");
  EXPECT_EQ(s.cells(38, 48, 74), "Time increment   : 0       ");
  EXPECT_EQ(s.cells(40, 48, 74), "Number of frames : 1       ");
  EXPECT_EQ(s.attribute(68, 36), textui::attr::cursor) << "the starting time is edited first";

  const ShownScreen& before = run.screens[dialog - 1];
  std::size_t after = dialog;
  while (after < run.screens.size() && run.screens[after].contains("Starting time    : ")) {
    ++after;
  }
  ASSERT_LT(after, run.screens.size());
  // These are the dimmed rows; closing the dialog must bring back what it covered.
  for (int row = 6; row <= 44; ++row) {
    EXPECT_EQ(run.screens[after].row(row), before.row(row)) << "row " << row;
  }
  EXPECT_EQ(run.screens[after].attribute(9, 39), textui::attr::page_highlight);
}

TEST_F(AnimationEditorScreens, F5AndF7ReportWhatTheCheckFinds) {
  struct Case {
    const char* keys;
    bool with_objects;
    const char* message;
  };
  // Enter closes the message, then Esc and y leave. There is no answer to a save question, because
  // checking alone doesn't change the document.
  const Case cases[] = {
      {"key f5\nkey enter\nkey esc\nkey y\n", false, "No objects to compile"},
      {"key f7\nkey enter\nkey esc\nkey y\n", false, "No objects to compile"},
      {"key f5\nkey enter\nkey esc\nkey y\n", true, "No problems"},
  };
  for (const Case& c : cases) {
    AnimationDocument document = compilable();
    if (!c.with_objects) document.objects.clear();
    store(document);
    const EditorRun run = edit(c.keys);
    EXPECT_TRUE(run.left) << c.keys;
    EXPECT_TRUE(run.showed(c.message)) << c.keys;
    for (const ShownScreen& s : run.screens) {
      EXPECT_EQ(s.mode, platform::DisplayMode::text) << c.keys << ": nothing was compiled";
    }
  }
}

TEST_F(AnimationEditorScreens, F5AndF7NameTheTimeDetailThatIsNotANumber) {
  struct Case {
    const char* typed;  // into the time details dialog, whose fields start at "0"
    const char* message;
  };
  const Case cases[] = {
      // The cursor starts after the "0".
      {"type -0.25\n", "Starting time: \"0-0.25\" is not a number"},
      {"key down\ntype 1.2.3\n", "Time increment: \"01.2.3\" is not a number"},
      {"key down\ntype 1e\n", "Time increment: \"01e\" is not a number"},
      {"key down\nkey down\nkey backspace\n", "Frame count in time details"},
  };
  for (const Case& c : cases) {
    // Stored anew for each key, so both start from the same values. The script ends with n at the
    // save question, so the faulty time detail isn't written.
    store(compilable());
    for (const char* key : {"f5", "f7"}) {
      const EditorRun run = edit(std::string(into_time_details) + c.typed + "key esc\nkey " + key +
                                 "\nkey enter\nkey esc\nkey y\nkey n\n");
      EXPECT_TRUE(run.left) << c.typed << key;
      EXPECT_TRUE(run.showed(c.message)) << c.typed << key;
      EXPECT_FALSE(run.showed("No problems")) << c.typed << key;
      EXPECT_FALSE(fs::exists(root / "VIDEO" / "FLY.VDO")) << c.typed << key << ": no compile";
    }
  }
}

TEST_F(AnimationEditorScreens, F7CompilesTheVideo) {
  fs::create_directories(root / "VIDEO");
  // The editor's C:\VIDEO is the VIDEO folder under root, where the compiled file is looked for.
  environment::set_directory(environment.video_directory, "C:\\VIDEO");
  store(compilable());
  const EditorRun run = edit("key f7\nkey enter\nkey enter\nkey esc\nkey y\n");
  EXPECT_TRUE(run.left);
  EXPECT_TRUE(run.showed("Processing time"));
  std::uint32_t total = 0;
  EXPECT_EQ(video::probe_video(root / "VIDEO" / "FLY.VDO", total), 2);
}

TEST_F(AnimationEditorScreens, LeavingAsksAndLosesNothingUnsaved) {
  struct Case {
    const char* keys;  // after a change of the first description line
    bool left;
    bool written;
  };
  // Enter counts as yes at both questions. An n at the save question leaves without writing, while
  // Esc there keeps the editor open; x at the first question doesn't leave either.
  const Case cases[] = {
      {"key esc\nkey y\nkey y\n", true, true},  {"key esc\nkey enter\nkey enter\n", true, true},
      {"key esc\nkey y\nkey n\n", true, false}, {"key esc\nkey y\nkey esc\n", false, false},
      {"key esc\nkey x\n", false, false},
  };
  for (const Case& c : cases) {
    // Without this a file saved by an earlier case would be opened again, "new" would be added to
    // its description, and the cases that must not write would find a file.
    fs::remove(work / "FLY.WNM");
    const EditorRun run = edit(std::string("key home\nkey down\nkey down\ntype new\n") + c.keys);
    EXPECT_EQ(run.left, c.left) << c.keys;
    EXPECT_TRUE(run.showed("Exit animation editor ? (Y/N)")) << c.keys;
    EXPECT_EQ(fs::exists(work / "FLY.WNM"), c.written) << c.keys;
    if (c.written) {
      EXPECT_EQ(field_text(stored().description[0]), "new") << c.keys;
    }
  }
}

TEST_F(AnimationEditorScreens, AFailedSaveKeepsTheWorkUnsaved) {
  // A folder that isn't empty can't be replaced by a file of the same name, so the save fails on
  // disk and not in the editor's own checks.
  fs::create_directories(work / "BOX.WNM" / "inside");  // no file can replace it
  const EditorRun run = edit(
      "key home\nkey backspace\nkey backspace\nkey backspace\ntype box\n"
      "key f2\nkey y\nkey enter\nkey esc\nkey y\nkey esc\n");
  EXPECT_TRUE(run.showed("Cannot save BOX.WNM"));
  EXPECT_TRUE(run.showed("Save BOX ? (Y/N)"));
  // Once for F2 and once on leaving: a failed save must not mark the document as saved. The last
  // Esc then declines to leave.
  EXPECT_EQ(run.times_shown("Save BOX ? (Y/N)"), 2) << "still unsaved when leaving";
  EXPECT_FALSE(run.left);
}

TEST_F(AnimationEditorScreens, LoadingTheSystemChartMarksTheDocumentChanged) {
  // The stored chart is an empty one, so the system chart found in the file at the end must have
  // come from F12. Nothing else is changed, so the save question shows that loading a chart counts
  // as a change.
  AnimationDocument document = documents::new_animation_document("FLY", {});
  store(document);
  const EditorRun run = edit("key f12\nkey y\nkey enter\nkey esc\nkey y\nkey y\n");
  EXPECT_TRUE(run.left);
  EXPECT_TRUE(run.showed("Load system color chart ? (Y/N)"));
  EXPECT_TRUE(run.showed("Save FLY ? (Y/N)"));
  EXPECT_EQ(stored().chart, environment.chart);
}

}  // namespace
}  // namespace korvand::editors
