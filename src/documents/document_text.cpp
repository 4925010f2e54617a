/*
 * Turns a document's bytes into editable text and such text back into bytes. Export decodes the
 * bytes, writes the fields and sections, then encodes the document again and records as patch and
 * after lines whatever the codec did not reproduce. Import reads line by line into a document of
 * the kind named in the header, encodes it, lays the patches over the result and appends the
 * trailing bytes. Along the way it notes where each piece stood in the text, so that later
 * findings can be traced back to a line and column.
 */
#include "documents/document_text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <map>
#include <utility>

#include "documents/documents.h"
#include "environment/environment.h"
#include "language/syntax.h"
#include "platform/cp437.h"

namespace korvand::documents {
namespace {

// The reader compares the whole line, so prefix, kind word and suffix must join to exactly
// "korvand object document" or its two siblings.
constexpr std::string_view header_prefix = "korvand ";
constexpr std::string_view header_suffix = " document";
constexpr std::size_t hex_row_bytes = 32;
// At 3 bytes a colour a row shows 48 bytes, so the 768 bytes of a chart make 16 rows.
constexpr std::size_t chart_row_colours = 16;
// Differences closer than this share one patch line.
constexpr std::size_t patch_gap = 8;

std::string_view kind_word(DocumentKind kind) {
  switch (kind) {
    case DocumentKind::object:
      return "object";
    case DocumentKind::animation:
      return "animation";
    default:
      return "frame";
  }
}

// ---- Writing -----------------------------------------------------------------------------------

void append_hex(std::string& out, std::span<const std::uint8_t> bytes, std::string_view gap) {
  static constexpr char digits[] = "0123456789abcdef";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0) out += gap;
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 15];
  }
}
void append_hex(std::string& out, std::string_view chars, std::string_view gap) {
  append_hex(out, {reinterpret_cast<const std::uint8_t*>(chars.data()), chars.size()}, gap);
}

// Collects the text form line by line. What it writes must stay within what TextReader takes,
// since an export is meant to be read back.
class TextWriter {
 public:
  // The plain form is used only when the first NUL is followed by nothing but NULs, because the
  // reader pads a plain value itself and bytes after the NUL would be lost. A 4-byte field holding
  // A, NUL, B, NUL is therefore written as "key bytes: 41 00 42 00", with the full N bytes.
  template <std::size_t N>
  void field(std::string_view key, const std::array<char, N>& field) {
    const auto end = std::find(field.begin(), field.end(), '\0');
    const bool clean =
        end != field.end() && std::all_of(end, field.end(), [](char c) { return c == '\0'; });
    if (clean) {
      const std::string_view text(field.data(), static_cast<std::size_t>(end - field.begin()));
      line(text.empty() ? std::string(key) + ":"
                        : std::string(key) + ": " + platform::cp437_to_utf8(text));
      return;
    }
    std::string out = std::string(key) + " bytes: ";
    append_hex(out, std::string_view(field.data(), N), " ");
    line(out);
  }
  void descriptions(const Descriptions& description) {
    for (const auto& field : description) this->field("description", field);
  }
  // Each detail line gets a mark of its own, so text that looks like a keyword, a comment or a
  // blank line is still read as a detail. A line holding a NUL goes out as hex.
  void lines(const DetailText& lines) {
    for (const auto& text : lines) {
      if (text.empty()) {
        line("|");
      } else if (text.find('\0') == std::string::npos) {
        line("| " + platform::cp437_to_utf8(text));
      } else {
        std::string out = "|x ";
        append_hex(out, std::string_view(text), " ");
        line(out);
      }
    }
  }
  void section(std::string_view key, const DetailText& lines) {
    line(std::string(key) + ":");
    this->lines(lines);
  }
  void groups(std::string_view key, const std::vector<DetailGroup>& groups) {
    for (const auto& group : groups) {
      field(key, group.name);
      lines(group.lines);
    }
  }
  void chart(const environment::ColorChart& chart) {
    const auto bytes = environment::encode_color_chart(chart);
    line("chart:");
    for (std::size_t at = 0; at < bytes.size(); at += 3 * chart_row_colours) {
      std::string out = "=";
      for (std::size_t colour = 0; colour < chart_row_colours; ++colour) {
        out += ' ';
        append_hex(out, std::span(bytes).subspan(at + 3 * colour, 3), "");
      }
      line(out);
    }
  }
  // Empty data writes no heading either, so a file without trailing bytes gets no "after:"
  // section.
  void data(std::string_view key, std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return;
    line(std::string(key) + ":");
    for (std::size_t at = 0; at < bytes.size(); at += hex_row_bytes) {
      std::string out = "= ";
      append_hex(out, bytes.subspan(at, std::min(hex_row_bytes, bytes.size() - at)), " ");
      line(out);
    }
  }
  // Where the file differs from what the document codes to, and what follows the document.
  void differences(std::span<const std::uint8_t> coded, std::span<const std::uint8_t> file) {
    // file must be at least as long as coded, since it is indexed by coded's positions;
    // document_to_text checks this first.
    std::size_t at = 0;
    while (at < coded.size()) {
      if (coded[at] == file[at]) {
        ++at;
        continue;
      }
      std::size_t end = at + 1, last = at;
      // The patch grows while the next position is at most patch_gap past the last difference.
      // Differences at 10 and 18 share one patch of 9 bytes, equal bytes between them included;
      // differences at 10 and 19 make two patches.
      while (end < coded.size() && end - last <= patch_gap) {
        if (coded[end] != file[end]) last = end;
        ++end;
      }
      std::string out = "patch " + std::to_string(at) + ": ";
      // The patch stops at the last difference, not at end, so the equal bytes scanned after it
      // are left out.
      append_hex(out, file.subspan(at, last + 1 - at), " ");
      line(out);
      at = last + 1;
    }
    data("after", file.subspan(coded.size()));
  }
  void line(std::string_view text) {
    text_ += text;
    text_ += '\n';
  }
  std::string take() { return std::move(text_); }

 private:
  std::string text_;
};

std::string object_text(const ObjectDocument& document) {
  TextWriter out;
  out.descriptions(document.description);
  out.groups("part", document.parts);
  out.section("action", document.action_lines);
  out.section("camera", document.camera_lines);
  out.section("light", document.light_lines);
  out.chart(document.chart);
  out.data("image", document.image.data);
  return out.take();
}

std::string animation_text(const AnimationDocument& document) {
  TextWriter out;
  out.field("video", document.output_name);
  out.descriptions(document.description);
  out.field(start_time_key, document.start_time);
  out.field(time_increment_key, document.time_increment);
  out.field(frames_key, document.frame_count);
  out.groups("object", document.objects);
  out.section("camera", document.camera_lines);
  out.section("light", document.light_lines);
  out.chart(document.chart);
  return out.take();
}

std::string frame_text(const FrameDocument& document) {
  TextWriter out;
  out.descriptions(document.description);
  out.section("details", document.lines);
  return out.take();
}

// ---- Reading -----------------------------------------------------------------------------------

int hex_digit(char c) {
  // The result is the digit's value, or -1 for any other character, which parse_hex relies on to
  // refuse a pair.
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Pairs of hex digits; blanks between pairs are free.
bool parse_hex(std::string_view text, std::vector<std::uint8_t>& out) {
  // Bytes are appended to out, so rows of one section add up; after a failure the pairs before the
  // fault are already in it. "4a4b" and "4a 4b" give the same two bytes, while "4 a" is refused
  // because a blank may not split a pair.
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ' || text[i] == '\t') {
      ++i;
      continue;
    }
    if (i + 1 >= text.size()) return false;
    const int high = hex_digit(text[i]);
    const int low = hex_digit(text[i + 1]);
    if (high < 0 || low < 0) return false;
    out.push_back(static_cast<std::uint8_t>(high << 4 | low));
    i += 2;
  }
  return true;
}

// Each character becomes one byte, so lengths measured on out are character counts. When a
// character has no code page 437 byte, out keeps the part converted so far and must not be used.
bool utf8_to_bytes(std::string_view text, std::string& out) {
  out.clear();
  while (!text.empty()) {
    const auto code = platform::unicode_to_cp437(platform::next_utf8(text));
    if (!code) return false;
    out += static_cast<char>(*code);
  }
  return true;
}

// The keys a document of the kind takes, for the suggestion after a misspelt one.
std::vector<std::string_view> section_keys(DocumentKind kind) {
  std::vector<std::string_view> keys = {"description", "after"};
  switch (kind) {
    case DocumentKind::object:
      keys.insert(keys.end(), {"part", "action", "camera", "light", "chart", "image"});
      break;
    case DocumentKind::animation:
      keys.insert(keys.end(), {"video", start_time_key, time_increment_key, frames_key, "object",
                               "camera", "light", "chart"});
      break;
    case DocumentKind::frame:
      keys.push_back("details");
      break;
  }
  return keys;
}

// Where the "|" lines being read go. A null lines pointer means that no section is open, and
// places gets one entry for each line added to lines, so both share their indexes.
struct Section {
  DetailText* lines = nullptr;
  std::size_t capacity = 0;
  std::string name;
  std::vector<TextLine>* places = nullptr;
};

// Reads one text once: position, line number and the flags for sections already seen are not
// reset, so each reading needs a new object. A fatal fault stops it through fail; a fault that can
// be passed over goes to map_.faults and the reading continues.
class TextReader {
 public:
  explicit TextReader(std::string_view text) : text_(text) {
    if (text_.starts_with(byte_order_mark)) position_ = byte_order_mark.size();
  }

  // map is filled only on success and error only on failure. kind and bytes may already have been
  // changed when a later step fails, so a caller must not use them after false.
  bool read(DocumentKind& kind, std::vector<std::uint8_t>& bytes, TextError& error, TextMap& map) {
    const bool ok = read_all(kind, bytes);
    if (!ok) {
      // The line is whichever line_number_ names at the time of the failure, which is why some
      // checks move it before they call fail.
      error = {line_number_, error_column_, error_};
    } else {
      map_.header_line = header_line_;
      map = std::move(map_);
    }
    return ok;
  }

 private:
  bool fail(std::string message) {
    error_ = std::move(message);
    return false;
  }
  // A fault in the value of the line being read, at the value's character index (from 0).
  bool fail_in_value(std::size_t index, std::string message) {
    // value_field_.column counts from 1. In "video: ABC" the value begins at column 8, so index 3
    // gives column 11.
    error_column_ = value_field_.column + static_cast<int>(index);
    return fail(std::move(message));
  }

  bool next_line(std::string_view& line) {
    if (position_ >= text_.size()) return false;
    // A last line without a newline runs to the end of the text: find gives npos, and min brings
    // it down to the size. A final newline does not yield another, empty line.
    const std::size_t end = std::min(text_.find('\n', position_), text_.size());
    line = text_.substr(position_, end - position_);
    // Text saved with CR LF line ends reads the same as with LF alone; without this the header
    // would not match.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    position_ = end + 1;
    ++line_number_;
    return true;
  }

  bool read_header(DocumentKind& kind) {
    std::string_view line;
    while (next_line(line)) {
      // Blank lines and # comments may come before the header, so its line number is kept for
      // faults that concern the document as a whole.
      if (line.empty() || line[0] == '#') continue;
      header_line_ = line_number_;
      for (const auto candidate :
           {DocumentKind::object, DocumentKind::animation, DocumentKind::frame}) {
        if (line == std::string(header_prefix) + std::string(kind_word(candidate)) +
                        std::string(header_suffix)) {
          kind = candidate;
          return true;
        }
      }
      return fail(
          "the first line must be \"korvand object document\", \"korvand animation "
          "document\" or \"korvand frame document\"");
    }
    // The text has run out, so the fault is placed on the line after the last one.
    ++line_number_;
    return fail("no document header");
  }

  bool read_all(DocumentKind& kind, std::vector<std::uint8_t>& bytes) {
    if (!read_header(kind)) return false;
    kind_ = kind;
    // The documents start out as new ones with the default colour chart, so text that leaves out a
    // section keeps what a new document has there. The kind is known by now, but both are set up;
    // the reading fills the one that matches.
    object_ = new_object_document(
        "", environment::decode_color_chart(environment::default_color_chart()));
    animation_ = new_animation_document("", object_.chart);
    std::string_view line;
    while (next_line(line)) {
      if (line.empty() || line[0] == '#') continue;
      if (!read_line(line)) return false;
    }
    // A data section is closed by the line after it, and one that ends the text has no such line.
    // It is checked here, with the fault placed past the last line.
    ++line_number_;
    if (!finish_data()) return false;
    // This does not stop the reading: the fault is noted at the header and the bytes are still
    // made. document_from_text turns it into a failure.
    if (kind_ == DocumentKind::animation && field_lines_.count(std::string(frames_key)) == 0) {
      map_.faults.push_back({header_line_, 1,
                             "no \"" + std::string(frames_key) +
                                 ":\" line: an animation says how many frames it has"});
    }
    return assemble(bytes);
  }

  bool read_line(std::string_view line) {
    // The marks are tested before the search for a colon, since a detail line may hold colons of
    // its own.
    if (line[0] == '|') return detail_line(line);
    if (line[0] == '=') return data_line(line.substr(1));
    if (!finish_data()) return false;
    // A keyword line ends the open section. Without the reset, a "|" line after a plain field such
    // as "video:" would be added to the section before it.
    section_ = Section{};
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos)
      return fail("expected \"NAME: value\", \"| line\" or \"= hex\"");
    std::string_view key = line.substr(0, colon);
    std::string_view value = line.substr(colon + 1);
    // Just one blank belongs to the syntax. Further blanks are part of the value, so a field that
    // begins with blanks survives the round trip.
    if (!value.empty() && value[0] == ' ') value.remove_prefix(1);
    // value is a view into line, so the distance between their starts is the number of characters
    // before the value.
    value_field_ = {line_number_, static_cast<int>(value.data() - line.data()) + 1};
    bool raw = false;
    // The suffix is 6 characters with its blank: "video bytes" becomes the key "video" with a hex
    // value.
    if (key.ends_with(" bytes")) {
      raw = true;
      key.remove_suffix(6);
    }
    return keyword(key, value, raw);
  }

  // A hex value must give all N bytes, while a plain one may have at most N - 1 characters, which
  // leaves room for the closing NUL. With N = 9, a value of 12 characters is refused with the
  // fault at index 8, the first character that does not fit.
  template <std::size_t N>
  bool field(std::array<char, N>& field, std::string_view key, std::string_view value, bool raw) {
    if (raw) {
      std::vector<std::uint8_t> bytes;
      if (!parse_hex(value, bytes) || bytes.size() != N) {
        return fail(std::string(key) + " bytes: expected " + std::to_string(N) + " hex bytes");
      }
      std::copy(bytes.begin(), bytes.end(), reinterpret_cast<std::uint8_t*>(field.data()));
      return true;
    }
    std::string text;
    if (!utf8_to_bytes(value, text))
      return fail_in_value(0, "a character that code page 437 lacks");
    if (text.size() > N - 1 || text.find('\0') != std::string::npos) {
      return fail_in_value(std::min(text.size(), N - 1),
                           std::string(key) + ": at most " + std::to_string(N - 1) + " characters");
    }
    set_field(field, text);
    return true;
  }

  // A field said once: a second line of it would silently take the place of the first. False
  // for a second one, which is told and passed over, so that the reading finds what follows.
  bool once(std::string_view key) {
    // emplace leaves an existing entry alone and returns it, so the message can name the line of
    // the first.
    const auto [at, first] = field_lines_.emplace(std::string(key), line_number_);
    if (first) return true;
    map_.faults.push_back({line_number_, 1,
                           "a second \"" + std::string(key) + ":\" line; the first is line " +
                               std::to_string(at->second)});
    return false;
  }

  // Opens a section that may appear once. An empty one counts as seen too, so a second heading is
  // refused even when no lines followed the first.
  bool lines_section(DetailText& lines, std::size_t capacity, std::string_view key, bool& seen,
                     std::string_view value) {
    if (seen) return fail("a second " + std::string(key) + " section");
    if (!value.empty()) return fail(std::string(key) + ": takes no value; its lines follow");
    seen = true;
    std::vector<TextLine>* places = key == "action"   ? &map_.action
                                    : key == "camera" ? &map_.camera
                                    : key == "light"  ? &map_.light
                                                      : &map_.details;
    section_ = {&lines, capacity, std::string(key), places};
    return true;
  }

  // Opens the next part or object. section_ points into the last elements of two vectors that may
  // move when they grow; this holds because read_line has dropped the old section before a further
  // group is added.
  template <std::size_t Capacity>
  bool group(std::vector<DetailGroup>& groups, std::string_view key, std::string_view value,
             bool raw) {
    if (groups.size() >= Capacity) {
      return fail("more than " + std::to_string(Capacity) + " " + std::string(key) + "s");
    }
    groups.emplace_back();
    if (!field(groups.back().name, key, value, raw)) return false;
    // group_lines, map_.groups and the document's groups each grow by one here, so one index
    // serves them all.
    map_.group_lines.push_back(line_number_);
    section_ = {&groups.back().lines, max_group_lines, std::string(key) + " " + std::string(value),
                &map_.groups.emplace_back()};
    return true;
  }

  // Rows are appended to data until finish_data closes the section, so data and this object must
  // stay in place that long. The length is not checked before then.
  bool data_section(std::vector<std::uint8_t>& data, std::string_view key, std::string_view value,
                    bool& seen) {
    if (seen) return fail("a second " + std::string(key) + " section");
    if (!value.empty()) return fail(std::string(key) + ": takes no value; its rows follow");
    seen = true;
    data_ = &data;
    data_name_ = key;
    return true;
  }

  bool patch(std::string_view key, std::string_view value) {
    // Drops the 6 characters of "patch ". The number must fill the rest of the key, so "patch 12x"
    // is refused.
    const std::string_view number = key.substr(6);
    std::size_t offset = 0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), offset);
    std::vector<std::uint8_t> bytes;
    if (ec != std::errc() || end != number.data() + number.size() || !parse_hex(value, bytes) ||
        bytes.empty()) {
      return fail("expected \"patch OFFSET: hex bytes\"");
    }
    // The offset cannot be checked yet, because the size of the encoded document is known only in
    // assemble.
    patches_.emplace_back(offset, std::move(bytes));
    patch_lines_.push_back(line_number_);
    return true;
  }

  // The keys that each kind takes come first; the rest depend on the kind from the header.
  // Description lines fill their slots in order of appearance, and a fifth is refused.
  bool keyword(std::string_view key, std::string_view value, bool raw) {
    if (key == "description") {
      if (descriptions_ >= description_count) return fail("more than 4 description lines");
      Descriptions& target = kind_ == DocumentKind::object      ? object_.description
                             : kind_ == DocumentKind::animation ? animation_.description
                                                                : frame_.description;
      return field(target[descriptions_++], key, value, raw);
    }
    if (key.starts_with("patch ")) return patch(key, value);
    if (key == "after") return data_section(after_, key, value, seen_after_);
    if (kind_ == DocumentKind::object) return object_keyword(key, value, raw);
    if (kind_ == DocumentKind::animation) return animation_keyword(key, value, raw);
    if (key == "details") {
      return lines_section(frame_.lines, max_frame_lines, key, seen_lines_, value);
    }
    return unknown(key);
  }

  bool unknown(std::string_view key) {
    std::string message = "\"" + std::string(key) + "\" is no part of " +
                          (kind_ == DocumentKind::frame ? "a " : "an ") +
                          std::string(kind_word(kind_)) + " document";
    const std::vector<std::string_view> keys = section_keys(kind_);
    // An empty result means that no key is close enough, and the message then goes without a
    // suggestion.
    const std::string_view nearest = language::nearest_word(key, keys);
    if (!nearest.empty()) message += "; did you mean \"" + std::string(nearest) + ":\"?";
    return fail(message);
  }

  bool object_keyword(std::string_view key, std::string_view value, bool raw) {
    if (key == "part") return group<max_parts>(object_.parts, key, value, raw);
    if (key == "action") {
      return lines_section(object_.action_lines, max_action_lines, key, seen_action_, value);
    }
    if (key == "camera") {
      return lines_section(object_.camera_lines, max_camera_lines, key, seen_camera_, value);
    }
    if (key == "light") {
      return lines_section(object_.light_lines, max_light_lines, key, seen_light_, value);
    }
    if (key == "chart") return data_section(chart_, key, value, seen_chart_);
    if (key == "image") return data_section(object_.image.data, key, value, seen_image_);
    return unknown(key);
  }

  bool animation_keyword(std::string_view key, std::string_view value, bool raw) {
    if (key == "video") {
      // A repeated field returns true without being stored, so the first value and its place in
      // map_ stand and the lines after it are still read. The other single fields below do the
      // same.
      if (!once(key)) return true;
      map_.video = value_field_;
      return field(animation_.output_name, key, value, raw);
    }
    if (key == start_time_key) {
      if (!once(key)) return true;
      map_.start_time = value_field_;
      return field(animation_.start_time, key, value, raw);
    }
    if (key == time_increment_key) {
      if (!once(key)) return true;
      map_.time_increment = value_field_;
      return field(animation_.time_increment, key, value, raw);
    }
    if (key == frames_key) {
      if (!once(key)) return true;
      map_.frame_count = value_field_;
      return field(animation_.frame_count, key, value, raw);
    }
    if (key == "object") {
      map_.group_names.push_back(value_field_);
      return group<max_objects>(animation_.objects, key, value, raw);
    }
    if (key == "camera") {
      return lines_section(animation_.camera_lines, max_camera_lines, key, seen_camera_, value);
    }
    if (key == "light") {
      return lines_section(animation_.light_lines, max_light_lines, key, seen_light_, value);
    }
    if (key == "chart") return data_section(chart_, key, value, seen_chart_);
    return unknown(key);
  }

  bool detail_line(std::string_view line) {
    // A "|" line also ends a data section. A chart that is too short is thus reported as such
    // before the line is refused for lying outside a section.
    if (!finish_data()) return false;
    if (section_.lines == nullptr) return fail("a detail line outside a section");
    std::string text;
    if (line == "|") {
    } else if (line.starts_with("|x ")) {
      std::vector<std::uint8_t> bytes;
      if (!parse_hex(line.substr(3), bytes)) return fail("|x takes hex bytes");
      text.assign(bytes.begin(), bytes.end());
    } else if (line.starts_with("| ")) {
      if (!utf8_to_bytes(line.substr(2), text)) return fail("a character that code page 437 lacks");
    } else {
      return fail("a detail line starts with \"| \"");
    }
    // The length is taken after conversion, so a hex line is measured by its bytes and not by the
    // longer text that spells them.
    if (text.size() > max_line_length) {
      return fail("a line of " + std::to_string(text.size()) + " characters, at most " +
                  std::to_string(max_line_length));
    }
    if (section_.lines->size() >= section_.capacity) {
      return fail("more than " + std::to_string(section_.capacity) + " lines in " + section_.name);
    }
    section_.lines->push_back(std::move(text));
    // Must go with the push_back above: text_position looks up a line's place by the index the
    // line has in its section.
    section_.places->push_back({line_number_, line.starts_with("|x ")});
    return true;
  }

  bool data_line(std::string_view hex) {
    if (data_ == nullptr) return fail("a hex row outside chart, image or after");
    if (!parse_hex(hex, *data_)) return fail("a hex row holds pairs of hex digits");
    return true;
  }

  // The checks a data section can only make once it is complete.
  bool finish_data() {
    // Does nothing when no data section is open, so it can be called ahead of any line. data_ is
    // cleared before the checks, so a further "=" row needs a new heading; the name is copied for
    // the checks that follow.
    if (data_ == nullptr) return true;
    const std::string name = data_name_;
    data_ = nullptr;
    if (name == "chart" && chart_.size() != environment::color_chart_size) {
      return fail("the chart holds " + std::to_string(chart_.size()) + " bytes, not 768");
    }
    if (name == "image" && object_.image.data.size() > video::max_frame_data) {
      return fail("an image of more than " + std::to_string(video::max_frame_data) + " bytes");
    }
    return true;
  }

  // The order matters: patch offsets count in the encoded document, so patches go in before the
  // trailing bytes are appended and cannot reach into them. Where patches overlap, the later line
  // wins.
  bool assemble(std::vector<std::uint8_t>& bytes) {
    if (seen_chart_) {
      object_.chart = environment::decode_color_chart(chart_);
      animation_.chart = object_.chart;
    }
    bytes = kind_ == DocumentKind::object      ? encode_object_file(object_)
            : kind_ == DocumentKind::animation ? encode_animation_file(animation_)
                                               : encode_frame_file(frame_);
    for (std::size_t i = 0; i < patches_.size(); ++i) {
      const auto& [offset, patch] = patches_[i];
      // The first test keeps the subtraction from wrapping below zero. With 100 bytes, a 3-byte
      // patch at offset 98 is refused because only 2 bytes remain; at offset 97 it just fits.
      if (offset > bytes.size() || patch.size() > bytes.size() - offset) {
        // The reading is over by now, so the line is set back to that of the patch at fault.
        line_number_ = patch_lines_[i];
        return fail("a patch past the document's " + std::to_string(bytes.size()) + " bytes");
      }
      std::copy(patch.begin(), patch.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
    }
    bytes.insert(bytes.end(), after_.begin(), after_.end());
    // Patches write any bytes: what they leave must still read as a document, or the text would
    // make a file that nothing, its own export included, can read.
    if (!patches_.empty()) {
      std::string error;
      ObjectDocument object;
      AnimationDocument animation;
      FrameDocument frame;
      const bool whole = kind_ == DocumentKind::object ? decode_object_file(bytes, object, error)
                         : kind_ == DocumentKind::animation
                             ? decode_animation_file(bytes, animation, error)
                             : decode_frame_file(bytes, frame, error);
      if (!whole) {
        // The bytes are tried with all patches in place, so a failure does not tell which one
        // caused it; the first patch line stands for them all.
        line_number_ = patch_lines_.front();
        return fail("the patches leave bytes that are no document: " + error);
      }
    }
    return true;
  }

  std::string_view text_;
  std::size_t position_ = 0;
  // The number of the line last read, from 1; 0 before the first.
  int line_number_ = 0;
  int header_line_ = 1;
  int error_column_ = 1;
  std::map<std::string, int> field_lines_;  // the line of each field said once
  std::string error_;
  DocumentKind kind_ = DocumentKind::object;

  // Only the document that matches kind_ is filled from the text and encoded.
  ObjectDocument object_;
  AnimationDocument animation_;
  FrameDocument frame_;
  std::size_t descriptions_ = 0;
  Section section_;
  // The vector that "=" rows go to; null while no data section is open.
  std::vector<std::uint8_t>* data_ = nullptr;
  std::string data_name_;
  std::vector<std::uint8_t> chart_;
  std::vector<std::uint8_t> after_;
  std::vector<std::pair<std::size_t, std::vector<std::uint8_t>>> patches_;
  // One line number for each entry of patches_, in the same order.
  std::vector<int> patch_lines_;
  TextMap map_;
  TextField value_field_;  // of the "NAME: value" line being read
  bool seen_action_ = false, seen_camera_ = false, seen_light_ = false, seen_lines_ = false;
  bool seen_chart_ = false, seen_image_ = false, seen_after_ = false;
};

}  // namespace

// Only the last extension counts, in any letter case: "a.wbj" is an object, but "A.WBJ.txt" ends
// in ".txt" and gives nothing. The lambda takes unsigned char because toupper is undefined for
// negative values.
std::optional<DocumentKind> document_kind(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  if (extension == ".WBJ") return DocumentKind::object;
  if (extension == ".WNM") return DocumentKind::animation;
  if (extension == ".WVF") return DocumentKind::frame;
  return std::nullopt;
}

std::string_view kind_extension(DocumentKind kind) {
  switch (kind) {
    case DocumentKind::object:
      return "WBJ";
    case DocumentKind::animation:
      return "WNM";
    default:
      return "WVF";
  }
}

// The document is encoded again so that it can be compared with the bytes it came from; what the
// codec drops or changes is kept as patches and trailing bytes. text is set only once nothing can
// be refused any more.
bool document_to_text(DocumentKind kind, std::span<const std::uint8_t> bytes, std::string& text,
                      std::string& error) {
  std::string body;
  std::vector<std::uint8_t> coded;
  if (kind == DocumentKind::object) {
    ObjectDocument document;
    if (!decode_object_file(bytes, document, error)) return false;
    body = object_text(document);
    coded = encode_object_file(document);
  } else if (kind == DocumentKind::animation) {
    AnimationDocument document;
    if (!decode_animation_file(bytes, document, error)) return false;
    body = animation_text(document);
    coded = encode_animation_file(document);
  } else {
    FrameDocument document;
    if (!decode_frame_file(bytes, document, error)) return false;
    body = frame_text(document);
    coded = encode_frame_file(document);
  }
  // differences needs a file byte for each encoded byte, and the text has no way to say that a
  // file is shorter.
  if (coded.size() > bytes.size()) {
    error = "the file codes to more bytes than it holds";
    return false;
  }
  TextWriter out;
  out.line(std::string(header_prefix) + std::string(kind_word(kind)) + std::string(header_suffix));
  out.differences(coded, bytes);
  text = out.take();
  // The differences sit after the header but belong at the end, where readers look last.
  const std::size_t header_end = text.find('\n') + 1;
  // The header line ends with the first newline; the body goes between it and the patch and after
  // lines.
  text = text.substr(0, header_end) + body + text.substr(header_end);
  return true;
}

// True means that the bytes could be made, not that the text is free of faults: a repeated field
// or a missing frames line is left in map.faults for the caller to look at.
bool read_document_text(std::string_view text, DocumentKind& kind, std::vector<std::uint8_t>& bytes,
                        TextError& error, TextMap& map) {
  return TextReader(text).read(kind, bytes, error, map);
}

// The strict form: a fault in map.faults makes it false as well, and error takes the first one. In
// that case bytes and map are filled all the same; when the text cannot be read at all, map is
// left as it was.
bool document_from_text(std::string_view text, DocumentKind& kind, std::vector<std::uint8_t>& bytes,
                        TextError& error, TextMap* map) {
  TextMap read;
  if (!read_document_text(text, kind, bytes, error, read)) return false;
  const bool clean = read.faults.empty();
  if (!clean) error = read.faults.front();
  if (map != nullptr) *map = std::move(read);
  return clean;
}

// For callers that need no column. error_line and error are set only when the result is false.
bool document_from_text(std::string_view text, DocumentKind& kind, std::vector<std::uint8_t>& bytes,
                        int& error_line, std::string& error, TextMap* map) {
  TextError fault;
  const bool read = document_from_text(text, kind, bytes, fault, map);
  if (!read) {
    error_line = fault.line;
    error = fault.message;
  }
  return read;
}

// line counts from 0 within its section and column from 1, with 0 taken as 1. group matters only
// for a group section. An index that the map does not have gives a default position.
TextPosition text_position(const TextMap& map, SectionKind section, std::size_t group,
                           std::size_t line, std::size_t column) {
  const std::vector<TextLine>* lines = nullptr;
  switch (section) {
    case SectionKind::group:
      if (group < map.groups.size()) lines = &map.groups[group];
      break;
    case SectionKind::action:
      lines = &map.action;
      break;
    case SectionKind::camera:
      lines = &map.camera;
      break;
    case SectionKind::light:
      lines = &map.light;
      break;
    case SectionKind::details:
      lines = &map.details;
      break;
  }
  if (lines == nullptr || line >= lines->size()) return {};
  const TextLine& at = (*lines)[line];
  const int index = column == 0 ? 0 : static_cast<int>(column) - 1;
  // "| " before the characters; "|x " before pairs of hex digits and their blanks.
  return {at.line, at.hex ? 4 + 3 * index : 3 + index};
}

}  // namespace korvand::documents
