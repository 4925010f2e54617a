// The key-script language of the headless machine, one command a line:
//   type TEXT | key NAME | key N | ctrl down | ctrl up | mouse DX DY | click left | click right
//   press left | press right | release left | release right | wait MS | snap NAME
// A line whose first non-blank character is "#" is a comment; so is " #..." after any command
// but type, whose text is taken to the end of the line.

#include <array>
#include <charconv>
#include <string>

#include "platform/cp437.h"
#include "platform/headless/headless_machine.h"

namespace korvand::platform::headless {
namespace {

// Names are stored in lower case because parse_key lowers the script's word before comparing.
struct NamedKey {
  std::string_view name;
  Keyboard::Stroke stroke;
};

// A character stroke carries scan code 0 and an extended stroke character 0, which is how readers
// of the keyboard tell them apart.
constexpr Keyboard::Stroke character(int c) {
  return {static_cast<std::uint8_t>(c), 0};
}
constexpr Keyboard::Stroke extended(int scan) {
  return {0, static_cast<std::uint8_t>(scan)};
}

// Several names share a stroke, such as "esc" and "escape". F11 and F12 are listed here because
// their codes do not continue the run of F1 to F10. The array size has to grow with the table.
constexpr std::array<NamedKey, 38> named_keys = {{
    {"enter", character(13)},       {"esc", character(27)},
    {"tab", character(9)},          {"backspace", character(8)},
    {"ctrl-enter", character(10)},  {"f11", extended(133)},
    {"f12", extended(134)},         {"up", extended(72)},
    {"down", extended(80)},         {"left", extended(75)},
    {"right", extended(77)},        {"home", extended(71)},
    {"end", extended(79)},          {"pgup", extended(73)},
    {"pgdn", extended(81)},         {"ins", extended(82)},
    {"del", extended(83)},          {"ctrl-up", extended(141)},
    {"ctrl-down", extended(145)},   {"ctrl-left", extended(115)},
    {"ctrl-right", extended(116)},  {"ctrl-home", extended(119)},
    {"ctrl-end", extended(117)},    {"ctrl-pgup", extended(132)},
    {"ctrl-pgdn", extended(118)},   {"ctrl-ins", extended(146)},
    {"ctrl-del", extended(147)},    {"alt-pgup", extended(153)},
    {"alt-pgdn", extended(161)},    {"escape", character(27)},
    {"return", character(13)},      {"pageup", extended(73)},
    {"pagedown", extended(81)},     {"insert", extended(82)},
    {"delete", extended(83)},       {"space", character(32)},
    {"ctrl-pageup", extended(132)}, {"ctrl-pagedown", extended(118)},
}};

// The kind is left at its default, which is key.
Command key_command(Keyboard::Stroke stroke) {
  Command command;
  command.stroke = stroke;
  return command;
}

// Changes ASCII letters only, independent of the locale; other bytes pass through as they are.
std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  // The carriage return is dropped at the end only, so scripts with CR LF line ends parse like
  // those with LF.
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

// The whole text must be one number: "12x", an empty text and a leading plus all give nothing. A
// minus sign is accepted for signed types only.
template <typename Number>
std::optional<Number> parse_number(std::string_view text) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Tries the forms in a fixed order: table name, F1 to F10, Ctrl with a letter, a single character,
// then a raw code. What fits none of them gives nothing.
std::optional<Keyboard::Stroke> parse_key(std::string_view name) {
  const std::string key = lower(name);
  for (const auto& named : named_keys) {
    if (named.name == key) return named.stroke;
  }
  // The length check leaves a lone "f" to the single-character case. "f5" gives scan code 58 + 5 =
  // 63, while "f13" falls through and ends as unknown.
  if (key.size() >= 2 && key[0] == 'f') {
    const auto n = parse_number<int>(std::string_view(key).substr(1));
    if (n && *n >= 1 && *n <= 10) return extended(58 + *n);
  }
  if (key.size() == 6 && key.starts_with("ctrl-") && key[5] >= 'a' && key[5] <= 'z') {
    // Ctrl with a letter gives the control codes 1 to 26, so "ctrl-c" is 3.
    return character(key[5] - 'a' + 1);
  }
  // A single character other than a digit names itself (digits are raw codes).
  if (name.size() == 1 && (name[0] < '0' || name[0] > '9') && name[0] > ' ') {
    // Uses the name as written rather than the lowered key, so "A" stays 65 and does not become
    // 97.
    return character(static_cast<std::uint8_t>(name[0]));
  }
  // Codes up to 255 are characters and 256 to 511 are scan codes plus 256: 328 gives scan code 72,
  // the Up key. A single digit is a code as well, so "key 5" sends character 5 and not the digit.
  if (const auto n = parse_number<int>(key)) {
    if (*n >= 0 && *n <= 255) return character(*n);
    if (*n > 255 && *n <= 511) return extended(*n - 256);
  }
  return std::nullopt;
}

// One line to commands (type gives one command per character); false when malformed.
bool parse_line(std::string_view line, std::vector<Command>& commands, std::string& why) {
  // The trimmed copy serves to find the verb and arguments; the untrimmed line is kept because
  // type needs its trailing blanks.
  const std::string_view stripped = trim(line);
  if (stripped.empty() || stripped.front() == '#') return true;
  // Only a space ends the verb; a tab there would become part of it and the line would match no
  // command.
  const auto space = stripped.find(' ');
  const std::string verb = lower(stripped.substr(0, space));
  std::string_view rest = space == std::string_view::npos ? "" : stripped.substr(space + 1);
  if (verb == "type") {
    // Keep the text's own blanks: only the one separating blank is dropped.
    const auto start = line.find_first_not_of(" \t");
    // Skips the four letters of the verb in the untrimmed line. With "type", two blanks and "hi",
    // one blank is dropped below and the text sent is " hi".
    std::string_view text = line.substr(start + 4);
    if (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    // Converted before the loop, because one character may take several bytes in UTF-8 but takes
    // one in code page 437, and each byte here becomes one key stroke.
    for (char c : utf8_to_cp437(text)) {
      commands.push_back(key_command(character(static_cast<std::uint8_t>(c))));
    }
    return true;
  }
  // The blank before the hash is required, so "snap a#b" keeps its full name and "key #" presses
  // the hash key.
  if (const auto hash = rest.find(" #"); hash != std::string_view::npos)
    rest = rest.substr(0, hash);
  rest = trim(rest);
  const auto second_space = rest.find(' ');
  const std::string_view first = rest.substr(0, second_space);
  const std::string_view second =
      second_space == std::string_view::npos ? "" : trim(rest.substr(second_space + 1));
  // An extra word makes this false; the line then passes by the one-argument commands and ends at
  // the general message at the bottom.
  const bool one_argument = !first.empty() && second.empty();
  if (verb == "key" && one_argument) {
    if (const auto stroke = parse_key(first)) {
      commands.push_back(key_command(*stroke));
      return true;
    }
    why = "unknown key \"" + std::string(first) + "\"";
    return false;
  }
  if (verb == "ctrl" && one_argument && (lower(first) == "down" || lower(first) == "up")) {
    Command command;
    command.kind = Command::Kind::ctrl;
    command.held = lower(first) == "down";
    commands.push_back(command);
    return true;
  }
  if (verb == "mouse") {
    // Both numbers may be negative, as in "mouse -5 3". A missing one is an empty text, which does
    // not parse.
    const auto dx = parse_number<int>(first), dy = parse_number<int>(second);
    if (dx && dy && second.find(' ') == std::string_view::npos) {
      Command command;
      command.kind = Command::Kind::mouse;
      command.motion = {*dx, *dy};
      commands.push_back(command);
      return true;
    }
    why = "mouse takes two whole numbers";
    return false;
  }
  if (verb == "click" && one_argument && (lower(first) == "left" || lower(first) == "right")) {
    Command command;
    command.kind = Command::Kind::click;
    command.button = lower(first) == "left" ? MouseButton::left : MouseButton::right;
    commands.push_back(command);
    return true;
  }
  if ((verb == "press" || verb == "release") && one_argument &&
      (lower(first) == "left" || lower(first) == "right")) {
    Command command;
    command.kind = Command::Kind::button;
    command.button = lower(first) == "left" ? MouseButton::left : MouseButton::right;
    // press and release share one command kind and differ only in held; apply uses that to count
    // presses and to track the button's state.
    command.held = verb == "press";
    commands.push_back(command);
    return true;
  }
  if (verb == "wait" && one_argument) {
    // Parsed as unsigned, so a negative wait is refused here and the clock cannot be told to run
    // backwards.
    if (const auto ms = parse_number<std::uint64_t>(first)) {
      Command command;
      command.kind = Command::Kind::wait;
      command.ms = *ms;
      commands.push_back(command);
      return true;
    }
    why = "wait takes milliseconds";
    return false;
  }
  if (verb == "snap" && one_argument) {
    // The name is later joined to the snapshot directory and given an extension, so a slash or a
    // bare dot name is refused.
    if (first.find('/') == std::string_view::npos && first != "." && first != "..") {
      Command command;
      command.kind = Command::Kind::snap;
      command.name = std::string(first);
      commands.push_back(command);
      return true;
    }
    why = "a snapshot name is a plain file name";
    return false;
  }
  // Reached by unknown verbs and also by known ones with unusable arguments, such as "ctrl
  // sideways" or "key a b".
  why = "not a command: \"" + std::string(stripped) + "\"";
  return false;
}

}  // namespace

std::optional<Script> parse_key_script(std::string_view text, std::string& error) {
  // A byte-order mark, which some editors put first in a UTF-8 file, is no command.
  constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
  // substr stops at the end of the text, so a script shorter than the mark is simply unequal.
  if (text.substr(0, byte_order_mark.size()) == byte_order_mark) {
    text.remove_prefix(byte_order_mark.size());
  }
  Script script;
  int number = 0;
  while (!text.empty()) {
    // Blank and comment lines are counted too, so the number in an error matches the line in an
    // editor.
    ++number;
    const auto newline = text.find('\n');
    const std::string_view line = text.substr(0, newline);
    // Without a further newline the rest becomes empty, which ends the loop after a last line that
    // has no line end.
    text = newline == std::string_view::npos ? "" : text.substr(newline + 1);
    std::string why;
    if (!parse_line(line, script.commands, why)) {
      // The first fault gives up the whole script; commands parsed before it are not returned.
      error = "line " + std::to_string(number) + ": " + why;
      return std::nullopt;
    }
  }
  return script;
}

}  // namespace korvand::platform::headless
