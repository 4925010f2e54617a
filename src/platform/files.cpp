/*
 * Resolves names as a case-blind, two-separator file system would, and replaces files so that a
 * reader of the name finds the old content or the new, not a mixture. A save first follows links
 * to the real target, fills a temporary file beside it, then renames or exchanges it into place.
 * AtomicSave does this once, in the order open, write, commit; RepeatedSave keeps the file of the
 * previous save as a spare to write into next time. FileLock builds on the same target resolution
 * to keep two processes off one file. System failures reach the caller as a return value plus a
 * message, so errno is saved before cleanup calls can change it.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <system_error>
#include <utility>

namespace korvand::platform {
namespace {

namespace fs = std::filesystem;

// Folds ASCII letters only and ignores the locale, so the bytes of a UTF-8 name outside ASCII must
// match exactly.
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
  // Asking for the exact name first spares the directory scan in the common case. An exact match
  // of the wrong kind, such as a file where a directory is wanted, falls through to the scan.
  if (fs::directory_entry exact(directory / std::string(name), ec); !ec && exact.exists(ec)) {
    if (accepts(exact)) return std::string(name);
  }
  std::optional<std::string> found;
  for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string entry_name = it->path().filename().string();
    if (!equal_ignoring_case(entry_name, name) || !accepts(*it)) continue;
    // The order in which a directory lists its entries is unspecified, so the smallest name is
    // kept: of "Work" and "WORK", asked for as "work", the answer is "WORK".
    if (!found || entry_name < *found) found = entry_name;
  }
  return found;
}

// A component that does not exist keeps the spelling it was asked for, so the path can still name
// a directory yet to be made.
fs::path append_component(const fs::path& directory, std::string_view component) {
  const auto existing = find_entry(directory, component, true);
  return directory / (existing ? *existing : std::string(component));
}

// Both separators count and empty components vanish: "a//b\" gives "a" and "b". The views point
// into text, which must outlive them.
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
  // A stack of the paths passed so far: ".." pops one, and the root at the bottom stays. With root
  // /data, "a/../../b" pushes /data/a, pops it, ignores the second ".." and ends at /data/b.
  std::vector<fs::path> trail{root};
  for (const std::string_view component : split_components(text)) {
    // A colon or a zero byte refuses the whole text, not just the component. The explicit length 2
    // is needed because the zero would otherwise end the literal.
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

std::string temporary_prefix(const fs::path& target) {
  return "." + target.filename().string() + ".tmp";
}

// Successive well-spread numbers from seed (the splitmix step).
std::uint64_t mix(std::uint64_t& seed) {
  std::uint64_t z = (seed += 0x9E3779B97F4A7C15u);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return z ^ (z >> 31);
}

// A fresh file beside target that nobody else can have opened; its name starts with a dot so
// that listings by pattern never show it. It is locked for as long as the save holds it open.
int create_temporary(const fs::path& target, fs::path& temporary) {
  // The name only has to differ from what other saves use at the time: the clock and the process
  // are enough, where a random device cost more than the save of a compile's frame state.
  std::uint64_t seed =
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
      (static_cast<std::uint64_t>(::getpid()) << 40);
  // Only a name already taken is worth another try; another error would meet the next name too. On
  // -1, errno still holds the reason of the last open for the caller's message.
  for (int attempt = 0; attempt < 16; ++attempt) {
    temporary =
        target.parent_path() / (temporary_prefix(target) + std::to_string(mix(seed) % 1000000));
    // O_EXCL makes the open fail when the name exists, even as a link, so a file made by someone
    // else is not written into.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::flock(fd, LOCK_EX | LOCK_NB);
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

// Temporaries of target that no running save holds: those a killed save left.
void sweep_temporaries(const fs::path& target) {
  const fs::path directory = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  const std::string prefix = temporary_prefix(target);
  std::error_code ec;
  for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // Only the prefix followed by at least one digit, and nothing but digits, is taken for a
    // temporary; a file such as ".a.dat.tmp.old" is left alone.
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.find_first_not_of("0123456789", prefix.size()) != std::string::npos) {
      continue;
    }
    // O_NONBLOCK keeps the open from hanging on a FIFO of that name, and O_NOFOLLOW refuses a
    // link.
    const int fd = ::open(it->path().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) continue;
    struct stat info {};
    // The lock is the test for a running save: it belongs to the open file, not the process, so
    // even a save in this same process makes it fail. It also protects the spare of a
    // RepeatedSave, whose descriptor stays open and locked.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      ::unlink(it->path().c_str());
    }
    ::close(fd);
  }
}

// The two names swap their files in one step, or nothing happens (errno says why).
int exchange_names(const fs::path& a, const fs::path& b) {
#if defined(RENAME_EXCHANGE) && !defined(__EMSCRIPTEN__)
  return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE);
#else
  (void)a;
  (void)b;
  // Reported like a failed exchange, so callers need one fallback for both: a plain rename.
  errno = ENOSYS;
  return -1;
#endif
}

// Writes at explicit offsets because a reused descriptor's own position stands at the end of its
// last write. Bytes beyond the new content stay; the caller has to cut them off.
bool write_all_at_start(int fd, std::span<const std::uint8_t> bytes) {
  off_t at = 0;
  while (!bytes.empty()) {
    const ssize_t written = ::pwrite(fd, bytes.data(), bytes.size(), at);
    if (written < 0 && errno == EINTR) continue;
    if (written == 0) errno = EIO;
    if (written <= 0) return false;
    bytes = bytes.subspan(static_cast<std::size_t>(written));
    at += written;
  }
  return true;
}

// Whether path names the file of device and inode itself (not through a link).
bool names_file(const fs::path& path, std::uint64_t device, std::uint64_t inode) {
  struct stat named {};
  return ::lstat(path.c_str(), &named) == 0 && static_cast<std::uint64_t>(named.st_dev) == device &&
         static_cast<std::uint64_t>(named.st_ino) == inode;
}

std::string kind_of(mode_t mode) {
  if (S_ISDIR(mode)) return system_reason(EISDIR);
  if (S_ISFIFO(mode)) return "not a regular file (a FIFO)";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "not a regular file (a device)";
  if (S_ISSOCK(mode)) return "not a regular file (a socket)";
  return "not a regular file";
}

std::string shown_directory(const fs::path& target) {
  return target.parent_path().empty() ? std::string(".") : target.parent_path().string();
}

}  // namespace

// A write may take only part of the bytes, so the rest is offered again until none is left. On
// false, errno holds the reason; a write of zero bytes sets none, hence EIO.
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

// Starts the disk transfer of the range without waiting for it, so that a later sync has less left
// to do. It does not replace that sync.
void start_writing_back(int fd, std::uint64_t offset, std::uint64_t length) {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  // A failure only leaves the work to the sync.
  [[maybe_unused]] const int started = ::sync_file_range(
      fd, static_cast<off_t>(offset), static_cast<off_t>(length), SYNC_FILE_RANGE_WRITE);
#else
  (void)fd;
  (void)offset;
  (void)length;
#endif
}

fs::path resolve_directory(const fs::path& start, std::string_view setting) {
  if (setting.empty()) return start;
  // Only a leading "/" starts from the system's root; a leading backslash counts as a mere
  // separator below start. A setting that cannot be walked gives start itself.
  if (setting.front() == '/') return walk_components("/", setting).value_or(start);
  if (setting.size() >= 2 && setting[1] == ':') {
    if (!is_drive_letter(setting[0])) return start;
    // The drive is dropped and the rest taken below start: "C:\DATA" becomes start/DATA. A second
    // colon further on makes walk_components refuse the setting.
    setting.remove_prefix(2);
  }
  return walk_components(start, setting).value_or(start);
}

// A name without a match comes back as given, so the result serves for making a new file as well.
// Directories are not filtered out.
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
      // Lets the last "*" swallow one more character and retries from there. For "abab" against
      // "*ab", the first "ab" uses up the pattern with two characters left; the star then takes
      // "a", then "b", and the last "ab" matches.
      p = star + 1;
      n = ++star_n;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // With the name used up, only trailing stars may remain in the pattern, since "?" and letters
  // each need a character.
  return p == pattern.size();
}

// Links to regular files are listed too, as the type test follows them. A directory that cannot be
// read gives an empty list, not an error.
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

// A file longer than max_bytes yields its first max_bytes without an error. Nothing is returned
// for a path that is no regular file or cannot be read.
std::optional<std::vector<std::uint8_t>> read_file(const fs::path& path, std::size_t max_bytes) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  constexpr std::size_t chunk = 64 * 1024;
  while (bytes.size() < max_bytes && in) {
    const std::size_t old_size = bytes.size();
    // Grows by a chunk and shrinks to what arrived, instead of relying on a size asked beforehand.
    // A file of 150000 bytes under a larger limit comes as 65536, 65536 and 18928; the short read
    // ends the loop.
    bytes.resize(old_size + std::min(chunk, max_bytes - old_size));
    in.read(reinterpret_cast<char*>(bytes.data() + old_size),
            static_cast<std::streamsize>(bytes.size() - old_size));
    bytes.resize(old_size + static_cast<std::size_t>(in.gcount()));
  }
  // Reaching the end sets the stream's fail bit as well, so only bad() tells a real read error.
  if (in.bad()) return std::nullopt;
  return bytes;
}

std::string system_reason(int error_number) {
  return std::generic_category().message(error_number);
}

// Links are followed by hand because a rename onto a link would replace the link instead of the
// file behind it. Messages name the path the caller asked for, not the place the links led to.
std::optional<fs::path> save_target(const fs::path& path, std::string& error) {
  // As many links as the system itself follows before it gives up.
  constexpr int max_links = 40;
  fs::path current = path;
  for (int links = 0; links <= max_links; ++links) {
    struct stat info {};
    if (::lstat(current.c_str(), &info) != 0) {
      // This also covers a link to a missing file: the save then makes the file where the link
      // points.
      if (errno == ENOENT) return current;  // a new file (the save says when it cannot be made)
      error = "cannot write " + path.string() + ": " + system_reason(errno);
      return std::nullopt;
    }
    if (S_ISREG(info.st_mode)) return current;
    if (!S_ISLNK(info.st_mode)) {
      error = "cannot write " + path.string() + ": " + kind_of(info.st_mode);
      return std::nullopt;
    }
    std::error_code ec;
    const fs::path link = fs::read_symlink(current, ec);
    if (ec) {
      error = "cannot write " + path.string() + ": " + ec.message();
      return std::nullopt;
    }
    // A relative link counts from the directory that holds it: /a/b linking to "../c" continues at
    // /a/../c.
    current = link.is_absolute() ? link : current.parent_path() / link;
  }
  error = "cannot write " + path.string() + ": " + system_reason(ELOOP);
  return std::nullopt;
}

// An open descriptor here means the save was not committed, so its temporary goes. After commit
// fd_ is -1 and nothing is touched.
AtomicSave::~AtomicSave() {
  if (fd_ < 0) return;
  ::close(fd_);
  ::unlink(temporary_.c_str());
}

std::string AtomicSave::failure(int error_number) const {
  return "cannot write " + path_.string() + ": " + system_reason(error_number);
}

// The target is resolved first because the temporary must lie in the real file's directory: a
// rename cannot cross file systems.
bool AtomicSave::open(std::string& error) {
  const auto target = save_target(path_, error);
  if (!target) return false;
  target_ = *target;
  if (sweep_) sweep_temporaries(target_);
  fd_ = create_temporary(target_, temporary_);
  if (fd_ < 0) {
    error = "cannot write " + path_.string() + ": cannot make a file in " +
            shown_directory(target_) + ": " + system_reason(errno);
    return false;
  }
  // A replaced file keeps its permissions.
  if (struct stat old{}; ::stat(target_.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
    ::fchmod(fd_, old.st_mode & 07777);
  }
  return true;
}

// May be called repeatedly; each call continues where the last one ended. Before open or after
// commit it fails with EBADF.
bool AtomicSave::write(std::span<const std::uint8_t> bytes, std::string& error) {
  if (fd_ < 0) {
    error = failure(EBADF);
    return false;
  }
  if (write_all(fd_, bytes)) return true;
  error = failure(errno);
  return false;
}

bool AtomicSave::commit(std::string& error) {
  if (fd_ < 0) {
    error = failure(EBADF);
    return false;
  }
  // The sync comes before the rename, so that after a crash the name does not stand for content
  // that had not reached the disk. SaveSync::later leaves this step out.
  bool ok = sync_ == SaveSync::later || ::fsync(fd_) == 0;
  int saved_errno = errno;
  const int fd = fd_;
  // Cleared before closing, so that the destructor neither closes the number again nor removes
  // anything by the temporary's name.
  fd_ = -1;
  // A close can report a late write error, which must stop the rename. The error of a failed sync
  // is kept in preference to it.
  if (::close(fd) != 0 && ok) {
    ok = false;
    saved_errno = errno;
  }
  if (ok && ::rename(temporary_.c_str(), target_.c_str()) != 0) {
    ok = false;
    saved_errno = errno;
  }
  if (!ok) {
    ::unlink(temporary_.c_str());
    error = failure(saved_errno);
  }
  return ok;
}

void remove_stale_temporaries(const fs::path& target) {
  sweep_temporaries(target);
}

RepeatedSave::~RepeatedSave() {
  end();
}

// The last saved file stays in place and only its descriptor is closed. Exchanging is allowed
// again, as the next save may go to a file system that supports it.
void RepeatedSave::end() {
  drop_spare();
  if (current_.fd >= 0) ::close(current_.fd);
  current_ = {};
  trades_ = true;
}

void RepeatedSave::drop_spare() {
  if (spare_file_.fd < 0) return;
  // Only while the name is still the spare's: whatever else came there is not ours to remove.
  if (names_file(spare_, spare_file_.device, spare_file_.inode)) ::unlink(spare_.c_str());
  ::close(spare_file_.fd);
  spare_file_ = {};
}

// The first save renames file A into place, the second exchanges a new B with it and keeps A as
// the spare, the third writes into A and exchanges again. A failed trade leaves the target
// untouched, so the full replacement can follow and reports its own error.
bool RepeatedSave::save(std::span<const std::uint8_t> bytes, std::string& error) {
  if (spare_file_.fd >= 0) {
    if (trade(bytes)) return true;
    drop_spare();
  }
  return replace(bytes, error);
}

// Cutting comes after writing and only when the spare was longer: 300 bytes over an old 500 leave
// a tail that ftruncate removes. Readers see none of this until the names are exchanged.
bool RepeatedSave::trade(std::span<const std::uint8_t> bytes) {
  // Written into only while it is still the spare: the name may have been given to another file.
  if (!names_file(spare_, spare_file_.device, spare_file_.inode) ||
      !write_all_at_start(spare_file_.fd, bytes) ||
      (spare_file_.size > bytes.size() &&
       ::ftruncate(spare_file_.fd, static_cast<off_t>(bytes.size())) != 0)) {
    return false;
  }
  spare_file_.size = bytes.size();
  if (exchange_names(spare_, target_) != 0) return false;
  // The descriptors must follow the names: the file just written is now current, and the former
  // current one lies under the spare's name.
  std::swap(current_, spare_file_);
  return true;
}

// Entered without a spare, since save drops it first. The new bytes are not synced here.
bool RepeatedSave::replace(std::span<const std::uint8_t> bytes, std::string& error) {
  const auto failure = [&](int error_number) {
    error = "cannot write " + path_.string() + ": " + system_reason(error_number);
    return false;
  };
  const auto target = save_target(path_, error);
  if (!target) return false;
  fs::path temporary;
  const int fd = create_temporary(*target, temporary);
  if (fd < 0) {
    error = "cannot write " + path_.string() + ": cannot make a file in " +
            shown_directory(*target) + ": " + system_reason(errno);
    return false;
  }
  if (struct stat old{}; ::stat(target->c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
    ::fchmod(fd, old.st_mode & 07777);
  }
  struct stat made {};
  if (!write_all(fd, bytes) || ::fstat(fd, &made) != 0) {
    const int saved_errno = errno;
    ::close(fd);
    ::unlink(temporary.c_str());
    return failure(saved_errno);
  }
  // The device and inode recorded here are what names_file later compares, before the file is
  // written into or removed as a spare.
  const Held fresh{fd, static_cast<std::uint64_t>(made.st_dev),
                   static_cast<std::uint64_t>(made.st_ino), bytes.size()};
  // The file of the save before, still in place, becomes the spare.
  if (trades_ && current_.fd >= 0 && *target == target_) {
    if (exchange_names(temporary, target_) == 0) {
      spare_ = temporary;
      spare_file_ = current_;
      current_ = fresh;
      return true;
    }
    // One refusal is enough to stop trying: until end() is called, saves use the plain rename.
    trades_ = false;
  }
  if (::rename(temporary.c_str(), target->c_str()) != 0) {
    const int saved_errno = errno;
    ::close(fd);
    ::unlink(temporary.c_str());
    return failure(saved_errno);
  }
  // The rename has taken the name from the earlier file, so its descriptor has no further use.
  if (current_.fd >= 0) ::close(current_.fd);
  current_ = fresh;
  target_ = *target;
  // Without exchanges the file cannot become a spare, so there is no reason to hold it open.
  if (!trades_) {
    ::close(current_.fd);
    current_ = {};
  }
  return true;
}

bool write_file_atomically(const fs::path& path, std::span<const std::uint8_t> bytes,
                           std::string& error) {
  // The first failing step ends the chain with its message in error, and the destructor then
  // removes the temporary.
  AtomicSave save(path);
  return save.open(error) && save.write(bytes, error) && save.commit(error);
}

bool sync_file(const fs::path& path, std::string& error) {
  // Syncing works on the file, not the descriptor, so a read-only open also flushes what was
  // written through others.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  bool ok = fd >= 0 && ::fsync(fd) == 0;
  const int saved_errno = errno;
  if (fd >= 0) ::close(fd);
  if (!ok) error = "cannot write " + path.string() + ": " + system_reason(saved_errno);
  return ok;
}

// Links are followed, so the stamp describes the file at their end. Device and inode help tell a
// replaced file from the old one even when size and time agree.
FileStamp file_stamp(const fs::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return {};
  return {true,
          S_ISREG(info.st_mode),
          static_cast<std::uint64_t>(info.st_dev),
          static_cast<std::uint64_t>(info.st_ino),
          static_cast<std::int64_t>(info.st_size),
          static_cast<std::int64_t>(info.st_mtim.tv_sec),
          static_cast<std::int64_t>(info.st_mtim.tv_nsec)};
}

FileLock::~FileLock() {
  release();
}

// The moved-from lock is left with -1, so its destructor does not release the lock that now
// belongs here.
FileLock::FileLock(FileLock&& other) noexcept
    : lock_path_(std::move(other.lock_path_)), fd_(std::exchange(other.fd_, -1)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  // Without this test, assigning a lock to itself would release it.
  if (this != &other) {
    release();
    lock_path_ = std::move(other.lock_path_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

void FileLock::release() {
  if (fd_ < 0) return;
  // Removed while still held: a process that opened it meanwhile finds it gone and tries again.
  ::unlink(lock_path_.c_str());
  ::close(fd_);
  fd_ = -1;
}

// A lock already held by this object is given up first, even if the new one then fails. A holder
// of 0 means that no process number is known.
FileLock::Result FileLock::take(const fs::path& target, long& holder, std::string& error) {
  release();
  holder = 0;
  const auto resolved = save_target(target, error);
  if (!resolved) return Result::failed;
  const fs::path directory =
      resolved->parent_path().empty() ? fs::path(".") : resolved->parent_path();
  // Named after the resolved target, so processes that reach one file through different links
  // compete for the same lock.
  lock_path_ = directory / ("." + resolved->filename().string() + ".lock");
  // A few rounds at most: each lost one means a holder just went and removed the file.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const int fd = ::open(lock_path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) {
      error = "cannot lock " + target.string() + ": cannot make " + lock_path_.string() + ": " +
              system_reason(errno);
      return Result::failed;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int saved_errno = errno;
      if (saved_errno == EWOULDBLOCK) {
        char text[24] = {};
        // One byte less than the zeroed array is read, so the text stays terminated for strtol.
        // The number remains 0 if the holder has not written it yet.
        const ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
        if (got > 0) holder = std::strtol(text, nullptr, 10);
        ::close(fd);
        return Result::held_elsewhere;
      }
      ::close(fd);
      error = "cannot lock " + target.string() + ": " + system_reason(saved_errno);
      return Result::failed;
    }
    struct stat held {};
    struct stat named {};
    // Between the open and the lock, the former holder may have removed the file. A lock on a file
    // without its name would keep nobody out, so the name must still lead to the inode held.
    if (::fstat(fd, &held) == 0 && ::stat(lock_path_.c_str(), &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
      const std::string pid = std::to_string(::getpid()) + "\n";
      if (::ftruncate(fd, 0) == 0) {
        // The number only informs others who holds the lock; failing to write it does not undo the
        // lock.
        [[maybe_unused]] const ssize_t put = ::pwrite(fd, pid.data(), pid.size(), 0);
      }
      fd_ = fd;
      return Result::taken;
    }
    ::close(fd);  // removed by the holder that went: the next round makes it anew
  }
  error = "cannot lock " + target.string() + ": " + lock_path_.string() + " keeps changing";
  return Result::failed;
}

}  // namespace korvand::platform
