#include "cli/file_checks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>

#include "platform/files.h"

namespace korvand::cli {
namespace {

namespace fs = std::filesystem;

constexpr std::array<std::string_view, 4> startup_files = {"KORVAND.CFG", "KORVAND.RGB",
                                                           "KORVAND.FNF", "korvand.var"};

std::string upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

bool same_file(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  return fs::equivalent(a, b, ec) && !ec;
}

struct KindNames {
  OutputKind kind;
  std::string_view what;
  std::string_view extension;  // any letter case; empty: any but the binary ones below
};

constexpr std::array<KindNames, 9> kind_names = {{
    {OutputKind::png, "a PNG picture", ".png"},
    {OutputKind::gif, "a GIF picture", ".gif"},
    {OutputKind::mp4, "an MP4 video", ".mp4"},
    {OutputKind::webm, "a WebM video", ".webm"},
    {OutputKind::video, "a video file", ".VDO"},
    {OutputKind::document_text, "the text of a document", ""},
    {OutputKind::object, "an object document", ".WBJ"},
    {OutputKind::animation, "an animation document", ".WNM"},
    {OutputKind::frame, "a frame document", ".WVF"},
}};

// Names that say a file is not text: what the program reads or writes as bytes.
constexpr std::array<std::string_view, 13> binary_extensions = {
    ".WBJ",  ".WNM", ".WVF", ".VDO", ".PNG", ".GIF", ".MP4",
    ".WEBM", ".CFG", ".RGB", ".FNF", ".DAT", ".VAR"};

const KindNames& names_of(OutputKind kind) {
  for (const KindNames& names : kind_names) {
    if (names.kind == kind) return names;
  }
  return kind_names.front();
}

std::optional<std::string> wrong_extension(const fs::path& output, OutputKind kind) {
  const KindNames& names = names_of(kind);
  const std::string extension = upper(output.extension().string());
  if (names.extension.empty()) {
    const bool binary = std::find(binary_extensions.begin(), binary_extensions.end(), extension) !=
                        binary_extensions.end();
    if (!binary) return std::nullopt;
    return output.string() + ": the output is " + std::string(names.what) + ", not a " +
           output.extension().string() + " file";
  }
  if (extension == upper(std::string(names.extension))) return std::nullopt;
  return output.string() + ": the output is " + std::string(names.what) +
         ": give a name ending in " + std::string(names.extension);
}

}  // namespace

std::optional<std::string> refused_output(const fs::path& output, OutputKind kind,
                                          std::initializer_list<fs::path> inputs) {
  for (const fs::path& input : inputs) {
    if (same_file(output, input)) {
      return output.string() + ": the output would replace the input " + input.string();
    }
  }
  const std::string name = upper(output.filename().string());
  for (const std::string_view startup : startup_files) {
    if (name == upper(std::string(startup)) ||
        same_file(output, fs::current_path() / std::string(startup))) {
      return output.string() + ": the output would replace the start-up file " +
             std::string(startup);
    }
  }
  if (auto wrong = wrong_extension(output, kind)) return wrong;
  // A link is saved through to its file; anything else but a regular file is never replaced.
  if (std::string error; !platform::save_target(output, error)) return error;
  return std::nullopt;
}

std::optional<std::string> unreadable(const fs::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    return errno == ENOENT ? std::string("no such file") : platform::system_reason(errno);
  }
  if (S_ISDIR(info.st_mode)) return std::string("is a directory");
  if (!S_ISREG(info.st_mode)) return std::string("not a regular file");
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return platform::system_reason(errno);
  ::close(fd);
  return std::nullopt;
}

bool video_output_possible(const fs::path& video, std::string& error) {
  const auto target = platform::save_target(video, error);
  if (!target) return false;
  struct stat info {};
  const bool exists = ::stat(target->c_str(), &info) == 0;
  const int fd = exists ? ::open(target->c_str(), O_WRONLY | O_APPEND | O_CLOEXEC)
                        : ::open(target->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = "cannot write " + video.string() + ": " + platform::system_reason(errno);
    return false;
  }
  ::close(fd);
  // An empty file would read as a damaged video: the compile makes it with its first frame.
  if (!exists) ::unlink(target->c_str());
  return true;
}

}  // namespace korvand::cli
