/*
 * Translates between the names, texts and numbers of configuration entries, and describes in words
 * what is wrong with the start-up files. An entry is an index into configuration_entries; apart
 * from the two directories it is also the number of a Setting. start_file_faults picks the check
 * by file name, and configuration_faults decodes the bytes and puts each field through
 * entry_input, the same rule that typed values meet. drawing_setting_faults then judges the values
 * that displays and compiles depend on. The checks only report: a list without entries means that
 * nothing was found, and set_entry alone changes an environment.
 */
#include "environment/configuration_entries.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <system_error>

#include "language/draw_state.h"
#include "platform/files.h"

namespace korvand::environment {
namespace {

namespace fs = std::filesystem;

// Looked up by colour index in configuration_faults, so the order must follow the environment's
// colours.
constexpr std::array<std::string_view, 16> colour_roles = {
    "Page open",    "Page shadow",          "Text normal",       "Text highlight",
    "Cursor text",  "Cursor background",    "Cursor line text",  "Cursor line background",
    "Message text", "Message box",          "Message error box", "Message memory error",
    "Title text",   "Title text highlight", "Title border",      "Backgound"};
// Colour components have six bits, so 63 is the highest value and 64 would show as 0.
constexpr int max_component = 63;
constexpr std::size_t max_font_line = 255;
// Far more than any start-up file; enough to tell the size of one that is something else.
constexpr std::size_t max_start_file_bytes = 16u << 20;

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
bool is_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
// Changes ASCII letters only, without regard to the locale; 32 is the distance between the two
// cases.
char upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

// The name in the key's form: lower case, words joined by "-", no ":" after them.
std::string key_form(std::string_view name) {
  while (!name.empty() && (name.back() == ' ' || name.back() == ':')) name.remove_suffix(1);
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  std::string key;
  for (const char c : name) {
    // A run of joints gives a single "-", and one at the start gives none: "Object_ Color :"
    // becomes "object-color".
    const bool joint = c == ' ' || c == '_' || c == '-';
    if (joint) {
      if (!key.empty() && key.back() != '-') key += '-';
    } else {
      key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
  }
  return key;
}

// A value for a message: in quotes, bytes that are not printable ASCII as \xNN.
std::string in_quotes(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 32 && byte < 127) {
      out += c;
    } else {
      char hex[8];
      // Four characters and the closing zero, so the buffer of 8 is enough; a line feed comes out
      // as \x0A.
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      out += hex;
    }
  }
  return out + "\"";
}

// The character a field of this kind stores for c; nothing when it refuses it.
std::optional<char> accepted(EntryKind kind, char c, bool first) {
  // Works on one character at a time and does not judge the whole: "1-2" passes as a real number
  // because each of its characters is allowed.
  switch (kind) {
    case EntryKind::whole_number:
      if (is_digit(c)) return c;
      break;
    case EntryKind::real_number:
      if (is_digit(c) || c == '.' || c == '+' || c == '-' || c == 'E' || c == 'e') return c;
      break;
    case EntryKind::directory:
      if (is_letter(c)) return upper(c);
      // A digit, "\" or ":" is refused in first place, so "c:\work" is stored as "C:\WORK" while
      // "\work" is refused. "/" is not accepted here at all; absolute paths take their own way in
      // entry_input.
      if (!first && (is_digit(c) || c == '\\' || c == ':')) return c;
      break;
    case EntryKind::yes_no:
      if (c == 'Y' || c == 'N' || c == 'y' || c == 'n') return upper(c);
      break;
  }
  return std::nullopt;
}

std::string plural(std::size_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

// Callers come here only when the sizes differ, so the last case is a file that is too long.
// short_effect tells what missing bytes lead to and is used for empty and short files alike.
std::string size_fault(std::size_t size, std::size_t wanted, std::string_view short_effect) {
  const std::string expected = std::to_string(wanted) + " expected";
  if (size == 0) return "the file is empty, " + expected + ": " + std::string(short_effect);
  if (size < wanted) {
    return "the file has " + plural(size, "byte", "bytes") + ", " + expected + ": " +
           std::string(short_effect);
  }
  return "the file has " + std::to_string(size) + " bytes, " + expected +
         ": the bytes after the first " + std::to_string(wanted) + " are not read";
}

// A fixed field of a file: its text, or a fault when its bytes hold no end.
template <std::size_t N>
void field_fault(const std::array<char, N>& field, std::size_t entry,
                 std::vector<std::string>& faults) {
  const ConfigurationEntry& about = configuration_entries[entry];
  const auto end = std::find(field.begin(), field.end(), '\0');
  const std::string text(field.begin(), end);
  // Without a zero byte the text is the whole field. It is reported once, and the return keeps the
  // entry rule from adding a second fault for the same field.
  if (end == field.end()) {
    faults.push_back(std::string(about.label) + ": " + in_quotes(text) + " fills its " +
                     std::to_string(N) + " bytes with no end");
    return;
  }
  std::string reason;
  const auto input = entry_input(entry, text, reason);
  // The text must be accepted and also come back unchanged. A stored "y" is accepted but returned
  // as "Y", so it counts as a fault; an empty field passes.
  if (!input || *input != text) {
    faults.push_back(std::string(about.label) + ": " + in_quotes(text) + " is not " +
                     entry_rule(entry));
  }
}

std::string component_name(int component) {
  return component == 0 ? "red" : component == 1 ? "green" : "blue";
}

int component_of(const platform::Rgb6& colour, int component) {
  return component == 0 ? colour.red : component == 1 ? colour.green : colour.blue;
}

// "Page open red 64, ..." for the components above 63, at most a few named.
template <typename Name>
std::optional<std::string> bright_components(std::span<const platform::Rgb6> colours, Name name) {
  // All bright components are collected first, because the number left unnamed is needed at the
  // end. Six of them give four names and "and 2 more"; none gives no text at all.
  std::vector<std::string> found;
  for (std::size_t i = 0; i < colours.size(); ++i) {
    for (int component = 0; component < 3; ++component) {
      const int value = component_of(colours[i], component);
      if (value > max_component) {
        found.push_back(name(i) + " " + component_name(component) + " " + std::to_string(value));
      }
    }
  }
  if (found.empty()) return std::nullopt;
  constexpr std::size_t named = 4;
  std::string list;
  for (std::size_t i = 0; i < std::min(found.size(), named); ++i) {
    list += (i == 0 ? "" : ", ") + found[i];
  }
  if (found.size() > named) list += " and " + std::to_string(found.size() - named) + " more";
  return list;
}

bool is_glyph_line(std::string_view line) {
  if (line.size() < 3) return false;
  // The code goes through unsigned char, so bytes above 127 fall outside the range and do not turn
  // negative. The range 33 to 95 also keeps the slot in font_faults between 1 and 63.
  const auto code = static_cast<unsigned char>(line[0]);
  return code >= 33 && code <= 95 && line[1] == ' ' && line[2] >= '0' && line[2] <= '9';
}

// Lets the start-up files be recognised in any letter case; the names it is compared with have to
// be in capitals.
std::string upper_name(const fs::path& path) {
  std::string name = path.filename().string();
  std::transform(name.begin(), name.end(), name.begin(), upper);
  return name;
}

std::string whole_range(int low, int high) {
  return "a whole number from " + std::to_string(low) + " to " + std::to_string(high);
}

DrawingSettingFault range_fault(const Environment& environment, std::size_t entry,
                                const std::string& rule) {
  const std::string label(configuration_entries[entry].label);
  const std::string value = in_quotes(entry_value(environment, entry));
  // The same fault in two wordings: one states what the setting is, the other what it takes.
  return {{entry},
          label + ": " + value + " is not " + rule,
          label + " takes " + rule + ", not " + value};
}

}  // namespace

std::vector<DrawingSettingFault> drawing_setting_faults(const Environment& environment) {
  const auto text = [&](Setting setting) { return setting_text(environment, setting); };
  const std::string colour = text(Setting::object_color), luster = text(Setting::object_luster),
                    quality = text(Setting::object_quality), mode = text(Setting::system_draw_mode),
                    wire = text(Setting::system_wire_mode), fast = text(Setting::system_fast_mode);
  // Read exactly as a display or compile reads them into its drawing state.
  language::DrawState state;
  // The checks below look at the numbers read from the texts, not at the texts, so they agree with
  // what drawing will use.
  language::load_draw_state(state, {colour, luster, quality, mode, wire, fast});
  std::vector<DrawingSettingFault> faults;
  // Relies on each Setting having the same number as its entry.
  const auto entry_of = [](Setting setting) { return static_cast<std::size_t>(setting); };
  if (!language::colour_in_range(state.colour)) {
    faults.push_back(range_fault(environment, entry_of(Setting::object_color),
                                 whole_range(0, language::max_colour)));
  }
  if (!language::luster_in_range(state.luster)) {
    faults.push_back(range_fault(environment, entry_of(Setting::object_luster),
                                 whole_range(0, language::max_luster)));
  }
  if (!language::quality_in_range(state.quality)) {
    faults.push_back(range_fault(
        environment, entry_of(Setting::object_quality),
        "a number from 0 to below " + std::to_string(static_cast<int>(language::quality_limit))));
  }
  if (!language::mode_in_range(state.mode)) {
    faults.push_back(range_fault(environment, entry_of(Setting::system_draw_mode),
                                 whole_range(language::min_mode, language::max_mode)));
  } else if (language::has_point_mode && state.mode == 0 && state.wire == 1) {
    const std::string both =
        "System draw mode 0 (points) and System wire mode Y (wire frames) do not go together";
    faults.push_back(
        {{entry_of(Setting::system_draw_mode), entry_of(Setting::system_wire_mode)}, both, both});
  }
  return faults;
}

// An empty value must be ruled out first, since front() on an empty view is undefined.
bool is_absolute_directory(std::string_view value) {
  return !value.empty() && value.front() == '/';
}

std::optional<std::size_t> find_entry(std::string_view name) {
  // The given name is brought into the form of the table's keys, so capitals, underscores and a
  // closing colon make no difference. A name that matches no key gives nothing.
  const std::string key = key_form(name);
  for (std::size_t i = 0; i < configuration_entries.size(); ++i) {
    if (configuration_entries[i].key == key) return i;
  }
  return std::nullopt;
}

std::string entry_value(const Environment& environment, std::size_t entry) {
  // The two directories are not settings and must be caught before the cast to Setting; set_entry
  // follows the same order.
  if (entry == work_directory_entry) return directory_text(environment.work_directory);
  if (entry == video_directory_entry) return directory_text(environment.video_directory);
  return setting_text(environment, static_cast<Setting>(entry));
}

// Stores the value as given, without a check. Pass it through entry_input first and store the text
// that returns, which may differ in its capitals.
void set_entry(Environment& environment, std::size_t entry, std::string_view value) {
  if (entry == work_directory_entry) {
    set_directory(environment.work_directory, value);
  } else if (entry == video_directory_entry) {
    set_directory(environment.video_directory, value);
  } else {
    set_setting(environment, static_cast<Setting>(entry), value);
  }
}

std::string entry_rule(std::size_t entry) {
  const ConfigurationEntry& about = configuration_entries[entry];
  const std::string length = std::to_string(about.length);
  switch (about.kind) {
    case EntryKind::whole_number:
      return about.length == 1 ? "one digit" : "a whole number of at most " + length + " digits";
    case EntryKind::real_number:
      return "a number of at most " + length + " characters (digits, \".\", \"+\", \"-\", \"E\")";
    case EntryKind::directory:
      return "a directory of at most " + length +
             " characters: a letter first, then letters, digits, \"\\\" and \":\" (C:\\WORK), or "
             "an absolute path beginning with \"/\"";
    case EntryKind::yes_no:
      return "Y or N";
  }
  return {};
}

// Returns the text to store, or nothing with the cause in reason; reason is left alone on success.
// An empty value is accepted for every kind, as there is no character to refuse.
std::optional<std::string> entry_input(std::size_t entry, std::string_view value,
                                       std::string& reason) {
  const ConfigurationEntry& about = configuration_entries[entry];
  const std::string refused =
      std::string(about.label) + " takes " + entry_rule(entry) + ", not " + in_quotes(value);
  // The length holds for absolute paths too, so it is tested before they branch off.
  if (value.size() > static_cast<std::size_t>(about.length)) {
    reason = refused;
    return std::nullopt;
  }
  // An absolute path keeps its letter case, unlike the other directory form, and may hold any
  // printable ASCII character, spaces included.
  if (about.kind == EntryKind::directory && is_absolute_directory(value)) {
    for (const char c : value) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 32 || byte >= 127) {
        reason = std::string(about.label) +
                 " takes an absolute path of printable characters, not " + in_quotes(value);
        return std::nullopt;
      }
    }
    return std::string(value);
  }
  std::string stored;
  for (const char c : value) {
    // stored is empty only until the first character is kept, which is how accepted learns that it
    // has the first one.
    const auto kept = accepted(about.kind, c, stored.empty());
    if (!kept) {
      reason = refused;
      return std::nullopt;
    }
    stored += *kept;
  }
  return stored;
}

std::vector<std::string> configuration_faults(std::span<const std::uint8_t> bytes) {
  std::vector<std::string> faults;
  // A wrong size does not end the check: the bytes that are there are still decoded and judged.
  if (bytes.size() != configuration_size) {
    faults.push_back(size_fault(bytes.size(), configuration_size,
                                "what is missing reads as empty settings and black colours"));
  }
  Environment read;
  decode_configuration(read, bytes);
  // The position in settings serves as the entry number; the directories are stored apart and
  // follow with their own numbers.
  for (std::size_t i = 0; i < read.settings.size(); ++i) field_fault(read.settings[i], i, faults);
  field_fault(read.work_directory, work_directory_entry, faults);
  field_fault(read.video_directory, video_directory_entry, faults);
  for (const DrawingSettingFault& fault : drawing_setting_faults(read)) {
    faults.push_back(fault.fault + ": every display and compile stops at it");
  }
  // The lambda turns a colour's index into the name used in the message; the colour chart passes
  // one that gives plain numbers.
  if (const auto bright = bright_components(
          read.colours, [](std::size_t i) { return std::string(colour_roles[i]); })) {
    faults.push_back("environment colours above 63, shown as their low six bits: " + *bright);
  }
  return faults;
}

std::vector<std::string> color_chart_faults(std::span<const std::uint8_t> bytes) {
  std::vector<std::string> faults;
  if (bytes.size() != color_chart_size) {
    faults.push_back(
        size_fault(bytes.size(), color_chart_size, "the colours that are missing read as black"));
  }
  const ColorChart chart = decode_color_chart(bytes);
  if (const auto bright =
          bright_components(chart, [](std::size_t i) { return "colour " + std::to_string(i); })) {
    faults.push_back("components above 63, shown as their low six bits: " + *bright);
  }
  return faults;
}

std::vector<std::string> font_faults(std::string_view text) {
  std::vector<std::string> faults;
  // The byte order mark must go before the first line is looked at, or it would be taken for the
  // start of a line that is no glyph. A file holding only the mark counts as empty.
  if (text.starts_with(utf8_byte_order_mark)) text.remove_prefix(utf8_byte_order_mark.size());
  if (text.empty()) return {"the file is empty: the font has no glyphs"};
  std::array<bool, 64> seen{};
  std::size_t glyphs = 0;
  for (int number = 1; !text.empty(); ++number) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // The last line may lack its line feed: end is then npos, substr has taken all that is left,
    // and the rest becomes empty, which ends the loop.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // Files with CR LF line ends are read as well; the carriage return would otherwise make a
    // blank line look like a stray one.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::string at = "line " + std::to_string(number);
    // The first line that is no glyph ends the check, so faults after it are not reported. A blank
    // one after at least one glyph is a proper end and adds nothing.
    if (!is_glyph_line(line)) {
      // A blank line is how a font ends before notes; anything else ends it by mistake.
      if (glyphs == 0) {
        faults.push_back(at + " is no glyph line and ends the font: it has no glyphs");
      } else if (!line.empty()) {
        faults.push_back(at + " is no glyph line and ends the font after " +
                         plural(glyphs, "glyph", "glyphs"));
      }
      break;
    }
    // Characters 33 to 95 give slots 1 to 63, so "A", code 65, is slot 33.
    const std::size_t slot = static_cast<unsigned char>(line[0]) - 32u;
    if (seen[slot]) {
      faults.push_back(at + ": a second glyph for \"" + std::string(1, line[0]) +
                       "\", which is not used");
    }
    seen[slot] = true;
    // Second glyphs for a character are counted here too.
    ++glyphs;
    if (line.size() > max_font_line) {
      faults.push_back(at + " has " + std::to_string(line.size()) +
                       " characters: only the first 255 are read");
    }
  }
  return faults;
}

bool is_start_file(const fs::path& path) {
  const std::string name = upper_name(path);
  return name == configuration_file || name == color_chart_file || name == font_file;
}

std::optional<std::vector<std::string>> start_file_faults(const fs::path& path) {
  // No value means that the file is not one of the three. An empty list means it was checked and
  // nothing was found, so callers must tell the two apart.
  if (!is_start_file(path)) return std::nullopt;
  const std::string name = upper_name(path);
  const auto bytes = platform::read_file(path, max_start_file_bytes);
  if (!bytes) return std::vector<std::string>{"cannot be read"};
  if (name == configuration_file) return configuration_faults(*bytes);
  if (name == color_chart_file) return color_chart_faults(*bytes);
  // The view points into bytes, which lives until the return is complete; the faults are strings
  // of their own.
  return font_faults(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

}  // namespace korvand::environment
