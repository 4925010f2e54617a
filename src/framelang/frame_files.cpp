// The frame statements that reach files: video frames in and out, and the colour chart.

#include <algorithm>
#include <cctype>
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
  std::string upper(name.view());
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return {platform::find_file(run.environment().current_directory, upper), next};
}

bool make_previous_image(FrameRun& run) {
  if (run.delta.previous) return true;
  try {
    run.delta.previous = std::make_unique<render::Screen>();
    return true;
  } catch (const std::bad_alloc&) {
    run.channel().raise(video::pending::out_of_memory);
    run.stopped = true;
    return false;
  }
}

// The delta goes on from the file's last frame only while the file still holds the frames this
// run wrote; one deleted meanwhile starts again with a key frame, so that no file is left
// without its header and a key frame to build on. Its size tells: walking its records at every
// save would slow a long series of saves down frame by frame.
bool continues_delta_file(const FrameRun& run, const fs::path& path) {
  if (!run.delta.previous || path != run.delta.path) return false;
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(path, ec);
  return !ec && size >= video::file_header_size + video::record_header_size;
}

void save_delta(FrameRun& run, const fs::path& path) {
  const environment::ColorChart& chart = run.environment().chart;
  if (continues_delta_file(run, path)) {
    video::write_delta_frame(run.screen(), *run.delta.previous, path, run.channel());
  } else {
    run.delta.path = path;
    if (!make_previous_image(run)) return;
    video::write_key_frame(run.screen(), chart, path, run.channel());
  }
  *run.delta.previous = run.screen();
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
  const std::optional<video::VideoFrame> frame =
      video::read_video_frame(*file.path, language::to_int16(run.set.value), run.channel());
  if (!frame) {
    run.stopped = true;
    return;
  }
  if (overlay) {
    video::overlay_video_frame(run.screen(), *frame);
  } else {
    video::draw_video_frame(run.screen(), *frame);
  }
}

// SAVE S | SAVE S DELTA
void save_line(FrameRun& run, int index) {
  language::LineRef ref = run.line(index).ref();
  const NamedFile file = video_file(run, ref);
  if (!file.path) return;
  if (ref.code(file.next) == language::keyword::delta) return save_delta(run, *file.path);
  video::write_key_frame(run.screen(), run.environment().chart, *file.path, run.channel());
}

// DELETE S: a file that is not there is no error.
void delete_line(FrameRun& run, int index) {
  const NamedFile file = video_file(run, run.line(index).ref());
  if (!file.path) return;
  std::error_code ec;
  if (fs::is_regular_file(*file.path, ec)) fs::remove(*file.path, ec);
}

// LOADCHART S: a file of another version leaves the chart as it was; the registers are set
// from the chart either way.
void loadchart_line(FrameRun& run, int index) {
  const NamedFile file = video_file(run, run.line(index).ref());
  if (!file.path) return;
  video::read_video_palette(run.environment().chart, *file.path, run.channel());
  chart_changed(run);
}

// SAVECHART: KORVAND.RGB in the start directory, without a question.
void savechart_line(FrameRun& run) {
  environment::to_start_directory(run.environment());
  std::string error;
  if (!environment::write_color_chart(run.environment(), error)) {
    stop_with(run, frame_code::run_error, chart_not_written);
  }
}

}  // namespace korvand::framelang::detail
