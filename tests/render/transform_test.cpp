/*
 * Tests the position lists that place points, parts and the camera, and the screen statements that
 * rest on them. A PositionList holds pairs of a kind and a value: kinds 0 to 2 shift along X, Y
 * and Z, kinds 3 to 5 turn about them, and the entries from first up to count are active.
 * run_statements turns statement text into entries, list_of does so for text that must run without
 * errors, and forward applies the result to a point. The later tests take points on through
 * to_camera_space and project, and back from pixels with COMPASS and ZBUFFER.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "render/render_fixture.h"

namespace korvand::render {
namespace {

using render::PositionList;
using testing::DetailRun;
using testing::Frame;
using testing::TestLine;

// Runs list statements, separated by ";", on one list as object part details would.
void run_statements(DetailRun& run, PositionList& list, const std::string& statements) {
  // Cuts the text at each semicolon, the last piece ending with the string. "SHIFT X, 1; ROTATE Z,
  // 2" gives "SHIFT X, 1" and " ROTATE Z, 2", the second with its leading space. An empty string
  // runs nothing. Entries already on the list stay, so repeated calls build on each other.
  std::size_t start = 0;
  while (start < statements.size()) {
    std::size_t end = statements.find(';', start);
    if (end == std::string::npos) end = statements.size();
    TestLine line(statements.substr(start, end - start));
    // The first code of the line is its keyword and picks the handler. The handlers share run.set,
    // so variables and the error count carry over from one statement to the next.
    switch (line.ref().code(0)) {
      case language::keyword::shift:
        shift_statement(line.ref(), run.set, list);
        break;
      case language::keyword::rotate:
        rotate_statement(line.ref(), run.set, list);
        break;
      case language::keyword::position:
        position_statement(line.ref(), run.set, list);
        break;
      case language::keyword::polar:
        polar_statement(line.ref(), run.set, list);
        break;
      case language::keyword::align:
        align_statement(line.ref(), run.set, list);
        break;
      case language::keyword::displace:
        displace_statement(line.ref(), run.set, list);
        break;
      case language::keyword::direction:
        direction_statement(line.ref(), run.set, list);
        break;
      default:
        ADD_FAILURE() << "not a list statement: " << line.text();
    }
    start = end + 1;
  }
}

// The check is an EXPECT, so a bad statement is reported with its text and the test goes on with
// the list built so far.
PositionList list_of(const std::string& statements) {
  DetailRun run;
  PositionList list;
  run_statements(run, list, statements);
  EXPECT_EQ(run.set.errors, 0) << statements;
  return list;
}

// p is a copy that is changed in place, so the caller's point stays as it was. Called with {} it
// gives the origin of the frame that the list describes.
Point3 forward(Point3 p, const PositionList& list) {
  apply_list_forward(p, list);
  return p;
}

// A tolerance of 0 asks for equal values, which the tests use where no rotation is active.
void expect_near(const Point3& actual, const Point3& expected, float tolerance,
                 const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
  EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
  EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

struct Entry {
  int kind;
  float value;
};

// Entries below first are still stored but no longer act, so they are left out here.
std::vector<Entry> active_entries(const PositionList& list) {
  std::vector<Entry> entries;
  for (int i = list.first; i < list.count; ++i) entries.push_back({list.kinds[i], list.values[i]});
  return entries;
}

// The sizes are compared with ASSERT, which returns from this helper before the loop could read
// past the end of expected; the calling test still goes on.
void expect_entries(const PositionList& list, const std::vector<Entry>& expected,
                    const std::string& what) {
  const auto actual = active_entries(list);
  ASSERT_EQ(actual.size(), expected.size()) << what;
  for (std::size_t i = 0; i < actual.size(); ++i) {
    EXPECT_EQ(actual[i].kind, expected[i].kind) << what << ", entry " << i;
    EXPECT_NEAR(actual[i].value, expected[i].value, 1e-6f) << what << ", entry " << i;
  }
}

struct ForwardCase {
  std::string statements;
  Point3 point;
  Point3 expected;
};

class ListForward : public ::testing::TestWithParam<ForwardCase> {};

// The last statement is the frame nearest to the point, so it acts on the point before the
// statements to its left.
TEST_P(ListForward, AppliesTheLastStatementFirst) {
  const ForwardCase& c = GetParam();
  expect_near(forward(c.point, list_of(c.statements)), c.expected, 1e-5f, c.statements);
}

// In the second row the shift acts first, (1, 0, 0) to (6, 0, 0), and the quarter turn then gives
// (0, -6, 0). In the POSITION row the ROTATE before it no longer acts, so (1, 1, 1) plus (1, 2, 3)
// is (2, 3, 4). The cases are named by index, since the statements contain spaces and commas that
// GoogleTest does not take in a test name.
INSTANTIATE_TEST_SUITE_P(
    Table, ListForward,
    ::testing::Values(
        // Rotated first, (0, -1, 0), then shifted.
        ForwardCase{"SHIFT X, 5; ROTATE Z, \xE3/2", {1, 0, 0}, {5, -1, 0}},
        ForwardCase{"ROTATE Z, \xE3/2; SHIFT X, 5", {1, 0, 0}, {0, -6, 0}},
        ForwardCase{"ROTATE X, \xE3/2", {0, 1, 0}, {0, 0, -1}},  // y <- y cos + z sin
        ForwardCase{"ROTATE Y, \xE3/2", {0, 0, 1}, {-1, 0, 0}},  // x <- x cos - z sin
        ForwardCase{"ROTATE Y, \xE3/2", {1, 0, 0}, {0, 0, 1}},
        ForwardCase{"SHIFT Y, 2; SHIFT Z, -3", {0, 0, 0}, {0, 2, -3}},
        ForwardCase{"ROTATE Z, 1; POSITION 1, 2, 3", {1, 1, 1}, {2, 3, 4}},
        ForwardCase{"POLAR Z, 2, \xE3/2", {0, 0, 0}, {0, -2, 0}},
        ForwardCase{"POLAR X, 1, 0", {0, 0, 0}, {0, 1, 0}},
        ForwardCase{"POLAR Y, 3, \xE3", {0, 0, 0}, {0, 0, -3}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(PolarStatement, MovesTheFrameWhereRotateTurnsThePoint) {
  for (const char axis : {'X', 'Y', 'Z'}) {
    for (const float angle : {0.0f, 0.4f, 2.0f, -1.3f}) {
      const std::string a(1, axis);
      // Both statements get the same text with six decimals, so rounding the angle cannot make
      // them differ.
      const std::string theta = std::to_string(angle);
      const Point3 polar = forward({}, list_of("POLAR " + a + ", 2, " + theta));
      // The point at distance 2 along the axis after this one in (X, Y, Z), turned by ROTATE.
      Point3 start;
      if (axis == 'X') start.y = 2;
      if (axis == 'Y') start.z = 2;
      if (axis == 'Z') start.x = 2;
      // For Z and a quarter turn ROTATE takes (2, 0, 0) to (0, -2, 0), which is also where POLAR Z
      // puts the origin in the table above.
      const Point3 rotated = forward(start, list_of("ROTATE " + a + ", " + theta));
      expect_near(polar, rotated, 1e-5f, "POLAR " + a + " " + theta);
    }
  }
}

TEST(PositionStatement, MakesThePointAPureTranslationAndKeepsEarlierEntries) {
  const PositionList list = list_of("ROTATE X, 0.3; SHIFT Y, 4; ROTATE Z, 1; POSITION 1, 2, 3");
  // POSITION moves first up to the old count, 3, and appends three shifts of its own. The three
  // entries before it keep their places at 0 to 2 without acting.
  EXPECT_EQ(list.first, 3);
  EXPECT_EQ(list.count, 6);
  expect_entries(list, {{0, 1}, {1, 2}, {2, 3}}, "POSITION");
  expect_near(forward({}, list), {1, 2, 3}, 0, "origin");
}

TEST(AlignStatement, AtTheOriginTowardsXAppendsZeroShiftsAndZeroRotations) {
  const PositionList list = list_of("ALIGN X, 10, 0, 0");
  EXPECT_EQ(list.first, 0);
  // ALIGN writes the current origin as three shifts and then two turns, here about Y and Z. Zeros
  // are written too, so it takes five entries even when there is nothing to turn.
  expect_entries(list, {{0, 0}, {1, 0}, {2, 0}, {4, 0}, {5, 0}}, "ALIGN X");
}

TEST(AlignStatement, TurnsTheNamedAxisTowardsTheTargetAndKeepsTheOrigin) {
  struct Axis {
    char name;
    Point3 unit;
  };
  const std::vector<Axis> axes{{'X', {1, 0, 0}}, {'Y', {0, 1, 0}}, {'Z', {0, 0, 1}}};
  const std::vector<std::string> frames{"", "SHIFT X, 3; ROTATE Y, 0.7", "POSITION -2, 5, 1"};
  const std::vector<Point3> targets{{10, 2, -4}, {-1, -3, 7}, {0.5f, 9, 0.25f}};
  for (const Axis& axis : axes) {
    for (const std::string& frame : frames) {
      for (const Point3& t : targets) {
        const std::string align = "ALIGN " + std::string(1, axis.name) + ", " +
                                  std::to_string(t.x) + ", " + std::to_string(t.y) + ", " +
                                  std::to_string(t.z);
        const std::string what = frame + " / " + align;
        const PositionList before = list_of(frame);
        // Joining an empty frame with "; " would leave an empty first statement to run, so ALIGN
        // then stands alone.
        const PositionList list = list_of(frame.empty() ? align : frame + "; " + align);
        const Point3 origin = forward({}, list);
        expect_near(origin, forward({}, before), 1e-5f, what);
        // The tip of the named unit axis minus the origin is the direction in which that axis now
        // points.
        const Point3 tip = forward(axis.unit, list);
        // The expected direction is the unit vector from the origin to the target. From (-2, 5, 1)
        // to (10, 2, -4) the difference is (12, -3, -5) with length 13.34, which gives about
        // (0.90, -0.22, -0.37).
        const double dx = t.x - origin.x, dy = t.y - origin.y, dz = t.z - origin.z;
        const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
        expect_near({tip.x - origin.x, tip.y - origin.y, tip.z - origin.z},
                    {float(dx / d), float(dy / d), float(dz / d)}, 1e-5f, what);
      }
    }
  }
}

// Shifts and turns do not commute, so the inverse has to undo the entries in the opposite order to
// forward, not just negate their values. The mixed list would show a wrong order.
TEST(ListInverse, UndoesTheForwardList) {
  const PositionList list =
      list_of("SHIFT X, 3; ROTATE Y, 0.7; POLAR Z, 2, 1.1; ROTATE X, -2; SHIFT Z, 0.5");
  const Point3 p{1.5f, -2.0f, 4.0f};
  Point3 q = forward(p, list);
  apply_list_inverse(q, list);
  expect_near(q, p, 1e-5f, "inverse of forward");
}

// With first at 1 the shift at index 0 is out of use and kinds 9 and -1 are skipped. Setting first
// back to 0 brings the shift in, 1 + 100 = 101, while the other two still add nothing.
TEST(ListEntries, BelowFirstOrOfUnknownKindDoNothing) {
  PositionList list;
  list.append(0, 100.0f);
  list.append(9, 100.0f);
  list.append(-1, 100.0f);
  list.first = 1;
  expect_near(forward({1, 2, 3}, list), {1, 2, 3}, 0, "inactive and unknown entries");
  list.first = 0;
  expect_near(forward({1, 2, 3}, list), {101, 2, 3}, 0, "active shift");
}

TEST(ToCameraSpace, GoesThroughPartPlacementThenTheInvertedCamera) {
  const PositionList part = list_of("ROTATE Z, \xE3/2");
  const PositionList placement = list_of("SHIFT X, 5");
  const PositionList camera = list_of("SHIFT Z, -10; ROTATE Y, \xE3/2");
  // (1,0,0) -> (0,-1,0) -> (5,-1,0); camera inverse: z + 10, then rotate Y by -pi/2.
  const Point3 p = to_camera_space({1, 0, 0}, {part, placement, camera});
  // The inverse camera shift gives (5, -1, 10). The turn by -pi/2 then moves z into x and -x into
  // z, which gives (10, -1, -5).
  expect_near(p, {10, -1, -5}, 1e-5f, "camera space");
}

// Through the memo every point comes out bit for bit as without it, whatever came before: the
// same pair again, the same pair under another angle or list, signed zeros, a part's list that
// changed or grew. A camera changed in place needs a new memo, as it never does while a part
// runs.
TEST(ToCameraSpace, TheTransformMemoGivesTheSamePoints) {
  // Bit patterns are compared because float equality takes 0.0 and -0.0 as equal and would miss a
  // lost sign.
  const auto bits = [](const Point3& p) {
    return std::vector<std::uint32_t>{std::bit_cast<std::uint32_t>(p.x),
                                      std::bit_cast<std::uint32_t>(p.y),
                                      std::bit_cast<std::uint32_t>(p.z)};
  };
  PositionList part = list_of("ROTATE Z, 0.3; SHIFT X, 1.5; ROTATE X, -1.1");
  const PositionList placement = list_of("ROTATE Y, 2.2; SHIFT Y, -0.5");
  PositionList camera = list_of("POSITION -6, 3, -20; DIRECTION 0, 0, 0");
  // The order matters, as the memo goes from each point to the next: direct repeats, a change in y
  // alone, zeros that differ only in sign, and an earlier point that returns after others.
  const std::vector<Point3> points = {{1, 2, 3},  {1, 2, 3},     {1, 2.5f, 3}, {-0.0f, 0, 3},
                                      {0, 0, 3},  {0, -0.0f, 0}, {0, 0, 0},    {1, 2, 3},
                                      {7, -2, 9}, {7, -2, 9},    {1e30f, 1, 0}};
  // One memo lives through the rounds and is replaced only in round 2, together with the camera.
  TransformMemo memo;
  for (int round = 0; round < 5; ++round) {
    if (round == 1) part.values[0] = -0.3f;  // the same pairs under another angle
    if (round == 2) {
      camera = list_of("ROTATE X, 0.4; ROTATE X, 0.4");
      memo = TransformMemo{};
    }
    // The changes add up over the rounds. The part has three entries until this one makes it four,
    // and first = 2 in the next round leaves ROTATE X and this ROTATE Y active.
    if (round == 3) part.append(rotate_kind(axis_y), 0.7f);
    if (round == 4) part.first = 2;
    for (const Point3& p : points) {
      const TransformLists lists{part, placement, camera};
      // The overload without a memo computes the reference for the same lists.
      EXPECT_EQ(bits(to_camera_space(p, lists, memo)), bits(to_camera_space(p, lists)))
          << "round " << round << " point " << p.x << ", " << p.y << ", " << p.z;
    }
  }
}

// The 1/0 stands in different arguments on purpose. In POSITION 1, 1/0, 2 the first value is good,
// so a statement that appended while it evaluated would leave a count of 2 instead of 1.
TEST(ListStatements, AnEvaluationErrorLeavesTheListAlone) {
  for (const std::string statement :
       {"SHIFT X, 1/0", "ROTATE Y, 1/0", "POSITION 1, 1/0, 2", "POLAR Z, 1/0, 2",
        "ALIGN X, 1, 2, 1/0", "DIRECTION 1/0, 0, 1"}) {
    DetailRun run;
    PositionList list;
    list.append(2, 7.0f);
    run_statements(run, list, statement);
    EXPECT_NE(run.set.errors, 0) << statement;
    EXPECT_EQ(list.count, 1) << statement;
    EXPECT_EQ(list.first, 0) << statement;
  }
}

TEST(ListStatements, TheListRefusesAppendsBeyondItsCapacity) {
  PositionList list;
  DetailRun run;
  // Entries that POSITION puts out of use still take up room, so nine of them fill 9 * 3 = 27
  // places although only the last three act.
  for (int i = 0; i < 9; ++i) run_statements(run, list, "POSITION 1, 2, 3");
  EXPECT_EQ(list.count, 27);
  run_statements(run, list, "SHIFT X, 1");
  run_statements(run, list, "ALIGN Z, 4, 5, 6");  // five entries, room for two
  EXPECT_EQ(list.count, render::position_capacity);
  // ALIGN moves first to the count it finds, 28, before it appends. Two of its shifts fill the
  // list to 30 and its other three entries are dropped, so a full list can hold part of a
  // statement.
  EXPECT_EQ(list.first, 28);
  run_statements(run, list, "POSITION 1, 2, 3");
  EXPECT_EQ(list.count, render::position_capacity);
}

// DISPLACE changes no entry: it works out where the list so far puts the origin and stores x, y
// and z in the three named variables, which sit in letters by their distance from 'A'.
TEST(DisplaceStatement, GivesTheFramesOriginToThreeVariables) {
  DetailRun run;
  PositionList list;
  run_statements(run, list, "SHIFT X, 1; ROTATE Z, \xE3/2; SHIFT Y, 2; DISPLACE A, B, Q");
  // The origin: shifted along Y by 2, turned to (2, 0, 0), then shifted along X.
  EXPECT_NEAR(run.set.letters['A' - 'A'], 3.0f, 1e-5f);
  EXPECT_NEAR(run.set.letters['B' - 'A'], 0.0f, 1e-5f);
  EXPECT_EQ(run.set.letters['Q' - 'A'], 0.0f);
}

TEST(DirectionStatement, TowardsPlusZFromAnEmptyListLooksStraightAhead) {
  PositionList camera;
  DetailRun run;
  run_statements(run, camera, "DIRECTION 0, 0, 10");
  EXPECT_EQ(camera.first, 0);
  // A camera looks along +z, so a target straight ahead needs no turn. The turn about Y is stored
  // before the one about X, so forward applies the X turn first.
  expect_entries(camera, {{0, 0}, {1, 0}, {2, 0}, {4, 0}, {3, 0}}, "DIRECTION");
}

TEST(DirectionStatement, MakesThePointOnTheTargetProjectToTheScreenCentre) {
  const std::vector<std::string> placements{"", "POSITION 0, 0, -20", "POSITION 3, 4, -5",
                                            "SHIFT X, -7; SHIFT Y, 2", "POSITION 0, 8, 0"};
  // The camera at (0, 8, 0) with the target (0, -6, 0) looks straight down, where there is no
  // horizontal distance to take a bearing from.
  const std::vector<Point3> targets{{0, 0, 10}, {5, -2, 3}, {-4, 1, -9}, {0, -6, 0}, {1, 30, 2}};
  const CameraView view = testing::default_camera();
  for (const std::string& placement : placements) {
    for (const Point3& t : targets) {
      PositionList camera;
      DetailRun run;
      if (!placement.empty()) run_statements(run, camera, placement);
      // Read before DIRECTION runs, since DIRECTION rewrites the active entries and must leave
      // this origin where it was.
      const Point3 position = forward({}, camera);
      run_statements(run, camera,
                     "DIRECTION " + std::to_string(t.x) + ", " + std::to_string(t.y) + ", " +
                         std::to_string(t.z));
      const std::string what = placement + " towards " + std::to_string(t.x) + " " +
                               std::to_string(t.y) + " " + std::to_string(t.z);
      expect_near(forward({}, camera), position, 1e-5f, what + ": the camera stays");
      Point3 seen = t;
      // The camera list takes camera space to the world, so its inverse takes the target into
      // camera space.
      apply_list_inverse(seen, camera);
      // A target exactly behind the camera would also project to the centre, so the sign of z has
      // to be checked apart.
      EXPECT_GT(seen.z, 0.0f) << what;
      const ScreenPoint s = project(seen, view);
      EXPECT_NEAR(s.sx, 0.0f, 1e-3f) << what;
      EXPECT_NEAR(s.sy, 0.0f, 1e-3f) << what;
    }
  }
}

TEST(CameraScales, FollowFocusAndAspect) {
  CameraView view;
  set_camera_scales(view, 0.6f, 0.8f);
  // scale_x is half the screen width over the tangent of half the focus angle: 160 / tan(0.3) is
  // about 517.2. The aspect then scales it for y: 0.8 * 517.2 is about 413.8.
  EXPECT_NEAR(view.scale_x, 160.0 / std::tan(0.3), 1e-3);
  EXPECT_NEAR(view.scale_y, 0.8 * 160.0 / std::tan(0.3), 1e-3);
  EXPECT_NEAR(view.scale_y / view.scale_x, 0.8f, 1e-6f);
}

// Runs one statement that goes between points and pixels. The part and placement lists start
// empty, so unless a test adds entries the point in a CONVERT goes straight to the camera.
struct StatementRun {
  DetailRun run;
  CameraView view = testing::default_camera();
  PositionList part;
  PositionList placement;

  void execute(const std::string& text, const DepthBuffer* depth = nullptr) {
    TestLine line(text);
    switch (line.ref().code(0)) {
      case language::keyword::convert:
        point_to_screen(line.ref(), run.set, {part, placement, view.camera}, view);
        break;
      case language::keyword::compass:
        screen_to_direction(line.ref(), run.set, view);
        break;
      case language::keyword::zbuffer:
        // ZBUFFER is the one statement here that uses depth, so its callers have to pass a buffer;
        // the null default is for the other two.
        pixel_to_point(line.ref(), run.set, view, *depth, run.draw_state);
        break;
      default:
        ADD_FAILURE() << text;
    }
  }
  float letter(char c) const { return run.set.letters[static_cast<std::size_t>(c - 'A')]; }
};

TEST(PointToScreen, GivesCentredCoordinatesWithoutAVisibilityTest) {
  StatementRun s;
  // The shift along Z puts (1, -2, 0) at (1, -2, 10), so the centred x is 1 / 10 of scale_x.
  s.placement.append(2, 10.0f);
  s.execute("CONVERT 1, -2, 0 TO A, B");
  EXPECT_NEAR(s.letter('A'), 1.0 / 10.0 * s.view.scale_x, 1e-3);
  EXPECT_NEAR(s.letter('B'), -2.0 / 10.0 * s.view.scale_y, 1e-3);
  s.execute("CONVERT 1, 1, -20 TO C, D");  // behind the camera: still converted
  // The point is at z = -10, so the division turns the sign of x around.
  EXPECT_NEAR(s.letter('C'), -1.0 / 10.0 * s.view.scale_x, 1e-3);
}

TEST(PointToScreen, APointInTheCamerasPlaneGivesZeroAndAMathematicalError) {
  StatementRun s;
  // With no placement the point keeps z = 0, and the projection would divide by it. The variables
  // are still set, to zero.
  s.execute("CONVERT 1, 1, 0 TO A, B");
  EXPECT_EQ(s.letter('A'), 0.0f);
  EXPECT_EQ(s.letter('B'), 0.0f);
  EXPECT_EQ(s.run.channel.pending, platform::error_code::math_error);
}

TEST(ScreenToDirection, GivesBearingAndElevationOfThePixelsRay) {
  StatementRun s;
  s.execute("COMPASS 160, 100 TO A, B");
  EXPECT_NEAR(s.letter('A'), 0.0f, 1e-6f);
  EXPECT_NEAR(s.letter('B'), 0.0f, 1e-6f);
  // A pixel to the right looks towards +x, one above looks up.
  s.execute("COMPASS 260, 150 TO A, B");
  // Pixel 260 is 100 columns right of the centre at 160, so at depth 1 its ray is 100 / scale_x to
  // the side.
  EXPECT_NEAR(s.letter('A'), std::atan2(100.0 / s.view.scale_x, 1.0), 1e-5);
  EXPECT_GT(s.letter('B'), 0.0f);
  // A camera turned by ROTATE Y 0.3 looks along the bearing DIRECTION gives that turn: -0.3.
  s.view.camera.append(4, 0.3f);
  s.execute("COMPASS 160, 100 TO A, B");
  // ROTATE Y 0.3 takes the forward direction (0, 0, 1) to (-sin 0.3, 0, cos 0.3), whose bearing
  // atan2(x, z) is -0.3.
  EXPECT_NEAR(s.letter('A'), -0.3f, 1e-5f);
}

TEST(PixelToPoint, GivesTheCameraSpacePointLastDrawnThere) {
  StatementRun s;
  Frame frame;
  // A point at camera-space (2, -1, 8) lands on some pixel; ZBUFFER there gives it back within
  // the pixel's size at that depth.
  const Point3 p{2, -1, 8};
  const ScreenPoint centred = project(p, s.view);
  plot_depth_tested(frame.target, centred.sx, centred.sy, p.z, {5, 1});
  const int column = 160 + static_cast<int>(std::floor(centred.sx));
  // Rows are stored from the top but ZBUFFER counts them from the bottom. A centred y of -12.3
  // rounds up to -12, which is row 112 from the top and 199 - 112 = 87 from the bottom.
  const int row_up = 199 - (100 - static_cast<int>(std::ceil(centred.sy)));
  s.execute("ZBUFFER " + std::to_string(column) + ", " + std::to_string(row_up) + " TO A, B, C",
            &frame.target.depth);
  // The depth comes back as it was stored, so z is exact, while x and y are known only to one
  // pixel, 8 / scale wide at this depth; the factor 1.01 leaves room for rounding.
  EXPECT_EQ(s.letter('C'), 8.0f);
  EXPECT_NEAR(s.letter('A'), p.x, 8.0 / s.view.scale_x * 1.01);
  EXPECT_NEAR(s.letter('B'), p.y, 8.0 / s.view.scale_y * 1.01);
  EXPECT_EQ(s.run.channel.pending, 0);
}

TEST(PixelToPoint, APixelOffTheScreenReadsNothingAndIsReported) {
  // Columns run from 0 to 319 and rows from 0 to 199, so 320 and 200 are the first values past the
  // end. The last pair is an expression that comes to -1.5.
  for (const std::string position : {"320, 0", "0, 200", "-1, 5", "0, -0.5 - 1"}) {
    StatementRun s;
    Frame frame;
    // The marker shows that a refused ZBUFFER leaves its variable as it was instead of clearing
    // it.
    s.run.set.letters[0] = 42.0f;
    s.execute("ZBUFFER " + position + " TO A, B, C", &frame.target.depth);
    EXPECT_EQ(s.letter('A'), 42.0f) << position;
    EXPECT_EQ(s.run.channel.pending, 25) << position;
    EXPECT_EQ(s.run.draw_state.run_message, "Pixel position out of range") << position;
  }
}

}  // namespace
}  // namespace korvand::render
