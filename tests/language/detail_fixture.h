#pragma once
// What the language tests share: a tokenised line kept beside its text, a break channel that
// remembers the first code, and a run of details with its variable set.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "language/codes.h"
#include "language/data_files.h"
#include "language/draw_state.h"
#include "language/expression_plan.h"
#include "language/expressions.h"
#include "language/random.h"
#include "language/strings.h"
#include "language/syntax.h"
#include "language/tokens.h"
#include "language/variables.h"
#include "platform/break_channel.h"
#include "render/screen.h"

namespace korvand::language::testing {

class TestLine {
 public:
  explicit TestLine(std::string text) : text_(std::move(text)) {
    auto tokens = tokenize_line(text_);
    EXPECT_TRUE(tokens.has_value());
    tokens_ = tokens.value_or(TokenLine(1));
  }
  TestLine(const TestLine&) = delete;  // the tokens refer into this object's text
  TestLine& operator=(const TestLine&) = delete;

  LineRef ref() { return {tokens_, text_}; }
  const std::string& text() const { return text_; }
  const TokenLine& tokens() const { return tokens_; }
  std::size_t terminator() const { return tokens_.size() - 1; }

 private:
  std::string text_;
  TokenLine tokens_;
};

// First push wins, as on the real channel.
class RecordingChannel : public platform::BreakChannel {
 public:
  void raise(int code) override {
    if (pending == 0) pending = code;
  }
  bool key_waiting() override { return pending != 0; }

  int pending = 0;
};

// One run of details: its context, globals, a screen and a variable set made from them.
struct DetailRun {
  DetailRun() = default;
  DetailRun(const DetailRun&) = delete;  // the context and the set refer into this object
  DetailRun& operator=(const DetailRun&) = delete;

  RecordingChannel channel;
  render::Screen screen{};
  RunContext context{channel, screen, {}};
  AnimationGlobals globals;
  language::DrawState draw_state;
  VariableSet set = create_variable_set(&globals, context);

  // Executes one line as the runners would for the statements these tests need.
  void execute(const std::string& text) {
    TestLine line(text);
    const std::uint8_t first = line.ref().code(0);
    if (is_letter_code(first)) {
      assign_statement(line.ref(), 0, set);
    } else if (first == keyword::float_ || first == keyword::char_) {
      declare_array(line.ref(), 0, set, draw_state);
    } else if (first == keyword::set) {
      set_global(line.ref(), set);
    } else if (first == code::name) {
      assign_global(line.ref(), set);
    } else {
      ADD_FAILURE() << "no statement this fixture runs: " << text;
    }
  }

  // Statements separated by ";".
  void execute_all(const std::string& statements) {
    std::size_t start = 0;
    while (start < statements.size()) {
      std::size_t end = statements.find(';', start);
      if (end == std::string::npos) end = statements.size();
      execute(statements.substr(start, end - start));
      start = end + 1;
    }
  }

  float evaluate(const std::string& text) {
    TestLine line(text);
    evaluate_expression(line.ref(), 0, set);
    return set.value;
  }

  std::string message() const { return std::string(set.message.view()); }
};

}  // namespace korvand::language::testing
