// The same loop and call programs through the three interpreters that run them (object parts,
// action details, frame details): where the language means the same, they must agree. Each
// program leaves its results K and A at the line RESULT, which every interpreter writes in its
// own way (globals, or the bottom row of the frame).

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "environment/environment.h"
#include "execution/part_fixture.h"
#include "execution/statement_checks.h"
#include "framelang/frame_details.h"
#include "runners/runner_fixture.h"

namespace korvand {
namespace {

using execution::testing::ScriptedChannel;

// What one run leaves behind, in the same terms whichever interpreter ran it, so that one set of
// checks serves them all. An empty k or a means that the capture line was not reached, which is
// not the same as a result of 0.
struct Outcome {
  int code = 0;  // the code or key waiting at the end; 0 for none
  int line = -1;
  std::string message;  // the line message (codes 23, 24) or the run message (25)
  std::optional<int> k;
  std::optional<int> a;
};

// The lines with RESULT (at any indentation) replaced by the capture lines.
std::vector<std::string> with_results(const std::vector<std::string>& lines,
                                      const std::string& first, const std::string& second) {
  std::vector<std::string> out;
  for (const std::string& line : lines) {
    // One RESULT a line is handled, and whatever follows it on that line is dropped. The second
    // capture line pushes later lines down by one, so a program whose stopping line is checked has
    // to stop above its RESULT.
    const auto at = line.find("RESULT");
    if (at == std::string::npos) {
      out.push_back(line);
      continue;
    }
    // Both capture lines take the indentation of RESULT and so stay in its block: under an IF
    // inside a FOR, "  RESULT" becomes two lines that each start with two blanks.
    const std::string indent = line.substr(0, at);
    out.push_back(indent + first);
    out.push_back(indent + second);
  }
  return out;
}

// The cast drops a fraction toward zero, and an empty value stays empty instead of turning into 0.
std::optional<int> whole(std::optional<float> value) {
  if (!value) return std::nullopt;
  return static_cast<int>(*value);
}

// A user who presses a key after the channel has been asked typed_after times; 0: never.
void set_user(ScriptedChannel& channel, long typed_after) {
  channel.type_after_polls = typed_after;
}

Outcome in_object_part(const std::vector<std::string>& lines, long typed_after) {
  execution::testing::PartFixture part;
  set_user(part.channel, typed_after);
  Outcome outcome;
  outcome.line = part.run(with_results(lines, "RUNS = K", "FINAL = A"));
  outcome.code = part.channel.pending.value_or(0);
  outcome.message = part.draw_state.line_message;
  // Asking first keeps k empty for a run that stopped before its capture lines, which the lost
  // step and interrupted cases rely on.
  if (part.has_global("RUNS")) outcome.k = whole(part.global("RUNS"));
  if (part.has_global("FINAL")) outcome.a = whole(part.global("FINAL"));
  return outcome;
}

Outcome in_action_details(const std::vector<std::string>& lines, long typed_after) {
  runners::testing::FrameFixture frame;
  set_user(frame.channel, typed_after);
  frame.action(with_results(lines, "RUNS = K", "FINAL = A"));
  Outcome outcome;
  // The call's own result is not used here; the draw state still holds the line at which the run
  // ended.
  outcome.line = frame.draw_state.current_line;
  outcome.code = frame.channel.pending.value_or(0);
  outcome.message = frame.draw_state.line_message;
  outcome.k = whole(frame.global("RUNS"));
  outcome.a = whole(frame.global("FINAL"));
  return outcome;
}

Outcome in_frame_details(const std::vector<std::string>& lines, long typed_after) {
  // There is no fixture for this interpreter here, so its surroundings are put together from the
  // default configuration and colour chart.
  environment::Environment environment;
  environment::decode_configuration(environment, environment::default_configuration());
  environment.chart = environment::decode_color_chart(environment::default_color_chart());
  render::Screen screen{};
  ScriptedChannel channel;
  set_user(channel, typed_after);
  language::DrawState draw_state;
  // The results go to the bottom row, over a marker that tells an unwritten pixel.
  std::vector<std::string> program{"SCREEN 200"};
  // K and A go out as colours, so a program's results have to lie between 0 and 255 and must not
  // be 200, the marker's own colour.
  for (const std::string& line : with_results(lines, "PIXEL 0, 0 = K", "PIXEL 1, 0 = A")) {
    program.push_back(line);
  }
  framelang::FrameInputs inputs{environment, screen, channel, draw_state, {}};
  Outcome outcome;
  outcome.line = framelang::run_frame_details(program, inputs) - 1;
  outcome.code = channel.pending.value_or(0);
  outcome.message = draw_state.run_message;
  const auto bottom = [&](int x) -> std::optional<int> {
    // PIXEL counts rows from the bottom while the array starts at the top, so row 0 is array row
    // 199: x = 0 is element 63680 and x = 1 is element 63681.
    const int value = screen[static_cast<std::size_t>(199 * 320 + x)];
    if (value == 200) return std::nullopt;
    return value;
  };
  outcome.k = bottom(0);
  outcome.a = bottom(1);
  return outcome;
}

// The ending decides which expectations count: k and a are compared for ran, the message and line
// for lost_step, and a waiting key for interrupted.
enum class Ending { ran, lost_step, interrupted };

struct BlockProgram {
  const char* name;
  std::vector<std::string> lines;
  Ending ending = Ending::ran;
  int k = 0;
  int a = 0;
  int line = -1;  // where a program that stops stops
};

const std::vector<BlockProgram>& programs() {
  // Letters that no line sets start at 0, so K = K + A over 3, 2, 1 gives 6. In the nested CALLs K
  // becomes 1, then 10 in TWO, then 11 back in ONE; LABEL TWO stands at the margin and so lies
  // outside ONE's block. The lost steps rest on float rounding: 16777216 + 1 rounds back to
  // 16777216, and the counter would stay there for good.
  static const std::vector<BlockProgram> table{
      {"FOR counts up and ends one step past the limit",
       {"K = 0", "FOR A = 1 TO 3", " K = K + 1", "RESULT"},
       Ending::ran,
       3,
       4},
      {"FOR downwards runs its body once",
       {"K = 0", "FOR A = 5 TO 1", " K = K + 1", "RESULT"},
       Ending::ran,
       1,
       6},
      {"FOR with a negative step",
       {"FOR A = 3 TO 1 STEP -1", " K = K + A", "RESULT"},
       Ending::ran,
       6,
       0},
      {"nested FOR loops end at one line, the inner first",
       {"FOR A = 1 TO 2", " FOR B = 1 TO 3", "  K = K + 1", "RESULT"},
       Ending::ran,
       6,
       3},
      {"WHILE tests again at its block end",
       {"WHILE A < 4", " A = A + 1", " K = K + 2", "RESULT"},
       Ending::ran,
       8,
       4},
      {"WHILE inside FOR",
       {"FOR A = 1 TO 3", " B = 0", " WHILE B < A", "  B = B + 1", "  K = K + 1", "RESULT"},
       Ending::ran,
       6,
       4},
      {"FOR inside WHILE, both ending at one line",
       {"WHILE A < 2", " A = A + 1", " FOR B = 1 TO 2", "  K = K + 1", "RESULT"},
       Ending::ran,
       4,
       2},
      {"CALL returns after the LABEL block",
       {"CALL SUB", "K = K + 10", "RESULT", "END", "LABEL SUB", " K = K + 1"},
       Ending::ran,
       11,
       0},
      {"CALL inside FOR",
       {"FOR A = 1 TO 3", " CALL SUB", "RESULT", "END", "LABEL SUB", " K = K + A"},
       Ending::ran,
       6,
       4},
      {"CALL inside WHILE",
       {"WHILE A < 3", " CALL SUB", "RESULT", "END", "LABEL SUB", " A = A + 1", " K = K + 2"},
       Ending::ran,
       6,
       3},
      {"nested CALLs return in turn",
       {"CALL ONE", "RESULT", "END", "LABEL ONE", " K = K + 1", " CALL TWO", " K = K + 1",
        "LABEL TWO", " K = K * 10"},
       Ending::ran,
       11,
       0},
      {"a LABEL block reached in sequence runs",
       {"K = 1", "LABEL SUB", " K = K + 1", "K = K * 10", "RESULT"},
       Ending::ran,
       20,
       0},
      {"IF and ELSE inside FOR",
       {"FOR A = 1 TO 4", " IF A < 3", "  K = K + 1", " ELSE", "  K = K + 10", "RESULT"},
       Ending::ran,
       22,
       5},
      {"END inside FOR ends at once",
       {"FOR A = 1 TO 5", " K = A", " IF A = 2", "  RESULT", "  END", "K = 99"},
       Ending::ran,
       2,
       2},
      {"a step lost in the counter's rounding stops at the FOR line",
       {"K = 0", "FOR A = 16777215 TO 16777300", " K = K + 1", "RESULT"},
       Ending::lost_step,
       0,
       0,
       1},
      {"a step lost after the body moved the counter stops too",
       {"FOR A = 1 TO 20000000", " A = 16777216", "RESULT"},
       Ending::lost_step,
       0,
       0,
       0},
      {"an empty FOR with STEP 0 stops at a key",
       {"FOR A = 1 TO 3 STEP 0", "RESULT"},
       Ending::interrupted},
  };
  return table;
}

using Interpreter = Outcome (*)(const std::vector<std::string>&, long);

struct Section {
  const char* name;
  Interpreter run;
  int lost_step_code;  // object parts and action details report with the line message
};

// GoogleTest finds this through the argument's namespace, so it has to stay beside Section;
// failures then show the interpreter's name.
void PrintTo(const Section& section, std::ostream* out) {
  *out << section.name;
}

class BlockPrograms : public ::testing::TestWithParam<Section> {};

TEST_P(BlockPrograms, RunAsTheLanguageSays) {
  const Section& section = GetParam();
  for (const BlockProgram& program : programs()) {
    // One test walks the whole table, so the trace is what tells which program failed. The checks
    // are EXPECT rather than ASSERT so that the programs after a failure still run.
    SCOPED_TRACE(program.name);
    const bool interrupted = program.ending == Ending::interrupted;
    // The key comes late enough that only the empty loop's own asking can see it.
    const Outcome outcome = section.run(program.lines, interrupted ? 5 : 0);
    switch (program.ending) {
      case Ending::ran:
        EXPECT_EQ(outcome.code, 0);
        EXPECT_EQ(outcome.k, program.k);
        EXPECT_EQ(outcome.a, program.a);
        break;
      case Ending::lost_step:
        EXPECT_EQ(outcome.code, section.lost_step_code);
        EXPECT_EQ(outcome.message, execution::lost_step_message);
        EXPECT_EQ(outcome.line, program.line);
        // The captures stand after the loop, so an empty k shows that the run stopped instead of
        // leaving the loop and going on.
        EXPECT_EQ(outcome.k, std::nullopt);
        break;
      case Ending::interrupted:
        // The waiting key is a space. It stays pending, which tells a loop broken by the user from
        // one that ended by itself with code 0.
        EXPECT_EQ(outcome.code, ' ');
        EXPECT_EQ(outcome.k, std::nullopt);
        break;
    }
  }
}

// The lost step has code 24 for the first two and run_error for frame details, matching the
// message field each adapter reads. The names become part of the test names, so they may hold
// letters, digits and underscores but no blanks.
INSTANTIATE_TEST_SUITE_P(
    EachInterpreter, BlockPrograms,
    ::testing::Values(Section{"ObjectPart", in_object_part, 24},
                      Section{"ActionDetails", in_action_details, 24},
                      Section{"FrameDetails", in_frame_details, platform::error_code::run_error}),
    [](const ::testing::TestParamInfo<Section>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvand
