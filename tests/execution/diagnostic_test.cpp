/*
 * Checks the two lines that show_diagnostic lays over a picture: what it draws, what the answering
 * key does, and when no answer is awaited. Overlay bundles a program line, a variable set, a
 * scripted channel and a screen of colour 3 for a direct call. The picture is restored before the
 * call returns, so the drawn lines can be captured only in the channel's on_wait hook.
 */
#include "execution/diagnostic.h"

#include <gtest/gtest.h>

#include <string>

#include "execution/part_fixture.h"
#include "language/tokens.h"
#include "platform/headless/headless_machine.h"
#include "video/graphics.h"

namespace korvand::execution {
namespace {

using execution::testing::ScriptedChannel;

// Members are initialised in the order declared, so channel and globals must stay ahead of context
// and set, which are built from them.
struct Overlay {
  explicit Overlay(std::string text) : text(std::move(text)) {
    // The parameter of the same name has been moved from, so the member must be read through this.
    tokens = language::tokenize_line(this->text).value_or(language::TokenLine(1));
    screen.fill(3);
  }
  language::LineRef line() { return {tokens, text}; }

  std::string text;
  language::TokenLine tokens;
  ScriptedChannel channel;
  language::AnimationGlobals globals;
  language::RunContext context{channel, {}, {}};
  language::VariableSet set = language::create_variable_set(&globals, context);
  render::Screen screen{};
  DiagnosticState state;
};

// What the two lines look like drawn on the screen the overlay covers.
render::Screen expected_overlay(const render::Screen& under, std::string_view first,
                                std::string_view second, std::uint8_t colour) {
  render::Screen screen = under;
  video::draw_text(screen, 1, 1, colour, first);
  video::draw_text(screen, 1, 11, colour, second);
  return screen;
}

TEST(Diagnostic, ShowsTheKindsFirstLineAndTheStringList) {
  render::Screen uniform{};
  uniform.fill(3);
  // A uniform screen codes as two runs a row (254 and 66 pixels) and the 2-byte count.
  const struct {
    DiagnosticKind kind;
    const char* first;
  } cases[] = {{DiagnosticKind::plotted_point, "PIXEL: -12.5, 0.25"},
               {DiagnosticKind::global_variables, "2 GLOBAL VARIABLES"},
               {DiagnosticKind::screen_size, "SIZE 1200 BYTES"}};
  // For the size, a row takes 2 bytes of count and 2 for each of its two runs, so 200 rows take
  // 200 * 6 = 1200 bytes.
  for (const auto& c : cases) {
    Overlay o("DIAGNOSE \"A = \", A, \" OK\"");
    // Letter 0 is the variable A, which prints as 1.5 between the two quoted strings.
    o.set.letters[0] = 1.5f;
    o.globals.global_count = 2;
    render::Screen seen{};
    o.channel.on_wait = [&] { seen = o.screen; };
    o.channel.answers = {' '};
    show_diagnostic(o.state, c.kind, 14, o.set, o.line(), {o.screen, {-12.5f, 0.25f}, o.channel});
    EXPECT_EQ(seen, expected_overlay(uniform, c.first, "A = 1.5 OK", 14)) << c.first;
    EXPECT_EQ(o.screen, uniform) << "restored";
    EXPECT_FALSE(o.state.suppressed);
    EXPECT_TRUE(o.channel.raised.empty());
  }
}

TEST(Diagnostic, TheStringListIsCutAt51Characters) {
  Overlay o("DIAGNOSE \"" + std::string(60, 'W') + "\"");
  render::Screen seen{};
  o.channel.on_wait = [&] { seen = o.screen; };
  show_diagnostic(o.state, DiagnosticKind::global_variables, 9, o.set, o.line(),
                  {o.screen, {}, o.channel});
  render::Screen uniform{};
  uniform.fill(3);
  EXPECT_EQ(seen, expected_overlay(uniform, "0 GLOBAL VARIABLES", std::string(51, 'W'), 9));
}

// Enter, 13, turns later diagnostics off, and Esc, 27, leaves user_break pending. Another key is
// used up alone: of q and r, r is left.
TEST(Diagnostic, AnswersEnterEscAndOthers) {
  const struct {
    std::deque<int> keys;
    bool suppressed;
    bool breaks;
    std::size_t left;
  } cases[] = {
      {{13}, true, false, 0},
      {{27, 'a', 'b'}, false, true, 0},  // the keys behind the Esc go
      {{'q', 'r'}, false, false, 1},
      {{72}, false, false, 0},  // an extended key continues
  };
  for (const auto& c : cases) {
    Overlay o("DIAGNOSE 1");
    o.channel.answers = c.keys;
    show_diagnostic(o.state, DiagnosticKind::plotted_point, 1, o.set, o.line(),
                    {o.screen, {}, o.channel});
    EXPECT_EQ(o.state.suppressed, c.suppressed);
    EXPECT_EQ(o.channel.pending == platform::error_code::user_break, c.breaks);
    EXPECT_EQ(o.channel.typed.size(), c.left);
  }
}

// The state outlives a single call. One wait in total shows that the first call returned without
// asking and the second did ask.
TEST(Diagnostic, SuppressedShowsNothingAndResetBringsItBack) {
  Overlay o("DIAGNOSE 1");
  o.state.suppressed = true;
  o.channel.on_wait = [] { ADD_FAILURE() << "waited while suppressed"; };
  show_diagnostic(o.state, DiagnosticKind::plotted_point, 1, o.set, o.line(),
                  {o.screen, {}, o.channel});
  reset_diagnostics(o.state);
  // The hook must go before the second call, which is meant to wait and would otherwise report a
  // failure.
  o.channel.on_wait = nullptr;
  show_diagnostic(o.state, DiagnosticKind::plotted_point, 1, o.set, o.line(),
                  {o.screen, {}, o.channel});
  EXPECT_EQ(o.channel.waits, 1);
}

TEST(Diagnostic, AnErrorInTheSetShowsWithoutWaiting) {
  Overlay o("DIAGNOSE 1");
  // With an error already counted in the set, the call returns at once and leaves no text on the
  // screen.
  language::count_error(o.set, "Divide by zero");
  show_diagnostic(o.state, DiagnosticKind::plotted_point, 1, o.set, o.line(),
                  {o.screen, {}, o.channel});
  EXPECT_EQ(o.channel.waits, 0);
  render::Screen uniform{};
  uniform.fill(3);
  EXPECT_EQ(o.screen, uniform);
}

// On the headless machine the answer comes from the key script.
TEST(Diagnostic, HeadlessAnswerComesFromTheKeyScript) {
  std::string error;
  auto script = platform::headless::parse_key_script("wait 100\nkey esc\n", error);
  // Stops here if parsing failed, because the script is dereferenced below.
  ASSERT_TRUE(script) << error;
  platform::headless::HeadlessMachine machine(*script, {});
  Overlay o("DIAGNOSE 1");
  show_diagnostic(o.state, DiagnosticKind::plotted_point, 1, o.set, o.line(),
                  {o.screen, {}, machine});
  // The break arrives through the keyboard, as the code user_break in place of a key.
  EXPECT_TRUE(machine.key_waiting());
  EXPECT_EQ(machine.keyboard().read(), platform::error_code::user_break);
}

}  // namespace
}  // namespace korvand::execution
