/*
 * Shows the help text on a page of its own and moves through it by key until Enter or Esc.
 * show_help loads the text and lexicon and hands them to run_viewer, which repeats one cycle: draw
 * the page at the current position, wait for a key, work out the new position. The last section
 * chosen is kept in the console, so the next call opens there.
 */
#include "editors/help_viewer.h"

#include "editors/help_text.h"
#include "platform/files.h"

namespace korvand::editors {
namespace {

namespace attr = textui::attr;
namespace key = textui::key;

constexpr std::string_view help_file = "korvand.hlp";
constexpr std::string_view lexicon_file = "korvand.lex";
constexpr int page_step = 36;  // PgUp and PgDn keep one line of the page before

bool is_letter(int c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char upper(int c) {
  return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
}

// Each level shifts the page by one column and one row: at level 2 the text starts in column 4 and
// fills rows 8 to 44.
void draw_rows(textui::TextScreen& screen, const help::HelpText& text, std::size_t position,
               int level) {
  const auto rows = help::page_at(text, position);
  for (int row = 0; row < help::page_rows; ++row) {
    textui::place(screen, level + 2, level + 6 + row, attr::page);
    textui::put_text(screen, rows[static_cast<std::size_t>(row)]);
  }
}

textui::StrokeKey next_key(textui::Console& console) {
  auto& keyboard = console.machine.keyboard();
  for (;;) {
    textui::wait_input(console);
    if (const auto stroke = keyboard.read_stroke()) {
      keyboard.discard_all();
      return textui::stroke_key(*stroke);
    }
  }
}

void run_viewer(textui::Console& console, const help::HelpText& text, int level) {
  int& remembered = console.remembered.help_key;
  std::size_t position = help::find_help_key(text, 0, help::marker_of(remembered)).value_or(0);
  constexpr std::size_t no_section = static_cast<std::size_t>(-1);
  // Set only by a letter key that finds its section. Until then digits are ignored, even when the
  // page opened at a remembered section.
  std::size_t section = no_section;
  for (;;) {
    draw_rows(console.screen, text, position, level);
    const textui::StrokeKey pressed = next_key(console);
    const int code = pressed.code;
    // Extended keys are handled first and never reach the tests below, because their codes can
    // equal those of letters.
    if (pressed.extended) {
      if (code == key::f1 || code == key::home) {
        remembered = 0;
        position = 0;
        section = no_section;
      } else if (code == key::up) {
        position = help::line_up(text, position);
      } else if (code == key::page_up) {
        for (int i = 0; i < page_step; ++i) position = help::line_up(text, position);
      } else if (code == key::down) {
        position = help::line_down(text, position);
      } else if (code == key::page_down) {
        for (int i = 0; i < page_step; ++i) position = help::line_down(text, position);
      }
      continue;
    }
    if (code == key::enter || code == key::esc) return;
    if (is_letter(code)) {
      remembered = help::section_key(upper(code));
      section = help::find_help_key(text, 0, help::marker_of(remembered)).value_or(no_section);
      position = section == no_section ? 0 : section;
    } else if (code >= '0' && code <= '9' && section != no_section) {
      // The low byte still holds the letter after a digit was added, so 3 and then 5 in section B
      // lead to B5. The search starts at the section, and a missing subsection shows the section
      // itself.
      const char letter = static_cast<char>(remembered & 0xFF);
      remembered = help::subsection_key(letter, static_cast<char>(code));
      position = help::find_help_key(text, section, help::marker_of(remembered)).value_or(section);
    }
  }
}

}  // namespace

void show_help(textui::Console& console, const environment::Environment& environment, int level) {
  auto& screen = console.screen;
  textui::draw_page(screen, level);
  textui::place(screen, level + 10, level + 5, attr::page_highlight);
  textui::put_text(screen, "Help information");
  textui::show_key_hints(console, "0PHFGX", "", 0);
  // Both files come from the start directory, whatever directory the caller was in.
  const auto lexicon = platform::read_file(
      platform::find_file(environment.start_directory, lexicon_file), help::lexicon_capacity);
  const auto text = platform::read_file(platform::find_file(environment.start_directory, help_file),
                                        help::text_capacity);
  if (!lexicon || !text) {
    textui::ask_key(console, "Help not available", attr::memory_error, level);
  } else {
    run_viewer(console, help::load_help(*text, *lexicon), level);
  }
  textui::restore_area(screen);
}

}  // namespace korvand::editors
