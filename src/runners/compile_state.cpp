// korvand.var and the object files of a compile.

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "language/syntax.h"
#include "platform/files.h"
#include "runners/compile.h"

namespace korvand::runners {
namespace {

// Appends values to a fixed buffer, low byte first on any machine. It does not check for room: the
// buffer must be sized for all that is written.
class ByteWriter {
 public:
  explicit ByteWriter(std::span<std::uint8_t> out) : out_(out) {}
  void u16(std::uint16_t v) {
    out_[at_++] = static_cast<std::uint8_t>(v & 0xFF);
    out_[at_++] = static_cast<std::uint8_t>(v >> 8);
  }
  void f32(float value) {
    std::uint32_t v;
    std::memcpy(&v, &value, sizeof v);
    for (int k = 0; k < 4; ++k) out_[at_++] = static_cast<std::uint8_t>(v >> (8 * k));
  }
  void chars(std::span<const char> text) {
    for (char c : text) out_[at_++] = static_cast<std::uint8_t>(c);
  }

 private:
  std::span<std::uint8_t> out_;
  std::size_t at_ = 0;
};

// The counterpart of ByteWriter. The reads do not check the end, so for input of unknown length
// has() must be asked before each of them.
class ByteReader {
 public:
  explicit ByteReader(std::span<const std::uint8_t> in) : in_(in) {}
  // Subtracting from the size avoids the overflow that at_ + count could have. It relies on at_
  // not being past the end, which holds as long as reads and skips are covered by has() or a fixed
  // size.
  bool has(std::size_t count) const { return in_.size() - at_ >= count; }
  std::uint16_t u16() {
    const auto v = static_cast<std::uint16_t>(in_[at_] | (in_[at_ + 1] << 8));
    at_ += 2;
    return v;
  }
  float f32() {
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k)
      v |= std::uint32_t{in_[at_ + static_cast<std::size_t>(k)]} << (8 * k);
    at_ += 4;
    float value;
    std::memcpy(&value, &v, sizeof value);
    return value;
  }
  void chars(std::span<char> text) {
    for (char& c : text) c = static_cast<char>(in_[at_++]);
  }
  void skip(std::size_t count) { at_ += count; }

 private:
  std::span<const std::uint8_t> in_;
  std::size_t at_ = 0;
};

std::string field_string(std::span<const char> field) {
  const auto end = std::find(field.begin(), field.end(), '\0');
  return std::string(field.begin(), end);
}

}  // namespace

// The parts fill the array exactly: 4 + 4 + 2 + 2 + 100 * 13 + 100 * 4 = 1712. The order written
// here must stay the one decode_globals reads.
std::array<std::uint8_t, globals_size> encode_globals(const language::AnimationGlobals& globals) {
  std::array<std::uint8_t, globals_size> bytes{};
  ByteWriter out(bytes);
  out.f32(globals.time);
  out.f32(globals.increment);
  // Counts go through uint16_t and come back through int16_t, so a negative one survives: -1 is
  // stored as FF FF and read as -1.
  out.u16(static_cast<std::uint16_t>(globals.count));
  out.u16(static_cast<std::uint16_t>(globals.global_count));
  for (const auto& name : globals.global_names) out.chars(name);
  for (float value : globals.global_values) out.f32(value);
  return bytes;
}

// Accepts any bytes of the right size without judging counts or names; decode_video_compile_state
// does that afterwards on the result.
language::AnimationGlobals decode_globals(std::span<const std::uint8_t, globals_size> bytes) {
  language::AnimationGlobals globals;
  ByteReader in(bytes);
  globals.time = in.f32();
  globals.increment = in.f32();
  globals.count = static_cast<std::int16_t>(in.u16());
  globals.global_count = static_cast<std::int16_t>(in.u16());
  for (auto& name : globals.global_names) in.chars(name);
  for (float& value : globals.global_values) value = in.f32();
  return globals;
}

std::array<std::uint8_t, compile_state_size> encode_compile_state(
    const language::AnimationGlobals& globals, const VideoNameField& video_name) {
  std::array<std::uint8_t, compile_state_size> bytes{};
  std::copy(video_name.begin(), video_name.end(), bytes.begin());
  const auto stored = encode_globals(globals);
  // The globals start right after the 16-byte name, giving 16 + 1712 = 1728 bytes.
  std::copy(stored.begin(), stored.end(), bytes.begin() + video_name.size());
  return bytes;
}

bool save_compile_state(const language::AnimationGlobals& globals, const VideoNameField& video_name,
                        const std::filesystem::path& directory, platform::SaveSync sync) {
  std::string error;
  platform::AtomicSave save(directory / compile_state_file, sync);
  // The chain stops at the first failure, so commit is reached only after a complete write. The
  // reason in error is dropped and the caller learns only that it failed.
  return save.open(error) && save.write(encode_compile_state(globals, video_name), error) &&
         save.commit(error);
}

void load_compile_state(language::AnimationGlobals& globals, const VideoNameField& video_name,
                        const std::filesystem::path& directory, platform::BreakChannel& channel) {
  std::ifstream in(directory / compile_state_file, std::ios::binary);
  std::array<std::uint8_t, compile_state_size> bytes{};
  // A file shorter than the record fails the read and raises the same code as a missing one.
  // Reading into a local array leaves globals untouched until the checks have passed.
  if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), bytes.size())) {
    channel.raise(platform::error_code::cannot_continue);
    return;
  }
  std::array<char, 16> stored{};
  std::copy(bytes.begin(), bytes.begin() + 16, stored.begin());
  // Compared up to the zero, so what follows the terminator in either field does not matter.
  if (field_string(stored) != field_string(video_name)) {
    channel.raise(platform::error_code::cannot_continue);
    return;
  }
  globals =
      decode_globals(std::span<const std::uint8_t, globals_size>(bytes.data() + 16, globals_size));
}

namespace {

inline constexpr std::size_t object_header_size = 200;  // descriptions and the four counts
// The four counts take the last 8 bytes of the header, two each, and the part count is the first
// of them.
inline constexpr std::size_t part_count_offset = 192;
inline constexpr std::size_t part_name_size = 32;

// The parts of a .WBJ file; false, with where it ends, when the file ends inside them.
bool read_parts(std::span<const std::uint8_t> bytes, RunObject& object, std::string& fault) {
  ByteReader in(bytes);
  if (!in.has(object_header_size)) {
    fault = "the file ends in the header";
    return false;
  }
  in.skip(part_count_offset);
  const std::uint16_t part_count = in.u16();
  // Skips the other three counts, 200 - 192 - 2 = 6 bytes, to reach the first part.
  in.skip(object_header_size - part_count_offset - 2);
  for (std::uint16_t p = 0; p < part_count; ++p) {
    // Set before the part is read, so that each early return below already carries the right
    // reason, with parts counted from 1.
    fault = "the file ends in part " + std::to_string(p + 1);
    // Covers the 32-byte name and the 2-byte line count together, so both can be read without
    // another test.
    if (!in.has(part_name_size + 2)) return false;
    std::array<char, part_name_size> name{};
    in.chars(name);
    ObjectPart part{field_string(name), {}};
    const std::uint16_t line_count = in.u16();
    for (std::uint16_t l = 0; l < line_count; ++l) {
      if (!in.has(2)) return false;
      const std::uint16_t length = in.u16();
      // Tested before the string is made, so a length that runs past the end is refused first. A
      // length of 0 passes and gives an empty line.
      if (!in.has(length)) return false;
      std::string line(length, '\0');
      in.chars(line);
      part.lines.push_back(std::move(line));
    }
    object.parts.push_back(std::move(part));
  }
  // The text still names the last part here, although that part was read whole.
  fault.clear();
  return true;
}

}  // namespace

std::optional<RunObject> load_compile_object(std::string_view name,
                                             const std::filesystem::path& directory,
                                             platform::BreakChannel& channel,
                                             const GivenObjects* given) {
  const std::string file_name = std::string(name) + ".WBJ";
  const std::filesystem::path path = directory / file_name;
  // Without given objects the iterator is only a placeholder; the test below looks at given first
  // and so does not compare it.
  const auto found = given != nullptr ? given->find(name) : GivenObjects::const_iterator{};
  std::vector<std::uint8_t> bytes;
  if (given != nullptr && found != given->end()) {
    // Given bytes take precedence over a file of the same name and go through the same parsing and
    // checks.
    bytes = found->second;
  } else {
    std::error_code error;
    // The error_code form does not throw, and a directory or other non-regular file of that name
    // counts as not found.
    if (!std::filesystem::is_regular_file(path, error)) {
      channel.raise(platform::error_code::file_not_found);
      return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  RunObject object;
  object.name = file_name;
  if (std::string fault; !read_parts(bytes, object, fault)) {
    // Reported as no memory, as for a part that cannot be held whole; the reason tells the cut.
    channel.explain(path.lexically_normal().string() + ": " + fault);
    channel.raise(platform::error_code::out_of_memory);
    return std::nullopt;
  }
  // The code is raised once per wrong line, however many errors that line has, and checking goes
  // on to the end. The object is returned with its lines as they were read.
  for (const ObjectPart& part : object.parts) {
    for (std::string line : part.lines) {  // the check tokenises, so on a copy
      if (language::check_object_part_line(line, &channel).errors > 0) {
        channel.raise(platform::error_code::object_syntax_error);
      }
    }
  }
  return object;
}

}  // namespace korvand::runners
