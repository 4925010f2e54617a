/*
 * Lets the user name a file by typing it or by picking it from a list. choose_file runs the name
 * field in a loop: Enter on an empty field opens list_files over the dialog, a pick there ends the
 * loop, and leaving the list without one returns to the field. list_files holds the directory's
 * names in a FileList and turns strokes into jumps, moves, deletions or a choice. The name string
 * carries the result, and empty means that nothing was chosen.
 */
#include "editors/file_chooser.h"

#include <algorithm>
#include <vector>

#include "platform/files.h"

namespace korvand::editors {
namespace {

namespace fs = std::filesystem;
namespace key = textui::key;
namespace attr = textui::attr;

constexpr int list_left = 62, list_top = 6, list_right = 72, list_bottom = 42;
constexpr int list_column = 63;
constexpr int first_list_row = 7;
// Rows 7 to 40 hold names; row 41 below them is kept for the delete question, and the frame closes
// on row 42.
constexpr int list_rows = 34;
constexpr int prompt_row = 41;
// With a separator added the directory takes at most 32 cells. It then starts at column 17 and the
// name field covers 49 to 56, still inside the dialog's right edge at 58.
constexpr std::size_t shown_directory_length = 31;

// Codes the mouse leaves in the push-back slot.
constexpr int mouse_click = 5;

char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool is_letter(int c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A name the system can show and type: 1 to 8 printable ASCII characters.
bool listable(std::string_view name) {
  return !name.empty() && name.size() <= file_name_length &&
         std::all_of(name.begin(), name.end(), [](char c) { return c > ' ' && c < 127; });
}

// The directory's files of the extension, without it, in upper case and byte order.
std::vector<std::string> names_with_extension(const fs::path& directory,
                                              std::string_view extension) {
  const std::string pattern = "*." + std::string(extension);
  std::vector<std::string> names;
  for (const std::string& file : platform::list_files(directory, pattern)) {
    // Cuts the extension and its dot: "DEMO.WBJ" has 8 characters, less 3 and 1 leaves "DEMO".
    std::string name = file.substr(0, file.size() - extension.size() - 1);
    std::transform(name.begin(), name.end(), name.begin(), upper);
    if (listable(name)) names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end());
  // Names that differed only in case are equal once in upper case. unique drops equal neighbours
  // only, so the sort has to come first; the cut to the maximum comes last, so that duplicates
  // take no places.
  names.erase(std::unique(names.begin(), names.end()), names.end());
  if (names.size() > max_listed_files) names.resize(max_listed_files);
  return names;
}

// The mouse's click arrives as a character and stands for Enter; its movements are arrows.
textui::StrokeKey list_key(platform::Keyboard::Stroke stroke) {
  if (stroke.character == mouse_click) return {key::enter, false};
  return textui::stroke_key(stroke);
}

// A window of list_rows names over the sorted list. first_ is the index of the name in the top row
// and row_ the cursor's row, so first_ + row_ is the current name. Every move keeps that sum below
// size() while the list has names; current() and remove_current() need a list that is not empty.
class FileList {
 public:
  explicit FileList(std::vector<std::string> names) : names_(std::move(names)) {}

  int size() const { return static_cast<int>(names_.size()); }
  bool empty() const { return names_.empty(); }
  const std::string& current() const { return names_[static_cast<std::size_t>(first_ + row_)]; }

  // Rows past the end of the list are drawn blank, which wipes names left from an earlier
  // position. The prompt row is cleared over 9 cells, the length of " Delete ?".
  void draw(textui::TextScreen& screen) const {
    for (int r = 0; r < list_rows; ++r) {
      const int index = first_ + r;
      textui::place(screen, list_column, first_list_row + r,
                    r == row_ ? attr::page_highlight : attr::page);
      textui::put_field(screen, index < size() ? names_[static_cast<std::size_t>(index)] : "",
                        static_cast<int>(file_name_length));
    }
    textui::place(screen, list_column, prompt_row, attr::page);
    textui::put_field(screen, "", static_cast<int>(file_name_length) + 1);
  }

  // The match goes to the top row, even near the end of the list where blank rows then follow.
  // Without a match the cursor stays put. front() is valid because listable refuses empty names.
  void jump_to_letter(char letter) {
    const auto found = std::find_if(names_.begin(), names_.end(), [&](const std::string& name) {
      return name.front() == upper(letter);
    });
    if (found == names_.end()) return;
    first_ = static_cast<int>(found - names_.begin());
    row_ = 0;
  }

  void move(int code) {
    const int n = size();
    switch (code) {
      case key::home:
        first_ = row_ = 0;
        break;
      case key::up:
        if (row_ > 0) {
          --row_;
        } else if (first_ > 0) {
          --first_;
        }
        break;
      case key::page_up:
        // The first press goes to the top row, the next ones turn the page. A page is 33 names, so
        // one stays in view: from first_ 50 the window goes to 17, and the old top name is now in
        // the bottom row.
        if (row_ > 0) {
          row_ = 0;
        } else {
          first_ = first_ < list_rows ? 0 : first_ - (list_rows - 1);
        }
        break;
      case key::end:
        // A list shorter than the window ends on its last name without scrolling; 100 names give
        // first_ 66 and row_ 33, which is index 99.
        if (n < list_rows) {
          row_ = n - 1;
          first_ = 0;
        } else {
          row_ = list_rows - 1;
          first_ = n - list_rows;
        }
        break;
      case key::down:
        if (first_ + row_ < n - 1) {
          if (row_ < list_rows - 1) {
            ++row_;
          } else {
            ++first_;
          }
        }
        break;
      case key::page_down:
        if (row_ < list_rows - 1) {
          // Goes to the bottom row, or to the last name when the list ends above it: with 100
          // names and first_ 70 the row is 29, index 99.
          row_ = first_ < n - (list_rows - 1) ? list_rows - 1 : n - first_ - 1;
        } else {
          // A whole page down while the cursor's entry stays in the list, else the last page.
          const int page = list_rows - 1;
          // With 100 names first_ goes from 0 to 33 to 66 and then stays, as 66 + 66 is past 99.
          // The cursor is in the bottom row here, so there are at least 34 names and n - list_rows
          // cannot be negative.
          first_ = first_ + 2 * page <= n - 1 ? first_ + page : n - list_rows;
        }
        break;
      default:
        break;
    }
  }

  // Takes the current name out of the list; the cursor keeps to its place as far as it can.
  void remove_current() {
    const auto index = static_cast<std::size_t>(first_ + row_);
    const bool last = index + 1 == names_.size();
    names_.erase(names_.begin() + static_cast<std::ptrdiff_t>(index));
    // After the last name is removed the cursor must step back, or it would point past the end.
    // Otherwise a scrolled window moves up by one, which selects the name before the removed one;
    // at first_ 0 the following name slides under the cursor.
    if (last) {
      if (row_ > 0) {
        --row_;
      } else if (first_ > 0) {
        --first_;
      }
    } else if (first_ > 0) {
      --first_;
    }
  }

 private:
  std::vector<std::string> names_;
  int first_ = 0;
  int row_ = 0;
};

void remove_file(const fs::path& directory, const std::string& name) {
  std::error_code ec;
  fs::remove(platform::find_file(directory, name), ec);  // a refused delete is not reported
}

// Asks before deleting the current file; a video file takes its compile state with it.
void delete_current(textui::Console& console, FileList& list, std::string_view extension,
                    const fs::path& directory) {
  textui::place(console.screen, list_column, prompt_row, attr::error);
  textui::put_text(console.screen, " Delete ?");
  const int answer = textui::read_key(console);
  // The question needs no wiping here, because the next draw clears the prompt row.
  if (answer != 'y' && answer != 'Y') return;
  remove_file(directory, list.current() + "." + std::string(extension));
  if (!extension.empty() && upper(extension.front()) == 'V') {
    remove_file(directory, list.current() + ".VAR");
  }
  // Comes last, since current() supplies the name for both deletions above.
  list.remove_current();
}

platform::Keyboard::Stroke wait_for_stroke(textui::Console& console) {
  auto& keyboard = console.machine.keyboard();
  for (;;) {
    textui::wait_input(console);
    if (const auto stroke = keyboard.read_stroke()) return *stroke;
  }
}

std::string shown_directory(std::string_view shown) {
  std::string text(shown.substr(0, shown_directory_length));
  // A leading '/' selects '/' as the separator, anything else the backslash. "C:\VIDEO" gets one
  // appended, a text that already ends in it is left alone, and an empty text becomes a single
  // backslash.
  const char separator = !text.empty() && text.front() == '/' ? '/' : '\\';
  if (text.empty() || text.back() != separator) text += separator;
  return text;
}

}  // namespace

void list_files(textui::Console& console, std::string& name, std::string_view extension,
                const fs::path& directory) {
  name.clear();
  FileList list(names_with_extension(directory, extension));
  if (list.empty()) return;
  auto& screen = console.screen;
  textui::fill_area(screen, list_left, list_top, list_right, list_bottom, attr::page);
  textui::draw_frame(screen, list_left, list_top, list_right, list_bottom, attr::page);
  textui::show_key_hints(console, "02ABX", "", 0);
  for (;;) {
    // Strokes typed ahead are dropped before each wait, so a held key cannot run on past what the
    // screen shows.
    console.machine.keyboard().discard_all();
    list.draw(screen);
    const textui::StrokeKey pressed = list_key(wait_for_stroke(console));
    // The list can become empty by deletions; the empty window then stays until the next key, and
    // leaving here keeps current() from being called without a name.
    if ((pressed.code == key::esc && !pressed.extended) || list.empty()) return;
    // Extended codes share their numbers with plain characters, so the flag has to separate
    // letters from cursor keys.
    if (!pressed.extended && is_letter(pressed.code)) {
      list.jump_to_letter(static_cast<char>(pressed.code));
    } else if (!pressed.extended && pressed.code == key::enter) {
      console.machine.keyboard().discard_all();
      name = list.current();
      return;
    } else if (pressed.extended && pressed.code == key::del) {
      delete_current(console, list, extension, directory);
    } else if (pressed.extended) {
      list.move(pressed.code);
    }
  }
}

void choose_file(textui::Console& console, std::string& name, std::string_view title,
                 std::string_view extension, const FilePlace& place) {
  auto& screen = console.screen;
  name.clear();
  textui::save_area(screen, 1, 5, 76, 43);
  for (int row = 5; row <= 43; ++row) {
    // Only the attributes change, so the text behind the dialog stays in place, shaded.
    for (int column = 1; column <= 76; ++column)
      screen.at(column, row).attribute = attr::box_shadow;
  }
  textui::fill_area(screen, 16, 8, 58, 14, attr::page);
  textui::draw_frame(screen, 16, 8, 58, 14, attr::page);
  // Centres the title on column 37, the middle of the box from 16 to 58: 10 characters start at
  // column 32.
  textui::place(screen, 37 - static_cast<int>(title.size()) / 2, 10, attr::page_highlight);
  textui::put_text(screen, title);
  const std::string directory = shown_directory(place.shown);
  const int length = static_cast<int>(directory.size());
  const int directory_column = 33 - length / 2;
  textui::place(screen, directory_column, 12, attr::page);
  textui::put_text(screen, directory);
  // The field follows the directory, so that an odd length does not hide its last character.
  const int field_column = directory_column + length;
  int ended = 0;
  // An empty name goes round again unless Esc ended the field; a name, typed or picked, ends the
  // loop.
  do {
    textui::show_key_hints(console, "LX", "", 0);
    bool saved = true;  // a name belongs to no document
    ended = textui::edit_field(console, name, field_column, 12, static_cast<int>(file_name_length),
                               textui::FieldKind::file_name, saved);
    if (ended == key::enter && name.empty()) {
      textui::save_area(screen, list_left, list_top, list_right, list_bottom);
      list_files(console, name, extension, place.directory);
      textui::restore_area(screen);
    }
  } while (name.empty() && ended != key::esc);
  // Text typed before Esc must not pass for a choice, since the caller takes an empty name as
  // cancelled.
  if (ended == key::esc) name.clear();
  textui::restore_area(screen);
}

}  // namespace korvand::editors
