/*
 * Builds a GIF in memory with giflib and hands over the finished bytes. The constructor opens the
 * stream and writes the screen, palette and loop extension; add_frame then appends images, and
 * finish closes the stream and moves the bytes out. The stream pointer gif_ doubles as the state:
 * once it is null, after a failure or after finish, further frames are refused. previous_ keeps
 * the last stored frame so that the next one can be cut down to what changed.
 */
#include "cli/gif_writer.h"

#include <gif_lib.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/files.h"

namespace korvand::cli {
namespace {

// giflib's write callback. UserData is the address of the encoder's bytes_, and returning the full
// length tells giflib that the block was taken.
int append_bytes(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}

struct Rectangle {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// The smallest rectangle holding every pixel that differs; 1 x 1 at the corner when none does,
// since a frame must hold a pixel.
Rectangle changed_rectangle(const std::vector<std::uint8_t>& now,
                            const std::vector<std::uint8_t>& before, int width, int height) {
  // Starting outside the picture makes the first difference set all four edges. In a 4 x 3 picture
  // with changes at row 1, column 2 and row 2, column 0, the result is left 0, top 1, width 3,
  // height 2.
  int left = width, right = -1, top = height, bottom = -1;
  for (int row = 0; row < height; ++row) {
    const std::size_t base = static_cast<std::size_t>(row) * width;
    for (int column = 0; column < width; ++column) {
      if (now[base + column] == before[base + column]) continue;
      left = std::min(left, column);
      right = std::max(right, column);
      top = std::min(top, row);
      bottom = row;
    }
  }
  if (right < 0) return {0, 0, 1, 1};
  return {left, top, right - left + 1, bottom - top + 1};
}

}  // namespace

void GifEncoder::Closer::operator()(GifFileType* gif) const {
  int error = 0;
  EGifCloseFile(gif, &error);
}

GifEncoder::GifEncoder(int width, int height, const std::vector<platform::Rgb8>& palette, int delay)
    : width_(width), height_(height), delay_(delay) {
  int error = 0;
  gif_.reset(EGifOpen(&bytes_, append_bytes, &error));
  if (!gif_) {
    error_ = GifErrorString(error);
    return;
  }
  EGifSetGifVersion(gif_.get(), true);
  GifColorType colours[256] = {};
  const std::size_t count = std::min<std::size_t>(palette.size(), 256);
  for (std::size_t i = 0; i < count; ++i) {
    colours[i] = {palette[i].red, palette[i].green, palette[i].blue};
  }
  ColorMapObject* map = GifMakeMapObject(256, colours);
  const bool ok =
      map != nullptr && check(EGifPutScreenDesc(gif_.get(), width, height, 8, 0, map), "screen");
  // giflib made its own copy of the map, so this one is freed on success and failure alike.
  GifFreeMapObject(map);
  if (!ok) return;
  // Loop forever: the application extension every player knows.
  static const GifByteType loop_name[] = "NETSCAPE2.0";
  // Sub-block id 1, then the repeat count as two bytes, low first; 0 means without end.
  static const GifByteType loop_count[] = {1, 0, 0};
  if (!check(EGifPutExtensionLeader(gif_.get(), APPLICATION_EXT_FUNC_CODE), "loop") ||
      !check(EGifPutExtensionBlock(gif_.get(), 11, loop_name), "loop") ||
      !check(EGifPutExtensionBlock(gif_.get(), 3, loop_count), "loop") ||
      !check(EGifPutExtensionTrailer(gif_.get()), "loop")) {
    return;
  }
}

// gif_ is declared last and so destroyed first: closing an unfinished stream can still append to
// bytes_.
GifEncoder::~GifEncoder() = default;

// Keeps the first failure's text and closes the stream. The message reads gif_->Error, so it must
// be built before the reset.
bool GifEncoder::check(int status, const char* what) {
  if (status == GIF_OK) return true;
  if (error_.empty()) {
    error_ = std::string("GIF ") + what + ": " + GifErrorString(gif_ ? gif_->Error : 0);
  }
  gif_.reset();
  return false;
}

bool GifEncoder::put_rectangle(const std::vector<std::uint8_t>& pixels, int left, int top,
                               int width, int height) {
  GraphicsControlBlock control{};
  // The old picture stays under the new rectangle, which is what lets a frame store just its
  // changed part.
  control.DisposalMode = DISPOSE_DO_NOT;
  control.DelayTime = delay_;
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  EGifGCBToExtension(&control, extension);
  if (!check(EGifPutExtension(gif_.get(), GRAPHICS_EXT_FUNC_CODE, 4, extension), "frame") ||
      !check(EGifPutImageDesc(gif_.get(), left, top, width, height, false, nullptr), "frame")) {
    return false;
  }
  std::vector<GifPixelType> line(static_cast<std::size_t>(width));
  for (int row = top; row < top + height; ++row) {
    const auto* start = pixels.data() + static_cast<std::size_t>(row) * width_ + left;
    std::copy(start, start + width, line.begin());
    if (!check(EGifPutLine(gif_.get(), line.data(), width), "frame")) return false;
  }
  return true;
}

bool GifEncoder::add_frame(const std::vector<std::uint8_t>& pixels) {
  if (!gif_) return false;
  if (pixels.size() != static_cast<std::size_t>(width_) * height_) {
    error_ = "GIF frame of the wrong size";
    gif_.reset();
    return false;
  }
  Rectangle area{0, 0, width_, height_};
  if (!previous_.empty()) area = changed_rectangle(pixels, previous_, width_, height_);
  if (!put_rectangle(pixels, area.left, area.top, area.width, area.height)) return false;
  previous_ = pixels;
  return true;
}

bool GifEncoder::finish(std::vector<std::uint8_t>& bytes, std::string& error) {
  if (!gif_) {
    error = error_.empty() ? "GIF already finished" : error_;
    return false;
  }
  int status = 0;
  // release() gives up ownership first, since EGifCloseFile frees the handle and Closer must not
  // close it again.
  const int closed = EGifCloseFile(gif_.release(), &status);
  if (closed != GIF_OK) {
    error = std::string("GIF: ") + GifErrorString(status);
    return false;
  }
  bytes = std::move(bytes_);
  return true;
}

// At 30 frames a second 3.33 rounds to 3; at 60, 1.67 rounds to 2. The negated test also sends NaN
// to the default of 10.
int gif_delay(double frames_per_second) {
  if (!(frames_per_second > 0)) return 10;
  const long delay = std::lround(100.0 / frames_per_second);
  return static_cast<int>(std::clamp(delay, 2L, 65535L));
}

bool write_gif(const std::filesystem::path& path, const platform::IndexedImage& image,
               std::string& error) {
  GifEncoder encoder(image.width, image.height, image.palette, 0);
  std::vector<std::uint8_t> bytes;
  if (!encoder.add_frame(image.pixels) || !encoder.finish(bytes, error)) {
    if (error.empty()) error = path.string() + ": " + encoder.error();
    return false;
  }
  return platform::write_file_atomically(path, bytes, error);
}

}  // namespace korvand::cli
