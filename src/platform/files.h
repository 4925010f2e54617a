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

// Writes a temporary file beside path, then renames it over path. On failure the old file is
// untouched and error says why.
bool write_file_atomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                           std::string& error);

}  // namespace korvand::platform
