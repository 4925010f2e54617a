// What the F1 help states as a number, a limit or a key, held against the program: each claim is
// a text that must stand in the help source and a run that shows it true. Change one without the
// other and this fails.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "cli/video_frames.h"
#include "colorchart/chart_editor.h"
#include "documents/document_checks.h"
#include "documents/documents.h"
#include "editors/animation_editor.h"
#include "editors/detail_editor.h"
#include "editors/editor_fixture.h"
#include "editors/frame_editor.h"
#include "editors/object_editor.h"
#include "editors/observed_machine.h"
#include "editors/playback_screen.h"
#include "environment/configuration_entries.h"
#include "execution/executor.h"
#include "execution/part_fixture.h"
#include "framelang/frame_fixture.h"
#include "language/draw_state.h"
#include "language/syntax.h"
#include "language/variables.h"
#include "render/camera.h"
#include "render/lighting.h"
#include "runners/compile.h"
#include "runners/display.h"
#include "runners/runner_fixture.h"
#include "startup/program.h"
#include "support/build_variant.h"
#include "support/scripted_console.h"
#include "video/graphics.h"
#include "video/screens.h"
#include "video/video_file.h"

namespace korvand::editors {
namespace {

namespace fs = std::filesystem;
using execution::testing::PartFixture;
using Lines = std::vector<std::string>;

// The help source with every run of blanks and line ends as one blank, so that a claim may
// wrap where the help wraps it.
std::string help_words() {
  // The order in which the directory lists its files is not fixed, so a claim has to stand within
  // one file.
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(fs::path(KORVAND_SOURCE_DIR) / "data" / "help")) {
    if (entry.path().extension() == ".txt") files.push_back(entry.path());
  }
  std::string words;
  for (const fs::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    for (const char c : text) {
      const bool blank = c == ' ' || c == '\n' || c == '\r';
      if (!blank) {
        // The first blank of a run is kept and the rest dropped, so a word, a line end and an
        // indent become one blank between two words. Claims must therefore be written with single
        // blanks too.
        words += c;
      } else if (!words.empty() && words.back() != ' ') {
        words += ' ';
      }
    }
    // Keeps the last word of one file apart from the first word of the next.
    words += ' ';
  }
  return words;
}

// What a part's run left: the message it stopped with, or empty when it ran to its end.
struct PartResult {
  // Empty also when the run ended without raising anything, so tests read it together with
  // finished when both matter.
  std::string message;
  bool finished = false;  // AFTER was set by the line after the tested ones
};

// Each call gets a fixture of its own, so globals, position lists and messages of one run cannot
// reach the next. key_after_polls is handed to the channel, which then plays a key press during
// the run.
PartResult run_part(Lines lines, bool fast = false, long key_after_polls = 0) {
  PartFixture part;
  part.draw_state.fast = fast ? 1 : 0;
  part.channel.type_after_polls = key_after_polls;
  // This line has no indent, so it closes every block that the tested lines opened. A run that
  // stops on a fault never gets to it, and AFTER is then missing from the globals.
  lines.push_back("AFTER = 1");
  part.run(lines);
  PartResult result;
  result.finished = part.has_global("AFTER");
  // The message is taken only when the channel was told of a fault.
  if (!part.channel.raised.empty()) result.message = part.draw_state.line_message;
  return result;
}

Lines repeated(const std::string& line, int times) {
  return Lines(static_cast<std::size_t>(times), line);
}

// depth FOR (or WHILE) blocks, each inside the one before.
Lines nested(const std::string& opening, int depth) {
  // The indent alone makes the nesting: depth 2 gives "FOR", " FOR" and "  A = 1". The innermost A
  // = 1 also ends the loops of the WHILE form, whose condition is A < 1.
  Lines lines;
  for (int level = 0; level < depth; ++level) lines.push_back(std::string(level, ' ') + opening);
  lines.push_back(std::string(depth, ' ') + "A = 1");
  return lines;
}

// depth calls, each from the subroutine called before.
Lines nested_calls(int depth) {
  // AFTER is set right behind the first call, so it shows that all the calls came back. For depth
  // 2 the lines are CALL S0, AFTER = 1, END, then S0 calling S1 and S1 setting A.
  Lines lines = {"CALL S0", "AFTER = 1", "END"};
  for (int level = 0; level < depth; ++level) {
    lines.push_back("LABEL S" + std::to_string(level));
    lines.push_back(level + 1 < depth ? " CALL S" + std::to_string(level + 1) : " A = 1");
  }
  return lines;
}

// The limit holds at its number and is reported with message one past it.
void expect_limit(const Lines& at_limit, const Lines& past_limit, const std::string& message) {
  // Testing both sides pins the number exactly: a limit set too low fails the first half, one set
  // too high the second.
  const PartResult within = run_part(at_limit);
  EXPECT_TRUE(within.finished) << within.message;
  EXPECT_EQ(within.message, "");
  const PartResult beyond = run_part(past_limit);
  EXPECT_FALSE(beyond.finished);
  EXPECT_EQ(beyond.message, message);
}

// An empty message means that the calls must succeed. run_part is not used, because its AFTER line
// would come behind the subroutines, past END.
void expect_nested_calls(int depth, const std::string& message) {
  PartFixture part;
  part.run(nested_calls(depth));
  EXPECT_EQ(part.has_global("AFTER"), message.empty()) << depth << " calls";
  EXPECT_EQ(part.channel.raised.empty() ? std::string() : part.draw_state.line_message, message)
      << depth << " calls";
}

// The lines a key script leaves in a section of camera details, and what the screen said.
struct Edited {
  Lines lines;
  std::vector<std::string> rows;  // the watched row at every wait for a key
};

Edited edit_lines(Lines lines, const std::string& keys, int watched_row) {
  environment::Environment environment;
  environment::decode_configuration(environment, environment::default_configuration());
  // The closing Esc leaves the detail editor, so each script ends inside the editor with no need
  // to leave it. A test that looks at the lines and not at the screen passes row 0.
  korvand::testing::RecordingMachine machine(keys + "key esc\n", watched_row);
  textui::Console console(machine);
  textui::draw_page(console.screen, 2);
  bool saved = true;
  try {
    // Takes lines by reference, so the copy that came in by value is edited in place and returned.
    // The 100 is the most lines allowed, and level 2 is what puts message boxes on row 42.
    edit_details(console, environment, "", lines, 100, section::camera, 2, saved);
  } catch (const platform::InputEnded&) {
    // Running out of keys means that the script met a question it did not answer; the keys are
    // printed to find the case.
    ADD_FAILURE() << "the editor was still open when the keys ran out: " << keys;
  }
  return {lines, machine.seen_rows()};
}

bool said(const Edited& edited, const std::string& text) {
  for (const std::string& row : edited.rows) {
    if (row.find(text) != std::string::npos) return true;
  }
  return false;
}

// Faults in a line are told here instead of in a box, so a test has to choose which of the two
// rows it watches.
constexpr int bottom_row = 50;
constexpr int message_row = 42;  // a message box's text at level 2

// A claim binds a sentence to a check. The text must match the help letter for letter once blanks
// are joined, and holds runs the program and makes the test's own expectations.
struct Claim {
  const char* text;  // as the help states it
  std::function<void()> holds;
};

// Text split over several literals is joined by the compiler, so each piece has to carry the blank
// between the words itself.
const Claim claims[] = {
    // Control statements.
    {"Nine loops of each kind may be nested; the tenth gives \"Too many nested for loops\" (or "
     "while loops).",
     [] {
       // Both kinds have a limit of nine of their own, and each has its own message.
       expect_limit(nested("FOR I = 1 TO 1", 9), nested("FOR I = 1 TO 1", 10),
                    "Too many nested for loops");
       expect_limit(nested("WHILE A < 1", 9), nested("WHILE A < 1", 10),
                    "Too many nested while loops");
     }},
    {"Nine calls may be nested; the tenth gives \"Too many nested calls\".",
     [] {
       // An empty message asks for success, so this pair is the limit of nine and the first depth
       // past it.
       expect_nested_calls(9, "");
       expect_nested_calls(10, "Too many nested calls");
     }},
    {"In FAST mode a key still stops a loop that never ends,",
     [] {
       // A starts at 0 and grows, so the condition stays true and only the key can end the loop.
       // If FAST mode stopped looking at the keyboard, the test would hang instead of failing.
       const PartResult broken = run_part({"WHILE A > -1", " A = A + 1"}, true, 3);
       EXPECT_FALSE(broken.finished);
     }},
    {"FAST the keyboard is read only every 4096 statements instead of after each: faster, and a "
     "key still stops the drawing",
     [] { EXPECT_EQ(execution::fast_poll_interval, 4096); }},
    {"Up to 99 names: the 100th gives \"Global variable overflow\".",
     [] {
       // G0 to G98 are 99 names. That G98 exists shows that the last of them was really stored and
       // not just passed over.
       Lines sets;
       for (int k = 0; k < 99; ++k) sets.push_back("SET G" + std::to_string(k) + " = 1");
       PartFixture within;
       within.run(sets);
       EXPECT_TRUE(within.channel.raised.empty()) << within.draw_state.line_message;
       EXPECT_TRUE(within.has_global("G98"));
       sets.push_back("SET G99 = 1");  // the 100th
       EXPECT_EQ(run_part(sets).message, "Global variable overflow");
     }},
    {"Global variable overflow a 100th global name: 99 at most",
     [] {
       // The second sentence in the help states the same limit from the other side, so G0 to G99
       // are set at once and the last must fail.
       Lines sets;
       for (int k = 0; k < 100; ++k) sets.push_back("SET G" + std::to_string(k) + " = 1");
       EXPECT_EQ(run_part(sets).message, "Global variable overflow");
     }},
    {"Too many nested for loops, ... while loops, ... calls, ... loops the tenth at once (the "
     "eleventh WHILE in frame details)",
     [] {
       // Loops in parts and subroutine calls; the eleventh WHILE of frame details has a test of
       // its own further down.
       EXPECT_EQ(run_part(nested("FOR I = 1 TO 1", 10)).message, "Too many nested for loops");
       EXPECT_EQ(run_part(nested("WHILE A < 1", 10)).message, "Too many nested while loops");
       expect_nested_calls(10, "Too many nested calls");
     }},
    {"Position list overflow a 30th entry in one part's list (section G)",
     [] {
       // Thirty SHIFT lines of one entry, or fifteen POLAR lines of two, both reach the thirtieth
       // entry.
       EXPECT_EQ(run_part(repeated("SHIFT X, 1", 30)).message, "Position list overflow");
       EXPECT_EQ(run_part(repeated("POLAR Y, 1, 1", 15)).message, "Position list overflow");
     }},
    {"Pixel position out of range PIXEL or DISTANCE outside 0-319, 0-199",
     [] {
       // One step past each edge is tried, on both sides of the range. The corner pixels 319, 199
       // and 0, 0 must still be accepted.
       for (const char* line : {"PIXEL 320, 0 = 1", "PIXEL 0, 200 = 1", "PIXEL -1, 0 = 1",
                                "DISTANCE 320, 0 = 1", "DISTANCE 0, -1 = 1"}) {
         PartFixture part;
         part.run({line});
         // Both the code raised and the message are compared. This fault leaves its text in
         // run_message, while most other checks here read line_message.
         EXPECT_EQ(part.channel.raised, std::vector<int>{25}) << line;
         EXPECT_EQ(part.draw_state.run_message, "Pixel position out of range") << line;
       }
       EXPECT_TRUE(run_part({"PIXEL 319, 199 = 1", "DISTANCE 0, 0 = 1"}).finished);
     }},

    {"Names of up to 12 letters and digits are global",
     [] { EXPECT_EQ(language::global_name_size, 13u); }},
    {"AND binds tighter than OR. A chain X < Y < Z means X < Y and Y < Z.",
     [] {
       // R tells the order of AND and OR: read as 1 OR (0 AND 0) it is set, read as (1 OR 0) AND 0
       // it is not. In 1 < 3 < 2 the pair 3 < 2 fails, so C stays 0; comparing the result of 1 < 3
       // with 2 would set it. The sum is 1 * 100 + 0 * 10 + 1 = 101.
       PartFixture part;
       part.run({"IF 1 = 1 OR 1 = 0 AND 0 = 1 LET R = 1", "IF 1 < 3 < 2 LET C = 1",
                 "IF 1 < 2 < 3 LET D = 1", "RESULT = R * 100 + C * 10 + D"});
       EXPECT_EQ(part.global("RESULT"), 101.0f);
     }},
    {"FOR V = a TO b STEP s the block runs for V = a, a+s, ... up to b The block runs at least "
     "once.",
     [] {
       // S collects one digit for each pass: 0 becomes 2, then 2 * 10 + 3 = 23, then 230 + 4 =
       // 234, which proves the values 1, 1.5 and 2 and their order. FOR I = 3 TO 1 begins past its
       // end and still counts one pass.
       PartFixture part;
       part.run({"S = 0", "FOR V = 1 TO 2 STEP 0.5", " S = S * 10 + V * 2", "N = 0",
                 "FOR I = 3 TO 1", " N = N + 1", "RESULT = S", "ONCE = N"});
       EXPECT_EQ(part.global("RESULT"), 2 * 100 + 3 * 10 + 4.0f) << "V = 1, 1.5, 2";
       EXPECT_EQ(part.global("ONCE"), 1.0f);
     }},
    // Transformations.
    {"A part's list holds 29 entries: SHIFT and ROTATE take one, POLAR two, POSITION three, "
     "ALIGN five; the 30th gives \"Position list overflow\".",
     [] {
       // The counts follow from the entries a statement takes: 14 POLAR make 28 and the fifteenth
       // would make 30, 9 POSITION make 27, 5 ALIGN make 25. In each case one more statement would
       // need a thirtieth entry.
       const std::string overflow = "Position list overflow";
       expect_limit(repeated("SHIFT X, 1", 29), repeated("SHIFT X, 1", 30), overflow);
       expect_limit(repeated("ROTATE Y, 1", 29), repeated("ROTATE Y, 1", 30), overflow);
       expect_limit(repeated("POLAR Y, 1, 1", 14), repeated("POLAR Y, 1, 1", 15), overflow);
       expect_limit(repeated("POSITION 1, 1, 1", 9), repeated("POSITION 1, 1, 1", 10), overflow);
       expect_limit(repeated("ALIGN Z, 1, 1, 0", 5), repeated("ALIGN Z, 1, 1, 0", 6), overflow);
     }},
    // Surfaces.
    {"No more than three DRAW loops may be combined.",
     [] {
       // Draw loops are joined before the part runs.
       const auto linked = [](const Lines& text) {
         // Does by hand what comes before a run: split each line into tokens, join the blocks,
         // then join the draw loops. The order matters, since nested DRAW loops can only be
         // combined once the blocks are known.
         std::vector<language::DetailLine> lines;
         for (const std::string& line : text) {
           language::DetailLine detail{line, {}};
           detail.tokens = language::tokenize_line(detail.text).value_or(language::TokenLine(1));
           lines.push_back(std::move(detail));
         }
         language::DrawState state;
         execution::testing::ScriptedChannel channel;
         // Must succeed, so that a message found afterwards belongs to the draw loops and not to a
         // fault in the indents.
         EXPECT_TRUE(language::link_blocks(state, lines, channel));
         return language::link_draw_loops(state, lines, channel) ? std::string()
                                                                 : state.line_message;
       };
       // The loops use U, V, W and then T as their variables, each indented one blank more. The
       // two texts differ by the fourth DRAW and the indent of the last line.
       const char* const letters = "UVW";
       Lines three, four;
       for (int level = 0; level < 4; ++level) {
         const std::string line = std::string(static_cast<std::size_t>(level), ' ') + "DRAW " +
                                  (level < 3 ? letters[level] : 'T') + " = 0 TO 1";
         if (level < 3) three.push_back(line);
         four.push_back(line);
       }
       three.push_back("   X = U");
       four.push_back("    X = U");
       EXPECT_EQ(linked(three), "");
       EXPECT_TRUE(run_part(three).finished);
       EXPECT_EQ(linked(four), "More than three combined draw loops");
     }},
    {"Only one of these may run at a time, and not mixed with DRAW.",
     [] {
       // Both orders of nesting are covered: a circular loop inside a DRAW, and one circular loop
       // inside another. Each has its own message.
       EXPECT_EQ(run_part({"DRAW V = 0 TO 1", " SPHERE A, B AT 0, 0, 0 SIZE 1", "  X = A"}).message,
                 "Circular loop mixed with draw loop");
       EXPECT_EQ(run_part({"SPHERE A, B AT 0, 0, 0 SIZE 1", " DISK C, D, E, F AT 0, 0 SIZE 0, 1",
                           "  X = A"})
                     .message,
                 "Circular loops in conflict");
       // The second loop starts without an indent, which closes the first, so the two are not
       // active together.
       EXPECT_TRUE(run_part({"SPHERE A, B AT 0, 0, 0 SIZE 1", " X = A",
                             "DISK C, D, E, F AT 0, 0 SIZE 0, 1", " X = C"})
                       .finished)
           << "one after the other";
     }},
    // The drawing state.
    {"COLOR c the colour 0 to 255",
     [] {
       // Both ends of the range go into one run, so 0 and 255 must be accepted one after the
       // other.
       expect_limit({"COLOR 0", "COLOR 255"}, {"COLOR 256"}, "Color 0 to 255");
     }},
    {"LUSTER l 0 unlit (shown as drawn), 1 diffuse light, 2 diffuse and highlights.",
     [] {
       expect_limit({"LUSTER 0", "LUSTER 2"}, {"LUSTER 3"}, "Luster 0 to 2");
     }},
    {"QUALITY q 0 up to below 10 (10 itself is refused)",
     [] {
       // 9.99 stands for the values just below the end, since the end itself is refused although
       // the message names it.
       expect_limit({"QUALITY 0", "QUALITY 9.99"}, {"QUALITY 10"}, "Quality 0 to 10");
     }},
    {"MODE n 0 to 99",
     [] {
       // Starts at 1 because mode 0 depends on the build, which the next claim tests. The message
       // depends on it as well and comes from the build's support header.
       expect_limit({"MODE 1", "MODE 99"}, {"MODE 100"}, korvand::testing::mode_range_message);
     }},
    {"The software floating-point program has no mode 0 and takes modes 1 to 99.",
     [] { EXPECT_EQ(run_part({"MODE 0"}).finished, language::has_point_mode); }},
    {"no WIRE with it.",
     [] {
       // A build that has no mode 0 refuses it before WIRE is reached, so there is nothing to test
       // in it.
       if (!language::has_point_mode) return;
       EXPECT_EQ(run_part({"MODE 0", "WIRE"}).message, "Mode zero wire frame");
     }},
    // Files.
    {"KORVAND.CFG the settings, directories and the 16 text colours, 192 bytes, in the start "
     "directory KORVAND.RGB the system colour chart: 256 x red, green, blue, 768 bytes of 0 to "
     "63",
     [] {
       EXPECT_EQ(environment::default_configuration().size(), 192u);
       const auto chart = environment::default_color_chart();
       // The size is asserted before the bytes are looked at, because a chart that is too short
       // could otherwise pass the range check.
       ASSERT_EQ(chart.size(), 768u);
       EXPECT_TRUE(std::all_of(chart.begin(), chart.end(), [](auto byte) { return byte <= 63; }));
     }},
    {"A name is 1 to 8 letters or digits, optionally \".\" and 3 more: \"Data file not found\", "
     "\"Data write error\", \"File name 8 character maximum\", \"File extension 3 characters\", "
     "\"File name syntax error\".",
     [] {
       // Each name breaks one rule: nine letters, four letters behind the dot, or a sign that is
       // neither letter nor digit. An empty name is reported with the message about the length.
       const std::pair<const char*, const char*> names[] = {
           {"NOSUCH", "Data file not found"},
           {"NOSUCH.DAT", "Data file not found"},
           {"ABCDEFGHI", "File name 8 character maximum"},
           {"A.DATA", "File extension 3 characters"},
           {"A-B", "File name syntax error"},
           {"", "File name 8 character maximum"},
       };
       for (const auto& [name, message] : names) {
         // All the names go through READ, so the messages about names and the one about a missing
         // file come from the same statement.
         const PartResult read = run_part({std::string("READ \"") + name + "\" FLOAT B[3]"});
         EXPECT_FALSE(read.finished) << name;
         EXPECT_EQ(read.message, message) << name;
       }
     }},
    // Surfaces.
    {"POLYGON x, y, z : x, y, z : ... a filled polygon of 2 to 16 corners, each of exactly three "
     "coordinates",
     [] {
       // Counts the faults found by the line check, which looks at the form of a line and runs
       // nothing.
       const auto correct = [](std::string line) {
         return language::check_object_part_line(line).errors == 0;
       };
       // Corner 0 and the corners 1 to 15 make sixteen. The full line is also run, since a line
       // can be correct in form and still be refused while running.
       std::string sixteen = "POLYGON 0, 0, 0";
       for (int k = 1; k < 16; ++k) sixteen += " : " + std::to_string(k) + ", 1, 0";
       EXPECT_TRUE(correct(sixteen));
       EXPECT_TRUE(run_part({sixteen}).finished);
       EXPECT_TRUE(correct("POLYGON 0, 0, 0 : 1, 1, 0"));
       // The remaining lines miss the rule by one: a seventeenth corner, a single corner, and a
       // corner with two or four coordinates.
       EXPECT_FALSE(correct(sixteen + " : 17, 1, 0"));
       EXPECT_FALSE(correct("POLYGON 0, 0, 0"));
       EXPECT_FALSE(correct("POLYGON 0, 0, 0 : 1, 1"));
       EXPECT_FALSE(correct("POLYGON 0, 0, 0 : 1, 1, 0, 2"));
     }},
    // The screens.
    {"Up to 30 entries.",
     [] {
       EXPECT_EQ(documents::max_parts, 30u);
       EXPECT_EQ(documents::max_objects, 30u);
     }},
    {"run by Execute (F8): up to 100 lines.", [] { EXPECT_EQ(documents::max_frame_lines, 100u); }},
    {"Playback speed frames per second, up to 2 digits",
     [] {
       // The entry is looked up by name, and its length is the width of the field, so two digits
       // cap the setting at 99.
       const auto entry = environment::find_entry("playback-speed");
       ASSERT_TRUE(entry);
       EXPECT_EQ(environment::configuration_entries[*entry].length, 2);
     }},
    {"Every drive letter's root is the start directory, where KORVAND.CFG lies: C:\\WORK is the "
     "folder WORK beside it.",
     [] {
       // Two different drive letters lead into the same start directory, which shows that the
       // letter itself is ignored.
       const fs::path start =
           fs::temp_directory_path() / ("korvand-help-drives-" + std::to_string(getpid()));
       fs::create_directories(start / "WORK");
       fs::create_directories(start / "FILMS");
       environment::Environment environment;
       environment.start_directory = start;
       environment::set_directory(environment.work_directory, "C:\\WORK");
       environment::set_directory(environment.video_directory, "D:\\FILMS");
       environment::to_work_directory(environment);
       EXPECT_EQ(environment.current_directory, start / "WORK");
       environment::to_video_directory(environment);
       EXPECT_EQ(environment.current_directory, start / "FILMS");
       fs::remove_all(start);
     }},
    {"Enter split the line at the cursor",
     [] {
       // Two steps to the right put the cursor behind FO, where the line breaks. The FOCUS that
       // comes apart would not pass a check, so plain Enter cannot be checking.
       const Edited edited = edit_lines({"FOCUS 1"}, "key right\nkey right\nkey enter\n", 0);
       EXPECT_EQ(edited.lines, (Lines{"FO", "CUS 1"})) << "split, and nothing checked";
     }},
    {"Ctrl-Enter check the line, go on when correct",
     [] {
       // FOCUS lacks its value, so the check refuses the line. The typed X then marks where the
       // cursor is: it lands on the faulty line here, and on the second line in the correct case.
       const Edited faulty = edit_lines({"FOCUS", "A = 1"}, "key ctrl-enter\ntype X\n", bottom_row);
       EXPECT_TRUE(said(faulty, "Line 1")) << "the fault told on the bottom row";
       EXPECT_EQ(faulty.lines.front().front(), 'X') << "the cursor stayed on the faulty line";
       const Edited correct = edit_lines({"FOCUS 1", "A = 1"}, "key ctrl-enter\ntype X\n", 0);
       EXPECT_EQ(correct.lines, (Lines{"FOCUS 1", "XA = 1"})) << "on to the next line";
     }},
    {"Ins insert an empty line above",
     [] {
       // The cursor stands on the second line, so the empty line comes between the two and not at
       // the end.
       EXPECT_EQ(edit_lines({"A = 1", "B = 2"}, "key down\nkey ins\n", 0).lines,
                 (Lines{"A = 1", "", "B = 2"}));
     }},
    {"Del delete a character; at the end of the line join the next one to it",
     [] {
       // At the start of the line Del takes the A. At its end there is no character to take, so
       // the next line is pulled up and the number of lines drops by one.
       EXPECT_EQ(edit_lines({"A = 1", "B = 2"}, "key del\n", 0).lines, (Lines{" = 1", "B = 2"}));
       EXPECT_EQ(edit_lines({"A = 1", "B = 2"}, "key end\nkey del\n", 0).lines,
                 (Lines{"A = 1B = 2"}));
     }},
    {"Ctrl-Del (Ctrl-Y) without a block delete the line",
     [] {
       // Without a marked block the line goes at once, with no question to answer.
       EXPECT_EQ(edit_lines({"A = 1", "B = 2"}, "key ctrl-del\n", 0).lines, (Lines{"B = 2"}));
       EXPECT_EQ(edit_lines({"A = 1", "B = 2"}, "key ctrl-y\n", 0).lines, (Lines{"B = 2"}));
     }},
    {"↑ ↓ PgUp PgDn Ctrl-Home Ctrl-End move between lines ← → Home End Ctrl-← Ctrl-→ move in "
     "the line",
     [] {
       // Typing an X marks the cursor: the line that gets it tells the row, its place in the line
       // tells the column. So every movement can be tested without looking at the screen.
       const Lines three = {"A = 1", "B = 2", "C = 3"};
       const auto typed_x = [&](const std::string& keys) {
         return edit_lines(three, keys + "type X\n", 0).lines;
       };
       EXPECT_EQ(typed_x("key down\n")[1], "XB = 2");
       EXPECT_EQ(typed_x("key down\nkey down\nkey up\n")[1], "XB = 2");
       EXPECT_EQ(typed_x("key pgdn\n")[2], "XC = 3");
       EXPECT_EQ(typed_x("key ctrl-end\n")[2], "XC = 3");
       EXPECT_EQ(typed_x("key ctrl-end\nkey pgup\n")[0], "XA = 1");
       EXPECT_EQ(typed_x("key ctrl-end\nkey ctrl-home\n")[0], "XA = 1");
       EXPECT_EQ(typed_x("key right\n")[0], "AX = 1");
       EXPECT_EQ(typed_x("key end\n")[0], "A = 1X");
       EXPECT_EQ(typed_x("key end\nkey left\nkey home\n")[0], "XA = 1");
       // A word at a time: somewhere within the line, the way the key points.
       const std::string word_right = typed_x("key ctrl-right\n")[0];
       // Where exactly a word step stops is left open. The X must only stand neither at the start
       // nor at the end of the line, so the step moved and did not go all the way.
       EXPECT_NE(word_right, "XA = 1");
       EXPECT_NE(word_right, "A = 1X");
       const std::string word_left = typed_x("key end\nkey ctrl-left\n")[0];
       EXPECT_NE(word_left, "A = 1X");
       EXPECT_NE(word_left, "XA = 1");
     }},
    {"Ctrl-↑ Ctrl-↓ (Ctrl-O Ctrl-L) swap the line with its neighbour",
     [] {
       // Swapping the first line down and the second line up give the same result, so all four
       // keys can be compared with one expected text.
       const Lines two = {"A = 1", "B = 2"};
       const Lines swapped = {"B = 2", "A = 1"};
       EXPECT_EQ(edit_lines(two, "key ctrl-down\n", 0).lines, swapped);
       EXPECT_EQ(edit_lines(two, "key ctrl-l\n", 0).lines, swapped);
       EXPECT_EQ(edit_lines(two, "key down\nkey ctrl-up\n", 0).lines, swapped);
       EXPECT_EQ(edit_lines(two, "key down\nkey ctrl-o\n", 0).lines, swapped);
     }},
    {"Ctrl-PgUp Ctrl-PgDn (Alt-PgUp PgDn) mark a block of lines Ctrl-Ins (Ctrl-K) copy the block "
     "to the cursor Ctrl-Del (Ctrl-Y) delete the block",
     [] {
       // Two marking steps take in lines one and two and leave the cursor on the third, so the
       // copy lands in front of C = 3.
       const Lines three = {"A = 1", "B = 2", "C = 3"};
       const Lines copied = {"A = 1", "B = 2", "A = 1", "B = 2", "C = 3"};
       EXPECT_EQ(edit_lines(three, "key ctrl-pgdn\nkey ctrl-pgdn\nkey ctrl-ins\n", 0).lines,
                 copied);
       EXPECT_EQ(edit_lines(three, "key alt-pgdn\nkey alt-pgdn\nkey ctrl-k\n", 0).lines, copied);
       // Marks from the second line upwards, then goes back to the last line to insert. The block
       // has to come out in the order of the text, not in the order it was marked.
       EXPECT_EQ(edit_lines(three,
                            "key ctrl-end\nkey up\nkey ctrl-pgup\nkey ctrl-pgup\nkey ctrl-end\n"
                            "key ctrl-ins\n",
                            0)
                     .lines,
                 (Lines{"A = 1", "B = 2", "A = 1", "B = 2", "C = 3"}))
           << "marked upwards";
       const Lines deleted = {"C = 3"};
       // Deleting a block takes a y behind the key, unlike deleting a single line.
       EXPECT_EQ(edit_lines(three, "key ctrl-pgdn\nkey ctrl-pgdn\nkey ctrl-del\ntype y\n", 0).lines,
                 deleted);
       EXPECT_EQ(edit_lines(three, "key ctrl-pgdn\nkey ctrl-pgdn\nkey ctrl-y\ntype y\n", 0).lines,
                 deleted);
     }},
    {"F3 search F4 replace",
     [] {
       // The typed c is in lower case and finds C = 3, so the search ignores the case of letters.
       const Lines three = {"A = 1", "B = 2", "C = 3"};
       EXPECT_EQ(edit_lines(three, "key f3\ntype c\nkey enter\ntype X\n", 0).lines[2], "XC = 3");
       // The first entry is the text to find, the second what replaces it. The new text contains
       // the old one, so the result also shows that a replacement is not searched again.
       EXPECT_EQ(edit_lines(three, "key f4\ntype =\nkey enter\ntype ==\nkey enter\n", 0).lines,
                 (Lines{"A == 1", "B == 2", "C == 3"}));
     }},
    {"F5 goes to the first faulty line and says \"Errors\", or \"Correct\".",
     [] {
       // The same script is run twice, because a run records one row: first the row of the box,
       // then the bottom row with the reason.
       const Edited faulty = edit_lines({"A = 1", "FOCUS"}, "key f5\nkey enter\n", message_row);
       EXPECT_TRUE(said(faulty, "Errors"));
       const Edited bottom = edit_lines({"A = 1", "FOCUS"}, "key f5\nkey enter\n", bottom_row);
       EXPECT_TRUE(said(bottom, "Line 2")) << "the reason on the bottom row";
       EXPECT_TRUE(said(edit_lines({"A = 1"}, "key f5\nkey enter\n", message_row), "Correct"));
     }},
};

// A value the help gives for an expression.
struct ValueClaim {
  // The text is looked up in the help, the expression is run in a part, and value is the result
  // expected from it. The numbers in text and value have to be kept equal by hand.
  const char* text;
  const char* expression;
  float value;
};

// Several rows settle how operators group: 2^3^2 is (2^3)^2 = 64, -2^2 is (-2)^2 = 4, and SIN(X)^2
// squares X before the sine. GROUP and SHADE split a colour by 16, so 37 gives 2 and 5. The MOD
// row packs three results into one number: 100 + 0 - 1 = 99.
const ValueClaim value_claims[] = {
    {"2+3*4 is 14", "2+3*4", 14.0f},
    {"2^3^2 is 64", "2^3^2", 64.0f},
    {"-2^2 is 4", "-2^2", 4.0f},
    {"2^-1 is 0.5", "2^-1", 0.5f},
    {"INT(-1.5) is -2", "INT(-1.5)", -2.0f},
    {"FRAC(-1.25) is 0.75", "FRAC(-1.25)", 0.75f},
    {"GROUP(37) is 2", "GROUP(37)", 2.0f},
    {"SHADE(37) is 5", "SHADE(37)", 5.0f},
    {"(-2)^3 is -8.", "(-2)^3", -8.0f},
    {"SIN(X)^2 is the sine of X²", "SIN(2)^2", std::sin(4.0f)},
    {"the square of the sine is (SIN(X))^2.", "(SIN(2))^2", std::sin(2.0f) * std::sin(2.0f)},
    {"A to Z are variables, 0 when a section starts", "A + M + Z", 0.0f},
    {"MOD the sign: 1 above 0, 0 at 0, -1 below 0", "MOD(5) * 100 + MOD(0) * 10 + MOD(-3)", 99.0f},
};

// A message the help names for a fault, and lines that meet it.
struct FaultClaim {
  // The lines need not contain all of the fault in one statement: an index beyond the end takes a
  // FLOAT line first.
  const char* text;
  Lines lines;
  const char* message;
};

// The help prints the degree sign as °, while the language's lines and messages hold it as the
// single byte 0xF8. Text searched in the help and text given to the program therefore differ in
// the rows with degrees.
const FaultClaim fault_claims[] = {
    {"0^0 gives \"zero or negative ^ zero\"", {"R = 0^0"}, "zero or negative ^ zero"},
    {"(-8)^(1/3) gives \"negative ^ fractional\"", {"R = (-8)^(1/3)"}, "negative ^ fractional"},
    {"not of a negative: \"Square root negative\"", {"R = SQRT(-1)"}, "Square root negative"},
    {"LOG base-10 logarithm; above 0, else \"Log zero or negative\"",
     {"R = LOG 0"},
     "Log zero or negative"},
    {"LOGE natural logarithm; above 0, else \"Log zero or negative\"",
     {"R = LOGE(-1)"},
     "Log zero or negative"},
    {"-1 to 1, else \"-1 < asin < 1\"", {"R = ASIN 2"}, "-1 < asin < 1"},
    {"or \"-1 < acos < 1\"", {"R = ACOS 2"}, "-1 < acos < 1"},
    {"-90° < x < 90°, else \"-90° < tan < 90°\"", {"R = TAN(100\xF8)"}, "-90\xF8 < tan < 90\xF8"},
    {"FLOAT takes 1 to 16000 elements (\"Float 1 to 16000 elements\")",
     {"FLOAT A[16001]"},
     "Float 1 to 16000 elements"},
    {"CHAR 1 to 64000 (\"Char 1 to 64000 elements\")",
     {"CHAR S[64001]"},
     "Char 1 to 64000 elements"},
    {"An index below 0 or beyond the end: \"Array index out of range\"",
     {"FLOAT A[10]", "A[10] = 1"},
     "Array index out of range"},
    {"an array used before FLOAT or CHAR: \"Array not dimensioned\"",
     {"A[1] = 1"},
     "Array not dimensioned"},
};

TEST(HelpClaims, ValuesAndFaultsOfTheLanguage) {
  const std::string help = help_words();
  for (const ValueClaim& claim : value_claims) {
    SCOPED_TRACE(claim.text);
    EXPECT_NE(help.find(claim.text), std::string::npos) << "the help no longer says it";
    PartFixture part;
    // Assigned to a name of several letters, which makes it global and lets the fixture read it
    // after the run.
    part.run({std::string("RESULT = ") + claim.expression});
    EXPECT_FLOAT_EQ(part.global("RESULT"), claim.value);
  }
  for (const FaultClaim& claim : fault_claims) {
    SCOPED_TRACE(claim.text);
    EXPECT_NE(help.find(claim.text), std::string::npos) << "the help no longer says it";
    // Counts one past the end are refused here; the run after the loop shows that the largest
    // counts themselves are accepted.
    EXPECT_EQ(run_part(claim.lines).message, claim.message);
  }
  // The element counts themselves are taken.
  EXPECT_TRUE(run_part({"FLOAT A[16000]", "CHAR S[64000]", "FLOAT B[1]"}).finished);
}

// Uses expectations that do not stop the loop, so one run lists every claim that fails, each with
// its text from the trace.
TEST(HelpClaims, EachClaimStandsInTheHelpAndHoldsInTheProgram) {
  const std::string help = help_words();
  for (const Claim& claim : claims) {
    SCOPED_TRACE(claim.text);
    EXPECT_NE(help.find(claim.text), std::string::npos) << "the help no longer says it";
    claim.holds();
  }
}

// Frame details nest as the help says, with their own message.
class HelpClaimsOfFrameDetails : public framelang::testing::FrameRunTest {
 public:
  // depth blocks, each inside the one before, then a pixel that tells the run's end.
  bool runs_through(const std::string& opening, int depth) {
    // The pixel line has no indent, so it stands behind all the blocks and is drawn once they have
    // ended. Frame details have no globals, which is why a pixel takes the place of AFTER here.
    Lines lines;
    for (int level = 0; level < depth; ++level) {
      lines.push_back(std::string(static_cast<std::size_t>(level), ' ') + opening);
    }
    lines.push_back(std::string(static_cast<std::size_t>(depth), ' ') + "A = 1");
    lines.push_back("PIXEL 0, 0 = 9");
    // Screen, code and drawing state belong to the fixture and would keep what an earlier call
    // left. An old 9 in the corner would make a failed run look finished.
    screen.fill(0);
    channel.code.reset();
    draw_state = {};
    run(lines);
    return pixel(0, 0) == 9;
  }
  // A run of its own: nothing waiting from the one before.
  void start(const Lines& lines) {
    screen.fill(0);
    channel.code.reset();
    draw_state = {};
    run(lines);
  }
};

// Frame details allow one WHILE more than parts do, ten against nine, while FOR keeps nine. Both
// limits give the same message, so the tests compare with one constant.
TEST_F(HelpClaimsOfFrameDetails, NestedLoops) {
  const std::string claim =
      "Frame details take ten WHILE blocks and say \"Too many nested loops\".";
  EXPECT_NE(help_words().find(claim), std::string::npos) << claim;
  EXPECT_TRUE(runs_through("WHILE A < 1", 10));
  EXPECT_FALSE(runs_through("WHILE A < 1", 11));
  EXPECT_EQ(draw_state.run_message, framelang::too_many_loops);
  EXPECT_TRUE(runs_through("FOR I = 1 TO 1", 9)) << "nine FOR loops, as everywhere";
  EXPECT_FALSE(runs_through("FOR I = 1 TO 1", 10));
  EXPECT_EQ(draw_state.run_message, framelang::too_many_loops);
}

// What the help says of frame details' statements, each a run and what it leaves.
struct FrameClaim {
  // Takes the fixture as a parameter, since the table is built outside any test and has no screen
  // or directory of its own.
  const char* text;
  std::function<void(HelpClaimsOfFrameDetails&)> holds;
};

const FrameClaim frame_claims[] = {
    {"no global variables, and TIME, INC and COUNT are 0.",
     [](HelpClaimsOfFrameDetails& t) {
       // The 7 is there so that the pixel differs from an empty screen: a run that failed would
       // leave 0, not 7.
       t.start({"PIXEL 0, 0 = TIME + INC + COUNT + 7"});
       EXPECT_EQ(t.pixel(0, 0), 7);
       // SPEED has more than one letter and so is a global name, which frame details refuse even
       // for reading.
       t.start({"A = SPEED"});
       EXPECT_EQ(t.draw_state.line_message, "Cannot use global variable");
     }},
    {"video files lie in the video directory, frames count from 0.",
     [](HelpClaimsOfFrameDetails& t) {
       // Two frames of colours 5 and 6 are saved and read back. SCREEN 0 in between makes sure
       // that the values come from the film, and A and B carry them past the second LOAD, which
       // repaints the screen.
       t.start({"SCREEN 5", "SAVE \"FILM\"", "SCREEN 6", "SAVE \"FILM\"", "SCREEN 0",
                "LOAD \"FILM\" FRAME 0", "A = PIXEL 9, 9", "LOAD \"FILM\" FRAME 1",
                "B = PIXEL 9, 9", "PIXEL 0, 0 = A", "PIXEL 1, 0 = B"});
       EXPECT_EQ(t.results(2), (std::vector<int>{5, 6}));
       EXPECT_TRUE(fs::exists(t.directory / "FILM.VDO")) << "the video directory C:\\";
       // The film has frames 0 and 1, so 2 is the first number past its end.
       t.start({"LOAD \"FILM\" FRAME 2"});
       EXPECT_NE(t.code(), 0) << "past the last frame";
     }},
    {"LOAD \"NAME\" FRAME n draws frame n of NAME.VDO OVERLAY \"NAME\" FRAME n the same, colour "
     "0 letting the picture through",
     [](HelpClaimsOfFrameDetails& t) {
       // SPOT is colour 0 with one pixel of 40. Laid over a screen of 9 it brings the 40 and lets
       // the 9 through at (6, 6); loaded instead, it replaces the 9 by its own 0 there.
       t.start({"SCREEN 0", "PIXEL 5, 5 = 40", "SAVE \"SPOT\"", "SCREEN 9",
                "OVERLAY \"SPOT\" FRAME 0", "A = PIXEL 5, 5", "B = PIXEL 6, 6",
                "LOAD \"SPOT\" FRAME 0", "C = PIXEL 6, 6", "PIXEL 0, 0 = A", "PIXEL 1, 0 = B",
                "PIXEL 2, 0 = C"});
       EXPECT_EQ(t.results(3), (std::vector<int>{40, 9, 0}));
     }},
    {"SAVE \"NAME\" adds the screen to NAME.VDO as a key frame",
     [](HelpClaimsOfFrameDetails& t) {
       // The second picture differs in one pixel, which would suit a delta frame well, yet a plain
       // SAVE must still store a key frame.
       t.start({"SCREEN 5", "SAVE \"KEYS\"", "PIXEL 1, 1 = 6", "SAVE \"KEYS\""});
       for (int n = 0; n < 2; ++n) {
         video::testing::TestChannel channel;
         const auto frame = video::read_video_frame(t.directory / "KEYS.VDO", n, channel);
         ASSERT_TRUE(frame) << n;
         EXPECT_TRUE(cli::is_key_frame(*frame)) << n;
       }
     }},
    {"SAVE \"NAME\" DELTA adds it as a delta frame (only the changes to the file's last frame; a "
     "first one is a key frame)",
     [](HelpClaimsOfFrameDetails& t) {
       // The last frame in the file is a key frame saved between two deltas.
       t.start({"SCREEN 20", "SAVE \"MIX\" DELTA", "SCREEN 30", "SAVE \"MIX\"", "SCREEN 20",
                "PIXEL 5, 5 = 40", "SAVE \"MIX\" DELTA", "PIXEL 6, 6 = 41", "SAVE \"MIX\" DELTA"});
       // Four frames are in the file now: the first saved as a delta, then a key frame of 30, then
       // two deltas on a ground of 20.
       ASSERT_EQ(t.code(), 0);
       const fs::path path = t.directory / "MIX.VDO";
       std::vector<std::uint8_t> kinds, backgrounds;
       std::vector<std::size_t> sizes;
       for (int n = 0; n < 4; ++n) {
         video::testing::TestChannel channel;
         const auto frame = video::read_video_frame(path, n, channel);
         ASSERT_TRUE(frame) << n;
         kinds.push_back(cli::is_key_frame(*frame) ? 'K' : 'D');
         sizes.push_back(frame->size());
       }
       EXPECT_EQ(kinds.front(), 'K') << "the first";
       EXPECT_EQ(kinds.back(), 'D');
       // Frame 3 changes one pixel against frame 2, while frame 1 holds a whole picture.
       EXPECT_LT(sizes.back(), sizes[1]) << "one pixel's change takes less than the picture";
       cli::VideoSummary summary;
       std::string error;
       std::vector<render::Screen> played;
       // Playing the film builds each picture from the ones before it. This shows that the third
       // frame was taken against the key frame of 30 and not against the delta before it.
       ASSERT_TRUE(cli::read_video_pictures(
           path, summary,
           [&](int, const render::Screen& picture) {
             played.push_back(picture);
             return true;
           },
           error))
           << error;
       ASSERT_EQ(played.size(), 4u);
       // Pixel 100 of the top row is touched by no PIXEL line, so it shows the ground colour of
       // each picture.
       for (const std::size_t n : {0u, 2u, 3u}) backgrounds.push_back(played[n][100]);
       EXPECT_EQ(backgrounds, (std::vector<std::uint8_t>{20, 20, 20}));
       EXPECT_EQ(played[1][100], 30);
       // Pixel (6, 6) counted from the bottom is row 193 from the top. The earlier pixel at (5, 5)
       // must still be there, since the last delta holds only what changed after it.
       EXPECT_EQ(played[3][(199 - 6) * 320 + 6], 41);
       EXPECT_EQ(played[3][(199 - 5) * 320 + 5], 40);
     }},
    {"DELETE \"NAME\" deletes the file",
     [](HelpClaimsOfFrameDetails& t) {
       // A film is made first, so the missing file afterwards can be put down to DELETE.
       t.start({"SAVE \"GONE\""});
       ASSERT_TRUE(fs::exists(t.directory / "GONE.VDO"));
       t.start({"DELETE \"GONE\""});
       EXPECT_FALSE(fs::exists(t.directory / "GONE.VDO"));
     }},
    {"CHANGE a TO b every pixel of colour a takes colour b",
     [](HelpClaimsOfFrameDetails& t) {
       // Pixel 0 had the colour that is changed and pixel 1 did not, so the two show 7 and 6. The
       // far corner shows that the whole screen was gone through.
       t.start({"SCREEN 5", "PIXEL 1, 0 = 6", "CHANGE 5 TO 7"});
       EXPECT_EQ(t.results(2), (std::vector<int>{7, 6}));
       EXPECT_EQ(t.pixel(319, 199), 7);
     }},
    {"FILTER removes single stray pixels",
     [](HelpClaimsOfFrameDetails& t) {
       // A single pixel of 200 stands alone on a ground of 40 and takes the colour around it.
       t.start({"SCREEN 40", "PIXEL 100, 100 = 200", "FILTER"});
       EXPECT_EQ(t.pixel(100, 100), 40);
     }},
    {"FILTER g the same for colour group g only (0 to 20)",
     [](HelpClaimsOfFrameDetails& t) {
       // A group holds 16 colours: 200 / 16 is group 12 and 72 / 16 is group 4, so FILTER 4 may
       // touch the second pixel and must leave the first.
       t.start({"SCREEN 40", "PIXEL 100, 100 = 200", "PIXEL 50, 50 = 72", "FILTER 4"});
       EXPECT_EQ(t.pixel(100, 100), 200) << "group 12 stays";
       EXPECT_EQ(t.pixel(50, 50), 40) << "group 4 filtered";
       // Both ends of the range are accepted, and the pixel drawn behind them shows that the run
       // went on.
       t.start({"FILTER 0", "FILTER 20", "PIXEL 0, 0 = 3"});
       EXPECT_EQ(t.pixel(0, 0), 3);
       t.start({"FILTER 21"});
       EXPECT_EQ(t.draw_state.run_message, framelang::filter_range);
       EXPECT_EQ(framelang::filter_range, "Filter color 0 to 20");
     }},
    {"MOVE dx, dy moves the picture dx columns right and dy rows up as one run of pixels: what "
     "leaves a row at one side comes in at the other side of the neighbouring row; what comes "
     "in at the top or bottom is colour 0",
     [](HelpClaimsOfFrameDetails& t) {
       // Counted from the top left, the picture is one run of 64000 pixels, and MOVE 5, 3 shifts
       // it by 5 - 3 * 320 = -955 places. Pixel (10, 10) is place 189 * 320 + 10 = 60490 and goes
       // to 59535, which is column 15 of row 186, or (15, 13).
       t.start({"SCREEN 9", "PIXEL 10, 10 = 40", "PIXEL 318, 50 = 41", "MOVE 5, 3"});
       EXPECT_EQ(t.pixel(15, 13), 40);
       EXPECT_EQ(t.pixel(10, 10), 9);
       // Column 318 plus 5 passes the right edge, so the pixel goes on at column 3 of the next row
       // down; three rows up from 49 is 52.
       EXPECT_EQ(t.pixel(3, 52), 41) << "into the row below, moved up";
       EXPECT_EQ(t.pixel(100, 0), 0) << "from below";
       // Place (4, 2) is filled from the last pixel of the picture, number 63999. Its right
       // neighbour would come from 64000, past the end, and so gets colour 0.
       EXPECT_EQ(t.pixel(4, 2), 9) << "the bottom row's end, in at the start of the row above";
       EXPECT_EQ(t.pixel(5, 2), 0);
       t.start({"SCREEN 9", "MOVE -2, -1"});
       // MOVE -2, -1 shifts by -2 + 320 = 318 places, so place 317 has no source and place 318
       // takes the very first pixel.
       EXPECT_EQ(t.pixel(317, 199), 0) << "from above";
       EXPECT_EQ(t.pixel(318, 199), 9) << "the start of the top row, in at its end";
     }},
    {"PIXEL x, y = c screen pixel (x, y) takes colour c; x 0 to 319 from the left, y 0 to 199 "
     "from the bottom (frame details too)",
     [](HelpClaimsOfFrameDetails& t) {
       // Checked against the raw screen, which begins with the top row: y = 0 is found at 199 *
       // 320 and the top right corner at 319.
       t.start({"PIXEL 0, 0 = 5", "PIXEL 319, 199 = 6"});
       EXPECT_EQ(t.screen[199 * 320], 5);
       EXPECT_EQ(t.screen[319], 6);
       for (const char* off : {"PIXEL 320, 0 = 1", "PIXEL 0, 200 = 1", "PIXEL -1, 0 = 1"}) {
         t.start({off});
         EXPECT_EQ(t.draw_state.run_message, "Pixel position out of range") << off;
       }
     }},
    {"V = PIXEL x, y reads the colour of the screen pixel (x 0 to 319 from the left, y 0 to 199 "
     "from the bottom).",
     [](HelpClaimsOfFrameDetails& t) {
       // A colour is written, read into a variable and written elsewhere, so reading and writing
       // must count rows the same way.
       t.start({"PIXEL 3, 0 = 44", "PIXEL 0, 199 = 45", "A = PIXEL 3, 0", "B = PIXEL 0, 199",
                "PIXEL 0, 0 = A", "PIXEL 1, 0 = B"});
       EXPECT_EQ(t.results(2), (std::vector<int>{44, 45}));
       EXPECT_EQ(t.screen[0], 45) << "the top left";
     }},
    {"SCREEN c the background colour (frame details too)",
     [](HelpClaimsOfFrameDetails& t) {
       t.start({"SCREEN 40"});
       EXPECT_EQ(t.pixel(0, 0), 40);
       EXPECT_EQ(t.pixel(319, 199), 40);
     }},
    {"CHART n = r, g, b colour n (16 to 255) takes red, green and blue (0 to 63); colours 0 to "
     "15 stay",
     [](HelpClaimsOfFrameDetails& t) {
       // Colour 15 is remembered first because CHART 15 is no fault: the run goes on without a
       // code and the entry must simply be unchanged.
       const platform::Rgb6 basic = t.environment.chart[15];
       t.start({"CHART 16 = 0, 63, 1", "CHART 255 = 63, 0, 2", "CHART 15 = 1, 2, 3"});
       EXPECT_EQ(t.code(), 0);
       EXPECT_EQ(t.environment.chart[16], (platform::Rgb6{0, 63, 1}));
       EXPECT_EQ(t.environment.chart[255], (platform::Rgb6{63, 0, 2}));
       EXPECT_EQ(t.environment.chart[15], basic);
       t.start({"CHART 256 = 1, 2, 3"});
       EXPECT_NE(t.code(), 0);
       // 64 is the first value past the range of a colour part.
       t.start({"CHART 17 = 64, 0, 0"});
       EXPECT_EQ(t.draw_state.run_message, framelang::chart_value_range);
       EXPECT_EQ(framelang::chart_value_range, "Chart values 0 to 63");
     }},
    {"CHART n TO R, G, B R, G, B receive the parts of colour n",
     [](HelpClaimsOfFrameDetails& t) {
       // The three parts are packed into one number, 7 * 100 + 8 * 10 + 9 = 789. A pixel holds one
       // byte, so 789 - 3 * 256 = 21 arrives.
       t.environment.chart[20] = {7, 8, 9};
       t.start({"CHART 20 TO R, G, B", "PIXEL 0, 0 = R * 100 + G * 10 + B"});
       EXPECT_EQ(t.pixel(0, 0), 789 % 256);
     }},
    {"LOADCHART \"NAME\" takes the colour chart of NAME.VDO",
     [](HelpClaimsOfFrameDetails& t) {
       // SAVE stores the chart with the film. Colour 20 is changed after that, so getting 1, 2, 3
       // back must come from the file.
       t.start(
           {"CHART 20 = 1, 2, 3", "SAVE \"TINTS\"", "CHART 20 = 4, 5, 6", "LOADCHART \"TINTS\""});
       EXPECT_EQ(t.environment.chart[20], (platform::Rgb6{1, 2, 3}));
     }},
    {"SAVECHART writes the chart to KORVAND.RGB, without asking",
     [](HelpClaimsOfFrameDetails& t) {
       // The run ends without a code and without a key for a question; the file is then read to
       // see the change.
       t.start({"CHART 20 = 1, 2, 3", "SAVECHART"});
       EXPECT_EQ(t.code(), 0);
       std::ifstream in(t.directory / "KORVAND.RGB", std::ios::binary);
       const std::string bytes{std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>()};
       ASSERT_EQ(bytes.size(), 768u) << "256 x red, green, blue";
       // Each colour takes three bytes, so colour 20 starts at byte 60.
       EXPECT_EQ(bytes.substr(60, 3), std::string("\x01\x02\x03"));
     }},
    {"COLORCHART V opens the colour chart editor (section A6); V receives the colour chosen there",
     [](HelpClaimsOfFrameDetails& t) {
       // The hook stands in for the chart editor and returns 37, so the claim covers how the
       // statement passes the result on; the editor itself has claims of its own below.
       t.hooks.edit_color_chart = [](environment::ColorChart&, render::Screen&) { return 37; };
       t.start({"COLORCHART C", "PIXEL 0, 0 = C"});
       EXPECT_EQ(t.pixel(0, 0), 37);
     }},
    {"Without a mouse: \"Mouse not detected\"",
     [](HelpClaimsOfFrameDetails& t) {
       // A hook that returns false is how the runner learns that there is no mouse.
       t.hooks.paint_with_mouse = [](render::Screen&, framelang::MousePaint&) { return false; };
       t.start({"MOUSE X, Y COLOR C"});
       EXPECT_EQ(t.draw_state.run_message, "Mouse not detected");
     }},
    {"every display, compile and frame-details run starts with seed 1",
     [](HelpClaimsOfFrameDetails& t) {
       // Runs action details, a different kind of run, with the seed set by RANDOMIZE, and hands
       // back the first random number it drew.
       const auto seeded = [](int seed) {
         runners::testing::FrameFixture f;
         f.action({"RANDOMIZE " + std::to_string(seed), "SET PICK = INT(RND * 32768)"});
         return f.global("PICK").value_or(-1.0f);
       };
       // Without this the comparison below would prove little: if all seeds gave the same number,
       // any starting seed would match.
       ASSERT_NE(seeded(1), seeded(2));
       t.start({"PIXEL 0, 0 = INT(RND * 32768)"});
       EXPECT_EQ(t.pixel(0, 0), seeded(1));
     }},
};

TEST_F(HelpClaimsOfFrameDetails, Statements) {
  const std::string help = help_words();
  for (const FrameClaim& claim : frame_claims) {
    SCOPED_TRACE(claim.text);
    EXPECT_NE(help.find(claim.text), std::string::npos) << "the help no longer says it";
    // Some claims replace a hook, and this keeps the replacement from reaching the next one.
    hooks = {};
    claim.holds(*this);
  }
}

// The keys of the main menu and the editors, as the help gives them.
class HelpClaimsOfTheScreens : public korvand::testing::EditorFixture {
 protected:
  // Starts the menu under the fixture's script, with a wrapper because the title band has to be on
  // the screen before the menu runs.
  korvand::testing::EditorRun menu(const std::string& keys) {
    return run(
        [](textui::Console& console, environment::Environment& environment) {
          startup::draw_title_band(console.screen);
          startup::run_main_menu(console, environment);
        },
        keys);
  }
};

TEST_F(HelpClaimsOfTheScreens, MainMenuKeys) {
  const std::string help = help_words();
  for (const char* claim :
       {"6 Exit Program asks \"Exit KORVAND 3D ? (Y/N)\"",
        "Enter or the digit starts an entry, Esc is 6.",
        "↓ from entry 6 goes to the function-key row; ← → choose a key there."}) {
    EXPECT_NE(help.find(claim), std::string::npos) << claim;
  }
  // These scripts stop while the question or the next screen is open, which is enough: the machine
  // keeps each screen that waited for a key.
  EXPECT_TRUE(menu("key esc\n").showed("Exit KORVAND 3D ? (Y/N)")) << "Esc is 6";
  EXPECT_TRUE(menu("type 6\n").showed("Exit KORVAND 3D ? (Y/N)"));
  EXPECT_TRUE(menu("type 5\n").showed("Object color")) << "the digit starts the entry";
  EXPECT_TRUE(menu("key enter\n").showed("Object editor file")) << "Enter starts entry 1";
  // Six steps down leave entry 6 for the row, where F1 is lit first.
  std::string down;
  // Five steps go from entry 1 to entry 6 and the sixth goes on to the function-key row.
  for (int step = 0; step < 6; ++step) down += "key down\n";
  const korvand::testing::EditorRun row = menu(down);
  ASSERT_FALSE(row.screens.empty());
  // cells takes the row first and attribute takes the column first, so both lines look at row 48.
  EXPECT_EQ(row.screens.back().cells(48, 2, 8), "F1-Help");
  EXPECT_EQ(row.screens.back().attribute(4, 48), 0x0F) << "F1 lit on the function-key row";
}

// The questions' keys, and the settings that skip them.
TEST_F(HelpClaimsOfTheScreens, QuestionsTakeTheirAnswerFromOneKey) {
  const std::string help = help_words();
  for (const char* claim :
       {"a question takes its answer from that key: Y (or Enter when leaving or loading) is yes.",
        "Saving takes every key but N and Esc as yes.",
        "The settings \"Prompt on save\" and \"Prompt on exit\" set to N skip these questions."}) {
    EXPECT_NE(help.find(claim), std::string::npos) << claim;
  }
  // The object editor saves under the name typed in the chooser, with the extension of object
  // files.
  const fs::path saved = work / "NEW.WBJ";
  const auto save_answered = [&](const std::string& answer) {
    // Whatever an earlier answer saved is removed first, so each answer is judged by its own file.
    // The run may end inside the editor, since the answer has taken effect by then.
    fs::remove(saved);
    const korvand::testing::EditorRun shown =
        run(run_object_editor, "type new\nkey enter\nkey f2\n" + answer);
    EXPECT_TRUE(shown.showed("Save NEW ? (Y/N)")) << answer;
    return fs::exists(saved);
  };
  EXPECT_TRUE(save_answered("type y\n"));
  EXPECT_TRUE(save_answered("type x\n"));
  EXPECT_TRUE(save_answered("key enter\n"));
  EXPECT_FALSE(save_answered("type n\n"));
  EXPECT_FALSE(save_answered("key esc\n"));

  // Leaving is stricter than saving: an x saves a document but does not end the program.
  EXPECT_TRUE(menu("key esc\ntype y\n").left);
  EXPECT_TRUE(menu("key esc\nkey enter\n").left) << "Enter when leaving";
  EXPECT_FALSE(menu("key esc\ntype x\n").left);

  // With both prompts off the same keys must work with no answer behind them. A question still
  // shown would leave the file unwritten or the menu open.
  environment::set_setting(environment, environment::Setting::prompt_on_save, "N");
  environment::set_setting(environment, environment::Setting::prompt_on_exit, "N");
  fs::remove(saved);
  const korvand::testing::EditorRun quiet = run(run_object_editor, "type new\nkey enter\nkey f2\n");
  EXPECT_FALSE(quiet.showed("Save NEW ? (Y/N)"));
  EXPECT_TRUE(fs::exists(saved));
  const korvand::testing::EditorRun leaving = menu("key esc\n");
  EXPECT_TRUE(leaving.left);
  EXPECT_FALSE(leaving.showed("Exit KORVAND 3D ? (Y/N)"));
}

// Each editor's function keys, as the help lists them, on its key row.
TEST_F(HelpClaimsOfTheScreens, EditorFunctionKeys) {
  using Editor = void (*)(textui::Console&, environment::Environment&);
  // Pairs the sentence of the help with the labels on the screen, because the two are worded
  // differently: the key F7 is Compile in the help and Execute on the row, and F10 to F12 share
  // one label.
  struct Case {
    const char* claim;
    Editor editor;
    std::vector<std::string> keys;  // on row 48
  };
  const Case cases[] = {
      {"F2 Save F5 Syntax check F6 Execute (draws the object) F9 Display the stored picture F10 "
       "colour chart of the object F11 its chart to the system F12 the system chart to the object",
       run_object_editor,
       {"F2-Save", "F5-Syntax", "F6-Execute", "F9-Display", "F10/11/12-Colorchart/save/load"}},
      {"F2 Save F5 Syntax check F7 Compile F10 F11 F12 as above",
       run_animation_editor,
       {"F2-Save", "F5-Syntax", "F7-Execute", "F10/11/12-Colorchart/save/load"}},
      {"Video frame editor: name, descriptions, the frame details. F2 Save F8 Execute",
       run_frame_editor,
       {"F2-Save", "F8-Execute"}},
  };
  const std::string help = help_words();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.claim);
    EXPECT_NE(help.find(c.claim), std::string::npos) << "the help no longer says it";
    const korvand::testing::EditorRun shown = run(c.editor, "type new\nkey enter\n");
    ASSERT_FALSE(shown.screens.empty());
    // The last screen kept is the editor itself, after the name was entered in the chooser.
    // Searching the whole row leaves the place of each label open.
    const std::string row = shown.screens.back().row(48);
    for (const std::string& key : c.keys) EXPECT_NE(row.find(key), std::string::npos) << row;
  }
}

// Camera and light details, run on one frame.
using runners::testing::FrameFixture;

struct Camera {
  // Holds the view as the lines left it, together with the first pixel, which tells what became of
  // the old picture.
  std::string message;  // empty when the lines ran through
  render::CameraView view;
  std::uint8_t first_pixel = 0;
};

Camera run_camera(const Lines& lines) {
  FrameFixture f;
  // The colour 3 must be gone after the camera details; the first claim below relies on it.
  f.target->screen.fill(3);  // what an earlier frame left
  f.camera(lines);
  return {f.channel.pending ? f.draw_state.line_message : "", f.camera_view, f.target->screen[0]};
}

// Where a world point lies seen from the camera that the lines place.
render::Point3 seen_from_camera(const Lines& camera, render::Point3 world) {
  // Uses the function that places lamps for this, since it turns a world point into the camera's
  // own axes: x to the side, y up or down, z straight ahead.
  const render::LightSource seen = render::light_position(world, run_camera(camera).view, 4.0f);
  return {seen.x, seen.y, seen.z};
}

void expect_point(render::Point3 point, render::Point3 expected) {
  // The camera's axes come from square roots and divisions, so the points are compared within
  // 0.0001.
  EXPECT_NEAR(point.x, expected.x, 1e-4f);
  EXPECT_NEAR(point.y, expected.y, 1e-4f);
  EXPECT_NEAR(point.z, expected.z, 1e-4f);
}

// Both parts are needed, because lines that failed may still leave the pixel as it was drawn.
struct Lit {
  int colour = 0;       // of the middle pixel after the light details
  std::string message;  // empty when they ran through
};

constexpr int middle = 100 * 320 + 160;  // straight ahead of the camera

// A patch of 5 x 5 pixels in the middle of the picture, 10 away from the camera, lit by the
// light details. It faces the camera, or with slant turns away to the right by that much depth
// a column.
Lit light_patch(int colour, int luster, const Lines& light, float slant = 0.0f) {
  FrameFixture f;
  // No camera details are run here, so the scales have to be set by hand before the light can work
  // out where a pixel lies.
  render::set_camera_scales(f.camera_view, render::default_focus, render::default_aspect);
  // The middle pixel needs neighbours on each side, since their depths tell which way the surface
  // faces.
  for (int row = -2; row <= 2; ++row) {
    for (int column = -2; column <= 2; ++column) {
      // With a slant of 0.5 the five columns lie at depths 9, 9.5, 10, 10.5 and 11; with 0 all are
      // at 10 and the patch faces the camera.
      render::detail::plot_pixel(
          *f.target, middle + row * 320 + column, 10.0f + slant * static_cast<float>(column),
          {static_cast<std::uint8_t>(colour), static_cast<std::uint8_t>(luster)});
    }
  }
  f.light(light);
  return {f.target->screen[middle], f.channel.pending ? f.draw_state.line_message : ""};
}

// For lines that must be correct: the message is checked here, so a claim can compare the colour
// alone. Luster 1 is the default, plain light without highlights.
int lit(int colour, const Lines& light, int luster = 1) {
  const Lit result = light_patch(colour, luster, light);
  EXPECT_EQ(result.message, "");
  return result.colour;
}

// The shade arithmetic is the same in many of these: colour 40 is group 2, shade 8, and group 2
// runs from 32 to 47. A lamp straight ahead counts with its full intensity, so expected colours
// follow from the total alone.
const Claim camera_and_light_claims[] = {
    {"The camera details run first in every frame: they clear the picture and set the view.",
     [] { EXPECT_EQ(run_camera({"A = 1"}).first_pixel, 0); }},
    {"POSITION x, y, z where the camera stands",
     [] {
       // Seen from the camera, the place where it stands is the origin, whatever direction it
       // looks in.
       expect_point(seen_from_camera({"POSITION 3, 4, -5"}, {3, 4, -5}), {0, 0, 0});
     }},
    {"DIRECTION x, y, z the point it looks at",
     [] {
       // 10 away, straight ahead.
       expect_point(seen_from_camera({"POSITION 0, 0, -10", "DIRECTION 6, 0, -2"}, {6, 0, -2}),
                    {0, 0, 10});
     }},
    {"in camera details, where the camera stands",
     [] {
       // DISPLACE hands the position back in A, B and C, packed as 3 * 100 + 4 * 10 - 5 = 335.
       FrameFixture f;
       f.camera({"POSITION 3, 4, -5", "DISPLACE A, B, C", "SET SPOT = A * 100 + B * 10 + C"});
       EXPECT_EQ(f.global("SPOT"), 335.0f);
     }},
    {"FOCUS a the view angle, above 0 and below 180° (default 0.6, about 34°): \"Focus 0 to "
     "180°\"",
     [] {
       EXPECT_EQ(std::lround(0.6 * 180 / std::numbers::pi), 34);
       // The angle is given in radians and half of it lies on each side of the middle: half of 320
       // pixels is 160, so the scale is 160 / tan(0.3). At 90° the half angle is 45°, its tangent
       // 1 and the scale 160.
       EXPECT_NEAR(run_camera({}).view.scale_x, 160.0f / std::tan(0.3f), 1e-3f);
       const std::string refused = "Focus 0 to 180\xF8";
       // Both ends are refused and a value just inside each is accepted.
       EXPECT_EQ(run_camera({"FOCUS 0"}).message, refused);
       EXPECT_EQ(run_camera({"FOCUS 0.001"}).message, "");
       EXPECT_EQ(run_camera({"FOCUS 179.9\xF8"}).message, "");
       EXPECT_EQ(run_camera({"FOCUS 180\xF8"}).message, refused);
       EXPECT_NEAR(run_camera({"FOCUS 90\xF8"}).view.scale_x, 160.0f, 1e-3f) << "the view angle";
     }},
    {"ASPECT r the height scale, above 0 (default 0.8): \"Aspect ratio minimum 0\"",
     [] {
       // The height scale is the width scale times the ratio, so ASPECT 1 makes them equal.
       const Camera plain = run_camera({});
       EXPECT_FLOAT_EQ(plain.view.scale_y, 0.8f * plain.view.scale_x);
       const Camera square = run_camera({"ASPECT 1"});
       EXPECT_FLOAT_EQ(square.view.scale_y, square.view.scale_x);
       EXPECT_EQ(run_camera({"ASPECT 0.01"}).message, "");
       EXPECT_EQ(run_camera({"ASPECT 0"}).message, "Aspect ratio minimum 0");
     }},
    {"SCREEN c the background colour (frame details too)",
     [] { EXPECT_EQ(run_camera({"SCREEN 40"}).first_pixel, 40); }},
    {"Without camera details an object or animation cannot run.",
     [] {
       // The object is complete but for its camera lines, so adding one line must clear the
       // message. The part and the action details are there to keep other findings away.
       documents::ObjectDocument object = documents::new_object_document("TOY", {});
       object.parts.emplace_back();
       documents::set_field(object.parts.back().name, "BODY");
       object.parts.back().lines = {"PLOT 0, 0, 0"};
       object.action_lines = {"COMPILE"};
       EXPECT_EQ(documents::check_object_document(object).message, "No camera details");
       object.camera_lines = {"FOCUS 0.5"};
       EXPECT_EQ(documents::check_object_document(object).message, "");
       documents::AnimationDocument animation;
       animation.objects.emplace_back();
       documents::set_field(animation.objects.back().name, "TOY");
       animation.objects.back().lines = {"COMPILE"};
       documents::set_field(animation.frame_count, "1");
       EXPECT_EQ(documents::check_animation_document(animation, ".").message, "No camera details");
     }},
    // Action details.
    {"COMPILE draws all parts of the object, in order, up to the first divider part COMPILE "
     "\"NA\" draws the parts whose names begin with NA; none such gives \"Object part not "
     "defined\"",
     [] {
       // Each part draws one pixel of its own, so the string shows which parts ran: an x for a
       // drawn pixel, in the order BODY, BOOT, BOW. The third part is a divider without lines.
       const auto drawn = [](const Lines& action) {
         FrameFixture f;
         f.object.parts = {{"BODY", {"PIXEL 0, 0 = 5"}},
                           {"BOOT", {"PIXEL 1, 0 = 6"}},
                           {"\xC4\xC4\xC4", {}},
                           {"BOW", {"PIXEL 2, 0 = 7"}}};
         f.action(action);
         std::string shown;
         for (int x = 0; x < 3; ++x) shown += f.pixel(x, 0) ? 'x' : '.';
         return shown + (f.channel.pending ? " " + f.draw_state.line_message : "");
       };
       // The plain COMPILE stops at the divider, so BOW is missing. BO is the start of all three
       // names; OD occurs inside BODY but at no start, so it counts as not found.
       EXPECT_EQ(drawn({"COMPILE"}), "xx.");
       EXPECT_EQ(drawn({"COMPILE \"BO\""}), "xxx") << "dividers only end a plain COMPILE";
       EXPECT_EQ(drawn({"COMPILE \"BOD\""}), "x..");
       EXPECT_EQ(drawn({"COMPILE \"OD\""}), "... Object part not defined");
     }},
    {"GAPFILL fills the one-pixel holes between the pixels drawn so far (a hole takes the "
     "colour of its left neighbour, or of the pixel above when only those above and below are "
     "drawn)",
     [] {
       // Rows here count from the top, as the depth and picture arrays do.
       FrameFixture f;
       const auto at = [](int x, int row) { return row * 320 + x; };
       render::detail::plot_pixel(*f.target, at(100, 100), 5.0f, {40, 1});
       render::detail::plot_pixel(*f.target, at(102, 100), 5.0f, {50, 1});
       render::detail::plot_pixel(*f.target, at(200, 50), 5.0f, {60, 1});
       render::detail::plot_pixel(*f.target, at(200, 52), 5.0f, {70, 1});
       render::detail::plot_pixel(*f.target, at(10, 10), 5.0f, {80, 1});
       render::detail::plot_pixel(*f.target, at(13, 10), 5.0f, {90, 1});
       f.action({"GAPFILL"});
       // The hole at column 101 lies between 40 and 50 and takes the left one. The hole at row 51
       // has neighbours only above and below, 60 and 70, and takes the one above.
       EXPECT_EQ(f.target->screen[at(101, 100)], 40);
       EXPECT_EQ(f.target->screen[at(200, 51)], 60);
       EXPECT_EQ(f.target->screen[at(11, 10)], 0) << "a hole of two stays";
     }},
    {"Frame k (from 0) has TIME = Starting time + k x Time increment, COUNT = k, INC = Time "
     "increment. \"Starting time\" 1, \"Time increment\" 0.5 and \"Number of frames\" 3 make "
     "frames at the times 1, 1.5 and 2.",
     [] {
       // The object, video and work files all go into one folder, so a single removal clears them.
       const fs::path root =
           fs::temp_directory_path() / ("korvand-help-compile-" + std::to_string(getpid()));
       const runners::CompileDirectories directories = {root, root, root};
       fs::create_directories(root);
       documents::ObjectDocument object = documents::new_object_document("MARK", {});
       object.parts.emplace_back();
       documents::set_field(object.parts.back().name, "DOTS");
       // The three values are drawn as colours, with the times and the increment multiplied by ten
       // to keep the half.
       object.parts.back().lines = {"PIXEL 0, 0 = TIME * 10", "PIXEL 1, 0 = COUNT",
                                    "PIXEL 2, 0 = INC * 10"};
       const std::vector<std::uint8_t> bytes = documents::encode_object_file(object);
       std::ofstream(root / "MARK.WBJ", std::ios::binary)
           .write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
       runners::AnimationJob job;
       documents::set_field(job.video_name, "TIMES");
       job.objects = {{"MARK", {"COMPILE"}}};
       job.start_time = 1.0f;
       job.increment = 0.5f;
       job.frames = 3;
       FrameFixture f;
       runners::CompileHooks hooks;
       // A clock that stands still is enough, since nothing here depends on how long the frames
       // take.
       hooks.milliseconds = [] { return std::uint64_t{0}; };
       std::vector<std::vector<int>> marks;
       hooks.frame_drawn = [&](int, const render::Screen& screen) {
         // Pixels 0, 1 and 2 of the bottom row, which is row 199 in the array.
         marks.push_back({screen[199 * 320], screen[199 * 320 + 1], screen[199 * 320 + 2]});
       };
       runners::compile_frames(job, {}, directories, f.environment, f.draw_state, f.channel, hooks);
       // Frame 0 has TIME 1 and gives 10, 0, 5; the next two add 0.5 each, so 15 and 20, while
       // COUNT goes up by one and INC stays.
       EXPECT_EQ(marks, (std::vector<std::vector<int>>{{10, 0, 5}, {15, 1, 5}, {20, 2, 5}}));
       fs::remove_all(root);
     }},
    // The light.
    {"For every drawn pixel with luster 1 or 2 the light details run and add up a total; the "
     "total moves the pixel's shade within its colour group.",
     [] {
       // AMBIENCE gives the total directly. Luster 0 ignores it; for luster 1 and 2 a total of 2
       // goes to the top of the group, 47, and 0 to its bottom, 32.
       EXPECT_EQ(light_patch(40, 0, {"AMBIENCE 2"}).colour, 40) << "luster 0: as drawn";
       EXPECT_EQ(light_patch(40, 1, {"AMBIENCE 2"}).colour, 47);
       EXPECT_EQ(light_patch(40, 2, {"AMBIENCE 2"}).colour, 47);
       EXPECT_EQ(light_patch(40, 2, {"AMBIENCE 0"}).colour, 32);
     }},
    {"Without light details the picture stays as drawn.",
     [] {
       FrameFixture f;
       runners::DisplayJob job;
       // A square of four corners, large enough to cover the middle of the picture five units in
       // front of the camera.
       job.object.parts = {{"BODY",
                            {"COLOR 40", "LUSTER 1",
                             "POLYGON -1, -1, 0 : 1, -1, 0 : 1, "
                             "1, 0 : -1, 1, 0"}}};
       job.action_lines = {"COMPILE"};
       job.camera_lines = {"POSITION 0, 0, -5"};
       // The job is read again at every call, and each call has a new drawing state, so the two
       // pictures differ by the light lines alone.
       const auto picture = [&] {
         language::DrawState state;
         return runners::display_picture(job, f.environment, state, f.channel,
                                         [] { return std::uint64_t{0}; })
             .screen[middle];
       };
       EXPECT_EQ(picture(), 40);
       job.light_lines = {"AMBIENCE 0"};
       EXPECT_EQ(picture(), 32) << "the same picture with light details";
     }},
    {"AMBIENCE a adds a to the total, whatever the surface",
     [] {
       // Half of shade 8 is 4, so the colour is 36. Two lines of 0.25 add up to the same total.
       EXPECT_EQ(lit(40, {"AMBIENCE 0.5"}), 36);
       EXPECT_EQ(lit(40, {"AMBIENCE 0.25", "AMBIENCE 0.25"}), 36);
       // A slant would weaken a lamp, so an unchanged 36 shows that the ambience ignores the
       // angle.
       EXPECT_EQ(light_patch(40, 1, {"AMBIENCE 0.5"}, 0.5f).colour, 36) << "turned away";
     }},
    {"INTENSITY i the strength of the lights that follow (default 1)",
     [] {
       // INTENSITY acts like a setting that later LIGHT lines read, so its place among the lines
       // counts: behind the lamp it changes nothing.
       EXPECT_EQ(lit(40, {"LIGHT CAMERA"}), 40) << "a total of 1";
       EXPECT_EQ(lit(40, {"INTENSITY 0.5", "LIGHT CAMERA"}), 36);
       EXPECT_EQ(lit(40, {"LIGHT CAMERA", "INTENSITY 0"}), 40) << "only the lights after it";
       EXPECT_EQ(lit(40, {"INTENSITY 0.5", "AMBIENCE 1"}), 40) << "not the ambience";
     }},
    {"LIGHT x, y, z adds intensity x the light of a lamp at (x, y, z) LIGHT CAMERA the same "
     "for a lamp at the camera",
     [] {
       // No camera details ran, so the camera is at the origin and a lamp there shines straight
       // onto the patch.
       EXPECT_EQ(lit(40, {"LIGHT 0, 0, 0"}), 40) << "the camera stands at the origin";
       EXPECT_EQ(lit(40, {"INTENSITY 0.5", "LIGHT 0, 0, 0"}), 36);
       // Seen from a camera elsewhere, a lamp where it stands is the lamp at the camera.
       FrameFixture f;
       f.camera({"POSITION 3, 4, -5"});
       // Three rows of five pixels give the middle one neighbours in every direction.
       for (int column = -2; column <= 2; ++column) {
         render::detail::plot_pixel(*f.target, middle + column, 10.0f, {40, 1});
         render::detail::plot_pixel(*f.target, middle - 320 + column, 10.0f, {40, 1});
         render::detail::plot_pixel(*f.target, middle + 320 + column, 10.0f, {40, 1});
       }
       // Each lamp gives 0.5 if both stand at the camera, so the total is 1 and the colour stays.
       // A lamp put anywhere else would make it darker.
       f.light({"INTENSITY 0.5", "LIGHT 3, 4, -5", "LIGHT CAMERA"});
       EXPECT_EQ(f.target->screen[middle], 40);
     }},
    {"Every lamp gives a pixel cos α, α the angle between the surface's normal and the way to "
     "the lamp (0 when the lamp is behind it).",
     [] {
       // The patch lies 10 ahead: a lamp 10 to the side at the camera's depth is 45° off.
       EXPECT_EQ(lit(47, {"LIGHT 10, 0, 0"}), 32 + 11) << "15 x cos 45° = 10.6, rounded up";
       // A lamp at depth 20 lies beyond the patch at depth 10, so it lights the back and adds
       // nothing.
       EXPECT_EQ(lit(47, {"LIGHT 0, 0, 20"}), 32) << "behind the surface";
     }},
    {"SPECULAR s sharper highlights on luster 2: the exponent is 4 x s (default 4, as SPECULAR "
     "1)",
     [] {
       // Lamp 45° off a surface seen straight on: cos 45° = 0.707 and the highlight
       // 1 / (π/4 + 1)^exponent; shade 8 goes to 8 x total below 1, 8 + 7 x (total - 1) above.
       EXPECT_EQ(lit(40, {"LIGHT 10, 0, 0"}, 2), 32 + 7) << "0.707 + 0.098";
       // A broken shade goes up to the next whole one. The total 0.805 gives 8 * 0.805 = 6.44, so
       // 7; with SPECULAR 0.5 the total is 1.021 and 8 + 7 * 0.021 = 8.15 gives 9.
       EXPECT_EQ(lit(40, {"SPECULAR 1", "LIGHT 10, 0, 0"}, 2), 32 + 7);
       EXPECT_EQ(lit(40, {"SPECULAR 2", "LIGHT 10, 0, 0"}, 2), 32 + 6) << "0.707 + 0.010";
       EXPECT_EQ(lit(40, {"SPECULAR 0.5", "LIGHT 10, 0, 0"}, 2), 32 + 9) << "0.707 + 0.314";
       EXPECT_EQ(lit(40, {"SPECULAR 2", "LIGHT 10, 0, 0"}, 1), 32 + 6) << "luster 1: none";
       EXPECT_EQ(lit(40, {"SPECULAR 0", "LIGHT 10, 0, 0"}, 1), 32 + 6);
     }},
    {"RADIAL r the light falls off with distance: times (r / D)² at distance D; 0 (the "
     "default) for no fall-off",
     [] {
       // The patch is 10 away, so RADIAL 6 gives (6 / 10)² = 0.36 and 8 * 0.36 = 2.88 goes up to
       // shade 3. RADIAL 20 gives a total of 4, which is past 2 and so stops at shade 15.
       EXPECT_EQ(lit(40, {"RADIAL 6", "LIGHT CAMERA"}), 35) << "10 away: 8 x 0.36";
       EXPECT_EQ(lit(40, {"RADIAL 20", "LIGHT CAMERA"}), 47) << "four times";
       EXPECT_EQ(lit(40, {"RADIAL 10", "LIGHT CAMERA"}), 40);
       EXPECT_EQ(lit(40, {"RADIAL 0", "LIGHT CAMERA"}), 40);
       EXPECT_EQ(lit(40, {"RADIAL 5", "AMBIENCE 1"}), 40) << "a lamp's light only";
     }},
    {"None of the four numbers may be negative (\"Ambience minimum 0\" ...).",
     [] {
       // Each statement is tried just below zero and at zero, so the limit itself has to be
       // accepted.
       const std::pair<const char*, const char*> refusals[] = {{"AMBIENCE", "Ambience minimum 0"},
                                                               {"INTENSITY", "Intensity minimum 0"},
                                                               {"SPECULAR", "Specular minimum 0"},
                                                               {"RADIAL", "Radial minimum 0"}};
       for (const auto& [statement, message] : refusals) {
         EXPECT_EQ(light_patch(40, 1, {std::string(statement) + " -0.1"}).message, message);
         EXPECT_EQ(light_patch(40, 1, {std::string(statement) + " 0"}).message, "");
       }
     }},
    {"total 0 shade 0, the darkest of the group total 1 the shade as drawn total 2 shade 15, "
     "the brightest",
     [] {
       // One dark and one bright colour of group 2, shades 3 and 12, must meet at the same ends. A
       // total of 3 must not run over into the next group.
       for (const int colour : {35, 44}) {
         EXPECT_EQ(lit(colour, {"AMBIENCE 0"}), 32);
         EXPECT_EQ(lit(colour, {"AMBIENCE 1"}), colour);
         EXPECT_EQ(lit(colour, {"AMBIENCE 2"}), 47);
         EXPECT_EQ(lit(colour, {"AMBIENCE 3"}), 47);
       }
     }},
    {"shade 0 with total 1.5 becomes 8, shade 10 with total 0.55 becomes 6.",
     [] {
       // Above 1 the shade moves towards 15: from 0 by 15 * 0.5 = 7.5, which goes up to 8. Below 1
       // it is multiplied: 10 * 0.55 = 5.5 goes up to 6.
       EXPECT_EQ(lit(32, {"AMBIENCE 1.5"}), 40);
       EXPECT_EQ(lit(42, {"AMBIENCE 0.55"}), 38);
     }},
    {"AMBIENCE 0.3 and INTENSITY 0.7 with LIGHT CAMERA leave a surface that faces the camera "
     "exactly as drawn, and darken it as it turns away.",
     [] {
       const Lines light = {"AMBIENCE 0.3", "INTENSITY 0.7", "LIGHT CAMERA"};
       // Facing the lamp, the two parts add up to a total of 1, the shade as drawn.
       EXPECT_EQ(lit(40, light), 40);
       const int turned = light_patch(40, 1, light, 0.02f).colour;
       const int further = light_patch(40, 1, light, 0.05f).colour;
       EXPECT_LT(turned, 40);
       EXPECT_LT(further, turned);
       // With the lamp gone entirely 8 * 0.3 = 2.4 would be left, which goes up to shade 3, so 35
       // is the darkest possible here.
       EXPECT_GE(further, 32 + 3) << "the ambience stays";
     }},
};

TEST(HelpClaims, CameraActionAndLightDetails) {
  const std::string help = help_words();
  for (const Claim& claim : camera_and_light_claims) {
    SCOPED_TRACE(claim.text);
    EXPECT_NE(help.find(claim.text), std::string::npos) << "the help no longer says it";
    claim.holds();
  }
}

// The colour chart editor: what a key script leaves.
struct Charted {
  // Holds the chart before and after, so that a claim can also show that nothing else changed.
  int chosen = 0;  // the colour the editor returned
  environment::ColorChart before{};
  environment::ColorChart after{};
  bool saved = true;
  int next_start = 0;  // the colour the next call starts on
};

Charted edit_chart(int start, const std::string& keys) {
  Charted result;
  for (int i = 0; i < 256; ++i) {  // every entry different and away from 0 and 63
    // Staying off both ends means that one plus or minus changes any part of any colour. Red
    // counts from 1 to 61 and starts again, so colour 40 has red 41.
    result.before[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(1 + i % 61),
                                                  static_cast<std::uint8_t>(1 + i / 5 % 61),
                                                  static_cast<std::uint8_t>(62 - i % 53)};
  }
  result.after = result.before;
  // The added enter ends the first call and the esc the second. When a script leaves by itself,
  // the added enter ends the second call instead and the esc is not used.
  korvand::testing::RecordingMachine machine(keys + "key enter\nkey esc\n");
  textui::Console console(machine);
  // The editor starts on the remembered selection, so the start colour is put there: 40 is group 2
  // and shade 8, which is row 7 counted from the top.
  console.remembered.chart_group = start / 16;
  console.remembered.chart_row = 15 - start % 16;
  video::set_graphics_mode(machine.video(), result.after);
  result.chosen = colorchart::edit_color_chart(console, result.after, result.saved);
  // The second call has no keys of its own and so returns the colour it started on. It gets a flag
  // of its own to keep the first call's saved untouched.
  bool unused = true;
  result.next_start = colorchart::edit_color_chart(console, result.after, unused);
  return result;
}

// Entries at and from first that the edit changed.
std::vector<int> changed(const Charted& edit) {
  std::vector<int> colours;
  for (int i = 0; i < 256; ++i) {
    // Compares all 256 entries, so a key that reached a colour it should not touch shows up as an
    // extra number.
    if (edit.after[static_cast<std::size_t>(i)] != edit.before[static_cast<std::size_t>(i)]) {
      colours.push_back(i);
    }
  }
  return colours;
}

bool swapped(const Charted& edit, int a, int b) {
  // Both directions are compared, since a copy from one to the other would pass half of the test.
  return edit.after[static_cast<std::size_t>(a)] == edit.before[static_cast<std::size_t>(b)] &&
         edit.after[static_cast<std::size_t>(b)] == edit.before[static_cast<std::size_t>(a)];
}

const Claim colour_chart_claims[] = {
    {"← → Home End choose the group",
     [] {
       // A group is 16 colours wide, so a step moves from 40 to 56 or 24. Home and End keep shade
       // 8: group 0 gives 8 and group 15 gives 248, where another step to the right changes
       // nothing.
       EXPECT_EQ(edit_chart(40, "key right\n").chosen, 56);
       EXPECT_EQ(edit_chart(40, "key left\n").chosen, 24);
       EXPECT_EQ(edit_chart(40, "key home\n").chosen, 8);
       EXPECT_EQ(edit_chart(40, "key end\n").chosen, 248);
       EXPECT_EQ(edit_chart(248, "key right\n").chosen, 248);
       EXPECT_TRUE(changed(edit_chart(40, "key right\nkey left\n")).empty());
     }},
    {"↑ ↓ PgUp PgDn choose the shade",
     [] {
       // Up means brighter: shade 8 becomes 9, and PgUp goes to shade 15, colour 47. PgDn goes to
       // shade 0, colour 32.
       EXPECT_EQ(edit_chart(40, "key up\n").chosen, 41);
       EXPECT_EQ(edit_chart(40, "key down\n").chosen, 39);
       EXPECT_EQ(edit_chart(40, "key pgup\n").chosen, 47);
       EXPECT_EQ(edit_chart(40, "key pgdn\n").chosen, 32);
     }},
    {"R G B then + - raise or lower red, green or blue (0 to 63)",
     [] {
       // The letter chooses the part and the signs then change it, each by one. Capital and small
       // letters both work.
       const Charted red = edit_chart(40, "type R+\n");
       EXPECT_EQ(red.after[40].red, red.before[40].red + 1);
       const Charted green = edit_chart(40, "type g-\n");
       EXPECT_EQ(green.after[40].green, green.before[40].green - 1);
       const Charted blue = edit_chart(40, "type b++\n");
       EXPECT_EQ(blue.after[40].blue, blue.before[40].blue + 2);
       EXPECT_EQ(changed(blue), std::vector<int>{40});
       std::string many = "type R";
       // Seventy steps are more than the whole range of 63, so the value must stop at the end from
       // any start.
       many += std::string(70, '+');
       EXPECT_EQ(edit_chart(40, many + "\n").after[40].red, 63);
       // "type R" is six characters long, so the seventy signs behind it are exchanged and the
       // rest of the script stays.
       many.replace(6, 70, std::string(70, '-'));
       EXPECT_EQ(edit_chart(40, many + "\n").after[40].red, 0);
     }},
    {"Ctrl-← Ctrl-→ swap the group with its neighbour",
     [] {
       // The whole group of 16 shades changes places with its neighbour: 32 to 47 with 16 to 31.
       // The selection follows, so the same colour is still selected at its new number.
       const Charted left = edit_chart(40, "key ctrl-left\n");
       EXPECT_EQ(left.chosen, 24) << "the selection goes with the group";
       for (int shade = 0; shade < 16; ++shade) EXPECT_TRUE(swapped(left, 16 + shade, 32 + shade));
       const Charted right = edit_chart(40, "key ctrl-right\n");
       EXPECT_EQ(right.chosen, 56);
       for (int shade = 0; shade < 16; ++shade) EXPECT_TRUE(swapped(right, 48 + shade, 32 + shade));
     }},
    {"Ctrl-↑ Ctrl-↓ swap the shade with its neighbour",
     [] {
       // Only the two shades may differ afterwards, and the selection goes along with the moved
       // colour.
       const Charted up = edit_chart(40, "key ctrl-up\n");
       EXPECT_EQ(up.chosen, 41);
       EXPECT_TRUE(swapped(up, 40, 41));
       EXPECT_EQ(changed(up), (std::vector<int>{40, 41}));
       const Charted down = edit_chart(40, "key ctrl-down\n");
       EXPECT_EQ(down.chosen, 39);
       EXPECT_TRUE(swapped(down, 39, 40));
     }},
    {"Ctrl-PgDn Ctrl-PgUp ramp from shade 0 up to it, from it up to 15",
     [] {
       // Red of shade 0 is 33, of shade 8 it is 41, of shade 15 it is 48 (1 + colour % 61).
       const Charted low = edit_chart(40, "type R+++++++++++++++\nkey ctrl-pgdn\n");
       // The fifteen plus signs raise red from 41 to 56. The ramp would otherwise be invisible,
       // because the chart already rises by one from shade to shade.
       EXPECT_EQ(low.after[40].red, 41 + 15);
       for (int shade = 1; shade < 8; ++shade) {
         // Shade 0 has red 33, and the 23 up to 56 are spread over eight steps in whole numbers:
         // shade 4 gives 33 + 4 * 23 / 8 = 33 + 11 = 44.
         EXPECT_EQ(low.after[static_cast<std::size_t>(32 + shade)].red, 33 + shade * (56 - 33) / 8)
             << shade;
       }
       EXPECT_EQ(low.after[32], low.before[32]) << "the end colours stay";
       for (int shade = 9; shade < 16; ++shade) {
         EXPECT_EQ(low.after[static_cast<std::size_t>(32 + shade)],
                   low.before[static_cast<std::size_t>(32 + shade)]);
       }
       const Charted high = edit_chart(40, "type R+++++++++++++++\nkey ctrl-pgup\n");
       for (int shade = 9; shade < 15; ++shade) {
         // Here the ramp falls from 56 at shade 8 to 48 at shade 15, seven steps. Division drops
         // the fraction towards zero: shade 12 gives -32 / 7 = -4, so 52.
         EXPECT_EQ(high.after[static_cast<std::size_t>(32 + shade)].red,
                   (48 - 56) * (shade - 8) / 7 + 56)
             << shade;
       }
       EXPECT_EQ(high.after[47], high.before[47]);
       EXPECT_EQ(high.after[39], high.before[39]) << "below it nothing";
     }},
    {"Enter, Esc leave; the selected colour is the result",
     [] {
       // Both keys return the selected colour, so Esc does not take the selection back.
       EXPECT_EQ(edit_chart(40, "key up\nkey enter\n").chosen, 41);
       EXPECT_EQ(edit_chart(40, "key up\nkey esc\n").chosen, 41);
     }},
    {"Group 0, the colours of the system's own texts and frames, never moves, and colours 0 and "
     "15 cannot be changed.",
     [] {
       // The scripts try group 0 from inside and group 1 from beside it, then change or swap
       // colours 0 and 15, each from itself and from its neighbour.
       for (const auto& [start, keys] :
            std::vector<std::pair<int, std::string>>{{8, "key ctrl-right\n"},
                                                     {24, "key ctrl-left\n"},
                                                     {15, "type R+G-B+\n"},
                                                     {0, "type R+G-B+\n"},
                                                     {14, "key ctrl-up\n"},
                                                     {1, "key ctrl-down\n"},
                                                     {15, "key ctrl-down\n"},
                                                     {0, "key ctrl-up\n"}}) {
         const Charted edit = edit_chart(start, keys);
         EXPECT_EQ(edit.after[0], edit.before[0]) << keys;
         EXPECT_EQ(edit.after[15], edit.before[15]) << keys;
         for (int colour = 0; colour < 16; ++colour) {
           // Had the groups been swapped, colour k would hold what colour k + 16 held. The two
           // always differ at the start, since their reds are 16 apart.
           EXPECT_NE(edit.after[static_cast<std::size_t>(colour)],
                     edit.before[static_cast<std::size_t>(colour + 16)])
               << "group 0 stays in place: " << keys;
         }
       }
       // Ramps in group 0 keep their end colours 0 and 15 too.
       const Charted ramp = edit_chart(15, "key ctrl-pgdn\n");
       EXPECT_EQ(ramp.after[0], ramp.before[0]);
       EXPECT_EQ(ramp.after[15], ramp.before[15]);
     }},
    {"Every change marks the document as changed; the selection stays for the next call.",
     [] {
       // Changing a part and swapping both clear the flag. Moving the selection or choosing a part
       // with R alone leaves it set.
       EXPECT_FALSE(edit_chart(40, "type R+\n").saved);
       EXPECT_FALSE(edit_chart(40, "key ctrl-up\n").saved);
       EXPECT_TRUE(edit_chart(40, "key up\nkey right\ntype R\n").saved);
       // One shade up and one group to the right: 40 + 1 + 16 = 57, read from where the second
       // call starts.
       EXPECT_EQ(edit_chart(40, "key up\nkey right\n").next_start, 57);
     }},
};

TEST(HelpClaims, ColourChartKeys) {
  const std::string help = help_words();
  EXPECT_NE(help.find("Shows the 16 groups of 16 shades (section P)."), std::string::npos);
  for (const Claim& claim : colour_chart_claims) {
    SCOPED_TRACE(claim.text);
    EXPECT_NE(help.find(claim.text), std::string::npos) << "the help no longer says it";
    claim.holds();
  }
}

// Video playback from the main menu, on a film in a video directory of its own whose frame k
// is the solid colour k + 1.
class Playback {
 public:
  // Builds the film file before any playback. The member directory_ already has its value here,
  // because members are set up before the body runs.
  explicit Playback(int frames, int speed) {
    // The name depends on the process alone, so two objects alive at once share this folder:
    // making the second one replaces the film of the first, which must not be played after that.
    fs::remove_all(directory_);
    fs::create_directories(directory_ / "MOVIES");
    environment_.start_directory = directory_;
    environment_.current_directory = directory_;
    environment::set_directory(environment_.video_directory, "C:\\MOVIES");
    // The top line is written in the "Object color" setting. It is set to 255, which no frame uses
    // as its ground, so the text can be read back from the pixels.
    environment::set_setting(environment_, environment::Setting::object_color,
                             std::to_string(info_colour));
    environment::set_setting(environment_, environment::Setting::playback_speed,
                             std::to_string(speed));
    for (int k = 0; k < frames; ++k) {
      render::Screen screen;
      // Frame k is filled with k + 1, so that frame 0 can be told from the empty screen before it.
      // Each call adds its frame behind the ones already in the file.
      screen.fill(static_cast<std::uint8_t>(k + 1));
      video::testing::TestChannel channel;
      video::write_key_frame(screen, environment_.chart, directory_ / "MOVIES" / "FILM.VDO",
                             channel);
    }
    // A file of another kind, to show that the list of videos leaves it out.
    std::ofstream(directory_ / "MOVIES" / "NOTES.TXT") << "not a video\n";
  }
  ~Playback() { fs::remove_all(directory_); }
  // A copy would remove the folder in its destructor while the first object still needs it, so
  // copying is ruled out.
  Playback(const Playback&) = delete;
  Playback& operator=(const Playback&) = delete;

  // Runs the keys; false when they ran out before the playback ended.
  bool play(const std::string& keys) {
    // An object can play several scripts one after the other, and each starts with an empty
    // record.
    seen.clear();
    // Keeps a copy of the whole display for every look. The video memory goes on changing, so a
    // reference would show the last state alone.
    korvand::testing::ObservedMachine machine(
        keys, [&](const platform::VideoMemory& video) { seen.push_back(video); });
    textui::Console console(machine);
    textui::init_text_screen(machine.video(), environment_.colours);
    textui::draw_page(console.screen, 0);
    try {
      play_videos(console, environment_);
    } catch (const platform::headless::ScriptEnded&) {
      // False is the expected result in claims that stop on purpose at a list or chooser; the
      // record can still be read.
      return false;
    }
    return true;
  }

  // The frames on the graphics screens seen, in order: -1 before the first.
  std::vector<int> frames() const {
    std::vector<int> shown;
    for (const platform::VideoMemory& video : seen) {
      // Pixel 32160 is the middle of the picture, away from the information line at the top.
      // Taking off 1 turns the colour back into the frame number.
      if (video.mode == platform::DisplayMode::graphics) shown.push_back(video.pixels[32160] - 1);
    }
    return shown;
  }
  bool showed(int row, const std::string& text) const {
    // Looks at one row through the whole record, so a box that has closed again is still found.
    return std::any_of(seen.begin(), seen.end(), [&](const platform::VideoMemory& video) {
      return korvand::testing::row_text(video, row).find(text) != std::string::npos;
    });
  }
  bool text_anywhere(const platform::VideoMemory& video, const std::string& text) const {
    // Goes through all 50 rows of one display, for lists whose place on the screen is not the
    // point.
    for (int row = 1; row <= 50; ++row) {
      if (korvand::testing::row_text(video, row).find(text) != std::string::npos) return true;
    }
    return false;
  }

  static constexpr int info_colour = 255;   // "Object color", which writes the top line
  std::vector<platform::VideoMemory> seen;  // the display before each key of the script

 private:
  fs::path directory_ =
      fs::temp_directory_path() / ("korvand-help-playback-" + std::to_string(getpid()));
  environment::Environment environment_;
};

// Choose the first file of the list, then Enter at "Videofile" and at the frames message.
const std::string open_film = "key enter\nkey enter\nkey enter\nkey enter\n";

std::string waits(int count, int milliseconds) {
  std::string keys;
  // Single waits instead of one long one, because the display is recorded at each of them.
  for (int k = 0; k < count; ++k) keys += "wait " + std::to_string(milliseconds) + "\n";
  return keys;
}

// How far each frame shown lies from the one before, counted forwards round a film of count.
std::vector<int> steps(const std::vector<int>& frames, int count) {
  std::vector<int> moved;
  for (std::size_t k = 1; k < frames.size(); ++k) {
    // The entry before the first frame is -1 and has no distance, so it is left out. With three
    // frames, 2 to 0 gives (-2 + 3) % 3 = 1, a step forwards across the end.
    if (frames[k - 1] >= 0) moved.push_back(((frames[k] - frames[k - 1]) % count + count) % count);
  }
  return moved;
}

const Claim playback_claims[] = {
    {"Type the video's name (Enter on an empty name lists the .VDO files of the video "
     "directory).",
     [] {
       // The one key is the Enter on the empty name, so the script ends while the list is open.
       Playback film(1, 10);
       EXPECT_FALSE(film.play("key enter\n"));
       // Two looks: one before the key, one when the next key was wanted. The second shows the
       // list.
       ASSERT_EQ(film.seen.size(), 2u);
       EXPECT_TRUE(film.text_anywhere(film.seen[1], "FILM"));
       EXPECT_FALSE(film.text_anywhere(film.seen[1], "NOTES"));
     }},
    {"A box shows the name, then the number of frames and bytes: Enter plays, Esc goes back.",
     [] {
       // Each solid frame takes 1200 bytes, so three make the 3600 the box shows. Esc is tried at
       // the first box and at the second, then Enter plays.
       Playback film(3, 10);
       EXPECT_TRUE(film.play("key enter\nkey enter\nkey esc\n"));
       EXPECT_TRUE(film.showed(40, "Videofile FILM"));
       EXPECT_TRUE(film.play("key enter\nkey enter\nkey enter\nkey esc\n"));
       EXPECT_TRUE(film.showed(40, "3 frames 3600 bytes"));
       EXPECT_TRUE(film.frames().empty()) << "nothing played";
       EXPECT_TRUE(film.play(open_film + waits(3, 100) + "key esc\n"));
       // Three waits and the Esc are four looks at the graphics screen; the boxes before them were
       // on the text screen.
       EXPECT_EQ(film.frames().size(), 4u) << "Enter plays";
     }},
    {"The video plays in a loop at the \"Playback speed\" setting in frames a second (0: as "
     "fast as it can).",
     [] {
       Playback film(3, 10);
       // One wait lasts as long as one frame at speed 10, so every look should find the next
       // frame.
       ASSERT_TRUE(film.play(open_film + waits(20, 100) + "key esc\n"));
       const std::vector<int> shown = film.frames();
       // Twenty waits and the Esc give 21 looks. The first comes before any frame is up, which
       // leaves 20 frames and 19 steps between them; the last frame shown is number 19 of an
       // endless count, 19 % 3 = 1.
       EXPECT_EQ(steps(shown, 3), std::vector<int>(19, 1)) << "one frame in each tenth";
       EXPECT_EQ(shown.back(), 19 % 3) << "round and round";
       // Made only after the last use of film, since both use the same folder.
       Playback fast(3, 0);
       ASSERT_TRUE(fast.play(open_film + waits(12, 0) + "key esc\n"));
       // At speed 0 a frame is up at the first look already, so the 13 looks of twelve waits and
       // the Esc give 12 steps.
       EXPECT_EQ(steps(fast.frames(), 3), std::vector<int>(12, 1)) << "a frame at each look";
     }},
    {"Enter → plays forwards ← plays backwards",
     [] {
       Playback film(5, 10);
       ASSERT_TRUE(film.play(open_film + waits(3, 100) + "key left\n" + waits(3, 100) +
                             "key right\n" + waits(3, 100) + "key enter\n" + waits(3, 100) +
                             "key esc\n"));
       // Each key turns the film after the frame that was already due.
       EXPECT_EQ(film.frames(),
                 (std::vector<int>{-1, 0, 1, 2, 2, 3, 2, 1, 1, 0, 1, 2, 2, 3, 4, 0}));
     }},
    {"↓ ↑ stop, and step one frame forwards or backwards; the top line shows VIDEO, FRAME (from "
     "0) and SIZE",
     [] {
       Playback film(5, 10);
       // The waits behind the last arrow are longer than two frames at speed 10, so a film that
       // had not stopped would have moved on.
       ASSERT_TRUE(film.play(open_film + "key down\nkey down\nkey down\nkey up\n" + waits(3, 200) +
                             "key esc\n"));
       const std::vector<int> shown = film.frames();
       ASSERT_EQ(shown.size(), 8u);
       // Which frame the first arrow stops on is left open; all later ones are compared with it,
       // counted round the five frames.
       const int first = shown[1];
       EXPECT_EQ(std::vector<int>(shown.begin() + 1, shown.end()),
                 (std::vector<int>{first, (first + 1) % 5, (first + 2) % 5, (first + 1) % 5,
                                   (first + 1) % 5, (first + 1) % 5, (first + 1) % 5}))
           << "stopped until a key plays again";
       // The fourth look from the end is the one after the up arrow, before the three waits, so it
       // shows the frame one behind the furthest.
       const render::Screen& screen = film.seen[film.seen.size() - 4].pixels;
       EXPECT_EQ(video::testing::text_at(screen, 2, 2, Playback::info_colour, 11), "VIDEO: FILM");
       EXPECT_EQ(video::testing::text_at(screen, 125, 2, Playback::info_colour, 8),
                 "FRAME: " + std::to_string((first + 1) % 5));
       EXPECT_EQ(video::testing::text_at(screen, 210, 2, Playback::info_colour, 16),
                 "SIZE: 1200 BYTES");
       Playback one(1, 10);  // a single picture opens stopped, on frame 0
       // A film of one frame is stopped from the start, so its information line is there without
       // any arrow key.
       ASSERT_TRUE(one.play(open_film + "key esc\n"));
       EXPECT_EQ(video::testing::text_at(one.seen.back().pixels, 125, 2, Playback::info_colour, 8),
                 "FRAME: 0");
     }},
    {"Esc back to the main menu other keys: the next video",
     [] {
       Playback film(3, 10);
       EXPECT_TRUE(film.play(open_film + "wait 100\nkey esc\n"));
       // The x is none of the playback's keys. It must end this film and ask for another, where
       // the script then runs out, while Esc in the line before ended the playback altogether.
       ASSERT_FALSE(film.play(open_film + "wait 100\nkey x\n"));
       EXPECT_TRUE(film.showed(10, "Playback Video File")) << "the chooser again";
       EXPECT_EQ(film.seen.back().mode, platform::DisplayMode::text);
     }},
};

TEST(HelpClaims, PlaybackKeys) {
  const std::string help = help_words();
  for (const Claim& claim : playback_claims) {
    SCOPED_TRACE(claim.text);
    EXPECT_NE(help.find(claim.text), std::string::npos) << "the help no longer says it";
    claim.holds();
  }
}

}  // namespace
}  // namespace korvand::editors
