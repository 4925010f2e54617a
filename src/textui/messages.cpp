/*
 * Draws the message boxes, the hint rows at the foot of the screen and the reports shown after a
 * run. A box is made by show_message, which saves the area beneath it on the screen's stack, and
 * ask_key adds the wait for a key and the restore. Code that calls show_message directly must
 * therefore restore the area itself, in reverse order when boxes are nested. Reports build their
 * texts first and pass them to ask_key one at a time. The hint rows are overwritten without being
 * saved.
 */
#include <string>
#include <vector>

#include "platform/error_codes.h"
#include "textui/textui.h"

namespace korvand::textui {
namespace {

// Glyph numbers of the PC character set, not key codes: 27 is the left arrow here but Esc in the
// key namespace.
constexpr std::uint8_t arrow_up = 24, arrow_down = 25, arrow_right = 26, arrow_left = 27;

// The two halves are drawn in different colours. Hints are joined without a gap, so any space
// between them has to be part of these strings.
struct Hint {
  std::string key;
  std::string description;
};

std::string chars(std::initializer_list<std::uint8_t> codes) {
  std::string text;
  for (auto c : codes) text += static_cast<char>(c);
  return text;
}

// Row 50: what the keys of the current screen do.
std::vector<Hint> key_hints(char code) {
  // These codes are separate from those of function_hints: '2' is Enter here and F2 there. An
  // unknown code gives an empty list and so draws nothing.
  switch (code) {
    case '0':
      return {{chars({arrow_up, arrow_down}), " "}};
    case '1':
      return {{chars({arrow_left, arrow_up, arrow_down, arrow_right}), " "}};
    case '2':
      return {{"<Enter>", "-Select "}};
    case '3':
      return {{"<Ctrl " + chars({arrow_up, arrow_down}) + ">", "-Move "}};
    case '4':
      return {{"<Ins>", "-Copy "}};
    case '5':
      return {{"<Del>", "-Delete "}};
    case '6':
      return {{"<Alt " + chars({arrow_up, arrow_down}) + ">", "-Block "}};
    case '7':
      return {{"<Ctrl-Ins>", "-Copy "}};
    case '8':
      return {{"<Ctrl-Del>", "-Delete "}};
    case 'A':
      return {{"<Del>", "-Delete "}};
    case 'E':
      return {{"<Enter>", "-Playback video "}};
    case 'F':
      return {{"<Letter>", "-Section "}};
    case 'G':
      return {{"<Number>", "-Subsection "}};
    case 'H':
      return {{"<Home>", "-Index "}};
    case 'N':
      return {{"<+>", "-Increase "}, {"<->", "-Decrease "}};
    case 'L':
      return {{"<Enter>", "-List files "}};
    case 'P':
      return {{"PgUp PgDn ", ""}};
    case 'X':
      return {{"<Esc>", "-Exit"}};
    default:
      return {};
  }
}

// Row 48: the function keys; the codes with two keys are never highlighted.
std::vector<Hint> function_hints(char code) {
  switch (code) {
    case '1':
      return {{"F1", "-Help "}};
    case '2':
      return {{"F2", "-Save "}};
    case 'C':
      return {{"F3", "-Load "}};
    case '3':
      return {{"F3", "-Search "}, {"F4", "-Replace "}};
    case '5':
      return {{"F5", "-Syntax "}};
    case '6':
      return {{"F6", "-Execute "}};
    case 'S':
      return {{"F7", "-Execute "}};
    case '7':
      return {{"F7", "-Store "}, {"F8", "-Recall "}};
    case '8':
      return {{"F8", "-Execute "}};
    case '9':
      return {{"F9", "-Display "}};
    case '0':
      return {{"F10", "-Colorchart"}};
    case 'L':
      return {{"F10/11/12", "-Colorchart/save/load "}};
    default:
      return {};
  }
}

// Leaves the output position and attribute unfit for text, so the caller must call place again
// before it writes.
void blank_row(TextScreen& screen, int row) {
  place(screen, 1, row, 0x00);
  put_field(screen, "", 80);
}

// Sets both colours itself, so hints can follow one another whatever the last one left behind.
void put_hint(TextScreen& screen, const Hint& hint, std::uint8_t description_attribute) {
  set_colour(screen, attr::title_highlight);
  put_text(screen, hint.key);
  set_colour(screen, description_attribute);
  put_text(screen, hint.description);
}

}  // namespace

// The codes are drawn from left to right in the order given. For example, hint codes "2X" give
// "<Enter>-Select <Esc>-Exit".
void show_key_hints(Console& console, std::string_view hint_codes, std::string_view function_codes,
                    char highlighted) {
  auto& screen = console.screen;
  blank_row(screen, 50);
  place(screen, 1, 50, attr::title_highlight);
  for (char code : hint_codes) {
    for (const Hint& hint : key_hints(code)) put_hint(screen, hint, attr::title_text);
  }
  blank_row(screen, 48);
  place(screen, 2, 48, attr::title_highlight);
  for (char code : function_codes) {
    const auto hints = function_hints(code);
    // A highlighted value of 0 lights nothing. 'S' can light its single F7 entry, while '7' stands
    // for both F7 and F8 and stays plain.
    const bool lit = hints.size() == 1 && highlighted != 0 && code == highlighted;
    for (const Hint& hint : hints) {
      put_hint(screen, hint, lit ? attr::hint_selected : attr::title_text);
    }
  }
  place(screen, 1, 49, attr::title_border);
  for (int i = 0; i < 80; ++i) put_char(screen, 196);
}

// The box is anchored at the right and grows to the left with the text; each level moves it one
// column right and one row down. With 20 characters at level 1 the box spans columns 52 to 75 and
// rows 40 to 42, and the text fills columns 54 to 73. The saved area reaches one column and one
// row further, to 76 and 43. At level 1, more than 71 characters would put the left edge off the
// screen.
void show_message(Console& console, std::string_view text, std::uint8_t attribute, int level) {
  auto& screen = console.screen;
  const int length = static_cast<int>(text.size());
  const int v = level;
  save_area(screen, v + 71 - length, v + 39, v + 75, v + 42);
  draw_box(screen, v + 71 - length, v + 39, v + 74, v + 41, attribute);
  place(screen, v + 73 - length, v + 40, attribute);
  put_text(screen, text);
}

int ask_key(Console& console, std::string_view text, std::uint8_t attribute, int level) {
  show_message(console, text, attribute, level);
  // Keys typed before the box appeared are dropped, so that they cannot answer a question the user
  // has not seen.
  console.machine.keyboard().discard_all();
  const int answer = read_key(console);
  // Takes back the area that show_message saved, which keeps the stack balanced for any box
  // underneath.
  restore_area(console.screen);
  return answer;
}

// Only the two largest units are shown, the second with two digits: 3725 seconds become "1:02
// hour" with the 5 seconds dropped, 125 become "2:05 minutes", and 0 gives "0 seconds".
std::string processing_time_text(long seconds) {
  const long h = seconds / 3600, n = (seconds / 60) % 60, r = seconds % 60;
  const auto two_digits = [](long v) { return (v < 10 ? "0" : "") + std::to_string(v); };
  std::string text = "Processing time ";
  if (h > 0) return text + std::to_string(h) + ":" + two_digits(n) + (h == 1 ? " hour" : " hours");
  if (n > 0) {
    return text + std::to_string(n) + ":" + two_digits(r) + (n == 1 ? " minute" : " minutes");
  }
  return text + std::to_string(r) + (r == 1 ? " second" : " seconds");
}

void report_processing_time(Console& console, long seconds, long memory_bytes) {
  ask_key(console, processing_time_text(seconds), attr::message, 1);
  // A size of zero or less means there is nothing to report, and the second box is left out.
  if (memory_bytes > 0) {
    ask_key(console, "Memory size " + std::to_string(memory_bytes) + " bytes", attr::message, 1);
  }
}

void report_error_code(Console& console, int code, const ReportValues& values) {
  const platform::ErrorCodeEntry& entry = platform::error_entry(code);
  const std::string line = "Line " + std::to_string(values.current_line + 1);
  const std::string run_message(values.run_message);
  const std::string line_message(values.line_message);
  std::vector<std::string> texts;
  switch (entry.form) {
    case platform::ReportForm::text:
      texts = {std::string(entry.text)};
      break;
    case platform::ReportForm::run_message:
      texts = {run_message};
      break;
    case platform::ReportForm::line_message:
      texts = {run_message, line_message};
      // A negative index stands for no current line, and the line box is then left out.
      if (values.current_line >= 0) texts.push_back(line);
      break;
    case platform::ReportForm::text_and_line:
      texts = {run_message, std::string(entry.text), line_message, line};
      break;
  }
  const std::uint8_t attribute =
      code == platform::error_code::out_of_memory ? attr::memory_error : attr::error;
  // Each text gets a box of its own at the same level, and the next appears only after a key has
  // closed the one before.
  for (const auto& text : texts) ask_key(console, text, attribute, 1);
}

}  // namespace korvand::textui
