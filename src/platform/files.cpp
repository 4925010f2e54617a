#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <random>
#include <system_error>

namespace korvand::platform {
namespace {

namespace fs = std::filesystem;

char fold(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return fold(x) == fold(y); });
}

// The entry of directory named like name: an exact match first, else the first case variant in
// byte order, so that a directory holding both "work" and "WORK" always gives the same answer.
std::optional<std::string> find_entry(const fs::path& directory, std::string_view name,
                                      bool directories_only) {
  std::error_code ec;
  const auto accepts = [&](const fs::directory_entry& entry) {
    std::error_code type_ec;
    return !directories_only || entry.is_directory(type_ec);
  };
  if (fs::directory_entry exact(directory / std::string(name), ec); !ec && exact.exists(ec)) {
    if (accepts(exact)) return std::string(name);
  }
  std::optional<std::string> found;
  for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string entry_name = it->path().filename().string();
    if (!equal_ignoring_case(entry_name, name) || !accepts(*it)) continue;
    if (!found || entry_name < *found) found = entry_name;
  }
  return found;
}

fs::path append_component(const fs::path& directory, std::string_view component) {
  const auto existing = find_entry(directory, component, true);
  return directory / (existing ? *existing : std::string(component));
}

std::vector<std::string_view> split_components(std::string_view text) {
  std::vector<std::string_view> components;
  while (!text.empty()) {
    const std::size_t end = text.find_first_of("\\/");
    const std::string_view component = text.substr(0, end);
    if (!component.empty()) components.push_back(component);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return components;
}

bool is_drive_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Components below root; ".." climbs but never above root, so a stored setting cannot leave it.
std::optional<fs::path> walk_components(const fs::path& root, std::string_view text) {
  std::vector<fs::path> trail{root};
  for (const std::string_view component : split_components(text)) {
    if (component.find_first_of(std::string_view(":\0", 2)) != std::string_view::npos) {
      return std::nullopt;
    }
    if (component == ".") continue;
    if (component == "..") {
      if (trail.size() > 1) trail.pop_back();
      continue;
    }
    trail.push_back(append_component(trail.back(), component));
  }
  return trail.back();
}

std::string errno_text(int error) {
  return std::generic_category().message(error);
}

bool write_all(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written == 0) errno = EIO;
    if (written <= 0) return false;
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return true;
}

// A fresh file beside path that nobody else can have opened; its name starts with a dot so that
// listings by pattern never show it.
int create_temporary(const fs::path& path, fs::path& temporary) {
  std::random_device entropy;
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::string name = ".";
    name += path.filename().string();
    name += ".tmp";
    name += std::to_string(entropy() % 1000000);
    temporary = path.parent_path() / name;
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

fs::path resolve_directory(const fs::path& start, std::string_view setting) {
  if (setting.empty()) return start;
  if (setting.front() == '/') return walk_components("/", setting).value_or(start);
  if (setting.size() >= 2 && setting[1] == ':') {
    if (!is_drive_letter(setting[0])) return start;
    setting.remove_prefix(2);
  }
  return walk_components(start, setting).value_or(start);
}

fs::path find_file(const fs::path& directory, std::string_view name) {
  const auto existing = find_entry(directory, name, false);
  return directory / (existing ? *existing : std::string(name));
}

bool matches_pattern(std::string_view name, std::string_view pattern) {
  // Greedy match that backs up to the last "*" on a mismatch: linear in practice, no recursion.
  std::size_t n = 0, p = 0;
  std::size_t star = std::string_view::npos, star_n = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || fold(pattern[p]) == fold(name[n]))) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_n = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++star_n;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::vector<std::string> list_files(const fs::path& directory, std::string_view pattern) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code type_ec;
    if (!it->is_regular_file(type_ec)) continue;
    std::string name = it->path().filename().string();
    if (matches_pattern(name, pattern)) names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<std::vector<std::uint8_t>> read_file(const fs::path& path, std::size_t max_bytes) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  constexpr std::size_t chunk = 64 * 1024;
  while (bytes.size() < max_bytes && in) {
    const std::size_t old_size = bytes.size();
    bytes.resize(old_size + std::min(chunk, max_bytes - old_size));
    in.read(reinterpret_cast<char*>(bytes.data() + old_size),
            static_cast<std::streamsize>(bytes.size() - old_size));
    bytes.resize(old_size + static_cast<std::size_t>(in.gcount()));
  }
  if (in.bad()) return std::nullopt;
  return bytes;
}

bool write_file_atomically(const fs::path& path, std::span<const std::uint8_t> bytes,
                           std::string& error) {
  fs::path temporary;
  const int fd = create_temporary(path, temporary);
  if (fd < 0) {
    error = "cannot create a file in " + path.parent_path().string() + ": " + errno_text(errno);
    return false;
  }
  // A replaced file keeps its permissions.
  if (struct stat old{}; ::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
    ::fchmod(fd, old.st_mode & 07777);
  }
  bool ok = write_all(fd, bytes) && ::fsync(fd) == 0;
  int saved_errno = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    saved_errno = errno;
  }
  if (ok && ::rename(temporary.c_str(), path.c_str()) != 0) {
    ok = false;
    saved_errno = errno;
  }
  if (!ok) {
    ::unlink(temporary.c_str());
    error = "cannot write " + path.string() + ": " + errno_text(saved_errno);
  }
  return ok;
}

}  // namespace korvand::platform
