/*
 * Checks which single finding is reported for an object or animation document, and which file
 * names are accepted. Each table case starts from a fresh clean document, spoils it through a
 * small function and compares code and message. Many cases hold two faults at once, because the
 * order in which findings win over each other is what the tables fix. Animation checks also need a
 * directory with object files, which a fixture provides.
 */
#include "documents/document_checks.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace korvand::documents {
namespace {

namespace fs = std::filesystem;

const std::string bad = "X =";  // wrong in every kind of details

// The name goes through set_field while the lines are moved in, so a caller's list is not copied
// again.
DetailGroup group(std::string_view name, DetailText lines) {
  DetailGroup g;
  set_field(g.name, name);
  g.lines = std::move(lines);
  return g;
}

// A clean object: two parts, action, camera and light details.
ObjectDocument clean_object() {
  // The later cases rely on this layout: parts[1] is WHEEL1, parts[2] is WHEEL2, and parts[3]
  // holds just a comment, which must pass as clean.
  ObjectDocument d = new_object_document("CAR", {});
  d.parts = {group("BODY", {"PLOT 1, 2, 3", ""}), group("WHEEL1", {"SHIFT X, 1"}),
             group("WHEEL2", {"COLOR 5"}), group("WHEEL3", {"// only a comment"})};
  d.action_lines = {"COMPILE"};
  d.camera_lines = {"FOCUS 0.5"};
  d.light_lines = {"LIGHT CAMERA"};
  return d;
}

// The change is a plain function pointer, so the lambdas in the table must not capture anything.
struct ObjectCase {
  const char* name;
  void (*change)(ObjectDocument&);
  int code;
  const char* message;
};

// Having no parts wins over missing action details, and those over missing camera details. A
// syntax error in the camera details wins over both an empty parts list and a faulty part, and one
// in the action details wins over camera and light errors. Among several faulty parts the first
// gives its name.
const ObjectCase object_cases[] = {
    {"clean", [](ObjectDocument&) {}, 0, ""},
    {"no camera details", [](ObjectDocument& d) { d.camera_lines.clear(); }, 7,
     "No camera details"},
    {"no action details", [](ObjectDocument& d) { d.action_lines.clear(); }, 8,
     "No action details"},
    {"no action and no camera details",
     [](ObjectDocument& d) {
       d.action_lines.clear();
       d.camera_lines.clear();
     },
     8, "No action details"},
    {"nothing at all",
     [](ObjectDocument& d) {
       d.parts.clear();
       d.action_lines.clear();
       d.camera_lines.clear();
     },
     4, "No object parts"},
    {"no parts but a faulty camera line",
     [](ObjectDocument& d) {
       d.parts.clear();
       d.camera_lines.push_back(bad);
     },
     2, "Syntax error in camera details"},
    {"parts 2 and 4 faulty: the first is named",
     [](ObjectDocument& d) {
       d.parts[1].lines.push_back(bad);
       d.parts[3].lines.push_back(bad);
     },
     1, "Syntax error in WHEEL1"},
    {"a faulty part and a faulty camera line",
     [](ObjectDocument& d) {
       d.parts[0].lines.push_back(bad);
       d.camera_lines.push_back(bad);
     },
     2, "Syntax error in camera details"},
    {"faulty light line", [](ObjectDocument& d) { d.light_lines.push_back(bad); }, 3,
     "Syntax error in light details"},
    {"faulty action line after faulty camera and light lines",
     [](ObjectDocument& d) {
       d.camera_lines.push_back(bad);
       d.light_lines.push_back(bad);
       d.action_lines.push_back(bad);
     },
     5, "Syntax error in action details"},
    {"a part line that only other details allow",
     [](ObjectDocument& d) { d.parts[2].lines.push_back("COMPILE"); }, 1, "Syntax error in WHEEL2"},
    {"a camera line in the light details",
     [](ObjectDocument& d) { d.light_lines.push_back("FOCUS 0.5"); }, 3,
     "Syntax error in light details"},
};

TEST(DocumentChecks, ObjectFindingsInTheirOrder) {
  for (const ObjectCase& c : object_cases) {
    // Built anew for each case, since both the change and the check itself can alter the document.
    ObjectDocument document = clean_object();
    c.change(document);
    const DocumentCheck result = check_object_document(document);
    EXPECT_EQ(result.code, c.code) << c.name;
    EXPECT_EQ(result.message, c.message) << c.name;
  }
}

// The check writes the tokenised form back into the document, so "x = 1" comes out as "X = 1". A
// caller has to expect its lines to change even when no fault is found.
TEST(DocumentChecks, LinesAreTokenisedInPlace) {
  ObjectDocument document = clean_object();
  document.action_lines = {"x = 1", "COMPILE"};
  EXPECT_EQ(check_object_document(document).code, 0);
  EXPECT_EQ(document.action_lines[0], "X = 1");
}

// Gives every test a directory of its own, with an object file for each entry of the clean
// animation.
struct AnimationChecks : ::testing::Test {
  fs::path directory;

  void SetUp() override {
    directory = fs::temp_directory_path() /
                ("korvand-checks-" +
                 std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                 "-" + std::to_string(getpid()));
    fs::remove_all(directory);
    fs::create_directories(directory);
    // Empty files will do here, as the clean case passes with them. The lower-case ball.wbj has to
    // be found for the entry BALL.
    for (const char* file : {"CAR.WBJ", "ball.wbj", "TREE.WBJ"}) std::ofstream(directory / file);
  }
  void TearDown() override { fs::remove_all(directory); }
};

// The frame count is a text field, which is why the cases can put "0" or "A" in it. The three
// entries match the files made by the fixture.
AnimationDocument clean_animation() {
  AnimationDocument d = new_animation_document("FLY", {});
  set_field(d.frame_count, "10");
  d.objects = {group("CAR", {"COMPILE"}), group("BALL", {"SHIFT X, TIME", "COMPILE"}),
               group("TREE", {"COMPILE"})};
  d.camera_lines = {"FOCUS 0.5"};
  d.light_lines = {"LIGHT CAMERA"};
  return d;
}

struct AnimationCase {
  const char* name;
  void (*change)(AnimationDocument&);
  int code;
  const char* message;
};

// Missing camera details win over an empty object list and over a missing file. A missing file
// wins over a faulty entry but gives way to a syntax error in the light details. Where several
// entries are faulty the last one is named, unlike the parts of an object document, where it is
// the first.
const AnimationCase animation_cases[] = {
    {"clean, an object file named in lower case", [](AnimationDocument&) {}, 0, ""},
    {"no objects", [](AnimationDocument& d) { d.objects.clear(); }, 3, "No objects to compile"},
    {"no objects and no camera details",
     [](AnimationDocument& d) {
       d.objects.clear();
       d.camera_lines.clear();
     },
     7, "No camera details"},
    {"number of frames 0", [](AnimationDocument& d) { set_field(d.frame_count, "0"); }, 9,
     "Frame count in time details"},
    {"number of frames not a number", [](AnimationDocument& d) { set_field(d.frame_count, "A"); },
     9, "Frame count in time details"},
    {"an entry without action details", [](AnimationDocument& d) { d.objects[1].lines.clear(); }, 8,
     "No action details in BALL"},
    {"faulty action lines: the last entry at fault is named",
     [](AnimationDocument& d) {
       d.objects[0].lines.push_back(bad);
       d.objects[2].lines.push_back(bad);
     },
     1, "Syntax error in TREE action details"},
    {"a missing object file",
     [](AnimationDocument& d) { d.objects.push_back(group("BUS", {"COMPILE"})); }, 2,
     "BUS file not found"},
    {"a missing file after a faulty entry",
     [](AnimationDocument& d) {
       d.objects[0].lines.push_back(bad);
       d.objects.push_back(group("BUS", {"COMPILE"}));
     },
     2, "BUS file not found"},
    {"a missing object file and a faulty light line",
     [](AnimationDocument& d) {
       d.objects.push_back(group("BUS", {"COMPILE"}));
       d.light_lines.push_back(bad);
     },
     5, "Syntax error in light details"},
    {"faulty camera line", [](AnimationDocument& d) { d.camera_lines.push_back(bad); }, 4,
     "Syntax error in camera details"},
    {"no camera details after a missing file",
     [](AnimationDocument& d) {
       d.objects.push_back(group("BUS", {"COMPILE"}));
       d.camera_lines.clear();
     },
     7, "No camera details"},
    {"entries after a divider take no part",
     [](AnimationDocument& d) {
       // The divider goes in after CAR, so BALL and TREE fall behind it too. The BUS entry added
       // at the end has neither a file nor valid lines, yet the result stays 0.
       d.objects.insert(d.objects.begin() + 1, group("\xC4\xC4\xC4", {}));
       d.objects.push_back(group("BUS", {bad}));
     },
     0, ""},
    {"a divider first: no entry is checked",
     [](AnimationDocument& d) {
       d.objects.insert(d.objects.begin(), group("\xC4\xC4\xC4", {}));
       // The insertion has moved CAR to index 1, so this spoils the first real entry, which would
       // be reported if it were checked.
       d.objects[1].lines = {bad};
     },
     0, ""},
};

TEST_F(AnimationChecks, FindingsInTheirOrder) {
  for (const AnimationCase& c : animation_cases) {
    AnimationDocument document = clean_animation();
    c.change(document);
    // The directory is passed in because entries are looked up as files there, not in the current
    // directory.
    const DocumentCheck result = check_animation_document(document, directory);
    EXPECT_EQ(result.code, c.code) << c.name;
    EXPECT_EQ(result.message, c.message) << c.name;
  }
}

// A document's file names stay in its folder and fit the format: the first fault, at its column.
TEST(FileNames, PlainNamesOfEightCharacters) {
  // Columns count from 1, so 0 is free to mean an accepted name. In "../../Q" the first slash is
  // at column 3, in "ROLL.VDO" the dot is at 5, and in "TWELVELETTER" the ninth character is the
  // first too many.
  const struct {
    std::string name;
    std::size_t column;  // 0: a name
    std::string reason;
  } cases[] = {
      {"BALL", 0, ""},
      {"EIGHTCHR", 0, ""},
      {"\x82OBJ", 0, ""},
      {"", 1, "a file name is needed"},
      {".", 1, "not a folder"},
      {"..", 1, "not a folder"},
      {"../../Q", 3, "without \"/\""},
      {"/tmp/Q", 1, "without \"/\""},
      {"A\\B", 2, "without \"\\\""},
      {"C:Q", 2, "without \":\""},
      {"ROLL.VDO", 5, "the name without \".VDO\""},
      {"ROLL.vdo", 5, "the name without \".VDO\""},
      {"ROLL.X", 5, "without \".\""},
      {"A*", 2, "cannot hold"},
      {"A B", 2, "without blanks"},
      {"TWELVELETTER", 9, "at most 8 characters"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The extension is given without its dot. A name that already ends in it, in either case, gets
    // a reason of its own, while "ROLL.X" is refused for the dot alone.
    const auto fault = file_name_fault(c.name, "VDO");
    ASSERT_EQ(fault.has_value(), c.column > 0);
    if (!fault) continue;
    EXPECT_EQ(fault->column, c.column);
    // The table holds just a telling piece of each reason, so the rest of the wording can change
    // freely.
    EXPECT_NE(fault->reason.find(c.reason), std::string::npos) << fault->reason;
  }
}

}  // namespace
}  // namespace korvand::documents
