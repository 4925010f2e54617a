/*
 * Appends coded frames to a video file and reads its records, palette and layout back. The writers
 * build a record in memory and hand it over in one write: append_record opens and closes the file
 * around each record, while VideoAppender keeps the descriptor and the known length from frame to
 * frame. Records are read through FrameReader, whose constructor checks the start of the file and
 * fixes its size, and whose read and skip share the bounds checks of read_header. Counting, layout
 * and single-frame access are loops over skip. A failed write is explained on the channel before
 * its code is raised.
 */
#include "video/video_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "platform/files.h"

namespace korvand::video {
namespace {

// How much a compile writes before it asks the system to start putting it on the disk.
constexpr std::uint64_t writing_back_step = std::uint64_t{1} << 20;

namespace fs = std::filesystem;

// Appends a whole record (with the file header first when the file is new or empty, if one is
// given); on any failure the file is cut back to its old length, or removed when it was new.
// Returns 0, or the system's error number.
int append_record(const fs::path& path, std::span<const std::uint8_t> header,
                  const VideoFrame& frame) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  // Zeroed, so that after a failed fstat the size reads as 0 and the cut below is not attempted.
  struct stat before {};
  bool ok = ::fstat(fd, &before) == 0;
  // Requires a successful fstat, since the header is added and the file may be unlinked on the
  // strength of this flag.
  const bool fresh = ok && before.st_size == 0;
  // One write for the whole record: a crash leaves it there or not, seldom a part of it.
  std::vector<std::uint8_t> record;
  if (ok) {
    const auto record_header = encode_record_header(frame);
    record.reserve((fresh ? header.size() : 0) + record_header.size() + frame.data.size());
    if (fresh) record.insert(record.end(), header.begin(), header.end());
    record.insert(record.end(), record_header.begin(), record_header.end());
    record.insert(record.end(), frame.data.begin(), frame.data.end());
    ok = platform::write_all(fd, record);
  }
  // The error number is taken before ftruncate and close can change errno. EIO stands in when
  // errno is 0, because a return of 0 means success to the callers.
  int failure = ok ? 0 : (errno != 0 ? errno : EIO);
  if (!ok && before.st_size > 0) {
    [[maybe_unused]] const int cut = ::ftruncate(fd, before.st_size);
  }
  if (::close(fd) != 0 && failure == 0) failure = errno;
  if (failure != 0 && fresh) ::unlink(path.c_str());
  return failure;
}

// Says which file the frame could not go to, and why, before code 22 is raised.
void explain_failure(platform::BreakChannel& channel, const fs::path& path,
                     std::string_view reason) {
  channel.explain("cannot write " + path.string() + ": " + std::string(reason));
}

// Status ok needs the right version and at least a full header; the records themselves are not
// looked at.
bool is_video_file(const fs::path& path) {
  FrameReader reader(path);
  return reader.status() == FrameReader::Status::ok;
}

}  // namespace

std::uint32_t write_key_frame(const Screen& screen, const Palette& palette, const fs::path& path,
                              platform::BreakChannel& channel) {
  const VideoFrame frame = encode_key_frame(screen, channel);
  // A key of the user's or the coding's own code cancels the write.
  if (channel.key_waiting() || frame.data.empty()) return 0;
  // The header is passed every time; append_record uses it only when the file is empty.
  if (const int failure = append_record(path, encode_file_header(palette), frame)) {
    explain_failure(channel, path, std::generic_category().message(failure));
    channel.raise(platform::error_code::frame_error);
    return 0;
  }
  return frame.size();
}

VideoAppender::~VideoAppender() {
  // Closing does not force the data to the disk, so a caller that needs that calls sync before the
  // object goes.
  if (fd_ >= 0) ::close(fd_);
}

int VideoAppender::open_file() {
  // Only a file made where there was nothing goes again; a link to nothing yet stays a link.
  struct stat before {};
  // lstat looks at the link itself, so a dangling link counts as existing and made_ stays false.
  // It must run before open, which creates the file.
  made_ = ::lstat(path_.c_str(), &before) != 0;
  fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd_ < 0) return errno;
  struct stat opened {};
  if (::fstat(fd_, &opened) != 0) return errno;
  length_ = static_cast<std::uint64_t>(opened.st_size);
  // What the file already held is not counted as this object's writing, so write-back starts at
  // the first appended byte.
  written_back_ = length_;
  return 0;
}

std::uint32_t VideoAppender::append_key_frame(const Screen& screen,
                                              platform::BreakChannel& channel) {
  // Coding finishes before append_frame starts, so a code raised while coding is already waiting
  // when append_frame checks the channel.
  return append_frame(encode_key_frame(screen, channel), channel);
}

std::uint32_t VideoAppender::append_frame(const VideoFrame& frame,
                                          platform::BreakChannel& channel) {
  if (channel.key_waiting() || frame.data.empty()) return 0;
  int failure = fd_ < 0 ? open_file() : 0;
  if (failure == 0) {
    // length_ stands for the file's size here, so a file that existed but was empty gets the
    // header too.
    const bool fresh = length_ == 0;
    std::vector<std::uint8_t> record;
    const auto record_header = encode_record_header(frame);
    record.reserve((fresh ? file_header_size : 0) + record_header.size() + frame.data.size());
    if (fresh) {
      const auto header = encode_file_header(palette_);
      record.insert(record.end(), header.begin(), header.end());
    }
    record.insert(record.end(), record_header.begin(), record_header.end());
    record.insert(record.end(), frame.data.begin(), frame.data.end());
    // One write for the whole record: a crash leaves it there or not, seldom a part of it.
    if (platform::write_all(fd_, record)) {
      // Advanced only after a complete write, which keeps length_ at the end of the last whole
      // record, the point a failed write is cut back to. Clearing made_ means a later failure no
      // longer removes a file that holds frames.
      length_ += record.size();
      made_ = false;
      // The disk gets the frames while more are drawn: the sync at the end waits for less.
      if (length_ - written_back_ >= writing_back_step) {
        // With written_back_ at 1000, nothing is asked for until length_ reaches 1,049,576; then
        // the whole range since 1000 is handed over and counting restarts there.
        platform::start_writing_back(fd_, written_back_, length_ - written_back_);
        written_back_ = length_;
      }
      return frame.size();
    }
    failure = errno != 0 ? errno : EIO;
    [[maybe_unused]] const int cut = ::ftruncate(fd_, static_cast<off_t>(length_));
  }
  // Still set only if no frame has gone in yet. Resetting fd_ makes the next append_frame open the
  // file anew.
  if (made_) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    ::unlink(path_.c_str());
  }
  explain_failure(channel, path_, std::generic_category().message(failure));
  channel.raise(platform::error_code::frame_error);
  return 0;
}

bool VideoAppender::sync(int& failure) {
  // With no file open there is nothing to flush, which counts as success; failure is set only when
  // false is returned.
  if (fd_ < 0 || ::fsync(fd_) == 0) return true;
  failure = errno;
  return false;
}

void write_delta_frame(const Screen& screen, const Screen& previous, const fs::path& path,
                       platform::BreakChannel& channel) {
  if (!is_video_file(path)) {
    explain_failure(channel, path, "not a video file, or damaged");
    channel.raise(platform::error_code::frame_error);
    return;
  }
  const VideoFrame frame = encode_delta_frame(screen, previous, channel);
  if (frame.data.empty()) return;
  // No header is needed: is_video_file has found a complete one.
  if (const int failure = append_record(path, {}, frame)) {
    explain_failure(channel, path, std::generic_category().message(failure));
    channel.raise(platform::error_code::frame_error);
  }
}

int probe_video(const fs::path& path, std::uint32_t& total) {
  total = 0;
  FrameReader reader(path);
  switch (reader.status()) {
    case FrameReader::Status::missing:
      return probe_missing;
    case FrameReader::Status::wrong_version:
      return probe_wrong_version;
    case FrameReader::Status::damaged:
      return probe_damaged;
    case FrameReader::Status::ok:
      break;
  }
  int count = 0;
  std::uint32_t sum = 0;
  for (RecordHeader header;;) {
    switch (reader.skip(header)) {
      case FrameReader::Next::frame:
        ++count;
        sum += header.size;
        continue;
      case FrameReader::Next::end:
        // total is set only when the walk ends exactly at the end of the file, so damage leaves it
        // 0. Records of sizes 100, 0 and 50 give a count of 3 and a total of 150.
        total = sum;
        return count;
      case FrameReader::Next::damaged:
      case FrameReader::Next::out_of_memory:
        return probe_damaged;
    }
  }
}

VideoLayout scan_video(const fs::path& path) {
  VideoLayout layout;
  FrameReader reader(path);
  layout.status = reader.status();
  layout.file_size = reader.file_size();
  if (layout.status != FrameReader::Status::ok) return layout;
  layout.whole_length = file_header_size;
  for (RecordHeader header;;) {
    switch (reader.skip(header)) {
      case FrameReader::Next::frame:
        layout.total += header.size;
        // position() counts from the first record, so the header size is added to get a file
        // offset.
        layout.ends.push_back(file_header_size + reader.position());
        layout.whole_length = layout.ends.back();
        continue;
      // End and damage both stop the walk; the lengths tell them apart. If the last whole record
      // ends at 900 in a file of 1000 bytes, whole_length is 900 and cut_off() is true.
      default:
        return layout;
    }
  }
}

int read_video_palette(Palette& palette, const fs::path& path, platform::BreakChannel& channel) {
  std::ifstream in(path, std::ios::binary);
  std::error_code ec;
  // Opening a directory for reading can succeed on POSIX systems, so it is tested separately.
  if (!in || fs::is_directory(path, ec)) {
    channel.raise(platform::error_code::file_not_found);
    return 1;
  }
  std::array<std::uint8_t, file_header_size> header{};
  in.read(reinterpret_cast<char*>(header.data()), static_cast<std::streamsize>(header.size()));
  if (in.gcount() != static_cast<std::streamsize>(header.size()) ||
      decode_version(std::span(header).first<2>()) != file_version) {
    return 0;
  }
  palette = decode_palette(std::span(header).subspan<palette_offset, palette_size>());
  return 1;
}

std::optional<VideoFrame> read_video_frame(const fs::path& path, int frame_number,
                                           platform::BreakChannel& channel) {
  FrameReader reader(path);
  if (reader.status() == FrameReader::Status::missing) {
    channel.raise(platform::error_code::file_not_found);
    return std::nullopt;
  }
  const auto fail = [&](int code) {
    channel.raise(code);
    return std::nullopt;
  };
  // A negative number would run the loop below zero times and give frame 0, so it is refused here.
  if (reader.status() != FrameReader::Status::ok || frame_number < 0) {
    return fail(platform::error_code::frame_error);
  }
  // In a file of 3 records, number 3 passes all three skips and then read reports the end; number
  // 4 already fails at the fourth skip. Both raise frame_error.
  for (int skipped = 0; skipped < frame_number; ++skipped) {
    RecordHeader header;
    if (reader.skip(header) != FrameReader::Next::frame)
      return fail(platform::error_code::frame_error);
  }
  VideoFrame frame;
  switch (reader.read(frame)) {
    case FrameReader::Next::frame:
      return frame;
    case FrameReader::Next::out_of_memory:
      return fail(platform::error_code::out_of_memory);
    default:
      return fail(platform::error_code::frame_error);
  }
}

FrameReader::FrameReader(const fs::path& path) {
  std::error_code ec;
  // The early returns leave status_ at missing, so a directory or a file that cannot be opened is
  // reported as missing.
  if (fs::is_directory(path, ec)) return;
  in_.open(path, std::ios::binary);
  if (!in_) return;
  in_.seekg(0, std::ios::end);
  const std::streamoff size = in_.tellg();
  in_.seekg(0);
  if (size < 0) return;
  file_size_ = static_cast<std::uint64_t>(size);
  std::array<std::uint8_t, 2> version{};
  // The version is tested before the length: a file too short for two bytes is wrong_version, and
  // one with the right version but an incomplete header is damaged.
  if (!read_bytes(version.data(), version.size()) || decode_version(version) != file_version) {
    status_ = Status::wrong_version;
    return;
  }
  status_ = file_size_ < file_header_size ? Status::damaged : Status::ok;
  // Moves from behind the version bytes to the first record. seek refuses unless status_ is ok, so
  // the status has to be set first.
  seek(0);
}

bool FrameReader::seek(std::uint64_t offset) {
  // Status ok guarantees a full header, so the subtraction cannot wrap. In a file of 1000 bytes
  // with its 784-byte header, offset 216 is still accepted and leaves the reader at the end.
  if (status_ != Status::ok || offset > file_size_ - file_header_size) return false;
  // A short read leaves the stream failed, and seekg would then do nothing.
  in_.clear();
  in_.seekg(static_cast<std::streamoff>(file_header_size + offset));
  position_ = file_header_size + offset;
  return static_cast<bool>(in_);
}

bool FrameReader::read_bytes(std::uint8_t* out, std::size_t count) {
  in_.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(count));
  if (in_.gcount() != static_cast<std::streamsize>(count)) return false;
  position_ += count;
  return true;
}

FrameReader::Next FrameReader::read_header(RecordHeader& header) {
  if (status_ != Status::ok) return Next::damaged;
  // Stopping exactly on a record boundary is a normal end; a remainder too small for a record
  // header is damage.
  if (position_ == file_size_) return Next::end;
  std::array<std::uint8_t, record_header_size> bytes{};
  if (file_size_ - position_ < bytes.size() || !read_bytes(bytes.data(), bytes.size())) {
    return Next::damaged;
  }
  header = decode_record_header(bytes);
  // No reader can hold more than this, and none may read past the file.
  if (header.size > max_frame_data || header.size > file_size_ - position_) return Next::damaged;
  return Next::frame;
}

FrameReader::Next FrameReader::read(VideoFrame& frame) {
  RecordHeader header;
  const Next next = read_header(header);
  if (next != Next::frame) return next;
  std::vector<std::uint8_t> data;
  try {
    data.resize(header.size);
  } catch (const std::bad_alloc&) {
    // The record's header has been consumed by now, so a retry must seek back to the record's
    // start, which load_video_chunk notes before it reads.
    return Next::out_of_memory;
  }
  if (!read_bytes(data.data(), data.size())) return Next::damaged;
  auto decoded = decode_frame(header, std::move(data));
  if (!decoded) return Next::damaged;
  frame = std::move(*decoded);
  return Next::frame;
}

FrameReader::Next FrameReader::skip(RecordHeader& header) {
  const Next next = read_header(header);
  if (next != Next::frame) return next;
  // The data is neither read nor decoded, so skip can pass a record that read would report as
  // damaged.
  return seek(position() + header.size) ? Next::frame : Next::damaged;
}

}  // namespace korvand::video
