/*
 * Shows a list of named groups and lets the user walk, create, copy, reorder, delete and open
 * them. Each round redraws the names, takes one key and hands it to act, which edits the caller's
 * vector in place. The row below the last group is an input line, so a round there gets its key
 * from the name field instead of the plain key wait. current_ ties the steps together: it runs
 * from 0 to the group count while there is room, and stops at the last group once the list is
 * full.
 */
#include "editors/group_list.h"

#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "editors/detail_editor.h"

namespace korvand::editors {
namespace {

namespace key = textui::key;
namespace attr = textui::attr;
using documents::DetailGroup;

constexpr int capacity = static_cast<int>(documents::max_parts);
constexpr int level = 2;
constexpr int details_level = 3;
constexpr int first_row = 10;  // group k is shown on row k + 10
constexpr int count_column = 7;
constexpr int name_column = 12;
constexpr int blanked_width = 42;  // the row below the last group
constexpr char hint_codes[] = "02345X";
constexpr std::string_view divider_name = "\xC4\xC4\xC4";  // "───"

// Codes the mouse leaves in the push-back slot.
constexpr int mouse_click = 5;

bool yes(int answer) {
  return answer == 'y' || answer == 'Y';
}

// What differs between the two kinds of list. shown_name is the width on screen and name_length
// the limit given to the input field, so a part name has 32 cells but takes 31 characters.
struct Layout {
  int shown_name;  // cells of a name in the list
  int name_length;
  textui::FieldKind kind;
  std::string_view details_title;
};
constexpr Layout part_layout = {32, 31, textui::FieldKind::part_name, "Object part details"};
constexpr Layout object_layout = {8, 8, textui::FieldKind::file_name, "Action details"};

class GroupList {
 public:
  // Any type other than object_part gets object_layout. groups and saved are held by reference, so
  // both must outlive the list.
  GroupList(textui::Console& console, environment::Environment& environment,
            std::vector<DetailGroup>& groups, int type, bool& saved)
      : console_(console),
        screen_(console.screen),
        environment_(environment),
        groups_(groups),
        type_(type),
        layout_(type == section::object_part ? part_layout : object_layout),
        saved_(saved),
        ctrl_(console.machine.ctrl_held()) {}

  int run(std::string_view title) {
    textui::draw_page(screen_, level);
    textui::place(screen_, 12, 7, attr::page_highlight);
    textui::put_text(screen_, title);
    show_hints();
    for (;;) {
      draw();
      // Both calls return a key for act, or 0 when there is nothing to do. Esc in the name field
      // therefore leaves the list just as it does on a group row.
      const int pressed = on_empty_row() ? new_group() : wait_for_key();
      if (pressed == key::esc) return count();
      act(pressed);
    }
  }

 private:
  int count() const { return static_cast<int>(groups_.size()); }
  bool on_empty_row() const { return current_ == count() && count() < capacity; }
  DetailGroup& group(int index) { return groups_[static_cast<std::size_t>(index)]; }
  std::string name_of(int index) { return documents::field_text(group(index).name); }

  void show_hints() {
    console_.function_key_index = 0;
    textui::show_key_hints(console_, hint_codes, "", '\0');
  }

  void draw() {
    for (int k = 0; k < count(); ++k) {
      textui::place(screen_, count_column, first_row + k, attr::page);
      textui::put_field(screen_, "", name_column - count_column);
      textui::put_field(screen_, name_of(k), layout_.shown_name);
    }
    textui::place(screen_, count_column, first_row + count(), attr::page);
    // The list loses at most one group between two draws, so blanking one row removes the name
    // that a deletion leaves behind.
    textui::put_field(screen_, "", blanked_width);
    draw_count();
  }

  // Only the selected row shows its line count, highlighted while Ctrl is held.
  void draw_count() {
    if (current_ >= count()) return;
    // The remainder holds the count to three digits, so the text stays four cells wide and ends
    // before the name: 1234 lines show as 234.
    std::array<char, 8> text{};
    std::snprintf(text.data(), text.size(), "%3d ",
                  static_cast<int>(group(current_).lines.size()) % 1000);
    textui::place(screen_, count_column, first_row + current_,
                  ctrl_ ? attr::page_highlight : attr::page);
    textui::put_text(screen_, text.data());
  }

  // Typing on the empty row below the last group: Enter makes a group of the name, or a divider
  // when there is none; any other key makes nothing and is handled by the list.
  int new_group() {
    const int row = first_row + current_;
    textui::place(screen_, 10, row, attr::page);
    textui::put_char(screen_, ' ');
    std::string name;
    bool typed = true;  // nothing belongs to the document until a group is made
    const int ended = textui::edit_field(console_, name, name_column, row, layout_.name_length,
                                         layout_.kind, typed);
    if (ended != key::enter) return ended;
    DetailGroup created;
    documents::set_field(created.name, name.empty() ? divider_name : std::string_view(name));
    groups_.push_back(std::move(created));
    saved_ = false;
    if (!name.empty()) open(count() - 1);
    // current_ was the old count, which is now the index of the new group, so that group is
    // selected on the next draw. The 0 makes act do nothing.
    return 0;
  }

  // Waits following the Ctrl key, then takes one key. Characters other than Enter and Esc mean
  // nothing here, so a typed letter never passes for the arrow that shares its code.
  int wait_for_key() {
    auto& keyboard = console_.machine.keyboard();
    for (;;) {
      const int waited = textui::wait_input(console_);
      const bool held = waited == 1 || waited == 3;
      if (held != ctrl_) {
        ctrl_ = held;
        draw_count();
      }
      const std::optional<platform::Keyboard::Stroke> stroke = keyboard.read_stroke();
      if (!stroke) continue;
      keyboard.discard_all();
      if (stroke->character == mouse_click) return key::enter;
      const textui::StrokeKey pressed = textui::stroke_key(*stroke);
      if (pressed.extended || pressed.code == key::enter || pressed.code == key::esc) {
        return pressed.code;
      }
      return 0;
    }
  }

  void open(int index) {
    // The details editor works on the element itself, so groups_ must not grow or shrink until it
    // returns; the reference could dangle.
    DetailGroup& opened = group(index);
    textui::draw_page(screen_, details_level);
    textui::place(screen_, 13, 8, attr::page_highlight);
    textui::put_text(screen_, layout_.details_title);
    edit_group_details(console_, environment_, opened, type_, details_level, saved_);
    textui::restore_area(screen_);
    show_hints();
  }

  void act(int pressed) {
    const int n = count();
    switch (pressed) {
      case key::enter:
        if (current_ < n && !documents::is_divider(group(current_))) open(current_);
        break;
      case key::ctrl_up:
      case key::ctrl_left:
        // The group trades places with the one above and the selection follows it: from 3, it
        // becomes group 2 and current_ becomes 2. On the empty row nothing is swapped, but the
        // selection still moves up.
        if (current_ > 0 && current_ < n) {
          std::swap(group(current_), group(current_ - 1));
          saved_ = false;
        }
        move_up();
        break;
      case key::ctrl_down:
      case key::ctrl_right:
        if (current_ < n - 1) {
          std::swap(group(current_), group(current_ + 1));
          saved_ = false;
        }
        move_down();
        break;
      case key::home:
      case key::page_up:
        current_ = 0;
        break;
      case key::up:
        move_up();
        break;
      case key::end:
      case key::page_down:
        // With room left this selects the empty row, index n; a full list has none, so its last
        // group is taken.
        current_ = n < capacity ? n : capacity - 1;
        break;
      case key::down:
        move_down();
        break;
      case key::ins:
        if (current_ < n && n < capacity) copy_current();
        break;
      case key::del:
        if (current_ < n) delete_current();
        break;
      default:
        break;
    }
  }

  void move_up() {
    if (current_ > 0) --current_;
  }
  void move_down() {
    if (current_ < count() && current_ < capacity - 1) ++current_;
  }

  void copy_current() {
    if (!yes(textui::ask_key(console_, "Copy " + name_of(current_) + " ? (Y/N)", attr::message,
                             level))) {
      return;
    }
    const DetailGroup copy = group(current_);
    // The copy takes the selected index and pushes the original down: after copying group 2,
    // current_ is still 2, now the copy, and the original is 3.
    groups_.insert(groups_.begin() + current_, copy);
    saved_ = false;
  }

  void delete_current() {
    if (!yes(textui::ask_key(console_, "Delete " + name_of(current_) + " ? (Y/N)", attr::error,
                             level))) {
      return;
    }
    // current_ keeps its value, so it now selects the group that followed, or the empty row when
    // the last group was deleted.
    groups_.erase(groups_.begin() + current_);
    saved_ = false;
  }

  textui::Console& console_;
  textui::TextScreen& screen_;
  environment::Environment& environment_;
  std::vector<DetailGroup>& groups_;
  int type_;
  const Layout& layout_;
  bool& saved_;
  int current_ = 0;  // count() is the empty row for a new group
  bool ctrl_;        // Ctrl held while the list waits
};

}  // namespace

int edit_group_list(textui::Console& console, environment::Environment& environment,
                    std::string_view title, std::vector<documents::DetailGroup>& groups, int type,
                    bool& saved) {
  return GroupList(console, environment, groups, type, saved).run(title);
}

}  // namespace korvand::editors
