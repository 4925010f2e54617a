/*
 * Edits one line of text in place and returns the key that ended the edit. FieldEditor loops over
 * drawing, waiting, reading a stroke and acting on it; an action returns nothing to go on or a key
 * code to stop. The cursor and scroll offset live in the Console, so a detail line can be left for
 * a redraw and entered again at the same spot. ask_text wraps the editor in a box, and
 * choose_function_key handles the row of function keys with a highlight that is also kept in the
 * Console.
 */
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "textui/textui.h"

namespace korvand::textui {
namespace {

// Must equal the width that put_line_window writes, or the cursor could stand outside the drawn
// part.
constexpr int window_width = 72;  // cells of a detail line on screen
constexpr int tab_width = 4;
constexpr int blank_run = 4;  // Backspace and Del swallow up to this many blanks in one stroke
constexpr int word_step = 4;  // Ctrl-Left and Ctrl-Right

// The code that a click of the mouse queues as a character.
constexpr std::uint8_t mouse_click = 5;

// Punctuation keys that type the detail language's symbols.
struct SymbolKey {
  std::uint8_t typed;
  std::uint8_t inserted;
};
constexpr std::array<SymbolKey, 12> symbol_keys = {{{'!', 174},
                                                    {'@', 175},
                                                    {'%', 239},
                                                    {'&', 254},
                                                    {'\'', 248},
                                                    {';', 227},
                                                    {'\\', 30},
                                                    {'|', 31},
                                                    {'{', 17},
                                                    {'}', 16},
                                                    {'`', 251},
                                                    {'~', 253}}};

// A code without an entry passes unchanged: '!' gives 174, while '#' stays '#'.
std::uint8_t translate_symbol(std::uint8_t c) {
  for (const SymbolKey& symbol : symbol_keys) {
    if (symbol.typed == c) return symbol.inserted;
  }
  return c;
}

bool is_digit(std::uint8_t c) {
  return c >= '0' && c <= '9';
}
bool is_lower(std::uint8_t c) {
  return c >= 'a' && c <= 'z';
}
bool is_letter(std::uint8_t c) {
  return is_lower(c) || (c >= 'A' && c <= 'Z');
}
std::uint8_t upper(std::uint8_t c) {
  return is_lower(c) ? static_cast<std::uint8_t>(c - 32) : c;
}

// The character that a printable key puts into a field of this kind; nothing when refused.
// first: the cursor is at the field's start, where names must begin with a letter.
std::optional<std::uint8_t> accepted(FieldKind kind, std::uint8_t c, bool first) {
  switch (kind) {
    case FieldKind::file_name:
      if (is_letter(c)) return upper(c);
      // A digit may follow a letter but not lead: A1 can be typed, 1A cannot.
      if (is_digit(c) && !first) return c;
      return std::nullopt;
    case FieldKind::whole_number:
      if (is_digit(c)) return c;
      return std::nullopt;
    case FieldKind::description:
      return c;
    case FieldKind::part_name:
      return translate_symbol(upper(c));
    case FieldKind::detail_line:
    case FieldKind::search_text:
      return translate_symbol(c);
    case FieldKind::real_number:
      if (is_digit(c) || c == '.' || c == '+' || c == '-' || c == 'E' || c == 'e') return c;
      return std::nullopt;
    case FieldKind::directory:
      if (is_letter(c)) return upper(c);
      // In C:\WORK the colon and backslash are taken because a letter came first; a leading
      // backslash is refused.
      if ((is_digit(c) || c == '\\' || c == ':') && !first) return c;
      return std::nullopt;
    case FieldKind::yes_no:
      if (c == 'Y' || c == 'N' || c == 'y' || c == 'n') return upper(c);
      return std::nullopt;
  }
  return std::nullopt;
}

// One run of the line editor. The buffer is padded with blanks up to and including position
// max_length while it is edited, so the cell under a cursor at the end always exists.
class FieldEditor {
 public:
  FieldEditor(Console& console, std::string& buffer, int column, int row, int max_length,
              FieldKind kind, bool& saved)
      : console_(console),
        screen_(console.screen),
        state_(console.field),
        text_(buffer),
        column_(column),
        row_(row),
        max_length_(std::max(max_length, 0)),
        kind_(kind),
        saved_(saved) {}

  // Returns only when an action or a scroll ends the edit. Edits go straight into the buffer and
  // Esc doesn't undo them, so a caller that wants to discard changes must keep a copy.
  int run() {
    start();
    bool ctrl = console_.machine.ctrl_held();
    for (;;) {
      draw(ctrl ? attr::field_ctrl : attr::field);
      const int waited = wait_input(console_);
      // wait_input gives 1 when Ctrl goes down, 2 when it comes up and 3 when it was held
      // throughout with a key waiting.
      ctrl = waited == 1 || waited == 3;
      if (waited == 1 || waited == 2) continue;  // only the colour changes
      const std::optional<platform::Keyboard::Stroke> stroke =
          console_.machine.keyboard().read_stroke();
      if (!stroke) continue;
      std::optional<int> ended = act(stroke_key(*stroke));
      // A scroll ends the edit with redraw, so that the caller can draw its other lines at the new
      // offset before it calls again.
      if (detail_line() && scroll_to_cursor()) ended = key::redraw;
      if (ended) return finish(*ended);
    }
  }

 private:
  bool detail_line() const { return kind_ == FieldKind::detail_line; }
  std::uint8_t at(int index) const { return static_cast<std::uint8_t>(text_[pos(index)]); }
  static std::size_t pos(int index) { return static_cast<std::size_t>(index); }

  // A detail line resumes at the stored cursor, clamped because this line may allow fewer
  // characters than the last. Other fields start behind their text.
  void start() {
    if (text_.size() > pos(max_length_)) text_.resize(pos(max_length_));
    if (detail_line()) {
      state_.cursor = std::clamp(state_.cursor, 0, max_length_);
      state_.offset = std::clamp(state_.offset, 0, max_length_);
      scroll_to_cursor();
    } else {
      // Taken before the padding below, while the size is still the text's length. With max_length
      // 8, "ABC" puts the cursor at 3 and the buffer then grows to 9 characters.
      state_.cursor = static_cast<int>(text_.size());
      state_.offset = 0;
      remember_cell_after_field();
    }
    text_.resize(pos(max_length_) + 1, ' ');
  }

  // A cursor after the last character of a full field stands just right of the field; that cell
  // is put back whenever the cursor leaves it.
  void remember_cell_after_field() {
    // A field of 8 cells at column 10 covers 10 to 17, so this is column 18. Off the screen there
    // is no cell to remember.
    const int after = column_ + max_length_;
    if (after >= 1 && after <= platform::text_columns && row_ >= 1 && row_ <= platform::text_rows) {
      cell_after_field_ = screen_.at(after, row_);
    }
  }

  void show_text(std::uint8_t attribute) {
    place(screen_, column_, row_, attribute);
    if (detail_line()) {
      put_line_window(screen_, text_, state_.offset);
    } else {
      put_field(screen_, text_, max_length_);
      // Undoes a cursor drawn just right of the field; draw puts it back if it still belongs
      // there.
      if (cell_after_field_) screen_.at(column_ + max_length_, row_) = *cell_after_field_;
    }
  }

  void draw(std::uint8_t attribute) {
    show_text(attribute);
    // Drawn over the finished text, so the old cursor needs no separate erasing. With the field at
    // column 5, cursor 80 and offset 9 meet in cell 76.
    place(screen_, column_ + state_.cursor - state_.offset, row_, attr::cursor);
    put_char(screen_, at(state_.cursor));
  }

  // Extended keys and characters have separate handlers because the same number can mean different
  // keys in the two sets.
  std::optional<int> act(StrokeKey k) {
    return k.extended ? act_extended(k.code) : act_character(k.code);
  }

  std::optional<int> act_character(int code) {
    switch (code) {
      case key::backspace:
        backspace();
        return std::nullopt;
      case key::tab:
        if (detail_line()) {
          // The tab is stored as blanks, fewer than four if the line fills up first. Other kinds
          // of field ignore the key.
          for (int i = 0; i < tab_width; ++i) insert(' ');
        }
        return std::nullopt;
      case key::enter:
      case key::esc:
      case key::ctrl_enter:
        return code;
      case mouse_click:
        // A click asks for help in a detail line and confirms the entry in other fields.
        return detail_line() ? key::f1 : key::enter;
      // Keyboards that cannot send the Ctrl combinations use these letters.
      case key::ctrl('O'):
        return key::ctrl_up;
      case key::ctrl('L'):
        return key::ctrl_down;
      case key::ctrl('K'):
        return key::ctrl_ins;
      case key::ctrl('Y'):
        return key::ctrl_del;
      default:
        break;
    }
    // Control codes not handled above must not reach accepted, which passes a description's
    // characters unchecked.
    if (code < ' ') return std::nullopt;
    if (const auto c = accepted(kind_, static_cast<std::uint8_t>(code), at_name_start())) {
      insert(*c);
    }
    return std::nullopt;
  }

  std::optional<int> act_extended(int code) {
    int& cursor = state_.cursor;
    switch (code) {
      case key::del:
        // With nothing left to delete on this line, the key goes to the caller, which decides what
        // it means.
        if (rest_is_blank()) return key::del;
        delete_forward();
        return std::nullopt;
      case key::left:
        move_to(cursor - 1);
        return std::nullopt;
      case key::right:
        move_to(cursor + 1);
        return std::nullopt;
      case key::ctrl_left:
        move_to(cursor - word_step);
        return std::nullopt;
      case key::ctrl_right:
        move_to(cursor + word_step);
        return std::nullopt;
      case key::home:
        cursor = first_non_blank();
        if (!detail_line()) return std::nullopt;
        // If the first character lies beyond the window, the scroll check in run moves the offset
        // again, so the cursor stays visible.
        state_.offset = 0;
        return key::redraw;
      case key::end:
        // In a full field of 8 the end of the text is 8, but the cursor stops at 7, on the last
        // character. The inner max keeps the upper bound from going negative when max_length is 0.
        cursor = std::clamp(end_of_text(), 0, std::max(max_length_ - 1, 0));
        return std::nullopt;
      case key::ins:
        return key::ins;
      default:
        break;
    }
    // Extended codes below F1 are ignored; the others end the edit and go to the caller.
    if (code < key::f1) return std::nullopt;
    return code;
  }

  // max_length itself is allowed: it is the pad cell, where the cursor stands after a full field.
  void move_to(int position) { state_.cursor = std::clamp(position, 0, max_length_); }

  // The rest moves right; a character pushed beyond max_length is lost.
  void insert(std::uint8_t c) {
    int& cursor = state_.cursor;
    if (cursor >= max_length_) return;
    text_.insert(pos(cursor), 1, static_cast<char>(c));
    // Keeps the buffer at max_length + 1 characters. With max_length 4, an X at position 1 of
    // "ABCD " gives "AXBCD " and then, without the character at 4, "AXBC ".
    text_.erase(pos(max_length_), 1);
    ++cursor;
    saved_ = false;
  }

  // Removes the character at index; the pad blank at max_length stays in place.
  void remove(int index) {
    // The erase leaves max_length characters, so the insert below appends the blank and restores
    // the size. With max_length 4, removing position 1 from "ABCD " gives "ACD " and then "ACD  ".
    text_.erase(pos(index), 1);
    text_.insert(pos(max_length_), 1, ' ');
    saved_ = false;
  }

  // Takes one character, or a run of up to four blanks left of the cursor. Behind "AB" and three
  // blanks it stops after three, since B comes next; behind six blanks it removes four and leaves
  // two.
  void backspace() {
    int& cursor = state_.cursor;
    for (int count = 1; cursor > 0; ++count) {
      --cursor;
      const bool blank = at(cursor) == ' ';
      remove(cursor);
      if (count == blank_run || !blank || cursor == 0 || at(cursor - 1) != ' ') return;
    }
  }

  // The mirror of backspace: the cursor stays and the text moves left under it. Called only when
  // something other than blanks lies ahead, so a run of two blanks before B stops when B reaches
  // the cursor.
  void delete_forward() {
    const int cursor = state_.cursor;
    for (int count = 1;; ++count) {
      const bool blank = at(cursor) == ' ';
      remove(cursor);
      if (count == blank_run || !blank || at(cursor) != ' ') return;
    }
  }

  bool rest_is_blank() const {
    return text_.find_first_not_of(' ', pos(state_.cursor)) == std::string::npos;
  }

  int first_non_blank() const {
    const std::size_t first = text_.find_first_not_of(' ');
    return first == std::string::npos ? 0 : static_cast<int>(first);
  }

  // One past the last character that isn't a blank, or 0 for a blank buffer. Blanks typed at the
  // end don't count as text.
  int end_of_text() const {
    const std::size_t last = text_.find_last_not_of(' ');
    return last == std::string::npos ? 0 : static_cast<int>(last) + 1;
  }

  // True when the window had to move to show the cursor.
  bool scroll_to_cursor() {
    if (state_.cursor < state_.offset) {
      state_.offset = state_.cursor;
      return true;
    }
    if (state_.cursor - state_.offset > window_width - 1) {
      state_.offset = state_.cursor - (window_width - 1);
      return true;
    }
    return false;
  }

  int finish(int result) {
    // Ctrl-Del empties a single field here; for a detail line the key is passed on with the text
    // unchanged.
    if (result == key::ctrl_del && !detail_line()) {
      text_.assign(pos(max_length_) + 1, ' ');
      saved_ = false;
    }
    // Redraws in the page colour, which removes the cursor and puts back the cell right of the
    // field.
    show_text(attr::page);
    // Removes the padding along with trailing blanks, so the caller gets neither.
    text_.resize(pos(end_of_text()));
    // The cursor may stand past the end, so a name could begin with blanks: no file is called so.
    if (names_a_file()) text_.erase(0, std::min(text_.find_first_not_of(' '), text_.size()));
    return result;
  }

  bool names_a_file() const {
    return kind_ == FieldKind::file_name || kind_ == FieldKind::directory;
  }

  // Where a name's first character goes: the start, or (for names) after blanks only.
  bool at_name_start() const {
    if (state_.cursor == 0) return true;
    // For other kinds the answer makes no difference, as accepted looks at it for names only.
    if (!names_a_file()) return false;
    // The arrows can take the cursor past the text. A digit typed after blanks alone would become
    // the first character once finish strips them, so it is refused like one at position 0.
    const std::size_t cursor = pos(state_.cursor);
    return text_.substr(0, cursor).find_first_not_of(' ') == std::string::npos;
  }

  Console& console_;
  TextScreen& screen_;
  FieldState& state_;
  std::string& text_;
  int column_;
  int row_;
  int max_length_;
  FieldKind kind_;
  bool& saved_;
  // Stays empty for detail lines and where the cell is off the screen.
  std::optional<TextCell> cell_after_field_;
};

}  // namespace

int edit_field(Console& console, std::string& buffer, int column, int row, int max_length,
               FieldKind kind, bool& saved) {
  return FieldEditor(console, buffer, column, row, max_length, kind, saved).run();
}

int ask_text(Console& console, std::string_view prompt, std::string& buffer, int max_length,
             std::uint8_t attribute, int level) {
  TextScreen& screen = console.screen;
  const int prompt_length = static_cast<int>(prompt.size());
  // The box grows to the left and its right edge stays put. At level 0, a prompt of 6 and a field
  // of 20 give left 45, the prompt at 47 to 52 and the field at 53 to 72.
  const int left = level + 71 - prompt_length - max_length;
  const int top = level + 39, right = level + 74, bottom = level + 41;
  // One column and one row more than the box, because draw_box puts its shadow there.
  save_area(screen, left, top, right + 1, bottom + 1);
  draw_box(screen, left, top, right, bottom, attribute);
  place(screen, left + 2, level + 40, attribute);
  put_text(screen, prompt);
  bool saved = true;  // a question belongs to no document
  const int result = edit_field(console, buffer, level + 73 - max_length, level + 40, max_length,
                                FieldKind::search_text, saved);
  restore_area(screen);
  return result;
}

// Must agree with function_hints on which key a code stands for. A code that shows two keys gives
// the first, so '7' means F7; 0 means no key.
int function_key_of(char code) {
  switch (code) {
    case '1':
      return key::f1;
    case '2':
      return key::f2;
    case '3':
    case 'C':
      return key::f3;
    case '5':
      return key::f5;
    case '6':
      return key::f6;
    case '7':
    case 'S':
      return key::f7;
    case '8':
      return key::f8;
    case '9':
      return key::f9;
    case '0':
    case 'L':
      return key::f10;
    default:
      return 0;
  }
}

int choose_function_key(Console& console, std::string_view hint_codes,
                        std::string_view function_codes) {
  // A reference into the Console, so the highlight is still in place at the next call.
  std::size_t& index = console.function_key_index;
  if (index >= function_codes.size()) index = 0;  // left over from a screen with more keys
  for (;;) {
    // With no function codes there is nothing to highlight, and Enter is returned as it is.
    const char highlighted = index < function_codes.size() ? function_codes[index] : '\0';
    show_key_hints(console, hint_codes, function_codes, highlighted);
    int k = read_key(console);  // a mouse click arrives as Enter
    if (k == key::left) {
      if (index > 0) --index;
      continue;
    }
    if (k == key::right) {
      if (index + 1 < function_codes.size()) ++index;
      continue;
    }
    // Enter picks the highlighted key, so the caller sees the same code as if F2, say, had been
    // pressed itself.
    if (k == key::enter && function_key_of(highlighted) != 0) k = function_key_of(highlighted);
    // Takes the highlight off before the caller goes on.
    show_key_hints(console, hint_codes, function_codes, '\0');
    return k;
  }
}

}  // namespace korvand::textui
