// The shared rules on token lines of their own: where each stops, that none reads past the first
// terminator or outside its tokens, and that an earlier error stops the reduction. Also that
// the two rule tables never give one keyword two rules in a section.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "language/syntax.h"
#include "language/syntax_rules.h"
#include "language/tokens.h"

namespace korvand::language {
namespace {

TokenLine tokens_of(std::string text) {
  const std::optional<TokenLine> tokens = tokenize_line(text);
  return tokens.value_or(TokenLine{});
}

using SharedRule = std::size_t (*)(const TokenLine&, std::size_t, SyntaxCheck&);

struct StopCase {
  SharedRule rule;
  std::string line;
  std::size_t start;
  std::size_t stop;  // index of the first token after what the rule read
  int errors;
};

TEST(SharedRules, StopAfterWhatTheyRead) {
  const StopCase cases[] = {
      {check_expression, "1 + 2 , 3", 0, 3, 0},
      // A ] at bracket depth 0 ends an expression: how a subscript is read.
      {check_expression, "A[1] ] X", 0, 4, 0},
      {check_expression, "X = SIN(Y) = 2", 2, 6, 0},
      {check_expression, "IF X", 1, 2, 0},
      {check_expression, "X = , 1", 2, 2, 1},
      // The list ends at a keyword, which lets FRAME follow a file name without a comma.
      {check_string_list, "\"A\", B$ FRAME 3", 0, 4, 0},
      {check_string_list, "\"A\", 1 + X, C$", 0, 8, 0},
      {check_array_reference, "A[1][2] = 3", 0, 7, 0},
      {check_array_reference, "A[1] = 3", 0, 4, 0},
      {check_array_reference, "5[1]", 0, 4, 1},
      {check_assignment, "X = 1 // 2 3", 0, 3, 0},
      {check_assignment, "A$ = \"B\" // ,", 0, 4, 0},
      {check_assignment, "LET A[1][2] = PIXEL 3, 4", 1, 13, 0},
      {check_simple_assignment, "LET A = 2", 1, 4, 0},
      // No index in the simple form: = is missing, and the expression 1 ends at the ].
      {check_simple_assignment, "A[1] = 2", 0, 3, 2},
  };
  for (const StopCase& c : cases) {
    const TokenLine tokens = tokens_of(c.line);
    SyntaxCheck check;
    EXPECT_EQ(c.rule(tokens, c.start, check), c.stop) << '"' << c.line << '"';
    EXPECT_EQ(check.errors, c.errors) << '"' << c.line << '"';
  }
}

TEST(SharedRules, NeverReadPastTheirTokens) {
  // Lines cut short, without their terminator: the rules must treat the end of the records as
  // the end of the line.
  const std::pair<SharedRule, std::string> cases[] = {
      {check_expression, "X +"},        {check_expression, "A["},  {check_string_list, "\"A\","},
      {check_array_reference, "A[1]["}, {check_assignment, "X ="}, {check_simple_assignment, "X"},
  };
  for (const auto& [rule, line] : cases) {
    TokenLine tokens = tokens_of(line);
    tokens.pop_back();
    SyntaxCheck check;
    EXPECT_LE(rule(tokens, 0, check), tokens.size()) << '"' << line << '"';
    EXPECT_GT(check.errors, 0) << '"' << line << '"';
  }
  SyntaxCheck check;
  EXPECT_EQ(check_expression(TokenLine{}, 0, check), 0u);
  EXPECT_EQ(check.errors, 1);
  EXPECT_EQ(check_assignment(TokenLine{}, 5, check), 5u);
}

TEST(CheckExpression, ReducesNothingOnceAnErrorIsCounted) {
  // Two values side by side are caught by the reduction, which does not run after an error;
  // a first item that is no value is caught after it, so it still counts.
  const std::pair<std::string, int> cases[] = {{"1 2", 1}, {"+", 2}, {"(1", 2}, {"1", 1}};
  for (const auto& [line, errors] : cases) {
    const TokenLine tokens = tokens_of(line);
    SyntaxCheck check;
    check.fail(0, "an earlier fault");
    check_expression(tokens, 0, check);
    EXPECT_EQ(check.errors, errors) << '"' << line << '"';
    EXPECT_EQ(check.first_fault.reason, "an earlier fault");
  }
}

TEST(CheckExpression, TakesAtMost99Items) {
  for (const std::size_t items : {98u, 99u, 100u, 150u}) {
    // One token a character: 1+1+...+1, with a leading minus for an even count.
    std::string line = items % 2 == 0 ? "-1" : "1";
    while (line.size() < items) line += "+1";
    const TokenLine tokens = tokens_of(line);
    SyntaxCheck check;
    const std::size_t stop = check_expression(tokens, 0, check);
    EXPECT_EQ(check.errors == 0, items < 100) << items << " items";
    EXPECT_EQ(stop, std::min<std::size_t>(items, 100)) << items << " items";
    if (items >= 100) {
      EXPECT_EQ(check.first_fault.token, 99u);
    }
  }
}

TEST(SyntaxTables, GiveEachKeywordOneRulePerSection) {
  // A keyword with two rules in one section would count the errors of its lines twice.
  for (const syntax::StatementRule& rule : syntax::frame_rules()) {
    EXPECT_EQ(rule.used_in, syntax::Frm);
    for (const syntax::StatementRule& other : syntax::statement_rules()) {
      EXPECT_FALSE(other.keyword == rule.keyword && (other.used_in & syntax::Frm) != 0)
          << int{rule.keyword};
    }
  }
}

}  // namespace
}  // namespace korvand::language
