#pragma once
// The .VDO file on disk (layout in video_format.h): appending key and delta frames, and reading
// the palette, the frame count and single frames. The file is only ever appended to, one whole
// record at a time; a write that fails leaves it as it was. Reading never trusts a size: a
// record that runs past the end of the file, or whose data could not be drawn as written, makes
// the file damaged rather than being read.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "platform/break_channel.h"
#include "video/video_format.h"

namespace korvand::video {

// Appends the screen as a key frame; a file that does not exist yet (or is empty) gets the
// header and palette first. Returns the bytes of line data written; 0 when nothing was written:
// the frame could not be coded (its code is raised), a break or error was pending after coding,
// or the file could not be written (code 22).
std::uint32_t write_key_frame(const Screen& screen, const Palette& palette,
                              const std::filesystem::path& path, platform::BreakChannel& channel);

// The key frames of one compile appended to one file kept open between them: the file is
// opened (made, with the header and palette, when it does not exist or is empty) at the first
// frame, and each frame is one write at its end. A frame that cannot be written leaves the file
// as it was (a file made for it goes again) and raises code 22.
class VideoAppender {
 public:
  VideoAppender(std::filesystem::path path, const Palette& palette)
      : path_(std::move(path)), palette_(palette) {}
  ~VideoAppender();
  VideoAppender(const VideoAppender&) = delete;
  VideoAppender& operator=(const VideoAppender&) = delete;

  // As write_key_frame.
  std::uint32_t append_key_frame(const Screen& screen, platform::BreakChannel& channel);
  // A key frame coded already (encode_key_frame), as append_key_frame would code it; nothing is
  // written while a code waits on the channel or when the frame holds no data.
  std::uint32_t append_frame(const VideoFrame& frame, platform::BreakChannel& channel);
  // The file's length after the last frame appended (0 before the first).
  std::uint64_t length() const { return length_; }
  // Puts the frames on the disk; false, with the system's error number, when it cannot.
  bool sync(int& failure);

 private:
  int open_file();

  std::filesystem::path path_;
  Palette palette_;
  int fd_ = -1;
  bool made_ = false;  // the file did not exist before the first frame
  std::uint64_t length_ = 0;
  std::uint64_t written_back_ = 0;  // asked onto the disk so far
};

// Appends the screen coded against previous (the picture the file's last frame leaves) to a
// video file this run has written. Nothing is written, with code 22, when the file is not a
// video file or cannot be written; with code 19 when memory runs out.
void write_delta_frame(const Screen& screen, const Screen& previous,
                       const std::filesystem::path& path, platform::BreakChannel& channel);

// probe_video's results besides a frame count.
inline constexpr int probe_missing = 0;         // no such file (or a file without frames)
inline constexpr int probe_wrong_version = -1;  // not a version 2 video file
inline constexpr int probe_damaged = -2;        // truncated, or a record past the file's end

// Counts the frames; total receives the sum of their sizes (0 unless the file is sound).
int probe_video(const std::filesystem::path& path, std::uint32_t& total);

// Reads the palette into palette and returns 1; returns 0 (palette unchanged) when the file is
// not a version 2 video file. A missing file raises code 20 and returns 1.
int read_video_palette(Palette& palette, const std::filesystem::path& path,
                       platform::BreakChannel& channel);

// Frame number (from 0) of the file. Nothing, with code 20 for a missing file, 21 when memory
// runs out, and 22 for a wrong version, a number past the last frame or a damaged record.
std::optional<VideoFrame> read_video_frame(const std::filesystem::path& path, int frame_number,
                                           platform::BreakChannel& channel);

// Walks the frame records of a file one after another (for playback's chunks).
class FrameReader {
 public:
  enum class Status { ok, missing, wrong_version, damaged };
  enum class Next { frame, end, damaged, out_of_memory };

  explicit FrameReader(const std::filesystem::path& path);

  Status status() const { return status_; }
  // Bytes from the start of the frames (file offset 784) to the next record.
  std::uint64_t position() const { return position_ - file_header_size; }
  bool at_end() const { return status_ == Status::ok && position_ == file_size_; }
  std::uint64_t file_size() const { return file_size_; }
  // Moves to the record that starts offset bytes into the frames; false past the end.
  bool seek(std::uint64_t offset);

  // Reads the next record into frame; a record of size 0 comes back without data.
  Next read(VideoFrame& frame);
  // Passes over the next record, giving its header.
  Next skip(RecordHeader& header);

 private:
  Next read_header(RecordHeader& header);
  bool read_bytes(std::uint8_t* out, std::size_t count);

  std::ifstream in_;
  Status status_ = Status::missing;
  std::uint64_t file_size_ = 0;
  std::uint64_t position_ = 0;  // of the file
};

// Where the records of a file end: the whole ones, and the damage after them, if any.
struct VideoLayout {
  FrameReader::Status status = FrameReader::Status::missing;
  std::uint64_t file_size = 0;
  std::vector<std::uint64_t> ends;  // the file offset after each whole record, in order
  std::uint32_t total = 0;          // the sum of their size fields
  // The header and the whole records (0 unless the status is ok); below file_size when the
  // last record is cut off or a size field points past the end.
  std::uint64_t whole_length = 0;

  int frames() const { return static_cast<int>(ends.size()); }
  bool cut_off() const { return status == FrameReader::Status::ok && whole_length < file_size; }
};

// Walks the record headers of a file (without decoding any record).
VideoLayout scan_video(const std::filesystem::path& path);

}  // namespace korvand::video
