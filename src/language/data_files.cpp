// READ and WRITE of data files, and the file names built from string lists.

#include "language/data_files.h"

#include <array>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "language/codes.h"
#include "language/strings.h"
#include "language/variables.h"
#include "platform/files.h"
#include "platform/portable.h"

namespace korvand::language {
namespace {

constexpr std::size_t name_capacity = 15;
constexpr std::size_t max_name_length = 8;
constexpr std::size_t extension_length = 3;
constexpr std::size_t line_characters = 30;  // of a FLOAT file line, the rest is ignored

constexpr bool is_alnum(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

std::size_t alnum_run(std::string_view text, std::size_t from) {
  std::size_t end = from;
  while (end < text.size() && is_alnum(text[end])) ++end;
  return end - from;
}

// The name rules, counting a string error for a bad name; true when the extension is missing.
bool check_name(std::string_view text, VariableSet& set) {
  const std::size_t length = alnum_run(text, 0);
  if (length == 0 || length > max_name_length) {
    count_string_error(set, "File name 8 character maximum");
    return false;
  }
  if (length == text.size()) return true;
  if (text[length] != '.') {
    count_string_error(set, "File name syntax error");
    return false;
  }
  const std::size_t extension = alnum_run(text, length + 1);
  if (extension != extension_length) count_string_error(set, "File extension 3 characters");
  if (length + 1 + extension != text.size()) count_string_error(set, "File name syntax error");
  return false;
}

// The standard decimal conversion of one line: blanks skipped, then as much of a number as
// there is; no number, or one beyond the float range, reads as 0.
float decimal_value(std::string_view line) {
  std::size_t i = line.find_first_not_of(" \t\r\v\f");
  if (i == std::string_view::npos) return 0.0f;
  bool negative = false;
  if (line[i] == '+' || line[i] == '-') negative = line[i++] == '-';
  // Only digits or a point may start the number: no second sign, no "inf" or "nan".
  if (i == line.size() || !((line[i] >= '0' && line[i] <= '9') || line[i] == '.')) return 0.0f;
  double value = 0.0;
  const auto result = portable::from_chars(line.data() + i, line.data() + line.size(), value);
  if (result.ec != std::errc{} || !(std::fabs(value) <= FLT_MAX)) return 0.0f;
  return static_cast<float>(negative ? -value : value);
}

// One line per element, in storage order, until the array is full or the file ends.
void read_float_lines(std::istream& file, std::span<float> elements) {
  std::array<char, line_characters> line{};
  std::size_t length = 0;
  bool in_line = false;
  std::size_t element = 0;
  for (std::istreambuf_iterator<char> c(file), end; c != end && element < elements.size(); ++c) {
    if (*c == '\n') {
      elements[element++] = decimal_value(std::string_view(line.data(), length));
      length = 0;
      in_line = false;
      continue;
    }
    in_line = true;
    if (length < line.size()) line[length++] = *c;
  }
  if (in_line && element < elements.size()) {
    elements[element] = decimal_value(std::string_view(line.data(), length));
  }
}

std::vector<std::uint8_t> float_file_text(std::span<const float> elements) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(elements.size() * 8);
  for (std::size_t i = 0; i < elements.size(); ++i) {
    if (i > 0) {
      bytes.push_back('\r');
      bytes.push_back('\n');
    }
    const NumberText number = format_number(elements[i]);
    bytes.insert(bytes.end(), number.chars.begin(), number.chars.begin() + number.length);
  }
  return bytes;
}

// The file's bytes for WRITE, or none when the letter has no array of the type the statement
// names.
bool file_bytes(std::uint8_t type_word, const ArrayVariable& array,
                std::vector<std::uint8_t>& bytes) {
  if (type_word == keyword::float_ && !array.float_data().empty()) {
    bytes = float_file_text(array.float_data());
    return true;
  }
  if (type_word == keyword::char_ && !array.char_data().empty()) {
    const std::span<const char> chars = array.char_data();
    bytes.assign(chars.begin(), chars.end());
    return true;
  }
  return false;
}

}  // namespace

std::string_view DataFileName::view() const {
  const std::string_view all(chars.data(), chars.size());
  return all.substr(0, all.find('\0'));
}

std::size_t data_file_name(LineRef line, VariableSet& set, DataFileName& name,
                           std::string_view default_extension, std::size_t index) {
  static_assert(sizeof name.chars == name_capacity + 1);
  name.chars.fill('\0');
  const BuiltString built = build_string(line, index, set, name.chars);
  if (check_name(std::string_view(name.chars.data(), built.length), set)) {
    const std::size_t room = name_capacity - built.length;
    default_extension.copy(name.chars.data() + built.length, room);
  }
  return built.next;
}

void write_data_statement(LineRef line, VariableSet& set, const std::filesystem::path& directory) {
  DataFileName name;
  const std::int16_t string_errors = set.string_errors;
  const std::size_t type_index = data_file_name(line, set, name, data_extension);
  if (set.string_errors != string_errors) return;
  const std::uint8_t letter = line.code(type_index + 1);
  std::vector<std::uint8_t> bytes;
  bool written = false;
  std::string error;
  try {
    if (is_letter_code(letter) &&
        file_bytes(line.code(type_index), set.arrays[letter - 'A'], bytes)) {
      written = platform::write_file_atomically(platform::find_file(directory, name.view()), bytes,
                                                error);
    }
  } catch (const std::bad_alloc&) {
    written = false;
  }
  // A file that cannot be written gets the same message as an array that cannot be; a channel
  // that can say more hears the system's reason.
  if (!written) {
    if (set.run != nullptr && !error.empty()) set.run->channel.explain(error);
    count_string_error(set, "Data write error");
  }
}

void read_data_statement(LineRef line, VariableSet& set, language::DrawState& draw_state,
                         const std::filesystem::path& directory) {
  DataFileName name;
  const std::int16_t string_errors = set.string_errors;
  const std::size_t type_index = data_file_name(line, set, name, data_extension);
  if (set.string_errors != string_errors) return;
  const std::filesystem::path path = platform::find_file(directory, name.view());
  std::error_code error;
  std::ifstream file;
  if (std::filesystem::is_regular_file(path, error)) file.open(path, std::ios::binary);
  if (!file.is_open()) {
    count_string_error(set, "Data file not found");
    return;
  }
  if (!declare_array(line, type_index, set, draw_state)) return;
  const ArrayVariable& array = set.arrays[line.code(type_index + 1) - 'A'];
  if (array.type == ArrayType::float_array) {
    read_float_lines(file, array.float_data());
  } else {
    const std::span<char> chars = array.char_data();
    file.read(chars.data(),
              static_cast<std::streamsize>(chars.size()));  // a shorter file leaves 0s
  }
}

}  // namespace korvand::language
