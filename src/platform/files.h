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

// The whole file, or nothing when it cannot be opened. At most max_bytes are read.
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
class AtomicSave {
 public:
  explicit AtomicSave(std::filesystem::path path) : path_(std::move(path)) {}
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
  std::filesystem::path target_;
  std::filesystem::path temporary_;
  int fd_ = -1;
};

// An AtomicSave of bytes. On failure the old file is untouched and error says why.
bool write_file_atomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                           std::string& error);

// Text for a system error number, as the system words it ("No space left on device").
std::string system_reason(int error_number);

}  // namespace korvand::platform
