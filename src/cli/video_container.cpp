/*
 * Follows the length fields of a video file and returns the first thing that does not fit, as
 * text, or nothing. Both checks read a few header bytes at a time through one small reader and
 * jump to the next element by the stated length. An MP4 is followed box by box to its end, a WebM
 * through its header and segment alone.
 */
#include "cli/video_container.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <vector>

namespace korvand::cli {
namespace {

class Bytes {
 public:
  explicit Bytes(const std::filesystem::path& path) : in_(path, std::ios::binary) {
    std::error_code ec;
    size_ = std::filesystem::file_size(path, ec);
    // A file that cannot be opened or sized gets size 0, which both checks report as empty.
    if (ec || !in_) size_ = 0;
  }
  std::uint64_t size() const { return size_; }
  // count bytes from at, fewer at the end of the file.
  std::vector<std::uint8_t> read(std::uint64_t at, std::size_t count) {
    if (at >= size_) return {};
    std::vector<std::uint8_t> out(
        static_cast<std::size_t>(std::min<std::uint64_t>(count, size_ - at)));
    // An earlier read that came up short leaves its fail bit set, and seekg would then do nothing.
    in_.clear();
    in_.seekg(static_cast<std::streamoff>(at));
    in_.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size()));
    out.resize(static_cast<std::size_t>(std::max<std::streamsize>(in_.gcount(), 0)));
    return out;
  }

 private:
  std::ifstream in_;
  std::uint64_t size_ = 0;
};

std::uint64_t big_endian(const std::vector<std::uint8_t>& bytes, std::size_t from, std::size_t n) {
  std::uint64_t value = 0;
  for (std::size_t k = from; k < from + n && k < bytes.size(); ++k) value = value << 8 | bytes[k];
  return value;
}

// An EBML variable-length number: its length in bytes (0 when none fits) and its value, with
// the length marker taken off for a size; all value bits set means "unknown".
struct Vint {
  std::size_t length = 0;
  std::uint64_t value = 0;
  bool unknown = false;
};

// The zero bits before the first 1 of the first byte give the length. 0x40 0x02 has one, so it is
// 2 bytes long; its marker is 1 << 14, and 0x4002 without it is 2. A lone 0xFF leaves 0x7F, all
// value bits set: unknown.
Vint read_vint(const std::vector<std::uint8_t>& bytes, std::size_t at, bool keep_marker) {
  // A zero first byte holds no marker, so the loop below would find no bit to stop at.
  if (at >= bytes.size() || bytes[at] == 0) return {};
  std::size_t length = 1;
  while ((bytes[at] & (0x80 >> (length - 1))) == 0) ++length;
  if (at + length > bytes.size()) return {};
  std::uint64_t value = big_endian(bytes, at, length);
  const std::uint64_t marker = std::uint64_t{1} << (7 * length);
  if (!keep_marker) value &= marker - 1;
  return {length, value, !keep_marker && value == marker - 1};
}

constexpr std::uint64_t ebml_header_id = 0x1A45DFA3;
constexpr std::uint64_t segment_id = 0x18538067;

}  // namespace

std::optional<std::string> mp4_fault(const std::filesystem::path& path) {
  Bytes file(path);
  if (file.size() == 0) return std::string("the file is empty");
  bool index = false;
  bool data = false;
  for (std::uint64_t at = 0; at < file.size();) {
    const std::vector<std::uint8_t> head = file.read(at, 16);
    if (head.size() < 8) return "cut off at byte " + std::to_string(at);
    std::uint64_t size = big_endian(head, 0, 4);
    const std::string type(head.begin() + 4, head.begin() + 8);
    std::uint64_t header = 8;
    // Size 1 means that the real length is in the 8 bytes after the type.
    if (size == 1) {
      if (head.size() < 16) return "cut off at byte " + std::to_string(at);
      size = big_endian(head, 8, 8);
      header = 16;
    } else if (size == 0) {
      size = file.size() - at;  // to the end of the file
    }
    // Compared with what is left, as at + size could wrap round for a 64-bit length. A size below
    // its own header is refused too, so at moves forward on each pass.
    if (size < header || size > file.size() - at) {
      return "the " + type + " box at byte " + std::to_string(at) + " runs past the end";
    }
    index |= type == "moov";
    data |= type == "mdat";
    at += size;
  }
  if (!index) return std::string("no index (moov box): the file was not finished");
  if (!data) return std::string("no frames (mdat box)");
  return std::nullopt;
}

std::optional<std::string> webm_fault(const std::filesystem::path& path) {
  Bytes file(path);
  if (file.size() == 0) return std::string("the file is empty");
  std::uint64_t at = 0;
  for (const std::uint64_t wanted : {ebml_header_id, segment_id}) {
    // 12 bytes hold the 4-byte id and the longest size, 8 bytes.
    const std::vector<std::uint8_t> head = file.read(at, 12);
    const Vint id = read_vint(head, 0, true);
    const Vint size = read_vint(head, id.length, false);
    if (id.length == 0 || size.length == 0 || id.value != wanted) {
      return "cut off or broken at byte " + std::to_string(at);
    }
    const std::uint64_t body = at + id.length + size.length;
    if (size.unknown) return std::string("the segment's length was never written: not finished");
    // The first test keeps the subtraction from wrapping when the header itself runs past the end.
    if (body > file.size() || size.value > file.size() - body) {
      return "cut off: " + std::to_string(file.size()) + " bytes of " +
             std::to_string(body + size.value);
    }
    // A segment that is too long was caught above, so this finds bytes left over after it.
    if (wanted == segment_id && body + size.value != file.size()) {
      return "the segment ends at byte " + std::to_string(body + size.value) + " of " +
             std::to_string(file.size());
    }
    at = body + size.value;
  }
  return std::nullopt;
}

}  // namespace korvand::cli
