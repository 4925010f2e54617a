// The documents' file bytes. Reading distrusts every count and length: the file is checked
// against its own announcements as it is read, and only a wholly good file reaches the document.

#include "documents/documents.h"

#include <utility>

namespace korvand::documents {
namespace {

// Turns object, animation and frame documents into file bytes and back, fills in the fields of new
// documents, and parses integers out of text fields. Each encoder appends to a Writer in file
// order, and the matching decoder takes the same items from a Reader in the same order, so the two
// must change together. Header counts come before the sections they describe and tell the decoder
// how many groups and lines to take. Decoders build a local document and hand it over only once
// the whole chain of reads has succeeded.
constexpr std::uint16_t image_mark = 3;

// Collects the file's bytes by appending. Nothing here can fail: content beyond a limit is cut
// off, and the count or length written beforehand is cut to the same limit so that it matches what
// follows.
class Writer {
 public:
  // Low byte first, so 300 is stored as 2C 01. Bits above the sixteenth are dropped, so callers
  // clamp the value beforehand.
  void word(std::size_t value) {
    bytes_.push_back(static_cast<std::uint8_t>(value & 0xFF));
    bytes_.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
  }
  void raw(std::span<const std::uint8_t> data) {
    bytes_.insert(bytes_.end(), data.begin(), data.end());
  }
  // The whole array goes out with no length in front, including whatever follows the text's
  // terminator, so those bytes survive a round trip.
  template <std::size_t N>
  void field(const std::array<char, N>& text) {
    for (char c : text) bytes_.push_back(static_cast<std::uint8_t>(c));
  }
  void descriptions(const Descriptions& lines) {
    for (const DescriptionField& line : lines) field(line);
  }
  // A 16-bit length and then the characters, without a terminator. An empty line is just a zero
  // length.
  void line(const std::string& text) {
    const std::size_t length = std::min(text.size(), max_line_length);
    word(length);
    for (std::size_t i = 0; i < length; ++i) bytes_.push_back(static_cast<std::uint8_t>(text[i]));
  }
  // The lines alone; their count goes wherever the layout puts it.
  void lines(const DetailText& text, std::size_t capacity) {
    for (std::size_t i = 0; i < std::min(text.size(), capacity); ++i) line(text[i]);
  }
  // The line count sits between the name and the lines here, unlike the other sections, whose
  // counts stand in the file header.
  void group(const DetailGroup& group) {
    field(group.name);
    word(std::min(group.lines.size(), max_group_lines));
    lines(group.lines, max_group_lines);
  }
  void groups(const std::vector<DetailGroup>& list, std::size_t capacity) {
    for (std::size_t i = 0; i < std::min(list.size(), capacity); ++i) group(list[i]);
  }
  void chart(const environment::ColorChart& chart) { raw(environment::encode_color_chart(chart)); }

  // Moves the buffer out, so this is the last call on a Writer.
  std::vector<std::uint8_t> take() { return std::move(bytes_); }

 private:
  std::vector<std::uint8_t> bytes_;
};

// Reads from the front of the bytes; the first failure stops everything and says where.
class Reader {
 public:
  // The bytes are viewed, not copied, and must outlive the Reader.
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  // True when fewer than wanted bytes are left. The subtraction cannot wrap, because take() moves
  // position_ only after this check and so never past the end.
  bool at_end(std::size_t wanted = 1) const { return bytes_.size() - position_ < wanted; }
  const std::string& error() const { return error_; }

  bool word(std::uint16_t& value, std::string_view where) {
    const std::uint8_t* p = take(2, where);
    if (p == nullptr) return false;
    // The inverse of Writer::word: 2C 01 gives 0x2C + 0x01 * 256 = 300.
    value = static_cast<std::uint16_t>(p[0] | (p[1] << 8));
    return true;
  }
  // A count of entries of a section that holds at most capacity.
  bool count(std::size_t& value, std::size_t capacity, std::string_view what,
             std::string_view where) {
    std::uint16_t stored = 0;
    if (!word(stored, where)) return false;
    if (stored > capacity) {
      return fail(std::to_string(stored) + " " + std::string(what) + ", at most " +
                  std::to_string(capacity));
    }
    // Set only after the limit check, so later loops and allocations sized by this value are
    // bounded by capacity.
    value = stored;
    return true;
  }
  template <std::size_t N>
  bool field(std::array<char, N>& text, std::string_view where) {
    const std::uint8_t* p = take(N, where);
    if (p == nullptr) return false;
    for (std::size_t i = 0; i < N; ++i) text[i] = static_cast<char>(p[i]);
    return true;
  }
  bool descriptions(Descriptions& lines) {
    for (DescriptionField& line : lines) {
      if (!field(line, "the header")) return false;
    }
    return true;
  }
  // The count must already have been checked, since the space for it is reserved before any line
  // is read.
  bool lines(DetailText& text, std::size_t count, std::string_view where) {
    text.clear();
    text.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
      std::uint16_t length = 0;
      if (!word(length, where)) return false;
      if (length > max_line_length) {
        return fail("a line of " + std::to_string(length) + " characters in " + std::string(where));
      }
      const std::uint8_t* p = take(length, where);
      if (p == nullptr) return false;
      // Built from pointer and length, so a NUL inside a line is kept and does not end it.
      text.emplace_back(reinterpret_cast<const char*>(p), length);
    }
    return true;
  }
  // n groups, each its name, its line count and its lines; kind names them in messages.
  bool groups(std::vector<DetailGroup>& list, std::size_t n, std::string_view kind) {
    // All groups are created empty first and then filled in place. The parameter is called n
    // because a parameter named count would hide the count() method needed below.
    list.assign(n, DetailGroup{});
    for (std::size_t i = 0; i < n; ++i) {
      // Messages number groups from 1: the first entry of an object file is reported as "part 1".
      const std::string where = std::string(kind) + " " + std::to_string(i + 1);
      std::size_t lines_count = 0;
      // The order is the file's order, and && stops at the first failure, so lines_count is used
      // only after count() has set it.
      if (!field(list[i].name, where) ||
          !count(lines_count, max_group_lines, "lines in " + where, where) ||
          !lines(list[i].lines, lines_count, where)) {
        return false;
      }
    }
    return true;
  }
  bool chart(environment::ColorChart& chart) {
    const std::uint8_t* p = take(environment::color_chart_size, "the colour chart");
    if (p == nullptr) return false;
    chart = environment::decode_color_chart({p, environment::color_chart_size});
    return true;
  }
  // The optional image block of an object file.
  bool image(video::VideoFrame& frame) {
    // Set up before anything is read, so a file without an image block still yields a frame with
    // its width and height and no data.
    frame = empty_object_image();
    std::uint16_t mark = 0;
    // Too few bytes for a mark, or a different mark, means there is no image, which is not an
    // error. at_end comes first because word() would record a failure at the end of the file. Once
    // the mark matches, a short or oversized block does fail the read.
    if (at_end(2) || !word(mark, "the image") || mark != image_mark) return true;
    std::uint16_t size = 0;
    if (!word(size, "the image")) return false;
    if (size > video::max_frame_data) {
      return fail("an image of " + std::to_string(size) + " bytes, at most " +
                  std::to_string(video::max_frame_data));
    }
    const std::uint8_t* p = take(size, "the image");
    if (p == nullptr) return false;
    frame.data.assign(p, p + size);
    return true;
  }

 private:
  // Every read goes through here. It returns a pointer into the viewed bytes and steps past them,
  // or returns null with the position unchanged when fewer than n remain.
  const std::uint8_t* take(std::size_t n, std::string_view where) {
    if (at_end(n)) {
      fail("the file ends in " + std::string(where));
      return nullptr;
    }
    const std::uint8_t* p = bytes_.data() + position_;
    position_ += n;
    return p;
  }
  // Keeps the first message if called again. It returns false so that callers can report and leave
  // in one statement.
  bool fail(std::string message) {
    if (error_.empty()) error_ = std::move(message);
    return false;
  }

  std::span<const std::uint8_t> bytes_;
  std::size_t position_ = 0;
  std::string error_;
};

}  // namespace

// Skips leading blanks, takes one optional sign and stops at the first character that is not a
// digit: " -12ab" gives -12, while "" and "abc" give 0.
int field_integer(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  // The index moves past either sign, but only a minus sets the flag.
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Fields are a few characters wide; the cap only keeps a long text from overflowing.
    value = std::min(value * 10 + (text[i] - '0'), 1'000'000'000L);
  }
  return static_cast<int>(negative ? -value : value);
}

video::VideoFrame empty_object_image() {
  video::VideoFrame frame;
  frame.width = render::screen_width;
  frame.height = render::screen_height;
  return frame;
}

// Marked as saved, so the new document starts out without pending changes.
ObjectDocument new_object_document(std::string_view name, const environment::ColorChart& chart) {
  ObjectDocument document;
  set_field(document.name, name);
  document.chart = chart;
  document.image = empty_object_image();
  document.saved = true;
  return document;
}

AnimationDocument new_animation_document(std::string_view name,
                                         const environment::ColorChart& chart) {
  AnimationDocument document;
  set_field(document.name, name);
  set_field(document.output_name, name);
  // These three are text fields like those read from a file, hence digits in strings.
  set_field(document.start_time, "0");
  set_field(document.time_increment, "0");
  set_field(document.frame_count, "1");
  document.chart = chart;
  document.saved = true;
  return document;
}

FrameDocument new_frame_document(std::string_view name) {
  FrameDocument document;
  set_field(document.name, name);
  document.saved = true;
  return document;
}

std::vector<std::uint8_t> encode_object_file(const ObjectDocument& document) {
  Writer out;
  out.descriptions(document.description);
  // Each count is clamped with the same limit that its section gets below. If the two differed, a
  // reader would take the wrong number of entries and misread everything after them.
  out.word(std::min(document.parts.size(), max_parts));
  out.word(std::min(document.action_lines.size(), max_action_lines));
  out.word(std::min(document.camera_lines.size(), max_camera_lines));
  out.word(std::min(document.light_lines.size(), max_light_lines));
  out.groups(document.parts, max_parts);
  out.lines(document.action_lines, max_action_lines);
  out.lines(document.camera_lines, max_camera_lines);
  out.lines(document.light_lines, max_light_lines);
  out.chart(document.chart);
  // The block is left out entirely when there is no line data, so an image stored with size zero
  // reads back as empty but is not written again.
  if (!document.image.data.empty()) {
    const std::size_t size = std::min(document.image.data.size(), video::max_frame_data);
    out.word(image_mark);
    out.word(size);
    out.raw(std::span(document.image.data).first(size));
  }
  return out.take();
}

std::vector<std::uint8_t> encode_animation_file(const AnimationDocument& document) {
  Writer out;
  // Only the output name is stored; the document's own name is not part of the file.
  out.field(document.output_name);
  out.descriptions(document.description);
  out.word(std::min(document.objects.size(), max_objects));
  out.word(std::min(document.camera_lines.size(), max_camera_lines));
  out.word(std::min(document.light_lines.size(), max_light_lines));
  out.field(document.start_time);
  out.field(document.time_increment);
  out.field(document.frame_count);
  out.groups(document.objects, max_objects);
  out.lines(document.camera_lines, max_camera_lines);
  out.lines(document.light_lines, max_light_lines);
  out.chart(document.chart);
  return out.take();
}

std::vector<std::uint8_t> encode_frame_file(const FrameDocument& document) {
  Writer out;
  // A frame file is just descriptions, one count and the lines, with no colour chart.
  out.descriptions(document.description);
  out.word(std::min(document.lines.size(), max_frame_lines));
  out.lines(document.lines, max_frame_lines);
  return out.take();
}

bool decode_object_file(std::span<const std::uint8_t> bytes, ObjectDocument& document,
                        std::string& error) {
  Reader in(bytes);
  ObjectDocument read;
  std::size_t parts = 0, action = 0, camera = 0, light = 0;
  // The four counts must be read before the sections that use them, and the && chain guarantees
  // that order. Bytes left over after the last item are not looked at.
  const bool ok = in.descriptions(read.description) &&
                  in.count(parts, max_parts, "object parts", "the header") &&
                  in.count(action, max_action_lines, "action lines", "the header") &&
                  in.count(camera, max_camera_lines, "camera lines", "the header") &&
                  in.count(light, max_light_lines, "light lines", "the header") &&
                  in.groups(read.parts, parts, "part") &&
                  in.lines(read.action_lines, action, "the action details") &&
                  in.lines(read.camera_lines, camera, "the camera details") &&
                  in.lines(read.light_lines, light, "the light details") && in.chart(read.chart) &&
                  in.image(read.image);
  if (!ok) {
    error = in.error();
    return false;
  }
  // Copied member by member, because name and saved do not come from the file and must keep the
  // caller's values.
  document.description = read.description;
  document.parts = std::move(read.parts);
  document.action_lines = std::move(read.action_lines);
  document.camera_lines = std::move(read.camera_lines);
  document.light_lines = std::move(read.light_lines);
  document.chart = read.chart;
  document.image = std::move(read.image);
  return true;
}

bool decode_animation_file(std::span<const std::uint8_t> bytes, AnimationDocument& document,
                           std::string& error) {
  Reader in(bytes);
  AnimationDocument read;
  std::size_t objects = 0, camera = 0, light = 0;
  const bool ok =
      in.field(read.output_name, "the header") && in.descriptions(read.description) &&
      in.count(objects, max_objects, "objects", "the header") &&
      in.count(camera, max_camera_lines, "camera lines", "the header") &&
      in.count(light, max_light_lines, "light lines", "the header") &&
      in.field(read.start_time, "the header") && in.field(read.time_increment, "the header") &&
      in.field(read.frame_count, "the header") && in.groups(read.objects, objects, "object") &&
      in.lines(read.camera_lines, camera, "the camera details") &&
      in.lines(read.light_lines, light, "the light details") && in.chart(read.chart);
  if (!ok) {
    error = in.error();
    return false;
  }
  // The whole document is replaced below, so the two members that the file does not hold are
  // carried over first. Without this, loading would reset them.
  read.name = document.name;
  read.saved = document.saved;
  document = std::move(read);
  return true;
}

bool decode_frame_file(std::span<const std::uint8_t> bytes, FrameDocument& document,
                       std::string& error) {
  Reader in(bytes);
  FrameDocument read;
  std::size_t lines = 0;
  const bool ok = in.descriptions(read.description) &&
                  in.count(lines, max_frame_lines, "frame detail lines", "the header") &&
                  in.lines(read.lines, lines, "the frame details");
  if (!ok) {
    error = in.error();
    return false;
  }
  // As with objects, name and saved stay as the caller had them.
  document.description = read.description;
  document.lines = std::move(read.lines);
  return true;
}

}  // namespace korvand::documents
