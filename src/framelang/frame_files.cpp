// The frame statements that reach files: video frames in and out, and the colour chart.

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <system_error>

#include "framelang/frame_run.h"
#include "language/codes.h"
#include "language/data_files.h"
#include "language/expressions.h"
#include "platform/files.h"
#include "video/video_file.h"

namespace korvand::framelang::detail {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view video_extension = ".VDO";

// The program's own files, which a frame statement never writes or deletes, whatever its case.
constexpr std::array<std::string_view, 7> startup_names = {
    "KORVAND.CFG", "KORVAND.RGB", "KORVAND.FNF", "KORVAND.HLP",
    "KORVAND.LEX", "KORVAND.VAR", "KORVAND.TXT"};
// The documents and data files, also before they exist: a video under such a name would be
// read as one of them later.
constexpr std::array<std::string_view, 4> document_extensions = {".WBJ", ".WNM", ".WVF", ".DAT"};

std::string upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

struct NamedFile {
  std::optional<fs::path> path;  // none after a bad name, whose string error is counted
  std::size_t next = 0;          // the first token after the name
};

// The string list from token 1 as a file of the video directory. A new file is made in upper
// case; an existing one is found whatever its case.
NamedFile video_file(FrameRun& run, language::LineRef ref) {
  environment::to_video_directory(run.environment());
  language::DataFileName name;
  const std::int16_t string_errors = run.set.string_errors;
  const std::size_t next = language::data_file_name(ref, run.set, name, video_extension);
  if (run.set.string_errors != string_errors) return {std::nullopt, next};
  return {platform::find_file(run.environment().current_directory, upper(std::string(name.view()))),
          next};
}

void tell(FrameRun& run, FileReached::Kind kind, int index, const fs::path& path, int frame = -1) {
  const auto& hook = run.inputs.hooks.file_reached;
  if (hook) hook({kind, static_cast<std::size_t>(index), path, frame});
}

// The number of the frame just appended to path; asked only for a caller that tells it.
int last_frame(const FrameRun& run, const fs::path& path) {
  return run.inputs.hooks.file_reached ? video::scan_video(path).frames() - 1 : -1;
}

enum class Reach { save, remove };

// Why a SAVE (or DELETE) must leave path alone, as a run message; nothing when it may go on.
// Only a file that holds a video is written to or deleted. A video damaged at its end takes no
// new frame, which would sit behind the damage where no player reaches it; it may be deleted.
std::optional<std::string> refusal(FrameRun& run, const fs::path& path, Reach reach) {
  const std::string name = path.filename().string();
  const std::string named = upper(name);
  if (std::find(startup_names.begin(), startup_names.end(), named) != startup_names.end()) {
    return name + " is a start-up file";
  }
  const std::string extension = upper(path.extension().string());
  if (std::find(document_extensions.begin(), document_extensions.end(), extension) !=
      document_extensions.end()) {
    return name + " is a document, not a video";
  }
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (status.type() == fs::file_type::not_found) return std::nullopt;
  if (status.type() != fs::file_type::regular) return name + " is not a file";
  const std::uintmax_t size = fs::file_size(path, ec);
  if (ec || size == 0) return std::nullopt;  // an empty file becomes a video
  if (const auto known = run.whole_videos.find(path);
      known != run.whole_videos.end() && known->second == size) {
    return std::nullopt;
  }
  const video::VideoLayout layout = video::scan_video(path);
  if (layout.status == video::FrameReader::Status::wrong_version) {
    return name + " is not a video file";
  }
  if (reach == Reach::save &&
      (layout.status != video::FrameReader::Status::ok || layout.cut_off())) {
    return name + " is damaged from byte " + std::to_string(layout.whole_length);
  }
  return std::nullopt;
}

// The refusal as the run's error; true when the statement may go on.
bool may_reach(FrameRun& run, const fs::path& path, Reach reach) {
  const auto why = refusal(run, path, reach);
  if (!why) return true;
  stop_with(run, platform::error_code::run_error, *why);
  return false;
}

// After a frame was appended: the file's length while it is a whole video.
void note_written(FrameRun& run, const fs::path& path) {
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(path, ec);
  if (ec) {
    run.whole_videos.erase(path);
    return;
  }
  run.whole_videos[path] = size;
  if (path == run.delta.path) run.delta.size = size;
}

// Why frame n of path cannot be had, for the report of the video frame error.
std::string missing_frame(const fs::path& path, std::int64_t n) {
  const std::string name = path.filename().string();
  const video::VideoLayout layout = video::scan_video(path);
  if (layout.status == video::FrameReader::Status::wrong_version) {
    return name + " is not a video file";
  }
  if (layout.status != video::FrameReader::Status::ok) return name + " is damaged";
  const std::string wanted = "not frame " + std::to_string(n);
  const std::string held = layout.frames() == 0 ? name + " holds no frames"
                           : layout.frames() == 1
                               ? name + " holds frame 0 alone"
                               : name + " holds frames 0 to " + std::to_string(layout.frames() - 1);
  if (layout.cut_off()) {
    return held + " before its damage from byte " + std::to_string(layout.whole_length) + ", " +
           wanted;
  }
  return held + ", " + wanted;
}

bool make_previous_image(FrameRun& run) {
  if (run.delta.previous) return true;
  try {
    run.delta.previous = std::make_unique<render::Screen>();
    return true;
  } catch (const std::bad_alloc&) {
    run.channel().raise(platform::error_code::out_of_memory);
    run.stopped = true;
    return false;
  }
}

// The delta goes on from the file's last frame only while the file ends where this run's last
// frame to it ended; one deleted or changed meanwhile starts again with a key frame, so that no
// file is left without its header and a key frame to build on. Its size tells: walking its
// records at every save would slow a long series of saves down frame by frame.
bool continues_delta_file(const FrameRun& run, const fs::path& path) {
  if (!run.delta.previous || path != run.delta.path) return false;
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(path, ec);
  return !ec && size == run.delta.size &&
         size >= video::file_header_size + video::record_header_size;
}

// The file's length, 0 when there is none.
std::uintmax_t length_of(const fs::path& path) {
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(path, ec);
  return ec ? 0 : size;
}

// Whether a frame was appended, by the file's length: a write that a waiting key cancelled or
// that failed leaves it as it was.
bool appended(const fs::path& path, std::uintmax_t before) {
  return length_of(path) > before;
}

void save_delta(FrameRun& run, int index, const fs::path& path) {
  const environment::ColorChart& chart = run.environment().chart;
  const std::uintmax_t before = length_of(path);
  const bool changes = continues_delta_file(run, path);
  if (changes) {
    video::write_delta_frame(run.screen(), *run.delta.previous, path, run.channel());
  } else {
    run.delta.path = path;
    if (!make_previous_image(run)) return;
    run.delta.size = 0;  // until a frame is there to go on from
    video::write_key_frame(run.screen(), chart, path, run.channel());
  }
  if (!appended(path, before)) return;
  *run.delta.previous = run.screen();
  note_written(run, path);
  tell(run, changes ? FileReached::Kind::saved_delta : FileReached::Kind::saved, index, path,
       last_frame(run, path));
}

}  // namespace

// LOAD S FRAME n | OVERLAY S FRAME n: a frame that cannot be had stops the run, its code raised
// by the reading.
void load_line(FrameRun& run, int index, bool overlay) {
  language::LineRef ref = run.line(index).ref();
  const NamedFile file = video_file(run, ref);
  if (!file.path) return;
  language::evaluate_expression(ref, file.next + 1, run.set);
  if (run.set.errors != 0) return;
  const std::int64_t n = whole_number(run.set.value);
  std::error_code ec;
  const bool exists = fs::exists(*file.path, ec);
  if (exists && (n < 0 || n > INT_MAX)) {
    run.channel().explain(missing_frame(*file.path, n));
    run.channel().raise(platform::error_code::frame_error);
    run.stopped = true;
    return;
  }
  // A frame out of reach is told with what the file holds; a file that is not there, by its name.
  if (!exists) run.channel().explain(file.path->filename().string() + " is not there");
  if (exists && fs::is_regular_file(*file.path, ec)) {
    const video::VideoLayout layout = video::scan_video(*file.path);
    if (layout.status != video::FrameReader::Status::ok || n >= layout.frames()) {
      run.channel().explain(missing_frame(*file.path, n));
    }
  }
  const std::optional<video::VideoFrame> frame =
      video::read_video_frame(*file.path, static_cast<int>(n), run.channel());
  if (!frame) {
    run.stopped = true;
    return;
  }
  if (overlay) {
    video::overlay_video_frame(run.screen(), *frame);
  } else {
    video::draw_video_frame(run.screen(), *frame);
  }
  tell(run, overlay ? FileReached::Kind::overlaid : FileReached::Kind::loaded, index, *file.path,
       static_cast<int>(n));
}

// SAVE S | SAVE S DELTA. A key frame to the delta file is the frame the next delta follows.
void save_line(FrameRun& run, int index) {
  language::LineRef ref = run.line(index).ref();
  const NamedFile file = video_file(run, ref);
  if (!file.path || !may_reach(run, *file.path, Reach::save)) return;
  if (ref.code(file.next) == language::keyword::delta) return save_delta(run, index, *file.path);
  const std::uintmax_t before = length_of(*file.path);
  video::write_key_frame(run.screen(), run.environment().chart, *file.path, run.channel());
  if (!appended(*file.path, before)) return;
  if (*file.path == run.delta.path && run.delta.previous) *run.delta.previous = run.screen();
  note_written(run, *file.path);
  tell(run, FileReached::Kind::saved, index, *file.path, last_frame(run, *file.path));
}

// DELETE S: a file that is not there is no error.
void delete_line(FrameRun& run, int index) {
  const NamedFile file = video_file(run, run.line(index).ref());
  if (!file.path || !may_reach(run, *file.path, Reach::remove)) return;
  std::error_code ec;
  if (fs::is_regular_file(*file.path, ec) && fs::remove(*file.path, ec)) {
    tell(run, FileReached::Kind::deleted, index, *file.path);
  }
  run.whole_videos.erase(*file.path);
}

// LOADCHART S: a file of another version leaves the chart as it was; the registers are set
// from the chart either way.
void loadchart_line(FrameRun& run, int index) {
  const NamedFile file = video_file(run, run.line(index).ref());
  if (!file.path) return;
  std::error_code ec;
  const bool exists = fs::is_regular_file(*file.path, ec);
  const bool read = video::read_video_palette(run.environment().chart, *file.path, run.channel());
  chart_changed(run);
  if (exists && read) tell(run, FileReached::Kind::chart_loaded, index, *file.path);
}

// SAVECHART: KORVAND.RGB in the start directory, without a question.
void savechart_line(FrameRun& run, int index) {
  environment::to_start_directory(run.environment());
  std::string error;
  if (!environment::write_color_chart(run.environment(), error)) {
    stop_with(run, platform::error_code::run_error, chart_not_written);
    return;
  }
  tell(run, FileReached::Kind::chart_saved, index,
       run.environment().current_directory / environment::color_chart_file);
}

}  // namespace korvand::framelang::detail
