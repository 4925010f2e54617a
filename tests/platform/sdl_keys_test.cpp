/*
 * Checks how SDL input becomes key codes, mouse counts and a placed picture; without
 * KORVAND_HAVE_SDL nothing here is compiled. Two tests call map_key and letterbox directly from
 * tables, with no window. The others run a whole SdlMachine on the offscreen driver: they push
 * made-up events into SDL's queue, let the machine take them up through wait_for_input, and then
 * read its keyboard, motion and button state. Events must be pushed before that call, since the
 * state is read only after it.
 */
#ifdef KORVAND_HAVE_SDL

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "platform/sdl/sdl_machine.h"

namespace korvand::platform::sdl {
namespace {

struct KeyCase {
  const char* name;
  SDL_Keycode key;
  Uint16 modifiers;
  std::optional<Keyboard::Stroke> expected;
};

// A stroke carries either a character or a scan code, with the other one zero; ext builds the
// second kind.
std::optional<Keyboard::Stroke> ch(std::uint8_t c) {
  return Keyboard::Stroke{c, 0};
}
std::optional<Keyboard::Stroke> ext(std::uint8_t scan) {
  return Keyboard::Stroke{0, scan};
}
// The press gives no stroke. This covers keys whose character comes in a separate text event as
// well as presses that mean nothing, such as Shift alone or Ctrl-1.
constexpr std::optional<Keyboard::Stroke> text_only = std::nullopt;

TEST(SdlKeys, KeysMapToTheCodesTheProgramReads) {
  // Ctrl with a letter gives its place in the alphabet, with or without Shift: C gives 3. A
  // modified key without a code of its own falls back to the plain one, so Alt-Home stays 71.
  // Keypad digits depend on Num Lock: with it, 8 is left to the text event; without it, 8 is Up,
  // 72.
  const std::vector<KeyCase> cases = {
      {"Enter", SDLK_RETURN, KMOD_NONE, ch(13)},
      {"keypad Enter", SDLK_KP_ENTER, KMOD_NUM, ch(13)},
      {"Ctrl-Enter", SDLK_RETURN, KMOD_LCTRL, ch(10)},
      {"Esc", SDLK_ESCAPE, KMOD_NONE, ch(27)},
      {"Backspace", SDLK_BACKSPACE, KMOD_NONE, ch(8)},
      {"Tab", SDLK_TAB, KMOD_NONE, ch(9)},
      {"Ctrl-A", SDLK_a, KMOD_LCTRL, ch(1)},
      {"Ctrl-Z", SDLK_z, KMOD_RCTRL, ch(26)},
      {"Ctrl-Shift-C", SDLK_c, KMOD_LCTRL | KMOD_LSHIFT, ch(3)},
      {"a arrives as text", SDLK_a, KMOD_NONE, text_only},
      {"A arrives as text", SDLK_a, KMOD_LSHIFT, text_only},
      {"digit arrives as text", SDLK_1, KMOD_NONE, text_only},
      {"Ctrl-digit is nothing", SDLK_1, KMOD_LCTRL, text_only},
      {"space arrives as text", SDLK_SPACE, KMOD_NONE, text_only},
      {"keypad digit with Num Lock", SDLK_KP_8, KMOD_NUM, text_only},
      {"Shift alone", SDLK_LSHIFT, KMOD_LSHIFT, text_only},
      {"F1", SDLK_F1, KMOD_NONE, ext(59)},
      {"F10", SDLK_F10, KMOD_NONE, ext(68)},
      {"F11", SDLK_F11, KMOD_NONE, ext(133)},
      {"F12", SDLK_F12, KMOD_NONE, ext(134)},
      {"Home", SDLK_HOME, KMOD_NONE, ext(71)},
      {"Up", SDLK_UP, KMOD_NONE, ext(72)},
      {"PgUp", SDLK_PAGEUP, KMOD_NONE, ext(73)},
      {"Left", SDLK_LEFT, KMOD_NONE, ext(75)},
      {"Right", SDLK_RIGHT, KMOD_NONE, ext(77)},
      {"End", SDLK_END, KMOD_NONE, ext(79)},
      {"Down", SDLK_DOWN, KMOD_NONE, ext(80)},
      {"PgDn", SDLK_PAGEDOWN, KMOD_NONE, ext(81)},
      {"Ins", SDLK_INSERT, KMOD_NONE, ext(82)},
      {"Del", SDLK_DELETE, KMOD_NONE, ext(83)},
      {"Ctrl-Left", SDLK_LEFT, KMOD_LCTRL, ext(115)},
      {"Ctrl-Right", SDLK_RIGHT, KMOD_RCTRL, ext(116)},
      {"Ctrl-End", SDLK_END, KMOD_LCTRL, ext(117)},
      {"Ctrl-PgDn", SDLK_PAGEDOWN, KMOD_LCTRL, ext(118)},
      {"Ctrl-Home", SDLK_HOME, KMOD_LCTRL, ext(119)},
      {"Ctrl-PgUp", SDLK_PAGEUP, KMOD_LCTRL, ext(132)},
      {"Ctrl-Up", SDLK_UP, KMOD_LCTRL, ext(141)},
      {"Ctrl-Down", SDLK_DOWN, KMOD_LCTRL, ext(145)},
      {"Ctrl-Ins", SDLK_INSERT, KMOD_LCTRL, ext(146)},
      {"Ctrl-Del", SDLK_DELETE, KMOD_LCTRL, ext(147)},
      {"Alt-PgUp", SDLK_PAGEUP, KMOD_LALT, ext(153)},
      {"Alt-PgDn", SDLK_PAGEDOWN, KMOD_RALT, ext(161)},
      {"Alt-Home has no own code", SDLK_HOME, KMOD_LALT, ext(71)},
      {"Shift-Down is Down", SDLK_DOWN, KMOD_LSHIFT, ext(80)},
      {"Num Lock on: arrows stay arrows", SDLK_UP, KMOD_NUM, ext(72)},
      {"keypad 8 without Num Lock", SDLK_KP_8, KMOD_NONE, ext(72)},
      {"keypad 3 without Num Lock", SDLK_KP_3, KMOD_NONE, ext(81)},
      {"keypad . without Num Lock", SDLK_KP_PERIOD, KMOD_NONE, ext(83)},
      {"Ctrl keypad 4 without Num Lock", SDLK_KP_4, KMOD_LCTRL, ext(115)},
  };
  // Strokes are compared as strings so that a failure prints readable values, such as 0/72 or
  // none.
  const auto text = [](const std::optional<Keyboard::Stroke>& s) {
    return s ? std::to_string(s->character) + "/" + std::to_string(s->scan) : std::string("none");
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(text(map_key(c.key, c.modifiers)), text(c.expected)) << c.name;
  }
}

TEST(SdlKeys, PictureKeepsFourToThreeInAnyWindow) {
  struct Case {
    int width, height;
    SDL_Rect expected;
  };
  // The larger 4:3 rectangle that fits is centred: at 1600 x 960 the height allows 960 * 4 / 3 =
  // 1280 columns, and the remaining 320 are split into 160 each side. Fractions are dropped, so
  // the odd column of 641 gives no offset and a 1 x 1 window gets height 0.
  const std::vector<Case> cases = {
      {1280, 960, {0, 0, 1280, 960}},
      {1600, 960, {160, 0, 1280, 960}},   // wide: bars left and right
      {1280, 1200, {0, 120, 1280, 960}},  // tall: bars above and below
      {641, 480, {0, 0, 640, 480}},
      {1, 1, {0, 0, 1, 0}},
  };
  for (const Case& c : cases) {
    const SDL_Rect r = letterbox(c.width, c.height);
    EXPECT_EQ(r.x, c.expected.x) << c.width << "x" << c.height;
    EXPECT_EQ(r.y, c.expected.y) << c.width << "x" << c.height;
    EXPECT_EQ(r.w, c.expected.w) << c.width << "x" << c.height;
    EXPECT_EQ(r.h, c.expected.h) << c.width << "x" << c.height;
  }
}

// The window machine on SDL's invisible offscreen display, fed with events as the window would
// send them.
class SdlMachineEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    // Override wins over the machine's own choice of drivers; the software renderer on a plain
    // framebuffer keeps GL libraries (and what they keep at exit) out of the test.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_OVERRIDE);
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_OVERRIDE);
    // The hints come first because SDL reads them when the video driver and renderer start. Empty
    // glyphs are enough, as no test here looks at pixels.
    machine = std::make_unique<SdlMachine>(GlyphSet{});
    // The skip returns from SetUp and the test body does not run, so window may stay null.
    if (machine->display_code() != vga_colour_display) GTEST_SKIP() << "no offscreen display";
    // SDL counts window ids from 1, so this finds the machine's window as long as it is the first
    // one made since video started.
    window = SDL_GetWindowFromID(1);
    ASSERT_NE(window, nullptr);
  }

  // The event is copied into the queue, so one variable can be pushed repeatedly. A result of 1
  // means queued; 0 would mean filtered out. A failed ASSERT leaves only this helper, and the
  // calling test goes on.
  void push(SDL_Event event) {
    event.common.timestamp = SDL_GetTicks();
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
  }
  void press(SDL_Keycode key, Uint16 modifiers = KMOD_NONE) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = key;
    event.key.keysym.mod = modifiers;
    push(event);
  }
  void text(const char* utf8) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    std::snprintf(event.text.text, sizeof event.text.text, "%s", utf8);
    push(event);
  }
  // Takes up what was pushed, then reads until the keyboard is empty, so a second call returns
  // only newer keys. The events are already queued, hence the wait of 0.
  std::vector<int> keys() {
    machine->wait_for_input(0);
    std::vector<int> out;
    while (auto key = machine->keyboard().read()) out.push_back(*key);
    return out;
  }

  std::unique_ptr<SdlMachine> machine;
  SDL_Window* window = nullptr;
};

TEST_F(SdlMachineEvents, TextAndKeysArriveOnceEach) {
  // A typed letter comes as a key press and as text; only the text counts.
  press(SDLK_a);
  text("a");
  press(SDLK_RETURN);
  text("\xC3\xA9\xE2\x96\x92");  // e acute and the medium shade: code page 437 130 and 177
  text("\xE2\x82\xAC");          // the euro sign has no code and is dropped
  press(SDLK_a, KMOD_LCTRL);
  press(SDLK_F1);
  // One text event may carry several characters, each giving its own code in order. F1 arrives as
  // the single value 59, without a leading zero.
  EXPECT_EQ(keys(), (std::vector<int>{'a', 13, 130, 177, 1, 59}));
}

TEST_F(SdlMachineEvents, ClosingTheWindowTypesEsc) {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  push(quit);
  EXPECT_EQ(keys(), (std::vector<int>{27}));
}

TEST_F(SdlMachineEvents, MouseCountsInLogicalPixels) {
  int width = 0, height = 0;
  SDL_GetWindowSize(window, &width, &height);
  // Motion is scaled by the picture, not the window, so the moves are taken from its size. For a
  // picture of 1280 x 960, two moves of 640 and -240 add up to 640 and -200 logical pixels.
  const SDL_Rect picture = letterbox(width, height);
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.windowID = SDL_GetWindowID(window);
  // A whole picture's width to the right and half its height up, in two moves.
  motion.motion.xrel = picture.w / 2;
  motion.motion.yrel = -picture.h / 4;
  push(motion);
  push(motion);
  SDL_Event click{};
  click.type = SDL_MOUSEBUTTONDOWN;
  click.button.button = SDL_BUTTON_RIGHT;
  push(click);
  push(click);
  // Called only to make the machine take up the events; no key was pressed.
  keys();
  const MouseMotion moved = machine->read_mouse_motion();
  // The tolerance covers what the integer divisions and the scaling drop.
  EXPECT_NEAR(moved.horizontal, 640, 2);
  EXPECT_NEAR(moved.vertical, -200, 2);
  // Reading motion or presses also clears them, and each button has its own count.
  EXPECT_EQ(machine->read_mouse_motion().horizontal, 0);
  EXPECT_EQ(machine->read_button_presses(MouseButton::right), 2);
  EXPECT_EQ(machine->read_button_presses(MouseButton::right), 0);
  EXPECT_EQ(machine->read_button_presses(MouseButton::left), 0);
}

}  // namespace
}  // namespace korvand::platform::sdl

#endif  // KORVAND_HAVE_SDL
