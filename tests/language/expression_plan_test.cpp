// Evaluation from a plan against the reduction it is made from: the same value to the bit, the
// same errors and message, the same codes raised, the same random numbers drawn, the same end.

#include "language/expression_plan.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "language/detail_fixture.h"
#include "language/expressions.h"

namespace korvand::language {
namespace {

using testing::DetailRun;

// Variables, arrays and globals for the expressions to use, with RND seeded the same way.
const std::string setup =
    "X = 1.2;Y = -0.5;Z = 0;N = -8;B = 3;FLOAT A[4][5];A[2][3] = 7;A[0][1] = -2.5;"
    "FLOAT C[3];C[1] = 1;C[2] = 5;CHAR S[10];S[3] = 200;SET SPEED = 2.5;SET BIG = 1E30";

struct Outcome {
  std::size_t next = 0;
  std::uint32_t value_bits = 0;
  int errors = 0;
  int string_errors = 0;
  std::string message;
  int code = 0;
  std::uint32_t random = 0;
  std::string text;  // a global's name is upper-cased in the line

  bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
  return out << "next " << o.next << ", value " << std::bit_cast<float>(o.value_bits) << " ("
             << o.value_bits << "), errors " << o.errors << " \"" << o.message << "\", code "
             << o.code << ", random " << o.random;
}

// Both ways from the same state, each evaluated four times (the plan made once serves all;
// each evaluation sees what the one before drew from RND) with X changed in between and then
// back, so that the plan's powers and functions meet operands they saw before.
class PlanAgainstReduction {
 public:
  PlanAgainstReduction() {
    for (DetailRun* run : {&reduced_, &planned_}) {
      run->globals.time = 2.5f;
      run->globals.increment = 0.25f;
      run->globals.count = 7;
      run->set = create_variable_set(&run->globals, run->context);
      run->execute_all(setup);
      EXPECT_EQ(run->set.errors, 0) << run->message();
      run->context.random.state = 12345;
    }
  }

  void expect_same(const std::string& line_text, std::size_t start) {
    std::string reduced_text = line_text;
    std::string planned_text = line_text;
    const auto reduced_tokens = tokenize_line(reduced_text);
    const auto planned_tokens = tokenize_line(planned_text);
    ASSERT_TRUE(reduced_tokens && planned_tokens) << line_text;
    ExpressionPlans plans;
    for (const float x : {1.2f, -3.75f, 1.2f, -3.75f}) {
      reduced_.set.letters['X' - 'A'] = x;
      planned_.set.letters['X' - 'A'] = x;
      for (DetailRun* run : {&reduced_, &planned_}) {
        run->set.errors = 0;
        run->set.message.assign("");
        run->channel.pending = 0;
      }
      const Outcome reduced =
          outcome(reduced_, reduce_expression({*reduced_tokens, reduced_text}, start, reduced_.set),
                  reduced_text);
      const Outcome planned =
          outcome(planned_,
                  evaluate_expression({*planned_tokens, planned_text, &plans}, start, planned_.set),
                  planned_text);
      EXPECT_EQ(planned, reduced) << '"' << line_text << "\" from token " << start << ", X = " << x;
    }
  }

 private:
  static Outcome outcome(DetailRun& run, std::size_t next, const std::string& text) {
    return {next,
            std::bit_cast<std::uint32_t>(run.set.value),
            run.set.errors,
            run.set.string_errors,
            std::string(run.set.message.view()),
            run.channel.pending,
            run.context.random.state,
            text};
  }

  DetailRun reduced_;
  DetailRun planned_;
};

const char* const expressions[] = {
    // binding and association
    "2+3*4",
    "2^3^2",
    "-2^2",
    "2^-1",
    "2*-3",
    "8/2*2",
    "10-4-3",
    "- -3",
    "-(2+3)*2",
    "(1+2)*(3+4)",
    "((2))",
    "SIN(X)^2",
    "(SIN(X))^2",
    "SIN(COS(0))",
    "2+SIN 0*3",
    "-SQRT 4",
    "X*Y+Z/B-N^2",
    "(A*A + B*B)^0.5 / (1 + C) + SIN(D)",
    "TIME + INC * COUNT",
    "RND + RND * 2",
    "-(-(-X))",
    "ABS(Y)^B",
    "GROUP(37) + SHADE(37) * 100",
    "INT(-1.5) + FRAC(-1.25)",
    "MOD(-3)",
    "HSIN X + HCOS X + HTAN X + ATAN X",
    "LOGE(X) + LOG(100)",
    "ASIN(0.5) + ACOS(0.5)",
    "TAN(X) * 2",
    // arrays, globals
    "A[2][3]",
    "A[0][1] * A[2][3]",
    "C[C[1]+1]",
    "S[3] + 1",
    "A[B-1][B]",
    "SPEED * 2",
    "speed + SPEED",
    "BIG * BIG",
    "-BIG * BIG",
    "A[2][3]] + 1",
    // errors, alone and several in one pass or in later passes
    "5/0",
    "0^0",
    "0^-1",
    "(-8)^(1/3)",
    "(-2)^3",
    "TAN(90\xF8)",
    "SQRT(-1)",
    "LOG(0)",
    "LOGE(-1)",
    "ASIN(2)",
    "ACOS(-2)",
    "A[-1]",
    "A[4][0]",
    "Q[1]",
    "NOSUCH + 1",
    "1/0 + SQRT(-1)",
    "(1/0) + (2/0)",
    "((1/0)) + SQRT(-4)",
    "(5/0)*RND + LOG(0)",
    "1E30*1E30",
    "(1E30*1E30)/0",
    "C[3] + 1/0",
    "SPEED / Z",
    "HSIN 1000",
    "(-8)^(1/3) + RND",
    "BIG ^ X",
    "HCOS(X * 100) + SIN(X)",
    "TAN(X) + ASIN(X) + LOG(X)",
    "SIN(X) + SIN(X) * COS(X ^ 2)",
    // what the syntax check refuses: the reduction stops, the plan with it
    "",
    "1 2",
    "+",
    "3 +",
    "(1+2",
    "1+2)",
    "$",
    "SIN",
    "A[",
    "* 2",
    "X Y + 1",
    "((1)(2))",
};

TEST(ExpressionPlan, TableGivesWhatTheReductionGives) {
  PlanAgainstReduction both;
  for (const char* expression : expressions) both.expect_same(expression, 0);
  // Inside statements: an assignment, a list of coordinates, a subscript, a comparison.
  const char* const lines[] = {"X = A[1][2] + 3", "SHIFT X, Y * 2, -Z", "A[2][B] = C[1] * 4",
                               "IF X + 1 < Y * 2", "PIXEL X, Y = SPEED"};
  for (const char* line : lines) {
    std::string text = line;
    const auto tokens = tokenize_line(text);
    ASSERT_TRUE(tokens) << line;
    for (std::size_t start = 0; start < tokens->size(); ++start) both.expect_same(line, start);
  }
}

// Random token strings, well formed or not, evaluated from every token.
TEST(ExpressionPlan, RandomExpressionsGiveWhatTheReductionGives) {
  const char* const pieces[] = {"X",     "Y",    "Z",      "N",    "B",     "2",   "0",    "0.5",
                                "-1",    "1E30", "(",      ")",    "(",     ")",   "+",    "-",
                                "*",     "/",    "^",      "SIN",  "SQRT",  "LOG", "TAN",  "INT",
                                "A[",    "][",   "]",      "C[",   "S[",    "RND", "TIME", "COUNT",
                                "SPEED", "BIG",  "NOSUCH", "ASIN", "SHADE", "MOD", "-",    "("};
  std::mt19937 generator(20261221);
  std::uniform_int_distribution<std::size_t> piece(0, std::size(pieces) - 1);
  std::uniform_int_distribution<int> length(1, 24);
  PlanAgainstReduction both;
  for (int i = 0; i < 1500; ++i) {
    std::string text;
    const int n = length(generator);
    for (int k = 0; k < n; ++k) text += std::string(pieces[piece(generator)]) + " ";
    std::string copy = text;
    const auto tokens = tokenize_line(copy);
    if (!tokens) continue;  // not a line the tokenizer makes
    for (std::size_t start = 0; start < tokens->size(); start += 3) both.expect_same(text, start);
    if (::testing::Test::HasFailure()) break;  // one expression's report is enough
  }
}

}  // namespace
}  // namespace korvand::language
