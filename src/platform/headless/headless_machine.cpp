/*
 * Stands in for a real display, keyboard, mouse and clock. When the program waits with no key
 * pending, wait_for_input takes the next script command and apply turns it into a key stroke,
 * mouse or Ctrl state, or clock time, which the program then reads back through the Machine calls.
 * Time moves only by wait commands, and the local time is the start time plus that clock. Snap
 * commands write the video memory to files along the way; a used-up script asks for one last
 * snapshot and leaves by exception.
 */
#include "platform/headless/headless_machine.h"

#include <charconv>
#include <cstdio>

#include "platform/cp437.h"
#include "platform/files.h"
#include "platform/picture.h"

namespace korvand::platform::headless {
namespace {

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian).
long days_from_civil(long y, int m, int d) {
  // January and February count as the last months of the year before, so a leap day falls at the
  // end of the counted year and shifts no later month.
  y -= m <= 2;
  // Division truncates toward zero, so a negative year is moved down by 399 first to get the
  // floor; yoe then stays within 0 to 399.
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  // Day of the year counted from 1 March: 1 March gives 0, 1 January gives (153 * 10 + 2) / 5 =
  // 306.
  const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era of 400 years has 146097 days. For 1970-01-01 the sum before the subtraction is 4 *
  // 146097 + 135080 = 719468, so that date becomes day 0.
  return era * 146097 + doe - 719468;
}

void civil_from_days(long z, int& year, int& month, int& day) {
  z += 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long doe = z - era * 146097;
  // Takes the leap days out of doe before dividing by 365, so that the last day of a leap year
  // does not spill into the next year.
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // Undoes the March-based year: January and February belong to the following civil year.
  year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

LocalTime from_seconds(long long total) {
  LocalTime t;
  long days = static_cast<long>(total / 86400);
  long long rest = total % 86400;
  // A time before 1970 leaves a negative remainder. Second -1 becomes 86399 of day -1, which is
  // 23:59:59 on 1969-12-31.
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  civil_from_days(days, t.year, t.month, t.day);
  t.hour = static_cast<int>(rest / 3600);
  t.minute = static_cast<int>(rest / 60 % 60);
  t.second = static_cast<int>(rest % 60);
  // days % 7 lies between -6 and 6, so adding 11 keeps the value positive; day 0 gives 11 % 7 = 4,
  // with Sunday as 0.
  t.weekday = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  return t;
}

long long to_seconds(const LocalTime& t) {
  return static_cast<long long>(days_from_civil(t.year, t.month, t.day)) * 86400 + t.hour * 3600 +
         t.minute * 60 + t.second;
}

// Accepts digits alone, so a sign or blank inside a field makes the whole clock text malformed.
std::optional<int> digits(std::string_view text, std::size_t at, std::size_t count) {
  if (at + count > text.size()) return std::nullopt;
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

bool write_text_file(const std::filesystem::path& path, const std::string& text,
                     std::string& error) {
  return write_file_atomically(
      path, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, error);
}

}  // namespace

std::optional<LocalTime> parse_clock(std::string_view text) {
  // YYYY-MM-DD HH:MM:SS
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' ||
      text[16] != ':') {
    return std::nullopt;
  }
  const auto year = digits(text, 0, 4), month = digits(text, 5, 2), day = digits(text, 8, 2);
  const auto hour = digits(text, 11, 2), minute = digits(text, 14, 2), second = digits(text, 17, 2);
  if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
  // The upper limit of the day is left to the round trip below, which knows the length of each
  // month.
  if (*month < 1 || *month > 12 || *day < 1 || *hour > 23 || *minute > 59 || *second > 59) {
    return std::nullopt;
  }
  LocalTime t{*year, *month, *day, *hour, *minute, *second, 0};
  // A day past the end of its month rolls over, so 31 April comes back as 1 May and fails the
  // comparison. The round trip also fills in the weekday.
  const LocalTime normal = from_seconds(to_seconds(t));
  if (normal.day != t.day || normal.month != t.month) return std::nullopt;  // 31 April
  return normal;
}

LocalTime add_milliseconds(const LocalTime& time, std::uint64_t ms) {
  return from_seconds(to_seconds(time) + static_cast<long long>(ms / 1000));
}

std::string text_snapshot(const VideoMemory& video) {
  std::string text;
  for (int row = 0; row < text_rows; ++row) {
    for (int column = 0; column < text_columns; ++column) {
      const auto c = video.text[static_cast<std::size_t>(row * text_columns + column)].character;
      // A zero character is shown as a blank, so every line keeps its 80 columns.
      text += cp437_to_utf8(std::string(1, static_cast<char>(c == 0 ? ' ' : c)));
    }
    text += '\n';
  }
  return text;
}

std::string attribute_snapshot(const VideoMemory& video) {
  std::string text;
  for (int row = 0; row < text_rows; ++row) {
    for (int column = 0; column < text_columns; ++column) {
      // Two hexadecimal digits and the terminating zero; an attribute is one byte, so 0x1F fits as
      // "1F".
      std::array<char, 3> hex{};
      std::snprintf(hex.data(), hex.size(), "%02X",
                    video.text[static_cast<std::size_t>(row * text_columns + column)].attribute);
      text += hex.data();
    }
    text += '\n';
  }
  return text;
}

HeadlessMachine::HeadlessMachine(Script script, LocalTime start,
                                 std::filesystem::path snapshot_directory, GlyphSet glyphs)
    : script_(std::move(script)),
      start_(start),
      snapshot_directory_(std::move(snapshot_directory)),
      glyphs_(glyphs) {}

void HeadlessMachine::console_line(std::string_view text) {
  console_.emplace_back(text);
  std::fputs((cp437_to_utf8(text) + "\n").c_str(), stdout);
  std::fflush(stdout);
}

MouseMotion HeadlessMachine::read_mouse_motion() {
  const MouseMotion motion = motion_;
  motion_ = {};
  return motion;
}

int HeadlessMachine::read_button_presses(MouseButton button) {
  // The reference picks the counter to clear, so reading one button leaves the other's presses
  // waiting.
  int& presses = button == MouseButton::left ? left_presses_ : right_presses_;
  const int count = presses;
  presses = 0;
  return count;
}

LocalTime HeadlessMachine::local_time() {
  // Computed from the start each time, so fractions of a second are not lost: two waits of 600 ms
  // give 1200 ms, one full second.
  return add_milliseconds(start_, clock_ms_);
}

bool HeadlessMachine::snapshot(const std::string& name, std::string& error) {
  // Without a directory this succeeds before the counters are touched, so such a request is not
  // counted as asked for.
  if (snapshot_directory_.empty()) return true;
  ++snapshots_asked_;
  if (!write_snapshot(name, error)) {
    ++snapshots_failed_;
    return false;
  }
  return true;
}

bool HeadlessMachine::write_snapshot(const std::string& name, std::string& error) {
  const auto base = snapshot_directory_ / name;
  // The picture comes first and the first failure stops the rest, so files written before it stay
  // on disk. Graphics mode has no text cells to dump and ends after the picture.
  if (!write_png(base.string() + ".png", render_screen(video(), glyphs_), error)) return false;
  if (video().mode != DisplayMode::text) return true;
  return write_text_file(base.string() + ".txt", text_snapshot(video()), error) &&
         write_text_file(base.string() + ".attr", attribute_snapshot(video()), error);
}

void HeadlessMachine::apply(const Command& command) {
  switch (command.kind) {
    case Command::Kind::key:
      keyboard().type(command.stroke);
      break;
    case Command::Kind::ctrl:
      ctrl_held_ = command.held;
      break;
    case Command::Kind::mouse:
      motion_.horizontal += command.motion.horizontal;
      motion_.vertical += command.motion.vertical;
      break;
    case Command::Kind::click:
      // A click adds a press without touching the held state, so button_held does not see it.
      ++(command.button == MouseButton::left ? left_presses_ : right_presses_);
      break;
    case Command::Kind::button: {
      const bool left = command.button == MouseButton::left;
      bool& held = left ? left_held_ : right_held_;
      // Only the change from up to down counts as a press; a second press command without a
      // release between adds nothing.
      if (command.held && !held) ++(left ? left_presses_ : right_presses_);
      held = command.held;
      break;
    }
    case Command::Kind::wait:
      clock_ms_ += command.ms;
      break;
    case Command::Kind::snap: {
      std::string error;
      // A failed snapshot does not stop the script; it is reported here and remains visible in
      // snapshots_failed.
      if (!snapshot(command.name, error)) std::fprintf(stderr, "korvand: %s\n", error.c_str());
      break;
    }
  }
}

void HeadlessMachine::wait_for_input(int /*max_ms*/) {
  // Keys still waiting, including a pushed-back code, must be read before the script advances.
  if (keyboard().key_waiting()) return;
  // One input event per wait, so that typed text arrives key by key as a typist's would; a
  // snapshot is no input and the next command follows at once.
  while (next_ < script_.commands.size()) {
    const Command& command = script_.commands[next_++];
    apply(command);
    if (command.kind != Command::Kind::snap) return;
  }
  std::string error;
  if (!snapshot("end", error)) std::fprintf(stderr, "korvand: %s\n", error.c_str());
  throw ScriptEnded{};
}

}  // namespace korvand::platform::headless
