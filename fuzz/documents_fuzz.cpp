// Arbitrary bytes as an object, an animation and a frame edit file. A file that reads must code
// back to the bytes it was read from (a prefix of them: whatever follows is ignored), and those
// bytes must read to the same document again. A file that does not read must leave the document
// as it was and say why.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "documents/documents.h"

namespace {

namespace documents = korvand::documents;
using Bytes = std::vector<std::uint8_t>;

// std::abort ends the process in any build, where assert would vanish under NDEBUG, so a broken
// property surfaces as a crash on the input that caused it.
void check(bool condition) {
  if (!condition) std::abort();
}

// The size test comes first because std::equal walks the whole of coded and would run past the end
// of a shorter file. With coded {1, 2}, the file {1, 2, 3} passes and the file {1} is refused
// before a byte is compared.
bool is_prefix(const Bytes& coded, std::span<const std::uint8_t> file) {
  return coded.size() <= file.size() && std::equal(coded.begin(), coded.end(), file.begin());
}

// What a document can hold, as its decoder promises.
void check_lines(const documents::DetailText& lines, std::size_t capacity) {
  check(lines.size() <= capacity);
  for (const std::string& line : lines) check(line.size() <= documents::max_line_length);
}
// The capacity limits the number of groups; the lines inside a group have their own limit,
// max_group_lines.
void check_groups(const std::vector<documents::DetailGroup>& groups, std::size_t capacity) {
  check(groups.size() <= capacity);
  for (const auto& group : groups) check_lines(group.lines, documents::max_group_lines);
}

// A document no file gives: a failed read must leave every field of it alone.
documents::ObjectDocument marked_object() {
  // The values set here differ from those of a new document, so a decoder that clears or half
  // fills its output before failing is caught by the comparison with the mark.
  documents::ObjectDocument document = documents::new_object_document("MARK", {});
  documents::set_field(document.description[0], "kept");
  document.parts.push_back({{'P'}, {"LINE"}});
  document.action_lines = {"A"};
  document.chart[5] = {1, 2, 3};
  document.image.data = {9, 9};
  return document;
}
documents::AnimationDocument marked_animation() {
  documents::AnimationDocument document = documents::new_animation_document("MARK", {});
  documents::set_field(document.description[1], "kept");
  document.objects.push_back({{'O'}, {"A"}});
  document.light_lines = {"L"};
  return document;
}
documents::FrameDocument marked_frame() {
  documents::FrameDocument document = documents::new_frame_document("MARK");
  document.lines = {"CLS"};
  return document;
}

void fuzz_object(std::span<const std::uint8_t> bytes) {
  const documents::ObjectDocument mark = marked_object();
  documents::ObjectDocument document = mark;
  std::string error;
  if (!documents::decode_object_file(bytes, document, error)) {
    check(!error.empty());
    // The contents are compared through their encoding, so a difference counts only if it changes
    // the coded bytes. The name and the saved flag are therefore checked separately.
    check(documents::encode_object_file(document) == documents::encode_object_file(mark));
    check(document.name == mark.name && document.saved == mark.saved);
    return;
  }
  // A successful read must not touch the name either: it still has to be the one the mark set.
  check(document.name == mark.name);
  check_groups(document.parts, documents::max_parts);
  check_lines(document.action_lines, documents::max_action_lines);
  check_lines(document.camera_lines, documents::max_camera_lines);
  check_lines(document.light_lines, documents::max_light_lines);
  check(document.image.data.size() <= korvand::video::max_frame_data);

  const Bytes coded = documents::encode_object_file(document);
  // Bytes after the document do not survive: if a 100-byte file holds a document of 80 bytes,
  // coded must be exactly those first 80.
  check(is_prefix(coded, bytes));
  // This one starts empty, not as a copy of the mark, so content that decoding failed to set
  // cannot match by being there beforehand. Its name then differs from the document's, which is
  // why the fields are compared one by one below.
  documents::ObjectDocument again;
  check(documents::decode_object_file(coded, again, error));
  check(again.description == document.description && again.parts == document.parts &&
        again.action_lines == document.action_lines &&
        again.camera_lines == document.camera_lines && again.light_lines == document.light_lines &&
        again.chart == document.chart && again.image == document.image);
  // Coding the second document covers whatever reaches the file but is missing from the field
  // comparison above.
  check(documents::encode_object_file(again) == coded);
}

void fuzz_animation(std::span<const std::uint8_t> bytes) {
  const documents::AnimationDocument mark = marked_animation();
  documents::AnimationDocument document = mark;
  std::string error;
  if (!documents::decode_animation_file(bytes, document, error)) {
    // Here the whole document is compared with ==, which takes in the name and the saved flag as
    // well as the contents.
    check(!error.empty() && document == mark);
    return;
  }
  check(document.name == mark.name && document.saved == mark.saved);
  check_groups(document.objects, documents::max_objects);
  check_lines(document.camera_lines, documents::max_camera_lines);
  check_lines(document.light_lines, documents::max_light_lines);

  const Bytes coded = documents::encode_animation_file(document);
  check(is_prefix(coded, bytes));
  // Starting from the mark gives again the same name and saved flag as document, which decoding
  // leaves alone. The comparison of whole documents below needs them equal.
  documents::AnimationDocument again = mark;
  check(documents::decode_animation_file(coded, again, error) && again == document);
}

void fuzz_frame(std::span<const std::uint8_t> bytes) {
  const documents::FrameDocument mark = marked_frame();
  documents::FrameDocument document = mark;
  std::string error;
  if (!documents::decode_frame_file(bytes, document, error)) {
    check(!error.empty() && document == mark);
    return;
  }
  check(document.name == mark.name && document.saved == mark.saved);
  check_lines(document.lines, documents::max_frame_lines);

  const Bytes coded = documents::encode_frame_file(document);
  check(is_prefix(coded, bytes));
  documents::FrameDocument again = mark;
  // The decode must stay on the left of &&: again is worth comparing only once it has been filled.
  check(documents::decode_frame_file(coded, again, error) && again == document);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  // The same bytes go to all three decoders, since nothing in the input selects a kind. Each
  // function builds its own documents, so their order does not matter.
  fuzz_object(bytes);
  fuzz_animation(bytes);
  fuzz_frame(bytes);
  return 0;
}
