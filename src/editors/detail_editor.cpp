/*
 * Edits one section's lines in a loop of draw, line edit and action until Esc. Each round,
 * edit_current gives a copy of the current line to the line editor and puts the result back, then
 * act applies the ending key to the window, the block or the section. The current index is top_ +
 * row_: -1 is the name row of the types that have one, and count() is the empty row where a new
 * line can begin. The caller's own list is changed all along, so leaving undoes nothing.
 */
#include "editors/detail_editor.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "editors/detail_lines.h"
#include "editors/help_viewer.h"

namespace korvand::editors {
namespace {

namespace key = textui::key;
namespace attr = textui::attr;
using documents::DetailText;

constexpr int window_rows = 36;
constexpr int last_row = window_rows - 1;
constexpr int page_step = 35;     // PgUp and PgDn keep one line of the old window
constexpr int found_row = 30;     // a line found far down is shown on this row
constexpr int window_width = 72;  // cells of a line on screen
constexpr int longest_line = static_cast<int>(documents::max_line_length);
constexpr int search_length = 15;
constexpr char hint_codes[] = "13786X";
constexpr char function_codes[] = "1357";
constexpr std::uint8_t border_line = 196;  // "─"

struct NameRow {
  std::string_view label;
  int length;  // the longest name
  textui::FieldKind kind;
};
constexpr NameRow part_name_row = {"Part: ", 31, textui::FieldKind::part_name};
constexpr NameRow object_name_row = {"Object: ", 8, textui::FieldKind::file_name};

bool yes(int answer) {
  return answer == 'y' || answer == 'Y';
}

std::string trimmed(std::string text) {
  const std::size_t last = text.find_last_not_of(' ');
  text.resize(last == std::string::npos ? 0 : last + 1);
  return text;
}

// One open editor: the window over the section, the block and the search text. The cursor column
// and horizontal offset are the line editor's own (console.field).
class DetailEditor {
 public:
  // The references must outlive the editor. top_ is set from min_top(), which reads type_, so
  // type_ has to stay declared before top_: members are initialised in the order of their
  // declaration.
  DetailEditor(textui::Console& console, environment::Environment& environment, std::string& name,
               DetailText& lines, int capacity, int type, int level, bool& saved)
      : console_(console),
        screen_(console.screen),
        environment_(environment),
        name_(name),
        lines_(lines),
        capacity_(capacity),
        type_(type),
        level_(level),
        saved_(saved),
        top_(min_top()) {}

  // act runs after edit_current has put the line back, so even Esc keeps the text just typed.
  int run() {
    console_.field = {};
    show_hints();
    for (;;) {
      console_.machine.keyboard().discard_all();
      draw();
      const int ended = edit_current();
      // Tested between the edit and act: a fault shown by the last round's act stays readable
      // while the next line is edited, and one from this round's act is not wiped at once.
      if (fault_shown_) {
        show_hints();
        fault_shown_ = false;
      }
      if (!act(ended)) break;
    }
    // With -1 as the line to keep, even a section's only line goes if it is empty, and the count
    // is taken after that.
    remove_trailing_empty(-1);
    return count();
  }

 private:
  // In the two marking states the same marking direction goes on stretching the range. Once fixed,
  // the range stays, but the next marking key starts a new one. In state none, block_start_ and
  // block_end_ mean nothing.
  enum class Block { none, marking_up, marking_down, fixed };

  // Geometry: the window's first cell and the title's place follow the page level.
  int left() const { return level_ + 3; }
  // At level 1 the window starts at column 4 and row 8, and its 36 rows end at row 43.
  int first_row() const { return level_ + 7; }
  bool named() const { return type_ == section::object_part || type_ == section::group_action; }
  const NameRow& name_row() const {
    return type_ == section::object_part ? part_name_row : object_name_row;
  }
  int min_top() const { return named() ? -1 : 0; }  // the name row counts as line -1

  int count() const { return static_cast<int>(lines_.size()); }
  bool full() const { return count() >= capacity_; }
  int current() const { return top_ + row_; }
  std::string& line(int index) { return lines_[static_cast<std::size_t>(index)]; }
  DetailText::iterator at(int index) { return lines_.begin() + index; }

  bool has_block() const { return block_ != Block::none; }
  bool marking() const { return block_ == Block::marking_up || block_ == Block::marking_down; }
  bool in_block(int index) const {
    return has_block() && index >= block_start_ && index < block_end_;
  }
  void cancel_block() { block_ = Block::none; }

  void show_hints() {
    console_.function_key_index = 0;
    textui::show_key_hints(console_, hint_codes, function_codes, '\0');
  }

  void draw() {
    textui::place(screen_, level_ + 62, level_ + 5, attr::page_highlight);
    textui::put_text(screen_, "line ");
    textui::put_number(screen_, current() + 1);
    textui::set_colour(screen_, attr::page);
    textui::put_char(screen_, border_line);  // covers a digit of a longer number
    for (int r = 0; r < window_rows; ++r) {
      const int index = top_ + r;
      textui::place(screen_, left(), first_row() + r,
                    in_block(index) ? attr::page_highlight : attr::page);
      if (index < 0) {
        draw_name_row();
      } else {
        textui::put_line_window(screen_, index < count() ? line(index) : std::string_view(),
                                console_.field.offset);
      }
    }
  }

  void draw_name_row() {
    const NameRow& row = name_row();
    textui::set_colour(screen_, attr::page_highlight);
    textui::put_text(screen_, row.label);
    textui::set_colour(screen_, attr::page);
    textui::put_field(screen_, name_, window_width - static_cast<int>(row.label.size()));
  }

  // Step 2 of the loop: the current line through the line editor, and what its ending key does
  // to the line itself.
  int edit_current() {
    const int index = current();
    const int screen_row = first_row() + row_;
    if (index < 0) {
      const NameRow& row = name_row();
      const int ended =
          textui::edit_field(console_, name_, left() + static_cast<int>(row.label.size()),
                             screen_row, row.length, row.kind, saved_);
      console_.field = {};
      return ended;
    }
    // The line is edited as a copy; the ending key decides below whether it is stored whole,
    // split, joined or dropped.
    std::string work = index < count() ? line(index) : std::string();
    const int ended = textui::edit_field(console_, work, left(), screen_row, longest_line,
                                         textui::FieldKind::detail_line, saved_);
    if (index >= count()) {
      // Only a typed text or Enter makes the new line, so that the keys of an empty section
      // (F8, Ctrl-Ins, the arrows) find no line there.
      if (!work.empty() || ended == key::enter) {
        // No test for a full section is needed here: the cursor reaches index count() only while
        // count() is below the capacity.
        lines_.push_back(std::move(work));
        saved_ = false;
      }
      if (ended == key::enter) console_.field = {};
      return ended;
    }
    // In a full section Enter takes the last branch instead: the line is stored unsplit and act
    // only moves down.
    if (ended == key::enter && !full()) {
      split(index, std::move(work));
    } else if (ended == key::del && index + 1 < count()) {
      join(index, std::move(work));
    } else if (ended == key::ctrl_del && !has_block()) {
      // The edited copy is dropped with its line. With a block, Ctrl-Del stores the line instead,
      // and act asks about deleting the block.
      remove_line(index);
      saved_ = false;
    } else {
      line(index) = std::move(work);
    }
    return ended;
  }

  // With the cursor at 3, "abcdef" becomes "abc" and "def"; with the cursor at or beyond the end,
  // the new line is empty. Only the left part loses its trailing blanks. act then moves down onto
  // the new line.
  void split(int index, std::string work) {
    const auto cursor = static_cast<std::size_t>(console_.field.cursor);
    std::string rest = cursor < work.size() ? work.substr(cursor) : std::string();
    work.resize(std::min(cursor, work.size()));
    line(index) = trimmed(std::move(work));
    insert_line(index + 1, std::move(rest));
    console_.field = {};
    saved_ = false;
  }

  void join(int index, std::string work) {
    work += line(index + 1);
    if (work.size() > documents::max_line_length) work.resize(documents::max_line_length);
    line(index) = std::move(work);
    remove_line(index + 1);
    saved_ = false;
  }

  // Lines come and go under the block: it keeps covering the same lines.
  void insert_line(int index, std::string text) {
    // The text came in by value, so copy can pass a line of this same list although the insertion
    // moves its elements.
    lines_.insert(at(index), std::move(text));
    if (!has_block()) return;
    // A block held as 2 and 5 becomes 3 and 6 when a line comes in at 2 or before, 2 and 6 at 3 or
    // 4, and stays unchanged at 5 or later.
    if (block_start_ >= index) {
      ++block_start_;
      ++block_end_;
    } else if (block_end_ > index) {
      ++block_end_;
    }
  }

  void remove_line(int index) {
    lines_.erase(at(index));
    if (!has_block()) return;
    if (block_start_ > index) --block_start_;
    if (block_end_ > index) --block_end_;
    if (block_start_ >= block_end_) cancel_block();
  }

  // Empty lines at the end go, but not the line at keep or any before it.
  void remove_trailing_empty(int keep) {
    while (count() > keep + 1 && lines_.back().empty()) remove_line(count() - 1);
  }

  // Step 3: false when the editor is left.
  bool act(int ended) {
    const bool marks = ended == key::ctrl_page_up || ended == key::alt_page_up ||
                       ended == key::ctrl_page_down || ended == key::alt_page_down;
    // Any other key ends the marking but keeps the block; a redraw lets the marking go on.
    if (marking() && !marks && ended != key::redraw) block_ = Block::fixed;
    switch (ended) {
      case key::ctrl_enter:
        // With a block this key only cancels it, and nothing is checked. Without one, a faulty
        // line holds the cursor where it is.
        if (has_block()) {
          cancel_block();
        } else if (line_is_correct()) {
          move_down();
        }
        break;
      case key::ctrl_up:
        move_line_up();
        break;
      case key::ctrl_down:
        move_line_down();
        break;
      case key::ctrl_ins:
        copy();
        break;
      case key::ctrl_del:
        if (has_block()) delete_block();
        break;
      case key::ctrl_page_up:
      case key::alt_page_up:
        mark_up();
        break;
      case key::ctrl_page_down:
      case key::alt_page_down:
        mark_down();
        break;
      case key::ctrl_home:
        top_ = min_top();
        row_ = 0;
        break;
      case key::up:
        move_up();
        break;
      case key::page_up:
        page_up();
        break;
      case key::ctrl_end:
        to_last_line();
        break;
      case key::down:
      case key::enter:
        move_down();
        break;
      case key::page_down:
        page_down();
        break;
      case key::ins:
        if (current() >= 0 && !full()) {
          insert_line(current(), std::string());
          saved_ = false;
        }
        break;
      case key::f1:
        help();
        break;
      case key::f3:
        search();
        break;
      case key::f4:
        replace();
        break;
      case key::f5:
        check_section();
        break;
      case key::f7:
        store();
        break;
      case key::f8:
        recall();
        break;
      case key::esc:
        return false;
      default:
        break;
    }
    keep_cursor_in_section();
    return true;
  }

  // Moves.
  void move_up() {
    if (row_ > 0) {
      --row_;
    } else if (top_ > min_top()) {
      --top_;
    }
  }

  // Stops on the empty row after the last line, or on the last index the capacity allows: with 10
  // lines and a capacity of 20 at index 10, with 20 lines at 19.
  void move_down() {
    if (current() >= count() || current() >= capacity_ - 1) return;
    if (row_ < last_row) {
      ++row_;
    } else {
      ++top_;
    }
  }

  // The first press goes to the top row, the next one turns the page: a top of 40 becomes 5, while
  // 34 or less goes to the start, name row included.
  void page_up() {
    if (row_ > 0) {
      row_ = 0;
    } else {
      top_ = top_ > page_step - 1 ? top_ - page_step : min_top();
    }
  }

  void to_last_line() {
    // With 100 lines the window starts at 64 and the cursor is on row 35, index 99. In an empty
    // section without a name row, the maximum with 0 keeps the row from becoming -1.
    const int n = count();
    if (n < window_rows - 1) {
      top_ = min_top();
      row_ = std::max(n - 1 - top_, 0);
    } else {
      top_ = std::max(n - window_rows, min_top());
      row_ = n - 1 - top_;
    }
  }

  void page_down() {
    // The first press goes to the bottom row, or to the last line if that is higher: with 40 lines
    // and top 10, to row 29. From the bottom row the window moves 35 lines, but not past the point
    // where the last line is at the bottom: with 100 lines, top 20 becomes 55 and top 40 becomes
    // 64.
    const int n = count();
    if (n < window_rows) {
      to_last_line();
    } else if (row_ < last_row) {
      row_ = top_ < n - last_row ? last_row : n - top_ - 1;
    } else {
      top_ = top_ < n - 2 * page_step ? top_ + page_step : n - window_rows;
    }
  }

  // Shows line index, scrolling the window only as far as needed.
  void place_cursor(int index) {
    if (index < top_) {
      top_ = std::max(index, min_top());
    } else if (index > top_ + last_row) {
      top_ = index - last_row;
    }
    row_ = index - top_;
  }

  // Where search and the section check put the line they stop at.
  void show_found(int index) {
    if (index >= found_row) {
      top_ = index - found_row;
      row_ = found_row;
    } else {
      top_ = 0;
      row_ = index;
    }
    console_.field = {};
  }

  // After lines were removed the cursor may stand beyond the row for a new line.
  void keep_cursor_in_section() {
    // This is the row for a new line, or the last line when the section is full.
    const int limit = std::min(count(), capacity_ - 1);
    if (current() > limit) place_cursor(limit);
  }

  // Line operations.
  void move_line_up() {
    const int index = current();
    // The first line has none above it to swap with. After a swap the block is dropped, as its
    // range may no longer hold the lines that were marked, and the cursor follows the moved line.
    if (index < 1 || index >= count()) return;
    std::swap(line(index), line(index - 1));
    cancel_block();
    saved_ = false;
    move_up();
  }

  void move_line_down() {
    const int index = current();
    if (index < 0 || index >= count() - 1) return;
    std::swap(line(index), line(index + 1));
    cancel_block();
    saved_ = false;
    move_down();
  }

  void mark_up() {
    // The first press marks the current line and moves up; each further one takes in the line then
    // under the cursor. On the empty row after the last line the block's end lies past count(), so
    // deleting, replacing and storing cut it to count().
    const int index = current();
    if (index < 0) return;
    if (block_ == Block::marking_up) {
      block_start_ = index;
    } else {
      block_start_ = index;
      block_end_ = index + 1;
      block_ = Block::marking_up;
    }
    if (index > 0) move_up();
  }

  void mark_down() {
    const int index = current();
    if (index < 0 || index >= count()) return;
    if (block_ == Block::marking_down) {
      block_end_ = index + 1;
    } else {
      block_start_ = index;
      block_end_ = index + 1;
      block_ = Block::marking_down;
    }
    move_down();
  }

  void delete_block() {
    if (!yes(textui::ask_key(console_, "Delete block ? (Y/N)", attr::error, level_))) return;
    const int start = block_start_, end = std::min(block_end_, count());
    const int index = current();
    lines_.erase(at(start), at(end));
    cancel_block();
    if (end <= index) place_cursor(index - (end - start));
    saved_ = false;
  }

  // A copy of the block, or of the current line, above the cursor line.
  void copy() {
    int index = current();
    if (index < 0 || index >= count()) return;
    // Empty lines after the cursor line give way to the copies. This comes before the block's ends
    // are read, since remove_line can change them.
    remove_trailing_empty(index);
    if (!has_block()) {
      block_start_ = index;
      block_end_ = index + 1;
    } else if (in_block(index)) {
      return;
    }
    const int copies = block_end_ - block_start_;
    const Block kept = block_;
    block_ = Block::fixed;  // so that the source moves with the inserted lines
    for (int k = 0; k < copies && !full(); ++k) {
      insert_line(index, line(block_start_ + k));
      move_down();
      index = current();
    }
    block_ = kept;
    saved_ = false;
  }

  // Checks.
  void show_fault(int index, const language::SyntaxFault& fault) {
    std::string text = "Line " + std::to_string(index + 1);
    if (fault.column > 0) text += ", column " + std::to_string(fault.column);
    text += ": ";
    text += fault.reason.empty() ? std::string_view("syntax error") : fault.reason;
    textui::place(screen_, 1, platform::text_rows, attr::error);
    textui::put_field(screen_, " " + text, platform::text_columns);
    fault_shown_ = true;
  }

  bool line_is_correct() {
    const int index = current();
    if (index < 0 || index >= count()) return true;
    const language::LineVerdict verdict = check_section_line(type_, line(index));
    if (verdict.errors == 0) return true;
    show_fault(index, verdict.first_fault);
    return false;
  }

  void check_section() {
    cancel_block();
    for (int index = 0; index < count(); ++index) {
      const language::LineVerdict verdict = check_section_line(type_, line(index));
      if (verdict.errors == 0) continue;
      // The faulty line is brought into view before the message, as show_fault writes only its own
      // row. Lines after the first fault are not checked.
      show_found(index);
      draw();
      show_fault(index, verdict.first_fault);
      textui::ask_key(console_, "Errors", attr::error, level_);
      return;
    }
    textui::ask_key(console_, "Correct", attr::message, level_);
  }

  // Search and replace. The question fields use the line editor too, so its cursor and offset
  // are kept for the detail line unless the cursor goes elsewhere.
  void search() {
    const textui::FieldState field = console_.field;
    const int answer =
        textui::ask_text(console_, "Search for ", search_, search_length, attr::not_found, level_);
    console_.field = field;
    if (answer != key::enter || search_.empty()) return;
    cancel_block();
    const int from = current() + 1;
    if (from < count()) {
      if (const auto found = find_line(lines_, static_cast<std::size_t>(from), search_)) {
        show_found(static_cast<int>(*found));
        return;
      }
    }
    textui::ask_key(console_, "Not found", attr::not_found, level_);
  }

  void replace() {
    const textui::FieldState field = console_.field;
    std::string text, replacement;
    int answer = textui::ask_text(console_, has_block() ? "Block search for " : "Search for ", text,
                                  search_length, attr::not_found, level_);
    if (answer == key::enter && !text.empty()) {
      answer = textui::ask_text(console_, "Replace with ", replacement, search_length,
                                attr::not_found, level_);
    }
    console_.field = field;
    if (answer != key::enter || text.empty()) return;
    const int first = has_block() ? block_start_ : 0;
    const int end = has_block() ? std::min(block_end_, count()) : count();
    // An empty replacement deletes the text found. The saved flag is cleared only when a line
    // really changes, not when nothing matches.
    for (int index = first; index < end; ++index) {
      std::string changed = replace_all(line(index), text, replacement);
      if (changed == line(index)) continue;
      line(index) = std::move(changed);
      saved_ = false;
    }
  }

  // The line store.
  void store() {
    const bool block = has_block();
    if (!yes(textui::ask_key(console_, block ? "Store block ? (Y/N)" : "Store editor ? (Y/N)",
                             attr::message, level_))) {
      return;
    }
    const int first = block ? block_start_ : 0;
    const int end = block ? std::min(block_end_, count()) : count();
    std::string error;
    if (!store_lines(environment_.start_directory,
                     std::span<const std::string>(lines_).subspan(
                         static_cast<std::size_t>(first), static_cast<std::size_t>(end - first)),
                     error)) {
      textui::ask_key(console_, std::string(line_store_name) + " cannot be written", attr::error,
                      level_);
    }
  }

  void recall() {
    // The stored lines go in above an existing line, so the empty row after the last one is
    // refused. Each insertion is followed by a step down, which keeps the stored order and leaves
    // the cursor on the line it was on. A full section takes only as many as fit.
    const int index = current();
    if (index < 0 || index >= count()) return;
    if (!yes(textui::ask_key(console_, "Recall block ? (Y/N)", attr::message, level_))) return;
    const std::optional<DetailText> stored = recall_lines(environment_.start_directory);
    if (!stored) return;
    remove_trailing_empty(index);
    for (const std::string& text : *stored) {
      if (full()) break;
      insert_line(current(), text);
      move_down();
    }
    saved_ = false;
  }

  void help() {
    const textui::FieldState field = console_.field;
    show_help(console_, environment_, level_ + 1);
    console_.field = field;
    show_hints();
  }

  textui::Console& console_;
  textui::TextScreen& screen_;
  environment::Environment& environment_;
  std::string& name_;
  DetailText& lines_;
  int capacity_;
  int type_;
  int level_;
  bool& saved_;
  int top_;
  int row_ = 0;
  Block block_ = Block::none;
  int block_start_ = 0;
  int block_end_ = 0;  // one past the block's last line
  std::string search_;
  bool fault_shown_ = false;  // row 50 holds a fault instead of the key hints
};

}  // namespace

int edit_details(textui::Console& console, environment::Environment& environment,
                 std::string_view group_name, documents::DetailText& lines, int capacity, int type,
                 int level, bool& saved) {
  std::string name(group_name);  // a name changed here has nowhere to go
  return DetailEditor(console, environment, name, lines, capacity, type, level, saved).run();
}

int edit_group_details(textui::Console& console, environment::Environment& environment,
                       documents::DetailGroup& group, int type, int level, bool& saved) {
  // The lines are edited in the group itself, but the name in a separate string that is written
  // back only when it differs.
  const std::string old_name = documents::field_text(group.name);
  std::string name = old_name;
  const int n = DetailEditor(console, environment, name, group.lines,
                             static_cast<int>(documents::max_group_lines), type, level, saved)
                    .run();
  if (name != old_name) documents::set_field(group.name, name);
  return n;
}

}  // namespace korvand::editors
