// Whether ffmpeg's file is whole, from the container's own lengths.

#include "cli/video_container.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace korvand::cli {
namespace {

namespace fs = std::filesystem;

// Builds an MP4 box: a 32-bit length with the highest byte first, the four-letter type, then the
// body. The length counts its own eight header bytes, so box("ftyp", "isom") starts with 0, 0, 0,
// 12.
std::string box(const std::string& type, const std::string& body) {
  const auto size = static_cast<std::uint32_t>(8 + body.size());
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(size >> shift & 0xFF);
  return out + type + body;
}

struct Case {
  const char* name;
  std::string bytes;
  bool webm;
  bool whole;
};

TEST(VideoContainer, TellsAWholeFileFromOneCutOff) {
  const std::string mp4 = box("ftyp", "isom") + box("mdat", "frames") + box("moov", "index");
  // An empty EBML header, then a segment whose size byte 0x83 announces three bytes. "abc" is
  // added separately because a hex escape would swallow those letters as further digits.
  const std::string webm = std::string("\x1A\x45\xDF\xA3\x80\x18\x53\x80\x67\x83", 10) + "abc";
  // The cut MP4 header passes an explicit length of 2, since a plain literal would end at its
  // first zero byte. In the unknown-length WebM, size byte 0xFF gives no end to check against.
  const Case cases[] = {
      {"mp4 whole", mp4, false, true},
      {"mp4 empty", "", false, false},
      {"mp4 cut in its last box", mp4.substr(0, mp4.size() - 2), false, false},
      {"mp4 without its index", box("ftyp", "isom") + box("mdat", "frames"), false, false},
      {"mp4 cut in a box header", mp4 + std::string("\0\0", 2), false, false},
      {"webm whole", webm, true, true},
      {"webm empty", "", true, false},
      {"webm cut", webm.substr(0, webm.size() - 1), true, false},
      {"webm with bytes after its segment", webm + "x", true, false},
      {"webm of unknown length", std::string("\x1A\x45\xDF\xA3\x80\x18\x53\x80\x67\xFF", 10) + "a",
       true, false},
      {"not webm at all", "hello world", true, false},
  };
  const fs::path path =
      fs::temp_directory_path() / ("korvand-container-" + std::to_string(getpid()));
  for (const Case& c : cases) {
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the check opens the file.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
    const auto fault = c.webm ? webm_fault(path) : mp4_fault(path);
    EXPECT_EQ(!fault.has_value(), c.whole) << c.name << ": " << fault.value_or("whole");
  }
  fs::remove(path);
}

}  // namespace
}  // namespace korvand::cli
