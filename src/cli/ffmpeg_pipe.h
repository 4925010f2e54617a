#pragma once
// Frames handed to the ffmpeg program through a pipe, for the formats this program does not
// write itself. ffmpeg runs from an argument vector, never through a shell.

#include <sys/types.h>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace korvand::cli {

// The program on PATH (without one, in /usr/local/bin, /usr/bin or /bin), if there is one.
std::optional<std::filesystem::path> find_program(const std::string& name);

class FfmpegPipe {
 public:
  FfmpegPipe() = default;
  ~FfmpegPipe();
  FfmpegPipe(const FfmpegPipe&) = delete;
  FfmpegPipe& operator=(const FfmpegPipe&) = delete;

  // Starts ffmpeg encoding width x height RGB frames at fps into output, as WebM or MP4.
  bool start(const std::filesystem::path& program, const std::filesystem::path& output, bool webm,
             int width, int height, double fps, std::string& error);
  bool write_frame(const std::vector<std::uint8_t>& rgb, std::string& error);
  // Closes the pipe and waits for ffmpeg; false when it failed.
  bool finish(std::string& error);
  // Stops ffmpeg at once and waits for it (an interrupt, a failure on this side); what it wrote
  // is left to the caller. The destructor does this to a pipe not finished.
  void abort();

 private:
  int fd_ = -1;
  pid_t pid_ = -1;
};

}  // namespace korvand::cli
