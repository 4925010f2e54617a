/*
 * Collects all of standard input into memory and sends a finished picture to one of three places:
 * nowhere, a file or standard output. Reading gives all the bytes or none, and each pass of its
 * loop looks at the interrupt count before it waits. The output's name alone decides where a
 * picture goes.
 */
#include "cli/standard_streams.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iostream>

#include "cli/interrupt.h"

namespace korvand::cli {

bool is_null_device(const std::string& name) {
  if (name.empty() || is_standard_stream(name)) return false;
  struct stat given {};
  struct stat null {};
  // stat follows links, so a link to the device shows the device's own numbers. A name that does
  // not exist yet fails the first stat and is taken as an ordinary file.
  return ::stat(name.c_str(), &given) == 0 && ::stat("/dev/null", &null) == 0 &&
         S_ISCHR(given.st_mode) && given.st_dev == null.st_dev && given.st_ino == null.st_ino;
}

std::optional<std::vector<std::uint8_t>> read_standard_input(std::size_t max_bytes) {
  std::vector<std::uint8_t> bytes;
  std::vector<std::uint8_t> chunk(1 << 16);
  // Reads go on after a signal's handler: waiting in poll, a little at a time, lets a stopping
  // signal end a wait for input that never comes (a pipe left open).
  constexpr int wait_ms = 100;
  for (;;) {
    if (interrupt_count() > 0) return std::nullopt;
    pollfd input{STDIN_FILENO, POLLIN, 0};
    const int ready = ::poll(&input, 1, wait_ms);
    if (ready < 0 && errno != EINTR) return std::nullopt;
    if (ready <= 0) continue;
    const ssize_t got = ::read(STDIN_FILENO, chunk.data(), chunk.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + got);
    // Exactly max_bytes passes. The test comes after each chunk, so the buffer outgrows the limit
    // by at most 65536 bytes.
    if (bytes.size() > max_bytes) return std::nullopt;
  }
  return bytes;
}

bool write_picture_output(const std::string& output, const platform::IndexedImage& image,
                          std::string& error) {
  if (is_null_device(output)) return true;
  if (!is_standard_stream(output)) return platform::write_png(output, image, error);
  std::vector<std::uint8_t> bytes;
  if (!platform::encode_png(image, bytes, error)) return false;
  std::cout.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
  return true;
}

}  // namespace korvand::cli
