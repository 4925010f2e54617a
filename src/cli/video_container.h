#pragma once
// Whether an MP4 or WebM file that ffmpeg wrote is whole. ffmpeg can exit 0 after a write that
// failed (a full disk: "Error closing file"), leaving a file cut off or empty; the container's
// own lengths tell: every top-level MP4 box and the WebM segment must end where the file ends,
// and an MP4 needs its index (moov) and its data (mdat). Only the headers are read.

#include <filesystem>
#include <optional>
#include <string>

namespace korvand::cli {

// Why the file is not a whole file of that container, or nothing when it is.
std::optional<std::string> mp4_fault(const std::filesystem::path& path);
std::optional<std::string> webm_fault(const std::filesystem::path& path);

}  // namespace korvand::cli
