#pragma once
// The video code, memory to memory: a rectangle of the screen as coded rows, whole screens as key
// frames and as delta frames against the previous image, drawing them back, and the bytes of the
// .VDO file. File access is video_file.h; nothing here opens a file.
//
// Video file, little-endian throughout:
//   offset   0    2  version            2
//   offset   2   14  reserved           zero
//   offset  16  768  palette            256 x (red, green, blue), 0 to 63, as at creation
//   offset 784  ...  frame records      one after another to the end; no count is stored
//
// Frame record:
//   offset   0    2  x                  left column of the rectangle
//   offset   2    2  y                  top row
//   offset   4    2  width              pixels a row
//   offset   6    2  height             rows
//   offset   8    4  offset             screen byte of the top-left pixel; readers use this,
//                                       not x and y
//   offset  12    4  size               bytes of line data that follow
//   offset  16 size  line data          for each row, top first: a 2-byte count L and L bytes
//                                       of code words (L = 0: nothing to draw in the row)
//
// Code words, (first byte, second byte), from the row's left edge:
//   (n, 0)      literal  the n pixel bytes that follow are the next n pixels    n 2 to 255
//   (n, 255)    skip     the next n pixels keep what the screen shows           n 1 to 255
//   (v, c)      run      the next c pixels take colour v                        c 1 to 254
// The counts at the right are what the writers produce. A key frame holds no skips and sets
// every pixel of its rectangle; a delta frame only makes sense drawn over the frame before it.
// The first frame of a file is a key frame. Files hold full-screen frames (0, 0, 320, 200).

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/break_channel.h"
#include "render/screen.h"
#include "video/palette.h"

namespace korvand::video {

using render::Screen;

inline constexpr std::uint16_t file_version = 2;
inline constexpr std::size_t palette_offset = 16;
inline constexpr std::size_t palette_size = 768;
inline constexpr std::size_t file_header_size = palette_offset + palette_size;  // 784
inline constexpr std::size_t record_header_size = 16;
// The most line data a frame may hold, in memory and in a file.
inline constexpr std::size_t max_frame_data = 65500;

// A coded rectangle of the screen: a frame of a file, or a saved piece of the screen.
struct VideoFrame {
  std::int16_t x = 0;
  std::int16_t y = 0;
  std::int16_t width = 0;
  std::int16_t height = 0;
  std::uint16_t offset = 0;        // screen byte of the top-left pixel
  std::vector<std::uint8_t> data;  // line data, at most max_frame_data bytes; empty: nothing

  std::uint16_t size() const { return static_cast<std::uint16_t>(data.size()); }
  bool operator==(const VideoFrame&) const = default;
};

// Line code of count pixels at the start of source into out; returns the bytes written. The
// code's look-ahead reads on past the count pixels (the rest of the row, the next row) as far
// as source reaches, so that coding part of a row breaks literals where coding the whole row
// would; beyond source nothing equals anything. out must hold measure_line's result.
std::size_t encode_line(std::span<const std::uint8_t> source, std::size_t count, std::uint8_t* out);
// The bytes encode_line would write.
std::size_t measure_line(std::span<const std::uint8_t> source, std::size_t count);
// Bytes that a coded row of width pixels can take at most: every code word covers a pixel or
// more, and a literal of n pixels takes n + 2 bytes.
constexpr std::size_t max_row_code(std::size_t width) {
  return 2 * width;
}

// One 320-pixel row of current coded against the same row of previous; both spans run from the
// row's first pixel to the end of their images, and past the last row everything counts as
// unchanged. Unchanged pixels that end the row are not coded. Returns the bytes written (at most
// max_row_code(320)); 0 for an unchanged row.
std::size_t encode_delta_line(std::span<const std::uint8_t> current,
                              std::span<const std::uint8_t> previous, std::uint8_t* out);

// Sets the rectangle's fields (offset x + 320 * y, no data) and, unless width or height is 0,
// codes its rows from the screen. The data stay empty, with a code raised, when the rectangle
// does not lie inside the screen or would code to more than max_frame_data bytes (22), or when
// memory runs out (21).
void encode_rect(VideoFrame& frame, const Screen& screen, int x, int y, int width, int height,
                 platform::BreakChannel& channel);
VideoFrame save_rect(const Screen& screen, int x, int y, int width, int height,
                     platform::BreakChannel& channel);
// Draws the saved piece back and empties it, so that a second restore does nothing.
void restore_rect(Screen& screen, VideoFrame& frame);

// Drawing stays inside the screen and inside the frame's data whatever the codes say: pixels
// past the rectangle's width or the screen's end are dropped, a row or literal that runs past
// the data ends where the data end. Colour 0 is an ordinary colour.
void draw_video_frame(Screen& screen, const VideoFrame& frame);
// As draw_video_frame, but colour 0 leaves the screen as it is.
void overlay_video_frame(Screen& screen, const VideoFrame& frame);

// The whole screen as a key frame; no data (and a raised code) as encode_rect.
VideoFrame encode_key_frame(const Screen& screen, platform::BreakChannel& channel);
// The whole screen coded against previous. A delta that would exceed max_frame_data bytes (a
// busy picture over a very different one) is coded as a key frame instead, which draws the same
// over any picture; when that is too large as well, no data and code 22.
VideoFrame encode_delta_frame(const Screen& screen, const Screen& previous,
                              platform::BreakChannel& channel);

// True when the frame can be drawn as its writer meant it: the rectangle lies inside the screen
// (offset's column + width <= 320, last row inside), the data hold exactly height rows, and
// every row's codes lie inside its count and cover at most width pixels.
bool frame_is_sound(const VideoFrame& frame);

// File bytes.
std::array<std::uint8_t, file_header_size> encode_file_header(const Palette& palette);
std::uint16_t decode_version(std::span<const std::uint8_t, 2> bytes);
// Components above 63 keep their low six bits, as the colour registers would.
Palette decode_palette(std::span<const std::uint8_t, palette_size> bytes);

struct RecordHeader {
  std::int16_t x = 0;
  std::int16_t y = 0;
  std::int16_t width = 0;
  std::int16_t height = 0;
  std::uint32_t offset = 0;
  std::uint32_t size = 0;
};
std::array<std::uint8_t, record_header_size> encode_record_header(const VideoFrame& frame);
RecordHeader decode_record_header(std::span<const std::uint8_t, record_header_size> bytes);
// The frame a record describes, taking its line data; nothing when the size exceeds
// max_frame_data, the offset does not fit 16 bits or the frame is not sound.
std::optional<VideoFrame> decode_frame(const RecordHeader& header, std::vector<std::uint8_t> data);

}  // namespace korvand::video
