#pragma once
// Directories and files as the program sees them: stored directory settings ("C:\WORK") mapped
// onto the start directory, case-insensitive names, listing by pattern and saving that never
// loses the old file.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvand::platform {

// Every drive letter's root is the start directory: "C:\" is start, "D:\VIDEO" is start/VIDEO.
// A setting beginning with "/" is an absolute path. Each component is matched case-insensitively
// against what exists; components that do not exist are kept as written (upper case).
std::filesystem::path resolve_directory(const std::filesystem::path& start,
                                        std::string_view setting);

// The existing entry of directory whose name equals name ignoring case, else directory/name.
std::filesystem::path find_file(const std::filesystem::path& directory, std::string_view name);

// Names of the regular files of directory that match pattern ("*.VDO", "?"), ignoring case,
// sorted. A missing directory lists nothing.
std::vector<std::string> list_files(const std::filesystem::path& directory,
                                    std::string_view pattern);
bool matches_pattern(std::string_view name, std::string_view pattern);

// The whole file, or nothing when it cannot be opened or is no regular file (a FIFO would wait
// for a writer for ever, a device never end). At most max_bytes are read.
std::optional<std::vector<std::uint8_t>> read_file(const std::filesystem::path& path,
                                                   std::size_t max_bytes);

// Where a save of path puts its bytes: path itself, or the end of the chain of symbolic links
// that path is, so that a link stays a link and its target gets the new bytes. Nothing, with
// error ("cannot write PATH: reason"), when that is something a save must not replace: a
// directory, FIFO, device or socket, or links that loop.
std::optional<std::filesystem::path> save_target(const std::filesystem::path& path,
                                                 std::string& error);

// A save that never loses the old file: the bytes go into a temporary beside the target
// (".NAME.tmpNNN", locked while the save runs), which replaces the target on commit and is
// removed when the save is dropped uncommitted. Opening first removes the temporaries that
// killed saves of the same target left behind. Errors name the path as given.
//
// A save made often (a compile's state after every frame) may leave the sync to the disk for
// later (sync_file once at the end) and the sweep for stale temporaries to its first save: a
// killed process loses nothing either way, only a machine that stops might.
enum class SaveSync { now, later };

class AtomicSave {
 public:
  explicit AtomicSave(std::filesystem::path path, SaveSync sync = SaveSync::now, bool sweep = true)
      : path_(std::move(path)), sync_(sync), sweep_(sweep) {}
  ~AtomicSave();
  AtomicSave(const AtomicSave&) = delete;
  AtomicSave& operator=(const AtomicSave&) = delete;

  bool open(std::string& error);
  bool write(std::span<const std::uint8_t> bytes, std::string& error);
  // Puts the temporary on the disk and renames it over the target.
  bool commit(std::string& error);
  // For a writer that opens the file by name itself (another program).
  const std::filesystem::path& temporary() const { return temporary_; }

 private:
  std::string failure(int error_number) const;

  std::filesystem::path path_;
  SaveSync sync_;
  bool sweep_;
  std::filesystem::path target_;
  std::filesystem::path temporary_;
  int fd_ = -1;
};

// The same file saved again and again (a compile's state after every frame), each save as safe
// against a kill as an AtomicSave with SaveSync::later and no sweep (sync_file at the end, and
// remove_stale_temporaries before the first). A save writes a temporary and renames it over the
// target, keeping it open; from the second save on, the file the save before replaced stays
// beside the target as a spare (".NAME.tmpNNN", locked), and each save writes its bytes into the
// spare and trades names with the target: a write and a rename, no file made or removed. Where
// names cannot be traded, every save is an AtomicSave. The spare goes with end() or the object.
class RepeatedSave {
 public:
  explicit RepeatedSave(std::filesystem::path path) : path_(std::move(path)) {}
  ~RepeatedSave();
  RepeatedSave(const RepeatedSave&) = delete;
  RepeatedSave& operator=(const RepeatedSave&) = delete;

  // On failure the file keeps the bytes it had and error says why ("cannot write PATH: ...").
  bool save(std::span<const std::uint8_t> bytes, std::string& error);
  // The spare removed; a save after it starts again as the first.
  void end();

 private:
  struct Held {
    int fd = -1;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::size_t size = 0;  // of the bytes it holds
  };
  bool replace(std::span<const std::uint8_t> bytes, std::string& error);
  bool trade(std::span<const std::uint8_t> bytes);
  void drop_spare();

  std::filesystem::path path_;
  std::filesystem::path target_;  // path_ through its links, as the first save found it
  std::filesystem::path spare_;
  Held current_;  // the file named target_, made by a save of this object
  Held spare_file_;
  bool trades_ = true;
};

// Removes the temporaries of target's saves that no running save holds: those a killed save left.
void remove_stale_temporaries(const std::filesystem::path& target);

// An AtomicSave of bytes. On failure the old file is untouched and error says why.
bool write_file_atomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                           std::string& error);

// Puts what was written to path on the disk. False, with error, when it cannot.
bool sync_file(const std::filesystem::path& path, std::string& error);

// What a change of a file changes: a rename puts another inode in place, a write the time (to
// the nanosecond) or the size.
struct FileStamp {
  bool exists = false;
  bool regular = false;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t seconds = 0;
  std::int64_t nanoseconds = 0;
  bool operator==(const FileStamp&) const = default;
};
// The stamp of the file path names (through links); exists is false when there is none.
FileStamp file_stamp(const std::filesystem::path& path);

// One process at a time for target: an exclusive lock on ".NAME.lock" beside the file target
// is (through its links), which holds the process number for whoever finds it taken. The lock
// dies with its process, so a killed holder never blocks the next; a lock file it leaves is
// taken over. Released, and its file removed, when the object goes.
class FileLock {
 public:
  FileLock() = default;
  ~FileLock();
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  enum class Result { taken, held_elsewhere, failed };
  // held_elsewhere: holder is the other process's number (0 when it has not written it yet);
  // failed: error says why the lock file cannot be made.
  Result take(const std::filesystem::path& target, long& holder, std::string& error);
  bool held() const { return fd_ >= 0; }
  void release();

 private:
  std::filesystem::path lock_path_;
  int fd_ = -1;
};

// Writes every byte to the open descriptor, again after an interruption; false with errno set
// when it cannot.
bool write_all(int fd, std::span<const std::uint8_t> bytes);

// Asks the system to start putting length bytes from offset of the open descriptor on the disk,
// without waiting: a later sync then has less left to do. Only a hint; where the system has no
// such request, nothing.
void start_writing_back(int fd, std::uint64_t offset, std::uint64_t length);

// Text for a system error number, as the system words it ("No space left on device").
std::string system_reason(int error_number);

}  // namespace korvand::platform
