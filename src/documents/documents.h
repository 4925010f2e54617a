#pragma once
// The documents of the three editors as plain values, and the bytes of their files, memory to
// memory (document_files.h reads and writes them on disk).
//
// Every number is 16-bit little-endian. A line is its length L (0 to 255) and L characters, no
// terminator. Text fields are stored as fixed-width fields, NUL-padded, exactly as held here.
// There is no signature or version: the extension tells the kind.
//
// .WBJ (object)                         .WNM (animation)
//   0    4 x 48  description lines        0    16      video file name
//   192  2       part count               16   4 x 48  description lines
//   194  2       action line count        208  2       object count
//   196  2       camera line count        210  2       camera line count
//   198  2       light line count         212  2       light line count
//   200  ...     parts: 32-byte name,     214  8       starting time text
//                2-byte count n, n lines  222  8       time increment text
//   ...          action, camera, light    230  8       number of frames text
//                lines                    238  ...     objects: 32-byte name, 2-byte count n,
//   ...  768     colour chart                          n action lines
//   ...  2+2+N   only with an image: 3,   ...          camera lines, light lines
//                size N, N bytes of the   ...  768     colour chart
//                image's line data
// .WVF (video frame edit)
//   0    4 x 48  description lines
//   192  2       frame detail line count
//   194  ...     the frame detail lines

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "environment/environment.h"
#include "environment/fields.h"
#include "render/geometry.h"
#include "video/video_format.h"

namespace korvand::documents {

// The longest detail line: the line editor's limit.
inline constexpr std::size_t max_line_length = 255;

// Section capacities.
inline constexpr std::size_t max_group_lines = 100;
inline constexpr std::size_t max_parts = 30;
inline constexpr std::size_t max_objects = 30;
inline constexpr std::size_t max_action_lines = 100;
inline constexpr std::size_t max_camera_lines = 30;
inline constexpr std::size_t max_light_lines = 30;
inline constexpr std::size_t max_frame_lines = 100;

inline constexpr std::size_t description_count = 4;

// Fixed-width text fields: NUL-terminated within their width. Whatever follows the terminator
// is kept, so that a file survives reading and writing byte for byte.
using NameField = std::array<char, 16>;         // file names, at most 8 characters
using DescriptionField = std::array<char, 48>;  // at most 46 characters
using GroupName = std::array<char, 32>;         // at most 31 characters
using TimeField = std::array<char, 8>;          // at most 7 characters
using Descriptions = std::array<DescriptionField, description_count>;

using environment::field_text;
using environment::set_field;

// The integer value of a text field: blanks skipped, a sign, the digits up to the first other
// character; 0 when there are none.
int field_integer(std::string_view text);

// A section of detail lines, each at most max_line_length characters; its capacity is the
// section's (above).
using DetailText = std::vector<std::string>;

// A named section: an object part, or in an animation an object file with its action details.
struct DetailGroup {
  GroupName name{};
  DetailText lines;  // at most max_group_lines

  bool operator==(const DetailGroup&) const = default;
};

// The divider of a group list: its name begins with "─" (code 196). It holds no lines, and
// compile, display and checks take the groups before the first divider only.
inline constexpr char divider_character = '\xC4';
inline bool is_divider(const DetailGroup& group) {
  return group.name[0] == divider_character;
}

struct ObjectDocument {
  NameField name{};  // the chosen name; not stored in the file
  Descriptions description{};
  std::vector<DetailGroup> parts;  // at most max_parts
  DetailText action_lines;         // at most max_action_lines
  DetailText camera_lines;         // at most max_camera_lines
  DetailText light_lines;          // at most max_light_lines
  environment::ColorChart chart{};
  render::PositionList positions;  // the parts' own list while drawing; never stored
  // The last display of the object as a full-screen frame; no data when there is none.
  video::VideoFrame image;
  bool saved = true;  // the document equals its file
};

struct AnimationDocument {
  NameField name{};
  NameField output_name{};  // the video file to make
  Descriptions description{};
  std::vector<DetailGroup> objects;  // at most max_objects
  DetailText camera_lines;           // at most max_camera_lines
  DetailText light_lines;            // at most max_light_lines
  TimeField start_time{};            // "Starting time", a real number as text
  TimeField time_increment{};        // "Time increment"
  TimeField frame_count{};           // "Number of frames", at most 4 digits
  environment::ColorChart chart{};
  bool saved = true;

  bool operator==(const AnimationDocument&) const = default;
};

struct FrameDocument {
  NameField name{};
  Descriptions description{};
  DetailText lines;  // at most max_frame_lines
  bool saved = true;

  bool operator==(const FrameDocument&) const = default;
};

// The image record of an object: the whole screen, no data.
video::VideoFrame empty_object_image();

// New documents, as opening a name without a file makes them: the name, a copy of the chart,
// everything else empty; an animation also names its video after itself and starts at time 0,
// increment 0, one frame.
ObjectDocument new_object_document(std::string_view name, const environment::ColorChart& chart);
AnimationDocument new_animation_document(std::string_view name,
                                         const environment::ColorChart& chart);
FrameDocument new_frame_document(std::string_view name);

// File bytes of a document. A document holds no more than its capacities and lines of at most
// max_line_length characters; beyond that the encoder writes only what the format can hold, so
// that what it writes can always be read back.
std::vector<std::uint8_t> encode_object_file(const ObjectDocument& document);
std::vector<std::uint8_t> encode_animation_file(const AnimationDocument& document);
std::vector<std::uint8_t> encode_frame_file(const FrameDocument& document);

// Reads file bytes into the document's stored fields (all but name, positions and saved). A
// file that ends early, announces more than a section holds or a line longer than a line can
// be is refused: false, error says why in a few words, and the document is left as it was.
// Bytes after what the file holds are ignored, as is an object file's trailing word other than
// the image mark.
bool decode_object_file(std::span<const std::uint8_t> bytes, ObjectDocument& document,
                        std::string& error);
bool decode_animation_file(std::span<const std::uint8_t> bytes, AnimationDocument& document,
                           std::string& error);
bool decode_frame_file(std::span<const std::uint8_t> bytes, FrameDocument& document,
                       std::string& error);

}  // namespace korvand::documents
