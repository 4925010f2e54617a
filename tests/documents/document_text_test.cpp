/*
 * Tests the conversion between a document's binary file and its text form, in both directions.
 * RandomDocuments builds encoded files from one random engine, and expect_round_trip turns a file
 * into text and back and demands the same bytes. The other tests give fixed texts or files to the
 * same functions and look at what comes out: the bytes, the decoded fields, the message with its
 * line and column, or the TextMap that leads from a detail line back to its place in the text.
 */
#include "documents/document_text.h"

#include <gtest/gtest.h>

#include <random>

#include "documents/documents.h"

namespace korvand::documents {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Random documents whose every byte may take any value the format lets a reader accept.
class RandomDocuments {
 public:
  explicit RandomDocuments(unsigned seed) : random_(seed) {}

  // The three builders fill a document struct, encode it and may add a tail. The arguments of the
  // draws stay within the max_ constants, so a failed round trip points at the conversion and not
  // at an oversized document.
  Bytes object() {
    ObjectDocument document;
    fill(document.description);
    document.parts = groups(max_parts);
    document.action_lines = lines(max_action_lines);
    document.camera_lines = lines(max_camera_lines);
    document.light_lines = lines(max_light_lines);
    document.chart = chart();
    document.image = empty_object_image();
    // Half of the objects get an image of 1 to 3000 bytes; the + 1 keeps the drawn data from being
    // empty, since the other half already covers that.
    if (chance(2)) document.image.data = bytes(below(3000) + 1);
    return with_tail(encode_object_file(document));
  }
  Bytes animation() {
    AnimationDocument document;
    fill(document.output_name);
    fill(document.description);
    fill(document.start_time);
    fill(document.time_increment);
    fill(document.frame_count);
    document.objects = groups(max_objects);
    document.camera_lines = lines(max_camera_lines);
    document.light_lines = lines(max_light_lines);
    document.chart = chart();
    return with_tail(encode_animation_file(document));
  }
  Bytes frame() {
    FrameDocument document;
    fill(document.description);
    document.lines = lines(max_frame_lines);
    return with_tail(encode_frame_file(document));
  }

 private:
  // Gives 0 to n - 1. The distribution includes both ends, hence the - 1; n must be at least 1,
  // because 0 - 1 wraps to the largest size_t and the result could be any number.
  std::size_t below(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
  }
  bool chance(int one_in) { return below(static_cast<std::size_t>(one_in)) == 0; }
  char character() {
    // Mostly text, with every byte value now and then.
    if (chance(4)) return static_cast<char>(below(256));
    // 32 + 0 to 94 gives 32 to 126, the printable ASCII characters.
    return static_cast<char>(' ' + below(95));
  }
  std::string text(std::size_t length) {
    std::string out;
    for (std::size_t i = 0; i < length; ++i) out += character();
    return out;
  }
  // A field as a user leaves it, or with bytes after its terminator, or without one.
  template <std::size_t N>
  void fill(std::array<char, N>& field) {
    // below(N) is at most N - 1, so the text leaves room for a terminator in the field.
    set_field(field, text(below(N)));
    if (chance(4)) {
      // This overwrites the whole array, terminator and padding included. character() gives a zero
      // byte about once in 1024 draws (one in 4, then one in 256), so a short field refilled here
      // mostly has no terminator at all.
      for (char& c : field) c = character();
    }
  }
  void fill(Descriptions& description) {
    for (auto& field : description) fill(field);
  }
  DetailText lines(std::size_t capacity) {
    // The + 1 makes the bound itself possible: with a capacity of 12 or more this gives 0 to 12
    // lines, with a smaller one 0 to that capacity. The cap of 12 keeps the files and the texts
    // printed on a failure small.
    DetailText out(below(std::min<std::size_t>(capacity, 12) + 1));
    // One line in eight has exactly max_line_length characters, so the upper limit is met often;
    // the others have 0 to 59, which includes empty lines.
    for (auto& line : out) line = text(chance(8) ? max_line_length : below(60));
    return out;
  }
  std::vector<DetailGroup> groups(std::size_t capacity) {
    // At most five groups, and zero is possible, so documents without parts or objects are covered
    // too.
    std::vector<DetailGroup> out(below(std::min<std::size_t>(capacity, 5) + 1));
    for (auto& group : out) {
      fill(group.name);
      group.lines = lines(max_group_lines);
    }
    return out;
  }
  environment::ColorChart chart() {
    environment::ColorChart out{};
    for (auto& c : out) {
      c = {static_cast<std::uint8_t>(below(64)), static_cast<std::uint8_t>(below(64)),
           static_cast<std::uint8_t>(below(64))};
    }
    // Bytes no colour register holds, kept as the file has them.
    if (chance(3)) out[below(256)].green = static_cast<std::uint8_t>(64 + below(192));
    return out;
  }
  Bytes bytes(std::size_t count) {
    Bytes out(count);
    for (auto& b : out) b = static_cast<std::uint8_t>(below(256));
    return out;
  }
  // One file in four gets 1 to 40 random bytes after its encoded end. The text has to carry them
  // as well, or the comparison in expect_round_trip fails.
  Bytes with_tail(Bytes file) {
    if (chance(4)) {
      const Bytes tail = bytes(below(40) + 1);
      file.insert(file.end(), tail.begin(), tail.end());
    }
    return file;
  }

  // All draws come from this one engine, so adding, removing or reordering a draw changes the
  // documents that follow it. The standard fixes the engine's numbers for a seed but not how the
  // distribution maps them, so another standard library may build other documents from the same
  // seed.
  std::mt19937 random_;
};

// An ASSERT returns from this function alone, so the caller goes on with its next file after a
// failure. The generated text is printed with a failure, as the random input can't be seen
// otherwise.
void expect_round_trip(DocumentKind kind, const Bytes& file) {
  std::string text, error;
  ASSERT_TRUE(document_to_text(kind, file, text, error)) << error;
  DocumentKind read_kind{};
  Bytes back;
  int line = 0;
  ASSERT_TRUE(document_from_text(text, read_kind, back, line, error))
      << "line " << line << ": " << error << "\n"
      << text;
  EXPECT_EQ(read_kind, kind);
  ASSERT_EQ(back, file) << text;
}

TEST(DocumentText, RandomDocumentsComeBackByteForByte) {
  RandomDocuments documents(20261221);
  for (int i = 0; i < 150; ++i) {
    // Names the round in a failure message; with the fixed seed, the same round fails again on the
    // next run.
    SCOPED_TRACE(i);
    expect_round_trip(DocumentKind::object, documents.object());
    expect_round_trip(DocumentKind::animation, documents.animation());
    expect_round_trip(DocumentKind::frame, documents.frame());
  }
}

TEST(DocumentText, AnObjectImageTrailingWordIsKept) {
  // An object whose last word is no image mark: readers ignore it, the text keeps it.
  ObjectDocument document = new_object_document("", environment::ColorChart{});
  Bytes file = encode_object_file(document);
  file.insert(file.end(), {7, 0, 1, 2});
  expect_round_trip(DocumentKind::object, file);
}

// One byte of code page 437 becomes one Unicode character: F8 the degree sign, E3 pi, 10 a
// triangle, 01 a face. The expected text also fixes the layout: empty description lines are still
// written, and an empty detail line is a bare "|" without a space after it.
TEST(DocumentText, SymbolsAreWrittenAsUnicode) {
  FrameDocument document;
  set_field(document.description[0], "Angle in \xF8");
  document.lines = {"X = \xE3 * 2 \xAE\x10", "", "\x01"};
  std::string text, error;
  ASSERT_TRUE(document_to_text(DocumentKind::frame, encode_frame_file(document), text, error));
  EXPECT_EQ(text,
            "korvand frame document\n"
            "description: Angle in °\n"
            "description:\ndescription:\ndescription:\n"
            "details:\n"
            "| X = π * 2 «►\n"
            "|\n"
            "| ☺\n");
}

// The text has a comment before the header, a carriage return after it and a blank line between
// sections, and none of these may disturb the reading. The "| " is a mark and not part of the
// detail line.
TEST(DocumentText, HandWrittenTextNeedsOnlyWhatItUses) {
  const std::string text =
      "# a comment\n"
      "korvand object document\r\n"
      "description: Small\n"
      "\n"
      "part: BOX\n"
      "| BOX A AT 0, 0, 0\n"
      "camera:\n"
      "| POSITION 0, 0, -10\n";
  DocumentKind kind{};
  Bytes bytes;
  int line = 0;
  std::string error;
  ASSERT_TRUE(document_from_text(text, kind, bytes, line, error)) << line << ": " << error;
  EXPECT_EQ(kind, DocumentKind::object);
  ObjectDocument document;
  ASSERT_TRUE(decode_object_file(bytes, document, error)) << error;
  EXPECT_EQ(field_text(document.description[0]), "Small");
  ASSERT_EQ(document.parts.size(), 1u);
  EXPECT_EQ(field_text(document.parts[0].name), "BOX");
  EXPECT_EQ(document.parts[0].lines, DetailText{"BOX A AT 0, 0, 0"});
  EXPECT_EQ(document.camera_lines, DetailText{"POSITION 0, 0, -10"});
  // The text has no chart section, so the default chart is expected. The document's chart is
  // encoded first because default_color_chart() is compared in its encoded form.
  EXPECT_EQ(environment::encode_color_chart(document.chart), environment::default_color_chart());
  EXPECT_TRUE(document.image.data.empty());
}

TEST(DocumentText, PatchesAndTrailingBytesApply) {
  const std::string text =
      "korvand frame document\n"
      "patch 0: 41 42\n"
      "after:\n"
      "= 01 02\n"
      "= ff\n";
  DocumentKind kind{};
  Bytes bytes;
  int line = 0;
  std::string error;
  ASSERT_TRUE(document_from_text(text, kind, bytes, line, error)) << error;
  // Apart from the header the text has just a patch and trailing bytes, so the base is a default
  // document. The patch overwrites the bytes at offsets 0 and 1 and leaves the length alone; the
  // "after:" lines then add three bytes at the end, in order.
  FrameDocument empty;
  Bytes expected = encode_frame_file(empty);
  expected[0] = 'A';
  expected[1] = 'B';
  expected.insert(expected.end(), {1, 2, 255});
  EXPECT_EQ(bytes, expected);
}

TEST(DocumentText, StructuralFaultsNameTheirLine) {
  const std::string parts = [] {
    std::string out = "korvand object document\n";
    for (int i = 0; i <= 30; ++i) out += "part: P" + std::to_string(i) + "\n";
    return out;
  }();
  struct Case {
    std::string text;
    int line;
    std::string message;
  };
  const Case cases[] = {
      {"", 1, "no document header"},
      {"korvand thing document\n", 1, "the first line must be"},
      {"korvand frame document\npart: X\n", 2, "\"part\" is no part of a frame document"},
      {"korvand object document\ncamra:\n", 2,
       "\"camra\" is no part of an object document; did you mean \"camera:\"?"},
      {"korvand animation document\nobjekt: BALL\n", 2, "did you mean \"object:\"?"},
      {"korvand object document\n| X\n", 2, "a detail line outside a section"},
      {"korvand object document\naction:\n|X\n", 3, "a detail line starts with \"| \""},
      {"korvand object document\naction:\n| " + std::string(256, 'A') + "\n", 3,
       "a line of 256 characters"},
      {"korvand object document\naction:\naction:\n", 3, "a second action section"},
      {parts, 32, "more than 30 parts"},
      {"korvand object document\ndescription: " + std::string(48, 'x') + "\n", 2,
       "at most 47 characters"},
      {"korvand frame document\ndescription:\ndescription:\ndescription:\ndescription:\n"
       "description:\n",
       6, "more than 4 description lines"},
      {"korvand animation document\nchart:\n= 000000\nlight:\n", 4, "not 768"},
      {"korvand animation document\nchart:\n= 0g\n", 3, "pairs of hex digits"},
      {"korvand animation document\nvideo bytes: 00\n", 2, "expected 16 hex bytes"},
      {"korvand frame document\nfoo\n", 2, "expected \"NAME: value\""},
      {"korvand frame document\ndetails:\n| tab\there\n", 3, "code page 437 lacks"},
      {"korvand frame document\npatch 9999: 00\n", 2, "a patch past the document"},
      // A patch into a part's line count: the bytes it leaves would read as no document.
      {[] {
         std::string text =
             "korvand object document\npart:\n| cumen 3: 5a\npatch 1000:01\npart:\n|   DO\n";
         for (int k = 0; k < 21; ++k) text += "part:\n";
         return text;
       }(),
       4, "the patches leave bytes that are no document"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    DocumentKind kind{};
    Bytes bytes;
    int line = 0;
    std::string error;
    EXPECT_FALSE(document_from_text(c.text, kind, bytes, line, error));
    EXPECT_EQ(line, c.line);
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

// What the reader once took silently (a default, the last of two values) is a fault at its line
// and column; a byte-order mark before the header is passed over.
TEST(DocumentText, FieldsSaidOnceAndGiven) {
  const std::string animation = "korvand animation document\n";
  const struct {
    std::string text;
    int line, column;
    std::string message;  // empty: the text is read
  } cases[] = {
      {animation + "video: A\n", 1, 1, "no \"frames:\" line"},
      {"# notes\n" + animation + "video: A\n", 2, 1, "no \"frames:\" line"},
      {animation + "frames: 2\nframes: 3\n", 3, 1,
       "a second \"frames:\" line; the first is line 2"},
      {animation + "video: A\nframes: 1\nvideo: B\n", 4, 1, "a second \"video:\" line"},
      {animation + "frames: 1\nstart time: 0\nstart time: 1\n", 4, 1, "a second \"start time:\""},
      {"korvand object document\ndescription: " + std::string(48, 'x') + "\n", 2, 61,
       "at most 47 characters"},
      {"\xEF\xBB\xBF" + animation + "frames: 1\n", 0, 0, ""},
      {"\xEF\xBB\xBFkorvand frame document\n", 0, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    DocumentKind kind{};
    Bytes bytes;
    TextError error;
    const bool read = document_from_text(c.text, kind, bytes, error);
    EXPECT_EQ(read, c.message.empty()) << error.message;
    // Texts that are read have no position to compare.
    if (read) continue;
    EXPECT_EQ(error.line, c.line);
    EXPECT_EQ(error.column, c.column);
    EXPECT_NE(error.message.find(c.message), std::string::npos) << error.message;
  }
}

// Comments, blank lines and hex lines between: each detail line keeps its own text line, and a
// column of the document line lands on the same character in the text.
TEST(DocumentText, DetailLinesKnowTheirPlaceInTheText) {
  const std::string text =
      "# made by hand\n"
      "korvand animation document\n"
      "object: BALL\n"
      "| COMPILE\n"
      "\n"
      "object: BALL\n"
      "|x 41 00 42\n"
      "# the second ball moves\n"
      "|   SHIFT X, 1\n"
      "camera:\n"
      "| POSITION 0, 0, -10\n"
      "frames: 1\n";
  DocumentKind kind{};
  Bytes bytes;
  int line = 0;
  std::string error;
  TextMap map;
  ASSERT_TRUE(document_from_text(text, kind, bytes, line, error, &map)) << error;
  // Both objects are called BALL, so groups are told apart by their index; these are the lines of
  // their "object:" headings.
  EXPECT_EQ(map.group_lines, (std::vector<int>{3, 6}));
  struct Case {
    SectionKind section;
    std::size_t group, line, column;
    int text_line, text_column;
  };
  // For a "| " line the mark adds 2: column 10 of the camera line is text column 12, and columns 0
  // and 1 both give 3. In a "|x" line byte n starts at column 3n + 1, so the third byte is at 10.
  const Case cases[] = {
      {SectionKind::group, 0, 0, 1, 4, 3},   // COMPILE
      {SectionKind::group, 1, 0, 3, 7, 10},  // the third byte, B, as hex
      {SectionKind::group, 1, 1, 4, 9, 6},   // SHIFT after its indentation
      {SectionKind::group, 1, 1, 0, 9, 3},   // the line itself
      {SectionKind::camera, 0, 0, 10, 11, 12},
      {SectionKind::camera, 0, 1, 1, 0, 0},  // no such line
      {SectionKind::group, 2, 0, 1, 0, 0},   // no such group
      {SectionKind::light, 0, 0, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text_line << ":" << c.text_column);
    const TextPosition at = text_position(map, c.section, c.group, c.line, c.column);
    EXPECT_EQ(at.line, c.text_line);
    if (c.text_line > 0) {
      EXPECT_EQ(at.column, c.text_column);
    }
  }
}

TEST(DocumentText, FilesThatAreNoDocumentAreRefused) {
  std::string text, error;
  EXPECT_FALSE(document_to_text(DocumentKind::object, Bytes(10, 0), text, error));
  EXPECT_FALSE(error.empty());
}

// The last extension decides, in upper, lower or mixed case, and a folder before the name makes no
// difference.
TEST(DocumentText, KindsFollowTheExtension) {
  EXPECT_EQ(document_kind("a/CUBE.WBJ"), DocumentKind::object);
  EXPECT_EQ(document_kind("spin.wnm"), DocumentKind::animation);
  EXPECT_EQ(document_kind("X.Wvf"), DocumentKind::frame);
  EXPECT_EQ(document_kind("X.txt"), std::nullopt);
}

}  // namespace
}  // namespace korvand::documents
