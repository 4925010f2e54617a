/*
 * Checks the encoders and decoders of object, animation and frame files, and the functions that
 * put such files on disk. Layouts written out by hand fix the bytes of small files, and fuller
 * sample documents must survive encoding and decoding. Files that are cut short or hold a count
 * beyond its limit must be refused, with the document left as it was. One test overwrites words at
 * fixed offsets in the encoded samples, so a change to a sample can shift the bytes it aims at.
 */
#include "documents/documents.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "documents/document_files.h"

namespace korvand::documents {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

environment::ColorChart pattern_chart() {
  environment::ColorChart chart{};
  for (std::size_t i = 0; i < chart.size(); ++i) {
    // Entry 10 is {10, 6, 252}: 70 % 64 is 6 and 255 - 3 is 252. Each channel follows its own
    // rule, so swapped channels show, and blue stays between 249 and 255.
    chart[i] = {static_cast<std::uint8_t>(i % 64), static_cast<std::uint8_t>((i * 7) % 64),
                static_cast<std::uint8_t>(255 - i % 7)};  // values above 63 are kept as read
  }
  return chart;
}

template <std::size_t N>
std::array<char, N> field(std::string_view text) {
  std::array<char, N> f{};
  set_field(f, text);
  return f;
}

DetailGroup group(std::string_view name, DetailText lines) {
  return {field<32>(name), std::move(lines)};
}

// 16 characters and 239 bytes of 0xB0 make 255, the longest line a file takes.
const std::string longest_line = std::string("PLOT 1, 2, 3 // ") + std::string(239, '\xB0');
const std::string divider_name = "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4";

ObjectDocument sample_object() {
  ObjectDocument d = new_object_document("CAR", pattern_chart());
  set_field(d.description[0], "A car of four wheels");
  // The field is otherwise empty, so a reader that stopped at the terminator would lose this byte.
  d.description[1][40] = 'x';  // behind the terminator, kept as it is
  // Holds an empty line, a line of full length and a divider without lines, and each must keep its
  // place between its neighbours.
  d.parts = {group("BODY", {"SPHERE 1", "", longest_line, "ROTATE Z, 90\xF8"}),
             group(divider_name, {}), group("WHEEL1", {"PLOT 1, 2, 3"})};
  d.action_lines = {"COMPILE", "SHIFT X, 1"};
  d.camera_lines = {"FOCUS 0.5"};
  d.light_lines = {"LIGHT CAMERA", ""};
  // Six bytes; the test of the oversized image subtracts this 6 to find the length word, so the
  // two have to change together.
  d.image.data = {4, 0, 7, 64, 1, 0};
  return d;
}

AnimationDocument sample_animation() {
  AnimationDocument d = new_animation_document("FLY", pattern_chart());
  set_field(d.output_name, "FLYING");
  set_field(d.description[3], "Last description line");
  set_field(d.start_time, "1");
  set_field(d.time_increment, "0.5");
  set_field(d.frame_count, "3");
  // Three objects, two camera lines and one light line: the counts all differ, so a mix-up of
  // sections cannot go unnoticed.
  d.objects = {group("CAR", {"COMPILE", "", longest_line}), group(divider_name, {}),
               group("BALL", {})};
  d.camera_lines = {"FOCUS 0.5", "SHIFT Z, -10"};
  d.light_lines = {"LIGHT CAMERA"};
  return d;
}

FrameDocument sample_frame() {
  FrameDocument d = new_frame_document("EDIT");
  set_field(d.description[2], "Frames");
  d.lines = {"LOAD \"A\", 1", "", longest_line};
  return d;
}

// Appends the bytes of a hand-written layout.
struct Layout {
  Bytes bytes;
  // Low byte first: 258 becomes the bytes 2 and 1. v has to lie between 0 and 65535.
  Layout& word(int v) {
    bytes.push_back(static_cast<std::uint8_t>(v & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(v >> 8));
    return *this;
  }
  Layout& text(std::string_view t, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) {
      bytes.push_back(i < t.size() ? static_cast<std::uint8_t>(t[i]) : 0);
    }
    return *this;
  }
  Layout& line(std::string_view t) {
    word(static_cast<int>(t.size()));
    return text(t, t.size());
  }
  Layout& chart(const environment::ColorChart& c) {
    const auto encoded = environment::encode_color_chart(c);
    bytes.insert(bytes.end(), encoded.begin(), encoded.end());
    return *this;
  }
};

TEST(DocumentFiles, ObjectFileLayout) {
  ObjectDocument d = new_object_document("T", pattern_chart());
  set_field(d.description[0], "AB");
  set_field(d.description[3], "D");
  d.parts = {group("P", {"X"}), group("Q", {})};
  d.action_lines = {"C1"};
  d.light_lines = {""};
  // Built without the encoder under test: if encoder and decoder shared a mistake, a round trip
  // would still succeed. The calls follow the order of the file.
  Layout expected;
  expected.text("AB", 48).text("", 48).text("", 48).text("D", 48);
  // The counts of parts, action, camera and light lines, at offsets 192 to 198. Camera is 0, so
  // after the parts the file goes straight from the action line to the light line.
  expected.word(2).word(1).word(0).word(1);
  expected.text("P", 32).word(1).line("X").text("Q", 32).word(0);
  expected.line("C1").line("");
  expected.chart(d.chart);
  EXPECT_EQ(encode_object_file(d), expected.bytes) << "no image: the file ends with the chart";

  d.image.data = {9, 8, 7};
  // Two different 3s: the mark that an image follows, then the length of its data.
  expected.word(3).word(3).text("\x09\x08\x07", 3);
  EXPECT_EQ(encode_object_file(d), expected.bytes);
}

TEST(DocumentFiles, AnimationFileLayout) {
  AnimationDocument d = new_animation_document("T", pattern_chart());
  set_field(d.output_name, "OUT");
  set_field(d.description[1], "two");
  set_field(d.start_time, "1");
  set_field(d.time_increment, "0.5");
  set_field(d.frame_count, "3");
  d.objects = {group("BALL", {"COMPILE"})};
  d.camera_lines = {"FOCUS 1"};
  d.light_lines = {"LIGHT CAMERA", "AMBIENCE 0.1"};
  Layout expected;
  expected.text("OUT", 16).text("", 48).text("two", 48).text("", 48).text("", 48);
  // The three counts start at 208, behind the 16 bytes of output name and four fields of 48. The
  // time fields follow at 214, and the first object at 238.
  expected.word(1).word(1).word(2).text("1", 8).text("0.5", 8).text("3", 8);
  expected.text("BALL", 32).word(1).line("COMPILE");
  expected.line("FOCUS 1").line("LIGHT CAMERA").line("AMBIENCE 0.1");
  expected.chart(d.chart);
  EXPECT_EQ(encode_animation_file(d), expected.bytes);
}

TEST(DocumentFiles, FrameFileLayout) {
  FrameDocument d = new_frame_document("T");
  set_field(d.description[0], "one");
  d.lines = {"LOAD \"X\", 0", ""};
  Layout expected;
  expected.text("one", 48).text("", 48).text("", 48).text("", 48);
  // The word at 192 counts the lines; a frame file ends with the last of them, without a chart.
  expected.word(2).line("LOAD \"X\", 0").line("");
  EXPECT_EQ(encode_frame_file(d), expected.bytes);
}

TEST(DocumentFiles, ObjectSurvivesSaveAndReopenByteForByte) {
  const ObjectDocument original = sample_object();
  const Bytes bytes = encode_object_file(original);
  ObjectDocument read = new_object_document("CAR", {});
  read.saved = false;
  std::string error;
  ASSERT_TRUE(decode_object_file(bytes, read, error)) << error;
  EXPECT_EQ(encode_object_file(read), bytes);
  // The bytes alone would not show a decoder and encoder that swap two sections in the same way,
  // so the fields are compared too.
  EXPECT_EQ(read.description, original.description);
  EXPECT_EQ(read.parts, original.parts);
  EXPECT_EQ(read.parts[0].lines[2].size(), max_line_length);
  EXPECT_EQ(read.parts[0].lines[1], "");
  EXPECT_TRUE(is_divider(read.parts[1]));
  EXPECT_EQ(read.action_lines, original.action_lines);
  EXPECT_EQ(read.camera_lines, original.camera_lines);
  EXPECT_EQ(read.light_lines, original.light_lines);
  EXPECT_EQ(read.chart, original.chart);
  EXPECT_EQ(read.image, original.image);
  EXPECT_EQ(field_text(read.name), "CAR") << "the name is not in the file";
  EXPECT_FALSE(read.saved) << "the caller decides what saved means";
}

TEST(DocumentFiles, AnimationAndFrameDocumentsSurviveSaveAndReopen) {
  const AnimationDocument animation = sample_animation();
  // Takes the same name as the original, since the file does not hold it and decoding cannot bring
  // it back.
  AnimationDocument read_animation = new_animation_document("FLY", {});
  std::string error;
  ASSERT_TRUE(decode_animation_file(encode_animation_file(animation), read_animation, error))
      << error;
  EXPECT_EQ(read_animation, animation);

  const FrameDocument frame = sample_frame();
  FrameDocument read_frame = new_frame_document("EDIT");
  ASSERT_TRUE(decode_frame_file(encode_frame_file(frame), read_frame, error)) << error;
  EXPECT_EQ(read_frame, frame);
}

TEST(DocumentFiles, NewDocumentDefaults) {
  const environment::ColorChart chart = pattern_chart();
  const AnimationDocument animation = new_animation_document("FLY", chart);
  EXPECT_EQ(field_text(animation.name), "FLY");
  EXPECT_EQ(field_text(animation.output_name), "FLY");
  EXPECT_EQ(field_text(animation.start_time), "0");
  EXPECT_EQ(field_text(animation.time_increment), "0");
  EXPECT_EQ(field_text(animation.frame_count), "1");
  EXPECT_EQ(animation.description, Descriptions{});
  EXPECT_TRUE(animation.objects.empty() && animation.camera_lines.empty() &&
              animation.light_lines.empty());
  EXPECT_EQ(animation.chart, chart);
  EXPECT_TRUE(animation.saved);

  const ObjectDocument object = new_object_document("CAR", chart);
  EXPECT_EQ(object.chart, chart);
  EXPECT_TRUE(object.parts.empty() && object.action_lines.empty());
  EXPECT_EQ(object.image, empty_object_image());
  EXPECT_EQ(object.image.width, 320);
  EXPECT_EQ(object.image.height, 200);
  EXPECT_EQ(object.positions.count, 0);
  // 192 bytes of description and four counts make 200; the empty image adds nothing, though it has
  // a width and a height.
  EXPECT_EQ(encode_object_file(object).size(), 200u + environment::color_chart_size);
  EXPECT_EQ(encode_frame_file(new_frame_document("E")).size(), 194u);
}

// A decode that must refuse the bytes and leave the document exactly as it was.
template <typename Document, typename Decode, typename Encode>
void expect_refused(const Bytes& bytes, Document document, Decode decode, Encode encode,
                    const std::string& reason, const std::string& label) {
  // document is this function's own copy, encoded before and after the attempt. Comparing the
  // encodings covers what a file holds, which leaves out the name.
  const Bytes before = encode(document);
  std::string error;
  EXPECT_FALSE(decode(bytes, document, error)) << label;
  EXPECT_NE(error.find(reason), std::string::npos) << label << ": " << error;
  EXPECT_EQ(encode(document), before) << label << ": the document changed";
}

void put_word(Bytes& bytes, std::size_t offset, int value) {
  bytes.at(offset) = static_cast<std::uint8_t>(value & 0xFF);
  bytes.at(offset + 1) = static_cast<std::uint8_t>(value >> 8);
}

TEST(DocumentFiles, ObjectFilesThatEndEarlyAreRefused) {
  const ObjectDocument sample = sample_object();
  const Bytes full = encode_object_file(sample);
  // The 4 are the two words ahead of the image data, its mark and its length.
  const std::size_t chart_end = full.size() - 4 - sample.image.data.size();
  for (std::size_t length = 0; length < full.size(); ++length) {
    const Bytes cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(length));
    // With two bytes after the chart the mark is complete, and from there on the missing length or
    // data makes the file one that ends early.
    if (length == chart_end || length == chart_end + 1) {
      // Nothing follows the chart but a byte: a file without an image.
      ObjectDocument read = sample;
      std::string error;
      EXPECT_TRUE(decode_object_file(cut, read, error)) << length << ": " << error;
      // read began as the sample, image included, so decoding has to clear it.
      EXPECT_TRUE(read.image.data.empty());
      continue;
    }
    expect_refused(cut, sample_object(), decode_object_file, encode_object_file, "the file ends in",
                   std::to_string(length) + " bytes");
  }
}

TEST(DocumentFiles, AnimationAndFrameFilesThatEndEarlyAreRefused) {
  const Bytes animation = encode_animation_file(sample_animation());
  // These files have no optional end, so each shorter length is refused, down to 0.
  for (std::size_t length = 0; length < animation.size(); ++length) {
    expect_refused(
        Bytes(animation.begin(), animation.begin() + static_cast<std::ptrdiff_t>(length)),
        sample_animation(), decode_animation_file, encode_animation_file, "the file ends in",
        std::to_string(length) + " bytes of the animation");
  }
  const Bytes frame = encode_frame_file(sample_frame());
  for (std::size_t length = 0; length < frame.size(); ++length) {
    expect_refused(Bytes(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(length)),
                   sample_frame(), decode_frame_file, encode_frame_file, "the file ends in",
                   std::to_string(length) + " bytes of the frame edit");
  }
}

TEST(DocumentFiles, CountsBeyondASectionAreRefused) {
  // Each case overwrites one word of a valid file. The raised counts claim more than the file
  // holds, yet the limit is the reason expected, so it has to be checked before the items are
  // read. 0xFFFF must read as 65535, not as -1.
  struct Case {
    std::size_t offset;
    int value;
    const char* reason;
  };
  // The sample object: the first part's name at 200, its line count at 232, its first line's
  // length at 234.
  const Case object_cases[] = {
      {192, 31, "31 object parts, at most 30"},
      {192, 0xFFFF, "65535 object parts, at most 30"},
      {194, 101, "101 action lines, at most 100"},
      {196, 31, "31 camera lines, at most 30"},
      {198, 31, "31 light lines, at most 30"},
      {232, 101, "101 lines in part 1, at most 100"},
      {234, 256, "a line of 256 characters in part 1"},
  };
  const Bytes object = encode_object_file(sample_object());
  for (const Case& c : object_cases) {
    Bytes bytes = object;
    put_word(bytes, c.offset, c.value);
    expect_refused(bytes, sample_object(), decode_object_file, encode_object_file, c.reason,
                   c.reason);
  }
  Bytes big_image = object;
  // The length word stands right before the last 6 bytes, at size - 8.
  put_word(big_image, big_image.size() - 6 - 2, 65501);
  // Supplies enough bytes for the length claimed, so that the limit refuses the image and not the
  // end of the file.
  big_image.resize(big_image.size() + 65501);
  expect_refused(big_image, sample_object(), decode_object_file, encode_object_file,
                 "an image of 65501 bytes, at most 65500", "image");

  // The sample animation: the first object's line count at 270, its first line at 272.
  const Case animation_cases[] = {
      {208, 31, "31 objects, at most 30"},
      {210, 31, "31 camera lines, at most 30"},
      {212, 40, "40 light lines, at most 30"},
      {270, 101, "101 lines in object 1, at most 100"},
      {272, 300, "a line of 300 characters in object 1"},
  };
  const Bytes animation = encode_animation_file(sample_animation());
  for (const Case& c : animation_cases) {
    Bytes bytes = animation;
    put_word(bytes, c.offset, c.value);
    expect_refused(bytes, sample_animation(), decode_animation_file, encode_animation_file,
                   c.reason, c.reason);
  }

  const Case frame_cases[] = {
      {192, 101, "101 frame detail lines, at most 100"},
      {194, 256, "a line of 256 characters in the frame details"},
  };
  const Bytes frame = encode_frame_file(sample_frame());
  for (const Case& c : frame_cases) {
    Bytes bytes = frame;
    put_word(bytes, c.offset, c.value);
    expect_refused(bytes, sample_frame(), decode_frame_file, encode_frame_file, c.reason, c.reason);
  }
}

TEST(DocumentFiles, WhatFollowsAnObjectFileIsIgnored) {
  const ObjectDocument sample = sample_object();
  Bytes without_image = encode_object_file(new_object_document("X", pattern_chart()));
  Bytes bytes = without_image;
  // The first word is 7, so neither it nor the three bytes after it are taken for an image.
  for (int b : {7, 0, 1, 2, 3}) bytes.push_back(static_cast<std::uint8_t>(b));  // not the mark 3
  // Starts full, so an empty result shows that decoding replaced the parts and the image.
  ObjectDocument read = sample;
  std::string error;
  ASSERT_TRUE(decode_object_file(bytes, read, error)) << error;
  EXPECT_TRUE(read.image.data.empty());
  EXPECT_TRUE(read.parts.empty());

  bytes = encode_object_file(sample);
  bytes.push_back(42);  // after the image
  ASSERT_TRUE(decode_object_file(bytes, read, error)) << error;
  EXPECT_EQ(read.image, sample.image);
}

TEST(DocumentFiles, EncoderKeepsToWhatAFileCanHold) {
  ObjectDocument d = new_object_document("BIG", {});
  // Five camera lines too many, then one group line too many and 300 characters where 255 fit: the
  // encoder drops the excess and reports nothing, while the decoder would refuse a file that held
  // it.
  d.camera_lines.assign(max_camera_lines + 5, "FOCUS 1");
  d.parts.assign(1, group("P", DetailText(max_group_lines + 1, std::string(300, 'A'))));
  ObjectDocument read = new_object_document("BIG", {});
  std::string error;
  ASSERT_TRUE(decode_object_file(encode_object_file(d), read, error)) << error;
  EXPECT_EQ(read.camera_lines.size(), max_camera_lines);
  EXPECT_EQ(read.parts[0].lines.size(), max_group_lines);
  EXPECT_EQ(read.parts[0].lines[0], std::string(max_line_length, 'A'));
}

TEST(DocumentFiles, FieldIntegers) {
  // Leading blanks and tabs are skipped, a sign is taken, and reading stops at the first character
  // that is no digit: "1.9" gives 1. Text without a number gives 0, so the result does not tell it
  // from a real 0.
  const std::pair<std::string_view, int> cases[] = {{"12", 12}, {"  -3x", -3}, {"+7", 7}, {"", 0},
                                                    {"abc", 0}, {"1.9", 1},    {"\t4", 4}};
  for (const auto& [text, value] : cases) EXPECT_EQ(field_integer(text), value) << text;
}

struct FilesOnDisk : ::testing::Test {
  fs::path directory;
  void SetUp() override {
    // The process id keeps parallel test processes apart; tests within one process run in turn,
    // and each clears the directory first.
    directory = fs::temp_directory_path() / ("korvand-documents-" + std::to_string(getpid()));
    fs::remove_all(directory);
    fs::create_directories(directory);
  }
  void TearDown() override { fs::remove_all(directory); }
};

TEST_F(FilesOnDisk, WrittenFilesReadBackAndHoldTheCodecsBytes) {
  const fs::path path = document_path(directory, "CAR", object_extension);
  EXPECT_EQ(path, directory / "CAR.WBJ");
  std::string error;
  ASSERT_TRUE(write_object_file(path, sample_object(), error)) << error;
  std::ifstream in(path, std::ios::binary);
  // The inner parentheses keep this from being parsed as the declaration of a function.
  // istreambuf_iterator takes each byte as it is, where istream_iterator would skip white space.
  const Bytes on_disk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(on_disk, encode_object_file(sample_object()));
  ObjectDocument read = new_object_document("CAR", {});
  ASSERT_TRUE(read_object_file(path, read, error)) << error;
  EXPECT_EQ(encode_object_file(read), on_disk);
}

TEST_F(FilesOnDisk, NamesMatchExistingFilesInAnyCaseAndMissingFilesAreNotRead) {
  std::ofstream(directory / "fly.wnm") << "x";
  // The file found keeps its own spelling, fly.wnm, instead of the upper case name built when no
  // file matches.
  EXPECT_EQ(document_path(directory, "FLY", animation_extension), directory / "fly.wnm");
  FrameDocument frame = sample_frame();
  std::string error;
  EXPECT_FALSE(read_frame_file(directory / "NONE.WVF", frame, error));
  EXPECT_EQ(error, "the file cannot be read");
  EXPECT_EQ(frame, sample_frame());
}

}  // namespace
}  // namespace korvand::documents
