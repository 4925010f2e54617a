// Arbitrary bytes as a frame record, as a video file and as pictures. Drawing must stay inside
// the screen and the data (the sanitizers watch every access), a frame found sound must draw
// inside its rectangle only, the file readers must agree with one another, and any picture must
// come back unchanged from its line code and from its delta code.

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "video/playback.h"
#include "video/video_file.h"
#include "video/video_format.h"

namespace {

namespace video = korvand::video;
using video::Screen;

void check(bool condition) {
  if (!condition) std::abort();
}

struct Channel : korvand::platform::BreakChannel {
  std::optional<int> code;
  void raise(int c) override {
    if (!code) code = c;
  }
  bool key_waiting() override { return code.has_value(); }
};

// Each screen on the heap of its own, so that a stray write is an overflow the sanitizer sees.
std::unique_ptr<Screen> screen_of(std::uint8_t fill) {
  auto screen = std::make_unique<Screen>();
  screen->fill(fill);
  return screen;
}

void fuzz_frame(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < video::record_header_size) return;
  const video::RecordHeader header =
      video::decode_record_header(bytes.first<video::record_header_size>());
  const auto rest = bytes.subspan(video::record_header_size);
  const std::vector<std::uint8_t> data(rest.begin(), rest.end());
  // Drawn as it stands, whatever it says.
  const video::VideoFrame raw{
      header.x, header.y, header.width, header.height, static_cast<std::uint16_t>(header.offset),
      data};
  auto screen = screen_of(0x5A);
  video::draw_video_frame(*screen, raw);
  video::overlay_video_frame(*screen, raw);

  // A sound frame changes nothing outside its rectangle.
  video::RecordHeader sized = header;
  sized.size = static_cast<std::uint32_t>(data.size());
  const auto frame = video::decode_frame(sized, data);
  if (!frame) return;
  check(video::frame_is_sound(*frame));
  auto drawn = screen_of(0xA5);
  video::draw_video_frame(*drawn, *frame);
  const auto untouched = screen_of(0xA5);
  const std::size_t first = frame->offset;
  const std::size_t end = first + 320 * static_cast<std::size_t>(frame->height);
  const auto width = static_cast<std::size_t>(frame->width);
  const std::size_t size = drawn->size();
  const auto same = [&](std::size_t from, std::size_t to) {
    from = std::min(from, size);
    to = std::min(to, size);
    return to <= from ||
           std::memcmp(drawn->data() + from, untouched->data() + from, to - from) == 0;
  };
  if (frame->data.empty()) {
    check(same(0, size));
    return;
  }
  check(same(0, first) && same(end, size));
  for (std::size_t row = first; row < end; row += 320) check(same(row + width, row + 320));
}

void fuzz_file(std::span<const std::uint8_t> bytes) {
  static const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                            ("korvand-fuzz-" + std::to_string(getpid()) + ".VDO");
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
  std::uint32_t total = 0;
  const int count = video::probe_video(path, total);
  Channel palette_channel;
  video::Palette palette{};
  const int has_palette = video::read_video_palette(palette, path, palette_channel);
  check(!palette_channel.code);
  check((has_palette == 1) ==
        (bytes.size() >= video::file_header_size && bytes[0] == 2 && bytes[1] == 0));
  if (count == video::probe_wrong_version) check(has_palette == 0);

  // Every frame the probe counted has its size; reading one past the last fails.
  const int readable = std::max(count, 0);
  std::uint32_t sizes = 0;
  for (int n = 0; n <= std::min(readable, 8); ++n) {
    Channel channel;
    const auto frame = video::read_video_frame(path, n, channel);
    if (count >= 0 && n == readable)
      check(!frame && channel.code == korvand::platform::error_code::frame_error);
    if (frame) {
      check(!channel.code && video::frame_is_sound(*frame));
      sizes += frame->size();
      auto screen = screen_of(0);
      video::draw_video_frame(*screen, *frame);
    }
  }
  if (count >= 0 && count <= 8) check(sizes <= total);

  // Chunks hold no more frames than the probe found and never more than 200 at a time.
  video::PlaybackVideo held;
  std::uint64_t offset = 0;
  int loaded = 0;
  for (int chunk = 0; chunk < 4; ++chunk) {
    const video::ChunkLoad load = video::load_video_chunk(path, offset, held);
    check(held.count() <= video::chunk_frames);
    loaded += held.count();
    if (load.damaged || load.next_offset == 0) break;
    check(load.next_offset > offset);
    offset = load.next_offset;
  }
  if (count >= 0) check(loaded <= count);
}

// The input as the top rows of a picture (the rows below stay black), so that the work grows
// with the input: a rectangle of it, and those rows coded against a changed previous picture.
void fuzz_pictures(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return;
  const int rows = static_cast<int>(std::min<std::size_t>(200, bytes.size() / 320 + 1));
  const auto covered = static_cast<std::size_t>(rows * 320);
  auto current = screen_of(0);
  auto previous = screen_of(0);
  for (std::size_t i = 0; i < covered; ++i) {
    (*current)[i] = bytes[i % bytes.size()];
    (*previous)[i] = bytes[(i * 7 + 3) % bytes.size()] ^ static_cast<std::uint8_t>(i / 61);
  }

  const int x = bytes[0] % 320, width = 320 - x;
  Channel key_channel;
  video::VideoFrame piece = video::save_rect(*current, x, 0, width, rows, key_channel);
  check(piece.data.empty() == key_channel.code.has_value());
  if (!piece.data.empty()) {
    check(video::frame_is_sound(piece));
    auto shown = screen_of(0x33);
    video::restore_rect(*shown, piece);
    for (int y = 0; y < rows; ++y) {
      const auto start = static_cast<std::size_t>(y * 320 + x);
      check(std::memcmp(shown->data() + start, current->data() + start,
                        static_cast<std::size_t>(width)) == 0);
    }
  }

  std::vector<std::uint8_t> data;
  std::vector<std::uint8_t> row(2 + video::max_row_code(320));
  for (int y = 0; y < rows; ++y) {
    const auto start = static_cast<std::size_t>(y * 320);
    const std::size_t length = video::encode_delta_line(
        std::span<const std::uint8_t>(*current).subspan(start),
        std::span<const std::uint8_t>(*previous).subspan(start), row.data() + 2);
    check(length <= video::max_row_code(320));
    row[0] = static_cast<std::uint8_t>(length & 0xFF);
    row[1] = static_cast<std::uint8_t>(length >> 8);
    data.insert(data.end(), row.begin(), row.begin() + static_cast<std::ptrdiff_t>(length + 2));
  }
  const video::VideoFrame delta{0, 0, 320, static_cast<std::int16_t>(rows), 0, std::move(data)};
  if (delta.data.size() > video::max_frame_data) return;
  check(video::frame_is_sound(delta));
  video::draw_video_frame(*previous, delta);
  check(std::memcmp(previous->data(), current->data(), covered) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  fuzz_frame(bytes);
  fuzz_file(bytes);
  fuzz_pictures(bytes);
  return 0;
}
