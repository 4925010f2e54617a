#include "cli/ffmpeg_pipe.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <sstream>

extern char** environ;

namespace korvand::cli {

std::optional<std::filesystem::path> find_program(const std::string& name) {
  // Without PATH (env -i, some services) the system's standard directories, as a shell would.
  const char* given = std::getenv("PATH");
  const std::string path = given != nullptr && *given != 0 ? given : "/usr/local/bin:/usr/bin:/bin";
  std::stringstream directories(path);
  std::string directory;
  while (std::getline(directories, directory, ':')) {
    if (directory.empty())
      continue;  // not the current directory: a program lying there is no ffmpeg
    const auto candidate = std::filesystem::path(directory) / name;
    std::error_code ec;
    if (access(candidate.c_str(), X_OK) == 0 && std::filesystem::is_regular_file(candidate, ec)) {
      return candidate;
    }
  }
  return std::nullopt;
}

FfmpegPipe::~FfmpegPipe() {
  abort();
}

void FfmpegPipe::abort() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (pid_ <= 0) return;
  // Stopped, not left to finish a file nobody keeps.
  kill(pid_, SIGKILL);
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
}

bool FfmpegPipe::start(const std::filesystem::path& program, const std::filesystem::path& output,
                       bool webm, int width, int height, double fps, std::string& error) {
  int ends[2];
  // O_CLOEXEC keeps the write end out of ffmpeg, which would otherwise hold its own input open and
  // never see it end.
  if (pipe2(ends, O_CLOEXEC) != 0) {
    error = std::string("cannot make a pipe: ") + std::strerror(errno);
    return false;
  }
  // "file:" keeps ffmpeg from reading the name as a protocol or an option.
  const std::string target = "file:" + output.string();
  // ffmpeg applies options to the next file named, so the input's come before -i. Raw frames carry
  // no header, hence the size, pixel layout and rate.
  std::vector<std::string> arguments = {program.string(),
                                        "-hide_banner",
                                        "-loglevel",
                                        "error",
                                        "-y",
                                        "-f",
                                        "rawvideo",
                                        "-pix_fmt",
                                        "rgb24",
                                        "-video_size",
                                        std::to_string(width) + "x" + std::to_string(height),
                                        "-framerate",
                                        std::to_string(fps),
                                        "-i",
                                        "pipe:0"};
  // Lossless coding at full colour resolution: pixel art through the usual settings comes out
  // blurred at its edges and its colours smeared. What stays is rounding to YUV, about 52 dB.
  const auto add = [&arguments](std::initializer_list<const char*> parts) {
    arguments.insert(arguments.end(), parts.begin(), parts.end());
  };
  if (webm) {
    add({"-c:v", "libvpx-vp9", "-lossless", "1", "-row-mt", "1", "-deadline", "good", "-cpu-used",
         "4"});
  } else {
    add({"-c:v", "libx264", "-qp", "0", "-preset", "veryslow"});
  }
  // swscale's conversion from RGB is BT.601; the tags keep players from guessing BT.709.
  add({"-pix_fmt", "yuv444p", "-colorspace", "smpte170m", "-color_primaries", "smpte170m",
       "-color_trc", "smpte170m", "-f", webm ? "webm" : "mp4"});
  arguments.push_back(target);
  std::vector<char*> argv;
  // argv points into the strings of arguments, so nothing may be added to arguments from here on.
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
  // posix_spawn returns its error number and need not set errno.
  const int status = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // With the read end still open here, a write after ffmpeg has died would not fail but block once
  // the pipe is full.
  close(ends[0]);
  if (status != 0) {
    close(ends[1]);
    pid_ = -1;
    error = "cannot start " + program.string() + ": " + std::strerror(status);
    return false;
  }
  fd_ = ends[1];
  // A failing ffmpeg must show as a write error, not end this program.
  signal(SIGPIPE, SIG_IGN);
  return true;
}

// A pipe may take only part of a frame, so the loop goes on from done. A slow ffmpeg holds the
// caller back here.
bool FfmpegPipe::write_frame(const std::vector<std::uint8_t>& rgb, std::string& error) {
  std::size_t done = 0;
  while (done < rgb.size()) {
    const ssize_t n = write(fd_, rgb.data() + done, rgb.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = "ffmpeg stopped reading frames: " + std::string(std::strerror(errno));
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Closing comes first: the end of input lets ffmpeg finish, and waiting with the pipe open could
// last forever. A second call returns false and leaves error as it is.
bool FfmpegPipe::finish(std::string& error) {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (pid_ <= 0) return false;
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  error = WIFEXITED(status)
              ? "ffmpeg failed (exit status " + std::to_string(WEXITSTATUS(status)) + ")"
              : "ffmpeg failed";
  return false;
}

}  // namespace korvand::cli
