/*
 * Turns rectangles of the screen into rows of two-byte code words and back, and packs the video
 * file's headers into bytes. Encoding goes row by row through code_line, which makes runs and
 * literals; a delta row first sets skips for unchanged pixels and gives the segments between them
 * to the same coder. Drawing walks the same words and clips as it goes, while frame_is_sound tests
 * them strictly before decode_frame returns a frame. Nothing is kept between calls: results travel
 * in a VideoFrame, and a frame that cannot be encoded has empty data and a code raised on the
 * channel.
 */
#include "video/video_format.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

namespace korvand::video {
namespace {

constexpr std::size_t row_pixels = render::screen_width;
constexpr std::size_t screen_bytes = render::screen_size;
// The second byte of a code word tells its kind. With 0 and 255 taken, a run's count has only 1 to
// 254 left, which is why max_run is one less than the other two limits.
constexpr std::uint8_t literal_mark = 0;
constexpr std::uint8_t skip_mark = 255;
constexpr std::size_t max_run = 254;
constexpr std::size_t max_literal = 255;
constexpr std::size_t max_skip = 255;

// The look-ahead's view of the source: a pixel beyond it equals nothing, not even another one
// beyond it, because the pixel compared with it always lies inside.
int pixel_at(std::span<const std::uint8_t> source, std::size_t i) {
  // Returning int gives -1 a value that no pixel has, since pixels are 0 to 255.
  return i < source.size() ? source[i] : -1;
}

// Eight pixels at once where the byte order allows it; the code is the same either way.
constexpr bool by_words = std::endian::native == std::endian::little;
// Multiplying a byte by this repeats it in all eight places; shifted left by 7 it selects the top
// bit of each byte.
constexpr std::uint64_t every_byte = 0x0101010101010101u;

std::uint64_t word_at(const std::uint8_t* p) {
  std::uint64_t word = 0;
  // memcpy may load from any address, while reading through a cast pointer would need alignment.
  std::memcpy(&word, p, sizeof word);
  return word;
}

// The byte index of the lowest zero byte of x, which is not 0.
std::size_t lowest_zero_byte(std::uint64_t x) {
  // Subtracting 1 from a zero byte sets its top bit, but the borrow can also mark a byte of value
  // 1 just above, so only the lowest mark counts. With bytes 5, 0, 1 from the lowest up, bytes 1
  // and 2 are marked, countr_zero gives 15 and 15 / 8 is 1.
  const std::uint64_t zeros = (x - every_byte) & ~x & (every_byte << 7);
  return static_cast<std::size_t>(std::countr_zero(zeros)) / 8;
}

// How many of the limit pixels from pos have colour v.
std::size_t same_colour(std::span<const std::uint8_t> source, std::size_t pos, std::size_t limit,
                        std::uint8_t v) {
  // The caller must keep pos + limit within source, as the reads below test only limit.
  const std::uint8_t* p = source.data() + pos;
  std::size_t n = 0;
  if constexpr (by_words) {
    const std::uint64_t pattern = v * every_byte;
    for (; n + 8 <= limit; n += 8) {
      // In little-endian order the first pixel is the lowest byte, so the lowest set bit of the
      // XOR lies in the first pixel that differs. If that is bit 18, pixels 0 and 1 match and the
      // result is n + 2.
      if (const std::uint64_t x = word_at(p + n) ^ pattern; x != 0) {
        return n + static_cast<std::size_t>(std::countr_zero(x)) / 8;
      }
    }
  }
  while (n < limit && p[n] == v) ++n;
  return n;
}

// How many of the limit pixels from pos come before the first three equal ones.
std::size_t before_three_equal(std::span<const std::uint8_t> source, std::size_t pos,
                               std::size_t limit) {
  std::size_t n = 0;
  if constexpr (by_words) {
    const std::uint8_t* p = source.data() + pos;
    // The third load starts at n + 2 and takes eight bytes, so ten bytes of source must remain
    // from n on. Look-ahead may pass limit but not source; the loop below handles what is left.
    for (; n + 8 <= limit && pos + n + 10 <= source.size(); n += 8) {
      const std::uint64_t a = word_at(p + n), b = word_at(p + n + 1), c = word_at(p + n + 2);
      // A byte of x is zero only where a pixel equals both of the two that follow it.
      if (const std::uint64_t x = (a ^ b) | (b ^ c); (x - every_byte) & ~x & (every_byte << 7)) {
        return n + lowest_zero_byte(x);
      }
    }
  }
  for (; n < limit; ++n) {
    const std::size_t i = pos + n;
    if (pixel_at(source, i) == pixel_at(source, i + 1) &&
        pixel_at(source, i + 1) == pixel_at(source, i + 2)) {
      break;
    }
  }
  return n;
}

// One algorithm for coding and measuring, so that the measured size is the coded size: a run as
// long as the colour lasts (up to max_run), else a literal up to the next three equal pixels.
template <bool writes>
std::size_t code_line(std::span<const std::uint8_t> source, std::size_t count, std::uint8_t* out) {
  // Pixels 7 7 7 1 2 3 3 3 become the run (7, 3), the literal (2, 0) 1 2 and the run (3, 3), eight
  // bytes in all. Each pass takes at least one pixel, and pos + count stays within source because
  // both callers clamp count.
  std::size_t pos = 0, written = 0;
  while (count > 0) {
    const std::uint8_t v = source[pos++];
    --count;
    // The pixel v is already taken, so at most 253 may join it; more + 1 then stays within 254 and
    // cannot be mistaken for the skip mark.
    const std::size_t more = same_colour(source, pos, std::min(count, max_run - 1), v);
    pos += more;
    count -= more;
    // A literal starts only when the next two pixels differ, so before_three_equal returns at
    // least 1 and a literal holds two pixels or more. In 1 2 2 the first pixel becomes a run of 1
    // and the pair a run of its own.
    if (more == 0 && count > 0 && pixel_at(source, pos) != pixel_at(source, pos + 1)) {
      const std::size_t n = before_three_equal(source, pos, std::min(count, max_literal - 1));
      if constexpr (writes) {
        // n is at most 254, so the count still fits the byte with v included.
        out[written] = static_cast<std::uint8_t>(n + 1);
        out[written + 1] = literal_mark;
        out[written + 2] = v;
        std::memcpy(out + written + 3, source.data() + pos, n);
      }
      written += 3 + n;
      pos += n;
      count -= n;
    } else {
      if constexpr (writes) {
        out[written] = v;
        out[written + 1] = static_cast<std::uint8_t>(more + 1);
      }
      written += 2;
    }
  }
  return written;
}

// Keeps the low 16 bits only. Row counts stay far below that, as 320 pixels code to 640 bytes at
// most.
void put16(std::uint8_t* out, std::size_t value) {
  out[0] = static_cast<std::uint8_t>(value & 0xFF);
  out[1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

void put32(std::uint8_t* out, std::uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out + 2, value >> 16);
}

std::uint16_t get16(const std::uint8_t* in) {
  return static_cast<std::uint16_t>(in[0] | (in[1] << 8));
}

std::uint32_t get32(const std::uint8_t* in) {
  // The high half is widened to unsigned before the shift, which keeps the arithmetic out of
  // signed int.
  return get16(in) | (static_cast<std::uint32_t>(get16(in + 2)) << 16);
}

// A rectangle may touch the border, and a size of 0 passes: x 300 with width 20 ends at 320 and is
// inside.
bool rect_inside_screen(int x, int y, int width, int height) {
  return x >= 0 && y >= 0 && width >= 0 && height >= 0 && x + width <= render::screen_width &&
         y + height <= render::screen_height;
}

// The span runs to the end of the image, not of the row, which gives the coder its look-ahead into
// the next row.
std::span<const std::uint8_t> from(const Screen& screen, std::size_t offset) {
  return std::span<const std::uint8_t>(screen).subspan(offset);
}

// Line data of an exact size, or nothing with the code raised.
std::optional<std::vector<std::uint8_t>> allocate(std::size_t size, platform::BreakChannel& channel,
                                                  int code = platform::error_code::out_of_memory) {
  try {
    return std::vector<std::uint8_t>(size);
  } catch (const std::bad_alloc&) {
    channel.raise(code);
    return std::nullopt;
  }
}

// Drawing. Each code word is one block copy, fill or move; only the clipping against the
// row's room (the rectangle's width, the screen's end) is computed per word.
template <bool transparent>
void draw_codes(Screen& screen, const VideoFrame& frame) {
  // This is also where a frame whose encoding failed ends up: its data are empty, so it draws
  // nothing.
  if (frame.data.empty() || frame.width <= 0 || frame.height <= 0) return;
  const std::uint8_t* p = frame.data.data();
  const std::uint8_t* const end = p + frame.data.size();
  const auto width = static_cast<std::size_t>(frame.width);
  std::size_t row_start = frame.offset;
  for (int row = 0; row < frame.height && row_start < screen_bytes; ++row) {
    if (end - p < 2) return;
    // The stored count is cut to the bytes present, so a last row with missing data is drawn as
    // far as it goes.
    const std::size_t length =
        std::min<std::size_t>(get16(p), static_cast<std::size_t>(end - p - 2));
    p += 2;
    const std::uint8_t* const row_end = p + length;
    // The loop condition keeps row_start below screen_bytes, so this subtraction cannot wrap.
    const std::size_t room = std::min(width, screen_bytes - row_start);
    std::uint8_t* const out = screen.data() + row_start;
    std::size_t pos = 0;
    while (row_end - p >= 2) {
      const std::size_t first = p[0], second = p[1];
      p += 2;
      // pos goes on counting past room when the codes cover too much, hence the test before the
      // subtraction. Later words are still read but draw nothing.
      const std::size_t left = pos < room ? room - pos : 0;
      if (second == literal_mark) {
        const std::size_t n = std::min(first, static_cast<std::size_t>(row_end - p));
        const std::size_t shown = std::min(n, left);
        if constexpr (transparent) {
          for (std::size_t i = 0; i < shown; ++i) {
            if (p[i] != 0) out[pos + i] = p[i];
          }
        } else if (shown > 0) {
          std::memcpy(out + pos, p, shown);
        }
        // Moves by all n bytes, not just those shown, or clipped pixels would be read as code
        // words.
        p += n;
        pos += n;
      } else if (second == skip_mark) {
        pos += first;
      } else {
        const std::size_t shown = std::min(second, left);
        // With transparency a run of colour 0 draws nothing but still moves pos, just like a skip.
        if (shown > 0 && (!transparent || first != 0)) {
          std::memset(out + pos, static_cast<int>(first), shown);
        }
        pos += second;
      }
    }
    // The next row starts where the count says, so an odd byte left at the end of this one does
    // not shift the rest.
    p = row_end;
    row_start += row_pixels;
  }
}

// Pixels the codes of one row cover, or nothing when a code runs past the row's count.
std::optional<std::size_t> row_coverage(const std::uint8_t* p, const std::uint8_t* row_end) {
  std::size_t pixels = 0;
  while (p < row_end) {
    if (row_end - p < 2) return std::nullopt;
    const std::size_t first = p[0], second = p[1];
    p += 2;
    if (second == literal_mark) {
      if (static_cast<std::size_t>(row_end - p) < first) return std::nullopt;
      p += first;
    }
    // A literal or a skip has its pixel count in the first byte, a run in the second.
    pixels += second == literal_mark || second == skip_mark ? first : second;
  }
  return pixels;
}

}  // namespace

std::size_t encode_line(std::span<const std::uint8_t> source, std::size_t count,
                        std::uint8_t* out) {
  // This clamp lets code_line read the source without a bounds test for each pixel; an empty
  // source gives 0.
  return code_line<true>(source, std::min(count, source.size()), out);
}

std::size_t measure_line(std::span<const std::uint8_t> source, std::size_t count) {
  return code_line<false>(source, std::min(count, source.size()), nullptr);
}

std::size_t encode_delta_line(std::span<const std::uint8_t> current,
                              std::span<const std::uint8_t> previous, std::uint8_t* out) {
  const auto changed = [&](std::size_t i) {
    return i < current.size() && i < previous.size() && current[i] != previous[i];
  };
  const std::size_t row = std::min({row_pixels, current.size(), previous.size()});
  // Unchanged pixels that end the row are never coded, however many skips they would take.
  std::size_t coded_end = row;
  while (coded_end > 0 && !changed(coded_end - 1)) --coded_end;
  // If three pixels are unchanged, the next two turn to colour 9 and the rest of the image is
  // unchanged in another colour, the row codes to (3, 255) and (9, 2).
  std::size_t i = 0, written = 0;
  while (i < row) {
    if (!changed(i)) {
      if (i >= coded_end) break;
      // i lies before coded_end, so a changed pixel must follow and stops the loop at the latest.
      // A stretch of 300 unchanged pixels gives (255, 255) and then (45, 255).
      std::size_t unchanged = 0;
      while (!changed(i) && unchanged < max_skip) {
        ++i;
        ++unchanged;
      }
      out[written++] = static_cast<std::uint8_t>(unchanged);
      out[written++] = skip_mark;
      continue;
    }
    const std::size_t start = i;
    // The segment begins at a changed pixel, so its length is at least 1. A lone unchanged pixel
    // between changed ones stays in it. If pixels 0, 1 and 10 turn to 5 and pixels 2 to 9 already
    // are 5, the run carries through and codes to (5, 11): two bytes where run, skip and run would
    // take six.
    std::size_t length = 0, repeats = 0;
    while (i < row) {
      const bool repeat = length > 0 && current[i] == current[i - 1];
      // Two unchanged pixels end the segment, unless a run of one colour carries through them.
      if (!changed(i) && !changed(i + 1) && !(repeat && repeats < max_run)) break;
      repeats = repeat ? repeats + 1 : 0;
      ++length;
      ++i;
    }
    // The span reaches past the segment for the look-ahead, while length limits what is coded.
    written += encode_line(current.subspan(start), length, out + written);
  }
  return written;
}

void encode_rect(VideoFrame& frame, const Screen& screen, int x, int y, int width, int height,
                 platform::BreakChannel& channel) {
  frame.x = static_cast<std::int16_t>(x);
  frame.y = static_cast<std::int16_t>(y);
  frame.width = static_cast<std::int16_t>(width);
  frame.height = static_cast<std::int16_t>(height);
  frame.offset = static_cast<std::uint16_t>(x + render::screen_width * y);
  // Cleared before the checks, so a refused rectangle never keeps the data of an earlier one.
  frame.data.clear();
  if (!rect_inside_screen(x, y, width, height)) {
    channel.raise(platform::error_code::frame_error);
    return;
  }
  if (width == 0 || height == 0) return;
  const auto row_start = [&](int row) {
    return static_cast<std::size_t>(x + render::screen_width * (y + row));
  };
  const auto count = static_cast<std::size_t>(width);
  // One pass: the rows are coded into room for the largest rows until they pass the limit.
  const std::size_t row_room = 2 + max_row_code(count);
  // The limit is tested after each row, so a row starts with at most 65500 bytes used and room for
  // one more row is enough. For the whole screen that means 65500 + 642 bytes instead of 200 x 642
  // = 128400.
  auto data = allocate(
      std::min(static_cast<std::size_t>(height) * row_room, max_frame_data + row_room), channel);
  if (!data) return;
  std::uint8_t* const start = data->data();
  std::uint8_t* out = start;
  for (int row = 0; row < height; ++row) {
    // Two bytes are left free for the count, which is known only once the row is coded.
    const std::size_t length = encode_line(from(screen, row_start(row)), count, out + 2);
    put16(out, length);
    out += 2 + length;
    if (static_cast<std::size_t>(out - start) > max_frame_data) {
      channel.raise(platform::error_code::frame_error);
      return;
    }
  }
  data->resize(static_cast<std::size_t>(out - start));
  data->shrink_to_fit();
  // Only a complete frame is moved in; the returns above leave the data empty.
  frame.data = std::move(*data);
}

VideoFrame save_rect(const Screen& screen, int x, int y, int width, int height,
                     platform::BreakChannel& channel) {
  VideoFrame frame;
  encode_rect(frame, screen, x, y, width, height, channel);
  return frame;
}

void restore_rect(Screen& screen, VideoFrame& frame) {
  draw_video_frame(screen, frame);
  // Resets the position and size along with the data.
  frame = VideoFrame{};
}

void draw_video_frame(Screen& screen, const VideoFrame& frame) {
  draw_codes<false>(screen, frame);
}

void overlay_video_frame(Screen& screen, const VideoFrame& frame) {
  draw_codes<true>(screen, frame);
}

VideoFrame encode_key_frame(const Screen& screen, platform::BreakChannel& channel) {
  return save_rect(screen, 0, 0, render::screen_width, render::screen_height, channel);
}

VideoFrame encode_delta_frame(const Screen& screen, const Screen& previous,
                              platform::BreakChannel& channel) {
  constexpr std::size_t rows = render::screen_height;
  // Each row gets its worst-case room here, so the loop needs no limit test and the total is
  // judged once at the end.
  auto buffer =
      allocate(rows * (2 + max_row_code(row_pixels)), channel, platform::error_code::no_memory);
  // The fields still describe the whole screen, but with empty data the frame draws nothing.
  if (!buffer) return VideoFrame{0, 0, render::screen_width, render::screen_height, 0, {}};
  std::uint8_t* out = buffer->data();
  // An unchanged row still stores its count of 0, so a screen equal to previous gives 400 bytes,
  // not empty data.
  for (std::size_t row = 0; row < rows; ++row) {
    const std::size_t start = row * row_pixels;
    const std::size_t length =
        encode_delta_line(from(screen, start), from(previous, start), out + 2);
    put16(out, length);
    out += 2 + length;
  }
  const auto total = static_cast<std::size_t>(out - buffer->data());
  if (total > max_frame_data) return encode_key_frame(screen, channel);
  buffer->resize(total);
  buffer->shrink_to_fit();
  return VideoFrame{0, 0, render::screen_width, render::screen_height, 0, std::move(*buffer)};
}

bool frame_is_sound(const VideoFrame& frame) {
  if (frame.data.empty()) return true;
  // Refusing a height of 0 here also keeps height - 1 below from going negative. A width of 0
  // passes, and its rows must then cover no pixels.
  if (frame.width < 0 || frame.height <= 0) return false;
  const auto width = static_cast<std::size_t>(frame.width);
  const std::size_t last_row =
      frame.offset + row_pixels * static_cast<std::size_t>(frame.height - 1);
  // The column test stops a row from wrapping onto the next one: offset 300 with width 30 would
  // end at column 330.
  if (frame.offset % row_pixels + width > row_pixels || last_row + width > screen_bytes) {
    return false;
  }
  const std::uint8_t* p = frame.data.data();
  const std::uint8_t* const end = p + frame.data.size();
  for (int row = 0; row < frame.height; ++row) {
    if (end - p < 2) return false;
    const std::size_t length = get16(p);
    p += 2;
    if (static_cast<std::size_t>(end - p) < length) return false;
    const auto pixels = row_coverage(p, p + length);
    // Covering less than the width is allowed, since delta rows may leave out their unchanged end.
    if (!pixels || *pixels > width) return false;
    p += length;
  }
  // Bytes left over after the last row make the frame unsound.
  return p == end;
}

std::array<std::uint8_t, file_header_size> encode_file_header(const Palette& palette) {
  // Starting from zeros is what fills the reserved bytes 2 to 15.
  std::array<std::uint8_t, file_header_size> bytes{};
  put16(bytes.data(), file_version);
  std::uint8_t* out = bytes.data() + palette_offset;
  for (const platform::Rgb6& entry : palette) {
    *out++ = entry.red;
    *out++ = entry.green;
    *out++ = entry.blue;
  }
  return bytes;
}

std::uint16_t decode_version(std::span<const std::uint8_t, 2> bytes) {
  return get16(bytes.data());
}

Palette decode_palette(std::span<const std::uint8_t, palette_size> bytes) {
  Palette palette;
  const std::uint8_t* in = bytes.data();
  for (platform::Rgb6& entry : palette) {
    // The mask holds each component within 0 to 63 whatever the bytes contain; 200 becomes 8.
    entry = {static_cast<std::uint8_t>(in[0] & 63), static_cast<std::uint8_t>(in[1] & 63),
             static_cast<std::uint8_t>(in[2] & 63)};
    in += 3;
  }
  return palette;
}

std::array<std::uint8_t, record_header_size> encode_record_header(const VideoFrame& frame) {
  std::array<std::uint8_t, record_header_size> bytes{};
  // The signed fields keep their bit pattern, so -1 is stored as FF FF and the casts in
  // decode_record_header bring it back.
  put16(bytes.data(), static_cast<std::uint16_t>(frame.x));
  put16(bytes.data() + 2, static_cast<std::uint16_t>(frame.y));
  put16(bytes.data() + 4, static_cast<std::uint16_t>(frame.width));
  put16(bytes.data() + 6, static_cast<std::uint16_t>(frame.height));
  put32(bytes.data() + 8, frame.offset);
  put32(bytes.data() + 12, static_cast<std::uint32_t>(frame.data.size()));
  return bytes;
}

RecordHeader decode_record_header(std::span<const std::uint8_t, record_header_size> bytes) {
  const std::uint8_t* in = bytes.data();
  // The values must follow the order of RecordHeader's fields. They are not checked until
  // decode_frame.
  return {static_cast<std::int16_t>(get16(in)),
          static_cast<std::int16_t>(get16(in + 2)),
          static_cast<std::int16_t>(get16(in + 4)),
          static_cast<std::int16_t>(get16(in + 6)),
          get32(in + 8),
          get32(in + 12)};
}

std::optional<VideoFrame> decode_frame(const RecordHeader& header, std::vector<std::uint8_t> data) {
  // The offset is tested before it is narrowed, since 65536 would otherwise turn into 0.
  if (header.size > max_frame_data || data.size() != header.size || header.offset > 0xFFFF) {
    return std::nullopt;
  }
  VideoFrame frame{header.x,
                   header.y,
                   header.width,
                   header.height,
                   static_cast<std::uint16_t>(header.offset),
                   std::move(data)};
  if (!frame_is_sound(frame)) return std::nullopt;
  return frame;
}

}  // namespace korvand::video
