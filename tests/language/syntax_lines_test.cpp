// Verdicts of the five line checks: every statement in a section that takes it and in one that
// does not, the expression rules through assignments, and the edge cases of the grammar.

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>

#include "language/syntax.h"

namespace korvand::language {
namespace {

using LineCheckFunction = LineVerdict (*)(std::string&, platform::BreakChannel*);

// Ties a verdict column to the check it stands for. The letter must not be '-', which marks a
// refusal in every column; the name only serves the failure messages.
struct SectionCheck {
  char letter;
  const char* name;
  // Default arguments do not carry over to a function pointer, so a call through it must pass the
  // break channel too, here nullptr.
  LineCheckFunction check;
};

// In the order of the verdict columns.
constexpr std::array<SectionCheck, 5> sections = {{
    {'P', "object part", check_object_part_line},
    {'A', "action", check_action_line},
    {'C', "camera", check_camera_line},
    {'L', "light", check_light_line},
    {'F', "frame", check_frame_line},
}};

// One line with its expected verdict in all five sections. PA--F means that object part, action
// and frame accept it while camera and light must each count at least one error; which error it is
// does not matter here.
struct Case {
  std::string line;
  // One column per section, P A C L F: the letter where the line is correct, - where it is not.
  std::string verdicts;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case.
// Without it a failing parameter would be shown as raw bytes.
void PrintTo(const Case& c, std::ostream* out) {
  *out << '"' << c.line << "\" " << c.verdicts;
}

class LineVerdicts : public testing::TestWithParam<Case> {};

TEST_P(LineVerdicts, AreAsTheSectionRulesSay) {
  const Case& c = GetParam();
  // The loop indexes verdicts by section, so a string of the wrong length has to stop the test
  // before it.
  ASSERT_EQ(c.verdicts.size(), sections.size());
  for (std::size_t i = 0; i < sections.size(); ++i) {
    const SectionCheck& section = sections[i];
    // Catches typing errors in the tables. Further down, anything but the section's own letter
    // counts as a refusal, so PALC- would otherwise quietly expect camera and light to refuse the
    // line.
    ASSERT_TRUE(c.verdicts[i] == section.letter || c.verdicts[i] == '-') << c.verdicts;
    // The check rewrites the text it is given, for example to capitals, and the parameter is
    // const. A fresh copy per section keeps one check's changes from reaching the next.
    std::string text = c.line;
    const LineVerdict verdict = section.check(text, nullptr);
    const bool correct = c.verdicts[i] == section.letter;
    EXPECT_EQ(verdict.errors == 0, correct)
        << "in " << section.name << " details: " << verdict.errors << " errors, first at column "
        << verdict.first_fault.column << ": " << verdict.first_fault.reason;
    // A negative count would pass as a refusal in the comparison with zero above, so it is ruled
    // out separately.
    EXPECT_GE(verdict.errors, 0);
    // The fault is there exactly when the count says the line is wrong.
    EXPECT_EQ(verdict.first_fault.reason.empty(), verdict.errors == 0) << section.name;
  }
}

// A line without a statement is correct everywhere. A comment after a statement leaves its verdict
// alone: SHIFT is still refused by light and frame, and the stray commas and open brackets behind
// the mark count for nothing.
INSTANTIATE_TEST_SUITE_P(Blank, LineVerdicts,
                         testing::Values(Case{"", "PACLF"}, Case{"      ", "PACLF"},
                                         Case{"// comment", "PACLF"},
                                         Case{"   // indented comment", "PACLF"},
                                         Case{"X = 1 // set x", "PACLF"},
                                         Case{"SHIFT X, 10 // ,,, ((", "PAC--"}));

// The target and the value decide the sections. A plain variable may be set in all five, but an
// array element, a string or a PIXEL value only in object part, action and frame. SPEED is the
// reverse of a frame statement, accepted in the other four, and SET goes with SPEED alone. X = 1 =
// 2 fails because the expression ends at the second =, which leaves tokens over.
INSTANTIATE_TEST_SUITE_P(
    Assignments, LineVerdicts,
    testing::Values(Case{"X = 1", "PACLF"}, Case{"x = y * 2 + 1", "PACLF"},
                    Case{"A[1] = 2", "PA--F"}, Case{"A[I + 1][J] = 3", "PA--F"},
                    Case{"A$ = \"HELLO\", B$, 3", "PA--F"}, Case{"X = PIXEL 10, 20", "PA--F"},
                    Case{"X = PIXEL 10", "-----"}, Case{"A[1] = PIXEL 1, 2", "PA--F"},
                    Case{"A$ = \"X\" \"Y\"", "-----"}, Case{"A[1 = 2", "-----"},
                    Case{"X 1", "-----"}, Case{"X =", "-----"}, Case{"X = 1 = 2", "-----"},
                    Case{"SPEED = 2", "PACL-"}, Case{"SPEED 2", "-----"},
                    Case{"SET SPEED = TIME * 2", "PACL-"}, Case{"SET X = 2", "-----"},
                    Case{"SET SPEED", "-----"}));

// An expression passes when the evaluator's reduction can bring it down to one value.
INSTANTIATE_TEST_SUITE_P(
    Expressions, LineVerdicts,
    testing::Values(
        Case{"X = \"ABC\"", "PACLF"}, Case{"X = (", "-----"}, Case{"X = 1 2", "-----"},
        Case{"X = 2 + 3 * 4", "PACLF"}, Case{"X = 2 ^ 3 ^ 2", "PACLF"}, Case{"X = -2 ^ 2", "PACLF"},
        Case{"X = 2 ^ -1", "PACLF"}, Case{"X = 2 * -3", "PACLF"}, Case{"X = - - 3", "PACLF"},
        Case{"X = SIN(X) ^ 2", "PACLF"}, Case{"X = (SIN(X)) ^ 2", "PACLF"},
        Case{"X = SIN -3", "PACLF"}, Case{"X = SQRT SQRT 16", "PACLF"},
        Case{"X = \xFB"
             "2",
             "PACLF"},
        Case{"X = Y\xFD", "PACLF"}, Case{"X = TIME * RND + COUNT - INC", "PACLF"},
        Case{"X = A[2][3] + B[I]", "PACLF"}, Case{"X = A[B[1]]", "PACLF"},
        Case{"X = 2\xE3 * R", "PACLF"}, Case{"X = 90\xF8", "PACLF"}, Case{"X = (1 + 2", "-----"},
        Case{"X = 1 + 2)", "-----"}, Case{"X = (1 + 2]", "-----"}, Case{"X = A[1", "-----"},
        Case{"X = ()", "-----"}, Case{"X = 1 +", "-----"}, Case{"X = * 2", "-----"},
        Case{"X = 2 $", "-----"}, Case{"X = SIN", "-----"}, Case{"X = -", "-----"},
        Case{"X = 1 SIN 2", "-----"}, Case{"X = (1)(2)", "-----"}, Case{"X = ,", "-----"},
        Case{"X = 1.", "-----"}, Case{"X = 1E16", "-----"}, Case{"X = 2 \xF8", "PACLF"},
        Case{"X = \xF8", "-----"},
        // Items: 49 brackets each side of one number is 99 and passes; a minus before makes 100.
        Case{"X = " + std::string(49, '(') + "1" + std::string(49, ')'), "PACLF"},
        Case{"X = -" + std::string(49, '(') + "1" + std::string(49, ')'), "-----"}));

// An assignment after IF or ELSE needs LET, and its target narrows the verdict: IF alone passes in
// all five sections, but with LET A[1] = 2 only where array elements may be set. SPEED is refused
// after LET even in sections that accept SPEED = 2 by itself. WHILE takes a condition and nothing
// more, and LET cannot begin a line.
INSTANTIATE_TEST_SUITE_P(
    Conditions, LineVerdicts,
    testing::Values(Case{"IF X > 1 LET Y = 2", "PACLF"}, Case{"IF X > 1", "PACLF"},
                    Case{"IF X", "PACLF"}, Case{"IF X > 1 AND Y", "PACLF"},
                    Case{"IF X = 1 OR Y <> 2 AND Z <= 3 AND W >= 4 AND V < 5", "PACLF"},
                    Case{"IF 0 < X < 10", "PACLF"}, Case{"IF X > 1 LET A[1] = 2", "PA--F"},
                    Case{"IF X > 1 LET A$ = \"YES\"", "PA--F"},
                    Case{"IF X > 1 LET SPEED = 2", "-----"}, Case{"IF X > 1 COLOR 5", "-----"},
                    Case{"IF X > 1 LET Y = 2 3", "-----"}, Case{"IF X > 1 LET", "-----"},
                    Case{"IF", "-----"}, Case{"IF X >", "-----"}, Case{"ELSE", "PACLF"},
                    Case{"ELSE IF X = 1", "PACLF"}, Case{"ELSE IF X = 1 LET A[2] = 0", "PA--F"},
                    Case{"ELSE LET Y = 2", "PACLF"}, Case{"ELSE LET A[1] = 2", "PA--F"},
                    Case{"ELSE COLOR 5", "-----"}, Case{"ELSE 5", "-----"},
                    Case{"LET A = 1", "-----"}, Case{"WHILE X < 10", "PA--F"},
                    Case{"WHILE X < 10 LET Y = 1", "-----"}, Case{"AND X", "-----"}));

// A label needs a name such as LOOP1, since the single letter X is read as a variable. STEP may be
// left out, but once written it needs a value. COMPILE stands alone or takes a list of names, with
// a comma between each two.
INSTANTIATE_TEST_SUITE_P(
    Control, LineVerdicts,
    testing::Values(Case{"FOR I = 1 TO 10", "PA--F"}, Case{"FOR I = 1 TO N STEP -2", "PA--F"},
                    Case{"FOR I = 1, 10", "-----"}, Case{"FOR 5 = 1 TO 10", "-----"},
                    Case{"FOR I = 1 TO 10 STEP", "-----"}, Case{"CALL LOOP1", "PA--F"},
                    Case{"LABEL LOOP1", "PA--F"}, Case{"CALL X", "-----"},
                    Case{"CALL LOOP1 2", "-----"}, Case{"LABEL", "-----"}, Case{"END", "PA--F"},
                    Case{"END 1", "-----"}, Case{"POST", "PA---"}, Case{"WIRE", "PA---"},
                    Case{"POST 1", "-----"}, Case{"NORMAL", "PA--F"}, Case{"FAST", "PA--F"},
                    Case{"GAPFILL", "-A---"}, Case{"COMPILE", "-A---"},
                    Case{"COMPILE \"WHEEL\"", "-A---"}, Case{"COMPILE \"A\", \"B\"", "-A---"},
                    Case{"COMPILE \"A\" \"B\"", "-----"}, Case{"RANDOMIZE 7", "PA---"}));

// The number of values is exact: after the axis SHIFT takes one, POLAR two and ALIGN three, and
// one too few or too many is refused in every section.
INSTANTIATE_TEST_SUITE_P(
    Placing, LineVerdicts,
    testing::Values(Case{"SHIFT X, 10", "PAC--"}, Case{"SHIFT W, 10", "-----"},
                    Case{"SHIFT X 10", "-----"}, Case{"SHIFT X, 10, 20", "-----"},
                    Case{"ROTATE Z, 90\xF8", "PAC--"}, Case{"POLAR Y, 1, 2", "PAC--"},
                    Case{"POLAR Y, 1", "-----"}, Case{"ALIGN X, 1, 2, 3", "PA---"},
                    Case{"POSITION 1, 2, 3", "PAC--"}, Case{"POSITION 1, 2", "-----"},
                    Case{"DISPLACE 0, -1, 0", "PAC--"}, Case{"DIRECTION 0, 0, 1", "--C--"},
                    Case{"PLOT 1, 2, 3", "P----"}, Case{"FOCUS 0.5", "--C--"},
                    Case{"ASPECT 1.2", "--C--"}, Case{"SCREEN 0", "--C-F"},
                    Case{"SCREEN", "-----"}));

// LIGHT has two forms, the word CAMERA alone or three values; a mixture of them or only two values
// is refused. RADIAL is the one statement here that both drawing sections share with light.
INSTANTIATE_TEST_SUITE_P(
    DrawingState, LineVerdicts,
    testing::Values(Case{"COLOR 5", "PA---"}, Case{"COLOR", "-----"}, Case{"LUSTER 3", "PA---"},
                    Case{"QUALITY 4", "PA---"}, Case{"MODE 2", "PA---"}, Case{"RADIAL 2", "PA-L-"},
                    Case{"INTENSITY 1", "---L-"}, Case{"AMBIENCE 0.2", "---L-"},
                    Case{"SPECULAR 8", "---L-"}, Case{"LIGHT CAMERA", "---L-"},
                    Case{"LIGHT 1, 2, 3", "---L-"}, Case{"LIGHT CAMERA 1", "-----"},
                    Case{"LIGHT 1, 2", "-----"}));

// Letters, AT values and SIZE values have fixed counts: 4, 2 and 2 for DISK, 4, 3 and 3 for
// CYLINDER, 2, 3 and 1 for SPHERE, 2, 2 and 2 for TEXT. The refused lines leave out one part.
// PIXEL as a statement is refused in action details, although a PIXEL value may be assigned there.
INSTANTIATE_TEST_SUITE_P(
    Surfaces, LineVerdicts,
    testing::Values(
        Case{"DRAW A = 1 TO 10", "P----"}, Case{"DRAW A = 1", "-----"},
        Case{"DISTANCE 10, 20 = D", "P----"}, Case{"PIXEL 10, 20 = 5", "P---F"},
        Case{"PIXEL 10, 20", "-----"}, Case{"COMPASS 10, 20 TO U, V", "P----"},
        Case{"CONVERT 1, 2, 3 TO U, V", "P----"}, Case{"CONVERT 1, 2 TO U, V", "-----"},
        Case{"ZBUFFER 10, 20 TO X, Y, Z", "P----"}, Case{"ZBUFFER 10, 20 TO X, Y", "-----"},
        Case{"DISK U, V, R, A AT 0, 0 SIZE 1, 2", "P----"},
        Case{"DISK U, V, R AT 0, 0 SIZE 1, 2", "-----"},
        Case{"CYLINDER U, V, R, A AT 0, 0, 0 SIZE 1, 1, 2", "P----"},
        Case{"CYLINDER U, V, R, A AT 0, 0, 0 SIZE 1, 1", "-----"},
        Case{"SPHERE U, V AT 0, 0, 0 SIZE 1", "P----"}, Case{"SPHERE U, V AT 0, 0, 0 1", "-----"},
        Case{"TEXT U, V AT 0, 0 SIZE 1, 1", "P---F"}, Case{"TEXT U, V AT 0, 0 SIZE 1", "-----"}));

std::string polygon_of(int points, const std::string& point = "1, 2, 3") {
  std::string line = "POLYGON ";
  // The brackets make the point follow either choice; without them, later rounds would add only
  // the separator. Two points give POLYGON 1, 2, 3 : 1, 2, 3 with no colon at the end.
  for (int i = 0; i < points; ++i) line += (i > 0 ? " : " : "") + point;
  return line;
}

// Both limits are tried from each side: 2 and 16 points pass, 1 and 17 fail. Each point needs
// exactly three coordinates, and a comma cannot stand in for the colon between points.
INSTANTIATE_TEST_SUITE_P(Polygons, LineVerdicts,
                         testing::Values(Case{polygon_of(2), "P----"},
                                         Case{polygon_of(16), "P----"},
                                         Case{polygon_of(1), "-----"},
                                         Case{polygon_of(17), "-----"}, Case{"POLYGON", "-----"},
                                         Case{"POLYGON 1, 2, 3 : 4, 5", "-----"},
                                         Case{"POLYGON 1, 2, 3 : 4, 5, 6, 7", "-----"},
                                         Case{"POLYGON 1, 2, 3 : 4, 5, 6 :", "-----"},
                                         Case{"POLYGON 1, 2, 3, 4, 5, 6", "-----"}));

// MARK px, py, then a separator, then tests: a point with edges (arrows) or a radius
// (guillemets), joined by the intersection sign and the black square.
INSTANTIATE_TEST_SUITE_P(
    TextAndMarks, LineVerdicts,
    testing::Values(
        Case{"PRINT \"AB\"", "P---F"}, Case{"PRINT \"AB\" B", "-----"},
        Case{"PRINT \"AB\", B", "P---F"}, Case{"PRINT \"A\", B$, 3 + X", "P---F"},
        Case{"PRINT", "-----"}, Case{"MARK U, V : 0, 0 \xAE 1", "P---F"},
        Case{"MARK U, V : 0, 0 \xAF 2, 1", "P---F"},
        Case{"MARK U, V : 0, 0 \x10 1, 0 \x1E 1, 1 \x11 0, 1 \x1F 0, 0", "P---F"},
        Case{"MARK U, V : 0, 0 \xAE 2 \xEF 1, 1 \x10 2, 2 \xFE 0, 0 \xAF 1, 1", "P---F"},
        Case{"MARK U, V : 0, 0", "-----"}, Case{"MARK U, V : 0, 0 1", "-----"},
        Case{"MARK U, V : 0, 0 \xAE", "-----"}, Case{"MARK U, V : 0, 0 \x10 1", "-----"},
        Case{"MARK U, V : 0, 0 \xAE 1 \xEF", "-----"},
        // The region after a comment mark is never read.
        Case{"MARK U, V // : 0, 0 \xAE 1", "-----"}, Case{"DIAGNOSE \"HERE\", X", "PA--F"}));

// An array has one or two indexes, never three. READ gives the sizes along with FLOAT or CHAR,
// whereas WRITE takes the bare letter and refuses an index. The file name may also come from a
// string variable such as N$.
INSTANTIATE_TEST_SUITE_P(ArraysAndData, LineVerdicts,
                         testing::Values(Case{"FLOAT A[10]", "PA--F"},
                                         Case{"CHAR B[4][5]", "PA--F"}, Case{"FLOAT A", "-----"},
                                         Case{"FLOAT A[10", "-----"}, Case{"FLOAT 5[10]", "-----"},
                                         Case{"CHAR B[4][5][6]", "-----"},
                                         Case{"READ \"DATA.DAT\" FLOAT A[10]", "PA--F"},
                                         Case{"READ N$ CHAR B[2][8]", "PA--F"},
                                         Case{"READ \"D.DAT\" A[10]", "-----"},
                                         Case{"WRITE \"OUT.DAT\" CHAR B", "PA--F"},
                                         Case{"WRITE \"OUT.DAT\" FLOAT B[1]", "-----"}));

// Every accepted line here belongs to frame details alone. CHART has two forms, = with three
// values or TO with three letters. FILTER takes one value or none, and SAVE may end in DELTA but
// not in FRAME, which goes with LOAD and OVERLAY.
INSTANTIATE_TEST_SUITE_P(
    Frames, LineVerdicts,
    testing::Values(Case{"LOAD \"CLIP.VDO\" FRAME 3", "----F"},
                    Case{"LOAD \"CLIP.VDO\" 3", "-----"}, Case{"OVERLAY N$ FRAME I + 1", "----F"},
                    Case{"SAVE \"A.VDO\"", "----F"}, Case{"SAVE \"A.VDO\" DELTA", "----F"},
                    Case{"SAVE \"A.VDO\" FRAME", "-----"}, Case{"DELETE \"A.VDO\"", "----F"},
                    Case{"LOADCHART \"SUNSET.RGB\"", "----F"}, Case{"MOUSE K, 5 COLOR 7", "----F"},
                    Case{"MOUSE K, 5", "-----"}, Case{"CHANGE 5 TO 7", "----F"},
                    Case{"FILTER", "----F"}, Case{"FILTER 2", "----F"},
                    Case{"FILTER 2, 3", "-----"}, Case{"COLORCHART C", "----F"},
                    Case{"CHART 5 = 63, 0, 0", "----F"}, Case{"CHART 5 TO R, G, B", "----F"},
                    Case{"CHART 5 TO R, G", "-----"}, Case{"CHART 5, 1", "-----"},
                    Case{"MOVE 10, 20", "----F"}, Case{"SAVECHART", "----F"},
                    Case{"SAVECHART 1", "-----"}));

// A statement cannot begin with a number, an operator, a bracket, a function or a string. TIME can
// be read in an expression but not assigned. A tab is an error even at the end of a line, except
// inside a comment, which is the one line accepted here.
INSTANTIATE_TEST_SUITE_P(NotStatements, LineVerdicts,
                         testing::Values(Case{"5 = X", "-----"}, Case{"+ X", "-----"},
                                         Case{"(X) = 1", "-----"}, Case{"SIN(X)", "-----"},
                                         Case{"TO 10", "-----"}, Case{"TIME = 1", "-----"},
                                         Case{"\"A\"", "-----"}, Case{"X = 1\t", "-----"},
                                         Case{"\tX = 1", "-----"}, Case{"X = 1 ;", "-----"},
                                         Case{"X = 1 // \t fine in a comment", "PACLF"},
                                         Case{"\x01", "-----"}, Case{"X = \"OPEN", "-----"}));

}  // namespace
}  // namespace korvand::language
