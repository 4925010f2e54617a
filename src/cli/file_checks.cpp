/*
 * Decides, before any work is done, whether an input can be read as what it is given as and
 * whether an output may be written. refused_output compares the output with the inputs and
 * start-up files, then checks its extension, its directory and finally what platform::save_target
 * says; the first objection wins. not_a_document judges an input by name and leading bytes. For a
 * compile, video_output_nameable looks at the name alone, and video_output_possible repeats that
 * and then really opens the file.
 */
#include "cli/file_checks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>

#include "documents/document_text.h"
#include "platform/files.h"

namespace korvand::cli {
namespace {

namespace fs = std::filesystem;

// With the help files and the editor's line store, which a text output would fit too well.
constexpr std::array<std::string_view, 7> startup_files = {
    "KORVAND.CFG", "KORVAND.RGB", "KORVAND.FNF", "korvand.var",
    "korvand.hlp", "korvand.lex", "KORVAND.TXT"};

// The lambda takes unsigned char because std::toupper is undefined for negative values other than
// EOF, which a signed char above 0x7F would give.
std::string upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

// Compares the files themselves, not their paths, so links and different spellings are seen
// through. An error, such as an output that does not exist yet, counts as not the same.
bool same_file(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  return fs::equivalent(a, b, ec) && !ec;
}

struct KindNames {
  OutputKind kind;
  std::string_view what;
  std::string_view extension;  // any letter case; empty: any but the binary ones below
};

// Each OutputKind needs a row here: names_of falls back to the first row, the PNG one, for a kind
// it does not find.
constexpr std::array<KindNames, 10> kind_names = {{
    {OutputKind::png, "a PNG picture", ".png"},
    {OutputKind::gif, "a GIF picture", ".gif"},
    {OutputKind::mp4, "an MP4 video", ".mp4"},
    {OutputKind::webm, "a WebM video", ".webm"},
    {OutputKind::html, "a web page", ".html"},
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

// Letter case does not matter: roll.wnm passes for an animation. For a document's text,
// ROLL.WNM.txt passes because only the last extension counts, while ROLL.WNM is refused as a
// binary name.
std::optional<std::string> wrong_extension(const fs::path& output, OutputKind kind) {
  const KindNames& names = names_of(kind);
  const std::string extension = upper(output.extension().string());
  if (names.extension.empty()) {
    const bool binary = std::find(binary_extensions.begin(), binary_extensions.end(), extension) !=
                        binary_extensions.end();
    if (!binary) return std::nullopt;
    return "the output is " + std::string(names.what) + ", not a " + output.extension().string() +
           " file";
  }
  if (extension == upper(std::string(names.extension))) return std::nullopt;
  return "the output is " + std::string(names.what) + ": give a name ending in " +
         std::string(names.extension);
}

// The size is compared first, so std::equal stays within bytes and a short or empty file simply
// does not match. With at 4, "ftyp" needs at least eight bytes.
bool starts_with(std::span<const std::uint8_t> bytes, std::string_view prefix, std::size_t at = 0) {
  return bytes.size() >= at + prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                    [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

// The version and the zeros of a video file's header, with room for its palette.
bool video_header(std::span<const std::uint8_t> bytes) {
  constexpr std::size_t header_and_palette = 784;
  // The size test also keeps the fixed positions read here and below inside the span.
  if (bytes.size() < header_and_palette || bytes[0] != 2 || bytes[1] != 0) return false;
  return std::all_of(bytes.begin() + 2, bytes.begin() + 16, [](std::uint8_t b) { return b == 0; });
}

// Text holds no NUL and no control characters but tab, line feed, form feed and carriage return.
bool binary(std::span<const std::uint8_t> bytes) {
  // At most the first 65536 bytes are looked at, which bounds the cost for large files. Bytes from
  // 0x80 up count as text, so UTF-8 and code page 437 both pass, and an empty file is not binary.
  const std::size_t n = std::min<std::size_t>(bytes.size(), 1u << 16);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t b = bytes[i];
    if (b < 0x20 && b != '\t' && b != '\n' && b != '\f' && b != '\r') return true;
  }
  return false;
}

// "cannot write DIR/NAME: the directory DIR does not exist", when it does not.
std::optional<std::string> missing_directory(const fs::path& output) {
  const fs::path directory = output.parent_path();
  // A bare file name has no parent path; it goes into the current directory, so there is nothing
  // to look up.
  if (directory.empty()) return std::nullopt;
  std::error_code ec;
  const fs::file_status status = fs::status(directory, ec);
  if (status.type() == fs::file_type::not_found) {
    return "cannot write " + output.string() + ": the directory " + directory.string() +
           " does not exist";
  }
  // When the status cannot be had for another reason, such as permissions, nothing is reported
  // here.
  if (!ec && status.type() != fs::file_type::directory) {
    return "cannot write " + output.string() + ": " + directory.string() + " is not a directory";
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> not_a_document(const fs::path& path, std::span<const std::uint8_t> bytes,
                                          bool text) {
  const std::string players = "; korvand info/play/export read it";
  if (upper(path.extension().string()) == ".VDO" || video_header(bytes)) {
    return "a video, not a document" + players;
  }
  // The signatures come before the general binary test, which would also catch PNG's 0x1A byte but
  // could not name the format.
  if (starts_with(bytes, "\x89PNG\r\n\x1a\n")) return std::string("a PNG picture, not a document");
  if (starts_with(bytes, "GIF8")) return std::string("a GIF picture, not a document");
  if (starts_with(bytes, "ftyp", 4)) return std::string("an MP4 video, not a document");
  if (starts_with(bytes, "\x1a\x45\xdf\xa3")) return std::string("a WebM video, not a document");
  // With text set the name is ignored: the file is held to the text form, even when it is called
  // ROLL.WNM.
  const auto kind = text ? std::nullopt : documents::document_kind(path);
  if (kind && starts_with(bytes, "korvand ")) {
    const std::string extension = "." + std::string(documents::kind_extension(*kind));
    return "the text form of a document, not a " + extension + " file: name it " +
           path.filename().string() + ".txt (korvand doc import makes the " + extension + ")";
  }
  // Only a file expected to be text is tested for control characters; a document file is bytes and
  // may hold them.
  if (!kind && binary(bytes)) {
    return std::string(
        "not a document's text form but a binary file (korvand doc export writes the text of a "
        ".WBJ, .WNM or .WVF)");
  }
  return std::nullopt;
}

std::optional<Refusal> refused_output(const fs::path& output, OutputKind kind,
                                      std::initializer_list<fs::path> inputs) {
  for (const fs::path& input : inputs) {
    if (same_file(output, input)) {
      return Refusal{"the output would replace the input " + input.string(), exit_usage,
                     output.string()};
    }
  }
  const std::string name = upper(output.filename().string());
  // A start-up name is refused in any directory and any letter case, so sub/korvand.cfg is refused
  // too. The second test catches another name that leads to the start-up file in the current
  // directory, such as a link.
  for (const std::string_view startup : startup_files) {
    if (name == upper(std::string(startup)) ||
        same_file(output, fs::current_path() / std::string(startup))) {
      return Refusal{"the output would replace the start-up file " + std::string(startup),
                     exit_usage, output.string()};
    }
  }
  if (auto wrong = wrong_extension(output, kind))
    return Refusal{*wrong, exit_usage, output.string()};
  // The reason already begins with "cannot write" and the path, so file stays empty and the path
  // is not told twice.
  if (auto missing = missing_directory(output)) return Refusal{*missing, exit_failure, {}};
  // A link is saved through to its file; anything else but a regular file is never replaced.
  if (std::string error; !platform::save_target(output, error))
    return Refusal{error, exit_usage, {}};
  return std::nullopt;
}

// The file type is settled by stat before open, since opening a FIFO for reading would wait for a
// writer. The file is opened as well because stat can succeed on a file whose permissions forbid
// reading.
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

// refused is only ever set to true, so the caller must start it at false. It stays untouched for a
// missing directory, which is a failed write and not a usage fault.
bool video_output_nameable(const fs::path& video, std::string& error, bool* refused) {
  if (const auto missing = missing_directory(video)) {
    error = *missing;
    return false;
  }
  if (!platform::save_target(video, error)) {
    if (refused != nullptr) *refused = true;
    return false;
  }
  return true;
}

bool video_output_possible(const fs::path& video, std::string& error, bool* refused) {
  if (!video_output_nameable(video, error, refused)) return false;
  const auto target = platform::save_target(video, error);
  if (!target) return false;
  struct stat info {};
  const bool exists = ::stat(target->c_str(), &info) == 0;
  // Opening an existing video for appending, without O_TRUNC, tests the permission and leaves its
  // contents alone. For a new one, O_EXCL makes the open fail if the file has appeared since the
  // stat, so the unlink below removes only a file made here.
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
