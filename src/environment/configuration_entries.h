#pragma once
// The twelve entries of KORVAND.CFG that a user types (the ten settings and two directories) by
// their labels, with the input rules of the configuration screen; and what is wrong with a
// start-up file that no save of the program could have written.

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "environment/environment.h"

namespace korvand::environment {

enum class EntryKind { whole_number, real_number, directory, yes_no };

struct ConfigurationEntry {
  std::string_view label;  // as the configuration screen shows it
  std::string_view key;    // the label in lower case, words joined by "-"
  int length;              // characters the screen's field takes
  EntryKind kind;
};

// The ten settings in stored order, then the work and the video directory.
inline constexpr std::array<ConfigurationEntry, setting_count + 2> configuration_entries = {{
    {"Object color", "object-color", 3, EntryKind::whole_number},
    {"Object luster", "object-luster", 1, EntryKind::whole_number},
    {"Object quality", "object-quality", 2, EntryKind::real_number},
    {"System draw mode", "system-draw-mode", 2, EntryKind::whole_number},
    {"System wire mode", "system-wire-mode", 1, EntryKind::yes_no},
    {"System fast mode", "system-fast-mode", 1, EntryKind::yes_no},
    {"Playback speed", "playback-speed", 2, EntryKind::whole_number},
    {"Prompt on save", "prompt-on-save", 1, EntryKind::yes_no},
    {"Prompt on exit", "prompt-on-exit", 1, EntryKind::yes_no},
    {"Mouse driver", "mouse-driver", 1, EntryKind::yes_no},
    {"Work directory", "work-directory", directory_size - 1, EntryKind::directory},
    {"Video directory", "video-directory", directory_size - 1, EntryKind::directory},
}};
inline constexpr std::size_t work_directory_entry = setting_count;
inline constexpr std::size_t video_directory_entry = setting_count + 1;

// The entry a name stands for: its key or its label, in any letter case, with blanks, "_" or
// "-" between the words and an optional ":" after them.
std::optional<std::size_t> find_entry(std::string_view name);

std::string entry_value(const Environment& environment, std::size_t entry);
void set_entry(Environment& environment, std::size_t entry, std::string_view value);

// What the configuration screen's field would hold after typing value: lower-case letters
// raised where the field raises them. Nothing, with reason, when the field would refuse a
// character or has no room for it (the screen drops such keys; a command says so instead).
std::optional<std::string> entry_input(std::size_t entry, std::string_view value,
                                       std::string& reason);
// What the entry takes, as a reason's end: "a whole number of at most 3 digits".
std::string entry_rule(std::size_t entry);

// A drawing setting that every display and compile would refuse before it draws (an object
// color of 999, a luster of 9), with the entries it concerns: one, or two for a combination.
struct DrawingSettingFault {
  std::vector<std::size_t> entries;
  std::string fault;    // for a check: "Object color: \"999\" is not a whole number from 0 to 255"
  std::string refusal;  // for a change: "Object color takes a whole number from 0 to 255, ..."
};
std::vector<DrawingSettingFault> drawing_setting_faults(const Environment& environment);

// True for a directory setting beginning with "/": an absolute path, kept as typed (only its
// length and printable characters are checked), so that the command line can set one.
bool is_absolute_directory(std::string_view value);

// The faults of a start-up file's bytes, one a line without the file's name: sizes, values the
// configuration screen would refuse, colours above 63, a font that ends before its glyphs.
// Empty when sound. The files are still read as they are; these only say why the pictures may
// not look as meant.
std::vector<std::string> configuration_faults(std::span<const std::uint8_t> bytes);
std::vector<std::string> color_chart_faults(std::span<const std::uint8_t> bytes);
std::vector<std::string> font_faults(std::string_view text);

// True for KORVAND.CFG, KORVAND.RGB and KORVAND.FNF in any letter case, in any directory.
bool is_start_file(const std::filesystem::path& path);
// The faults of path by its name (KORVAND.CFG, KORVAND.RGB or KORVAND.FNF in any case); nothing
// when the name is none of them. A file that cannot be read has that one fault.
std::optional<std::vector<std::string>> start_file_faults(const std::filesystem::path& path);

}  // namespace korvand::environment
