/*
 * Runs two text screens that edit the shared Environment in place: a list of settings, directories
 * and entries, and a grid of colour components. In run_configuration, handle_field works the
 * selected row and returns the key that ended it, next_field moves the selection by that key, and
 * the loop then acts on function keys and Esc. A field's value is stored before its key is acted
 * on, so saving includes the text just edited. The saved flag ties the steps together: a colour
 * change clears it, a successful save or reload sets it, and confirm_leaving offers to save only
 * while it is false.
 */
#include "startup/configuration_screen.h"

#include <array>
#include <string>
#include <string_view>

#include "colorchart/chart_editor.h"
#include "editors/help_viewer.h"
#include "startup/environment_questions.h"
#include "startup/software_version.h"
#include "video/graphics.h"

namespace korvand::startup {
namespace {

namespace key = textui::key;
namespace attr = textui::attr;
using environment::Environment;
using textui::FieldKind;

constexpr std::string_view configuration_hints = "0X";
constexpr std::string_view configuration_function_keys = "12C0";
constexpr std::string_view colours_hints = "1NX";
constexpr std::string_view colours_function_keys = "1";

constexpr int help_configuration = 2;
constexpr int help_colours = 3;

constexpr int label_column = 8;
constexpr int value_column = 28;
constexpr int setting_cells = 7;
constexpr int directory_cells = 31;

// The twelve input fields: the ten settings in stored order, then the two directories.
struct InputField {
  std::string_view label;
  int row;
  // The limit handed to edit_field, separate from the width used for drawing: Object color is
  // edited with 3 but drawn with 7 cells.
  int length;
  FieldKind kind;
};
// A row's index is also its Setting value, because field_value and store_value cast it, so the
// first ten rows must keep the order of that enumeration. The assertion below checks only how many
// rows there are, not their order.
constexpr std::array<InputField, 12> input_fields = {{
    {"Object color      : ", 14, 3, FieldKind::whole_number},
    {"Object luster     : ", 16, 1, FieldKind::whole_number},
    {"Object quality    : ", 18, 2, FieldKind::real_number},
    {"System draw mode  : ", 20, 2, FieldKind::whole_number},
    {"System wire mode  : ", 22, 1, FieldKind::yes_no},
    {"System fast mode  : ", 24, 1, FieldKind::yes_no},
    {"Playback speed    : ", 26, 2, FieldKind::whole_number},
    {"Prompt on save    : ", 28, 1, FieldKind::yes_no},
    {"Prompt on exit    : ", 30, 1, FieldKind::yes_no},
    {"Mouse driver      : ", 32, 1, FieldKind::yes_no},
    {"Work directory    : ", 34, 31, FieldKind::directory},
    {"Video directory   : ", 36, 31, FieldKind::directory},
}};
static_assert(std::size(input_fields) == environment::setting_count + 2);
// With ten settings, the directories take indexes 10 and 11.
constexpr int work_field = environment::setting_count;
constexpr int video_field = work_field + 1;

// The two entries below the inputs, and the function-key row after them.
constexpr int colours_field = 12;
constexpr int chart_field = 13;
// The last position, where next_field stops. handle_field indexes input_fields with whatever lies
// below colours_field, so a row added to the table means moving these three numbers up together.
constexpr int function_key_field = 14;
struct EntryField {
  std::string_view label;
  int row;
};
constexpr EntryField colours_entry = {"Integrated environment colors", 39};
constexpr EntryField chart_entry = {"System color chart", 41};

// The directories are picked out first because 10 and 11 lie past the settings and must not reach
// the cast to Setting.
std::string field_value(const Environment& environment, int field) {
  if (field == work_field) return environment::directory_text(environment.work_directory);
  if (field == video_field) return environment::directory_text(environment.video_directory);
  return environment::setting_text(environment, static_cast<environment::Setting>(field));
}

// The inverse of field_value. Both must split the indexes in the same way, or a text would be read
// from one place and stored in another.
void store_value(Environment& environment, int field, const std::string& value) {
  if (field == work_field) {
    environment::set_directory(environment.work_directory, value);
  } else if (field == video_field) {
    environment::set_directory(environment.video_directory, value);
  } else {
    environment::set_setting(environment, static_cast<environment::Setting>(field), value);
  }
}

void draw_values(textui::TextScreen& screen, const Environment& environment) {
  for (int field = 0; field < static_cast<int>(input_fields.size()); ++field) {
    const InputField& input = input_fields[static_cast<std::size_t>(field)];
    textui::place(screen, value_column, input.row, attr::page);
    textui::put_field(screen, field_value(environment, field),
                      field >= work_field ? directory_cells : setting_cells);
  }
}

void draw_entry(textui::TextScreen& screen, const EntryField& entry, std::uint8_t attribute) {
  textui::place(screen, label_column, entry.row, attribute);
  textui::put_text(screen, entry.label);
}

// Called again after help or the colours screen, which put up other hints; the function-key choice
// then starts over at index 0.
void show_hints(textui::Console& console, std::string_view hints, std::string_view keys) {
  textui::show_key_hints(console, hints, keys, 0);
  console.function_key_index = 0;
}

void draw_configuration(textui::Console& console, const Environment& environment) {
  textui::TextScreen& screen = console.screen;
  textui::draw_page(screen, 1);
  show_hints(console, configuration_hints, configuration_function_keys);
  textui::place(screen, 11, 6, attr::page_highlight);
  textui::put_text(screen, "Configuration");
  textui::place(screen, label_column, 9, attr::page);
  textui::put_text(screen, software_version_label);
  textui::put_text(screen, software_version);
  textui::place(screen, label_column, 11, attr::page);
  textui::put_text(screen, "Resolution        : 320 x 200 pixels 256 colors");
  for (const InputField& input : input_fields) {
    textui::place(screen, label_column, input.row, attr::page);
    textui::put_text(screen, input.label);
  }
  draw_values(screen, environment);
  draw_entry(screen, colours_entry, attr::page);
  draw_entry(screen, chart_entry, attr::page);
}

// Enter counts as yes; a key other than these three, Esc included, counts as no.
bool is_yes(int answer) {
  return answer == 'y' || answer == 'Y' || answer == key::enter;
}

// Replaces the settings in memory with those on file, dropping edits not yet saved. When the
// answer is no or the load fails, the function returns early and saved keeps its value.
void reload_configuration(textui::Console& console, Environment& environment, bool& saved) {
  if (!is_yes(textui::ask_key(console, "Load configuration ? (Y/N)", attr::error, 1))) return;
  environment::to_start_directory(environment);
  if (!environment::load_environment(environment, environment.start_directory)) {
    textui::ask_key(console, "File not found", attr::error, 1);
    return;
  }
  environment::load_color_chart(environment);
  // The colours may have changed: set the text mode again without losing the screen.
  textui::save_area(console.screen, 1, 1, 80, 50);
  // The screen has to be saved before this call and restored after it. The new colours are already
  // in the environment by now, so the restored text appears in them.
  textui::init_text_screen(console.machine.video(), environment.colours);
  textui::restore_area(console.screen);
  // Memory now matches the file, so leaving needs no question about saving. The fields still show
  // the old values until draw_values runs.
  saved = true;
  draw_values(console.screen, environment);
}

// Leaves text mode for the chart editor and comes back. The text screen is saved before the
// graphics mode is set and restored once text mode is back, and only then can the question about
// saving be shown. The configuration's saved flag is not involved, since the chart has a file of
// its own.
void edit_system_chart(textui::Console& console, Environment& environment) {
  bool unchanged = true;
  textui::save_area(console.screen, 1, 1, 80, 50);
  video::set_graphics_mode(console.machine.video(), environment.chart);
  colorchart::edit_color_chart(console, environment.chart, unchanged);
  textui::init_text_screen(console.machine.video(), environment.colours);
  textui::restore_area(console.screen);
  if (!unchanged) save_color_chart(console, environment, 1);
}

// True when the screen is to be left.
bool confirm_leaving(textui::Console& console, Environment& environment, bool& saved) {
  // The setting is tested first, so with 'N' no question appears and Esc goes straight on to the
  // check for unsaved changes.
  const bool yes =
      environment::setting_switch(environment, environment::Setting::prompt_on_exit) == 'N' ||
      is_yes(textui::ask_key(console, "Exit configuration ? (Y/N)", attr::error, 1));
  if (!yes) return false;
  if (saved) return true;
  // Only Esc at the save question keeps the user on the screen. Answering n leaves without
  // writing, and the changed values stay in the Environment for the rest of the run.
  return save_configuration(console, environment, saved) != key::esc;
}

// Keeps the selection within 0 to function_key_field without wrapping: Up on field 0 stays at 0
// and Down on 14 stays at 14. Other keys, such as Enter and the function keys, leave it where it
// is.
int next_field(int field, int key_code) {
  switch (key_code) {
    case key::down:
      return field < function_key_field ? field + 1 : field;
    case key::up:
      return field > 0 ? field - 1 : field;
    case key::home:
    case key::page_up:
      return 0;
    case key::end:
    case key::page_down:
      return function_key_field;
    default:
      return field;
  }
}

// Runs the selected field and returns the key that ended it.
int handle_field(textui::Console& console, Environment& environment, int field, bool& saved) {
  if (field < colours_field) {
    const InputField& input = input_fields[static_cast<std::size_t>(field)];
    std::string value = field_value(environment, field);
    const int key_code = textui::edit_field(console, value, value_column, input.row, input.length,
                                            input.kind, saved);
    // Stored whichever key ended the edit, Esc included. F2 therefore writes the new text, and F3
    // replaces it from the file if the load succeeds.
    store_value(environment, field, value);
    return key_code;
  }
  if (field == colours_field) {
    draw_entry(console.screen, colours_entry, attr::page_highlight);
    const int key_code = textui::read_key(console);
    // The colours screen is run here, not in the main loop; the Enter returned afterwards has no
    // further effect there and does not move the selection.
    if (key_code == key::enter) {
      edit_environment_colours(console, environment, saved);
      show_hints(console, configuration_hints, configuration_function_keys);
    }
    draw_entry(console.screen, colours_entry, attr::page);
    return key_code;
  }
  if (field == chart_field) {
    draw_entry(console.screen, chart_entry, attr::page_highlight);
    const int key_code = textui::read_key(console);
    draw_entry(console.screen, chart_entry, attr::page);
    // Enter is turned into F10 so that the entry and the function key share one branch in
    // run_configuration.
    return key_code == key::enter ? key::f10 : key_code;
  }
  return textui::choose_function_key(console, configuration_hints, configuration_function_keys);
}

// The colours screen's rows: one role a row, its three components after the name.
constexpr std::array<std::string_view, 16> role_names = {
    "Page open",    "Page shadow",          "Text normal",       "Text highlight",
    "Cursor text",  "Cursor background",    "Cursor line text",  "Cursor line background",
    "Message text", "Message box",          "Message error box", "Message memory error",
    "Title text",   "Title text highlight", "Title border",      "Backgound"};
constexpr std::array<std::string_view, 3> component_labels = {
    "    Red: ", "    Green: ", "    Blue: "};
// The largest value six bits can hold, and the upper stop for the + key.
constexpr int max_component = 63;

// Returns a reference so that the same selection serves both drawing and changing a component.
// Indexes are 0 red, 1 green and 2 blue; a number other than 0 or 1 gives blue.
std::uint8_t& component_of(platform::Rgb6& colour, int component) {
  return component == 0 ? colour.red : component == 1 ? colour.green : colour.blue;
}

// A value right-aligned in four cells.
std::string value_cells(int value) {
  // The fixed width overwrites old digits when a value gets shorter: 10 is drawn as two spaces and
  // "10", then 9 as three spaces and "9". The size test keeps the unsigned subtraction from
  // wrapping for longer texts.
  std::string text = std::to_string(value);
  return std::string(text.size() < 4 ? 4 - text.size() : 0, ' ') + text;
}

// Redraws the whole grid, which also removes the highlight from the role and component selected
// before. The role number indexes both the names and environment.colours, so the two must stay in
// the same order.
void draw_colour_rows(textui::TextScreen& screen, Environment& environment, int selected_role,
                      int selected_component) {
  for (int role = 0; role < static_cast<int>(role_names.size()); ++role) {
    // Role 0 lands on row 9 and role 15 on row 39, just above the sample boxes that begin on row
    // 41.
    const int row = 9 + 2 * role;
    textui::place(screen, 9, row, role == selected_role ? attr::page_highlight : attr::page);
    textui::put_text(screen, role_names[static_cast<std::size_t>(role)]);
    textui::place(screen, 32, row, attr::page);
    platform::Rgb6& colour = environment.colours[static_cast<std::size_t>(role)];
    for (int component = 0; component < 3; ++component) {
      const bool selected = role == selected_role && component == selected_component;
      textui::set_colour(screen, selected ? attr::field : attr::page);
      textui::put_text(screen, component_labels[static_cast<std::size_t>(component)]);
      textui::put_text(screen, value_cells(component_of(colour, component)));
    }
  }
}

// A sample box in the colours of a screen element, with the character 240 in its middle.
void draw_sample(textui::TextScreen& screen, int left, std::uint8_t box, std::uint8_t sample) {
  // Five cells wide and three high: with left at 51 the box covers columns 51 to 55 and the sample
  // sits at column 53. Callers step left by 7, which leaves two free columns between boxes.
  textui::draw_box(screen, left, 41, left + 4, 43, box);
  textui::place(screen, left + 2, 42, sample);
  textui::put_char(screen, 240);
}

}  // namespace

void run_configuration(textui::Console& console, Environment& environment) {
  bool saved = true;
  int field = 0;
  draw_configuration(console, environment);
  for (;;) {
    const int key_code = handle_field(console, environment, field, saved);
    // The selection moves before the key is acted on, so a screen opened below returns to the
    // field already chosen.
    field = next_field(field, key_code);
    if (key_code == key::f2) {
      save_configuration(console, environment, saved);
    } else if (key_code == key::f3) {
      reload_configuration(console, environment, saved);
    } else if (key_code == key::f10) {
      edit_system_chart(console, environment);
    } else if (key_code == key::f1) {
      editors::show_help(console, environment, help_configuration);
      show_hints(console, configuration_hints, configuration_function_keys);
    } else if (key_code == key::esc && confirm_leaving(console, environment, saved)) {
      break;
    }
  }
  textui::restore_area(console.screen);
}

void edit_environment_colours(textui::Console& console, Environment& environment, bool& saved) {
  textui::TextScreen& screen = console.screen;
  textui::draw_page(screen, 2);
  show_hints(console, colours_hints, colours_function_keys);
  textui::place(screen, 12, 7, attr::page_highlight);
  textui::put_text(screen, colours_entry.label);
  // The editor's cursor line with its cursor, then the three kinds of message box.
  draw_sample(screen, 51, 0x5A, attr::cursor);
  draw_sample(screen, 58, attr::message, attr::message);
  draw_sample(screen, 65, attr::error, attr::error);
  draw_sample(screen, 72, attr::memory_error, attr::memory_error);

  int role = 0;
  int component = 0;
  for (;;) {
    draw_colour_rows(screen, environment, role, component);
    const int key_code = textui::read_key(console);
    switch (key_code) {
      case '+':
      case '-': {
        platform::Rgb6& colour = environment.colours[static_cast<std::size_t>(role)];
        std::uint8_t& value = component_of(colour, component);
        // The limits are tested before the step because the component is an unsigned byte: one
        // below 0 would become 255.
        if (key_code == '+' && value < max_component) ++value;
        if (key_code == '-' && value > 0) --value;
        // Every cell drawn in the role's slot changes with its register.
        const auto slot =
            static_cast<std::size_t>(textui::role_slot[static_cast<std::size_t>(role)]);
        // The role number is not used as the register number; role_slot translates it. Writing the
        // register shows the change at once, without setting the text mode again.
        console.machine.video().colour_registers[slot] = colour;
        saved = false;
        break;
      }
      case key::up:
        if (role > 0) --role;
        break;
      case key::down:
        if (role < static_cast<int>(role_names.size()) - 1) ++role;
        break;
      case key::left:
        if (component > 0) --component;
        break;
      case key::right:
        if (component < 2) ++component;
        break;
      case key::home:
      case key::page_up:
        role = 0;
        break;
      case key::end:
      case key::page_down:
        role = static_cast<int>(role_names.size()) - 1;
        break;
      case key::f1:
        editors::show_help(console, environment, help_colours);
        show_hints(console, colours_hints, colours_function_keys);
        break;
      // Leaving does not undo anything: the colours stay changed in the environment, and the
      // cleared saved flag makes the configuration screen offer to save them.
      case key::esc:
        textui::restore_area(screen);
        return;
      default:
        break;
    }
  }
}

}  // namespace korvand::startup
