// korvand export VIDEO: the frames of a video file as an animated GIF, PNG pictures, or through
// ffmpeg as MP4 or WebM.

#include <unistd.h>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iomanip>
#include <iostream>
#include <memory>
#include <sstream>

#include "cli/commands.h"
#include "cli/export.h"
#include "cli/ffmpeg_pipe.h"
#include "cli/file_checks.h"
#include "cli/gif_writer.h"
#include "cli/video_frames.h"
#include "platform/files.h"
#include "video/video_file.h"

namespace korvand::cli {
namespace {

namespace fs = std::filesystem;

// The standard timer's rate with two ticks a frame: playback's pace without a speed.
constexpr double standard_frames_per_second = 1193182.0 / 65536.0 / 2.0;

enum class Format { gif, png, frames, mp4, webm, unknown };

Format format_of(const fs::path& output) {
  std::string extension = output.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (extension == ".gif") return Format::gif;
  if (extension == ".png") return Format::png;
  if (extension == ".mp4") return Format::mp4;
  if (extension == ".webm") return Format::webm;
  return Format::unknown;
}

OutputKind output_kind(Format format) {
  switch (format) {
    case Format::gif:
      return OutputKind::gif;
    case Format::mp4:
      return OutputKind::mp4;
    case Format::webm:
      return OutputKind::webm;
    default:
      return OutputKind::png;
  }
}

// "frame N of M" on stderr while a long export runs, only when stderr is a terminal.
class Progress {
 public:
  explicit Progress(const std::string& video) : shown_(isatty(STDERR_FILENO) == 1) {
    std::uint32_t total = 0;
    frames_ = shown_ ? video::probe_video(video, total) : 0;
  }
  ~Progress() {
    if (shown_ && drawn_) std::cerr << "\r\033[K" << std::flush;
  }
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  void frame(int number) {
    if (!shown_ || frames_ < 2) return;
    std::cerr << "\rexport: frame " << number + 1 << " of " << frames_ << std::flush;
    drawn_ = true;
  }

 private:
  bool shown_;
  bool drawn_ = false;
  int frames_ = 0;
};

// The frames before a damaged record are exported; the damage is told after, and fails the run.
int damage_told(const ExportOptions& options, const std::string& error, int frames) {
  const std::string exported = frames == 1 ? "1 frame" : std::to_string(frames) + " frames";
  return fail(options.video + ": " + error + "; " + exported + " exported to " +
              (options.frames.empty() ? options.output : options.frames));
}

int export_gif(const ExportOptions& options, double fps) {
  std::unique_ptr<GifEncoder> encoder;
  VideoSummary summary;
  std::string error;
  Progress progress(options.video);
  const bool ok = read_video_pictures(
      options.video, summary,
      [&](int number, const video::Screen& screen) {
        progress.frame(number);
        const auto image = scaled_picture(screen, summary.palette, options.scale);
        if (!encoder) {
          encoder = std::make_unique<GifEncoder>(image.width, image.height, image.palette,
                                                 gif_delay(fps));
        }
        return encoder->add_frame(image.pixels);
      },
      error);
  if (!ok && (!summary.damaged_at || !encoder)) return fail(options.video + ": " + error);
  if (!encoder) return fail(options.video + ": no frames to export");
  std::vector<std::uint8_t> bytes;
  std::string write_error;
  if (!encoder->finish(bytes, write_error)) return fail(options.output + ": " + write_error);
  if (!platform::write_file_atomically(options.output, bytes, write_error)) {
    return fail(write_error);
  }
  if (!ok) return damage_told(options, error, summary.frames);
  return exit_success;
}

int export_png(const ExportOptions& options) {
  VideoSummary summary;
  std::optional<platform::IndexedImage> first;
  std::string error;
  const bool ok = read_video_pictures(
      options.video, summary,
      [&](int, const video::Screen& screen) {
        first = scaled_picture(screen, summary.palette, options.scale);
        return false;
      },
      error);
  if (!ok) return fail(options.video + ": " + error);
  if (!first) return fail(options.video + ": no frames to export");
  if (!platform::write_png(options.output, *first, error)) return fail(error);
  // Only the first frame is drawn: the rest of the file is looked over for a cut-off end.
  if (const video::VideoLayout layout = video::scan_video(options.video); layout.cut_off()) {
    return damage_told(options,
                       "damaged from byte " + std::to_string(layout.whole_length) + ": record " +
                           std::to_string(layout.frames() + 1) + " is cut off",
                       1);  // the first frame
  }
  return exit_success;
}

int export_frames(const ExportOptions& options) {
  VideoSummary summary;
  std::string error;
  std::error_code ec;
  fs::create_directories(options.frames, ec);
  if (!fs::is_directory(options.frames)) {
    return fail("cannot make the directory " + options.frames +
                (ec ? ": " + ec.message() : std::string(": a file of that name is in the way")));
  }
  Progress progress(options.video);
  std::string write_error;
  const bool ok = read_video_pictures(
      options.video, summary,
      [&](int number, const video::Screen& screen) {
        progress.frame(number);
        const fs::path picture = fs::path(options.frames) / frame_file_name(number);
        if (const auto refusal = refused_output(picture, OutputKind::png, {options.video})) {
          write_error = *refusal;
          return false;
        }
        return platform::write_png(picture, scaled_picture(screen, summary.palette, options.scale),
                                   write_error);
      },
      error);
  if (!ok && !summary.damaged_at) return fail(options.video + ": " + error);
  // The pictures before the one that failed stay: each is whole.
  if (!write_error.empty()) return fail(write_error);
  if (summary.frames == 0) return fail(options.video + ": " + (ok ? "no frames to export" : error));
  if (!ok) return damage_told(options, error, summary.frames);
  return exit_success;
}

int export_ffmpeg(const ExportOptions& options, double fps) {
  const auto program = find_program("ffmpeg");
  if (!program) {
    return fail(
        "MP4 and WebM export need the ffmpeg program, which is not installed "
        "(GIF and PNG export work without it)");
  }
  // ffmpeg writes a temporary beside the output, which replaces it once ffmpeg is done.
  platform::AtomicSave save(options.output);
  std::string error;
  if (!save.open(error)) return fail(error);
  FfmpegPipe pipe;
  VideoSummary summary;
  bool started = false;
  Progress progress(options.video);
  const bool ok = read_video_pictures(
      options.video, summary,
      [&](int number, const video::Screen& screen) {
        progress.frame(number);
        const auto image = scaled_picture(screen, summary.palette, options.scale);
        if (!started) {
          if (!pipe.start(*program, save.temporary(), format_of(options.output) == Format::webm,
                          image.width, image.height, fps, error)) {
            return false;
          }
          started = true;
        }
        return pipe.write_frame(rgb_pixels(image), error);
      },
      error);
  const bool damaged = !ok && summary.damaged_at && started;
  const std::string damage = damaged ? error : std::string();
  if (damaged) error.clear();
  if (!damaged && (!ok || !error.empty())) {
    return fail((ok ? options.output : options.video) + ": " + error);
  }
  if (!started) return fail(options.video + ": no frames to export");
  if (!pipe.finish(error)) return fail(options.output + ": " + error);
  if (!save.commit(error)) return fail(error);
  if (damaged) return damage_told(options, damage, summary.frames);
  return exit_success;
}

}  // namespace

int run_export(const ExportOptions& options) {
  if (options.output.empty() == options.frames.empty()) {
    return fail("export takes either -o OUT.gif|OUT.png|OUT.mp4|OUT.webm or --frames DIR",
                exit_usage);
  }
  const Format format = options.frames.empty() ? format_of(options.output) : Format::frames;
  if (format == Format::unknown) {
    return fail(options.output + ": the output must end in .gif, .png, .mp4 or .webm", exit_usage);
  }
  if (format != Format::frames) {
    if (const auto refusal = refused_output(options.output, output_kind(format), {options.video})) {
      return fail(*refusal, exit_usage);
    }
  }
  double fps = options.fps;
  if (fps <= 0) {
    const auto environment = load_settings();
    const int speed =
        environment::setting_integer(environment, environment::Setting::playback_speed);
    fps = speed > 0 ? speed : standard_frames_per_second;
  }
  switch (format) {
    case Format::gif:
      return export_gif(options, fps);
    case Format::png:
      return export_png(options);
    case Format::frames:
      return export_frames(options);
    default:
      return export_ffmpeg(options, fps);
  }
}

std::string frame_file_name(int number) {
  std::ostringstream name;
  name << "frame" << std::setw(4) << std::setfill('0') << number + 1 << ".png";
  return name.str();
}

std::vector<std::uint8_t> rgb_pixels(const platform::IndexedImage& image) {
  std::vector<std::uint8_t> rgb;
  rgb.reserve(image.pixels.size() * 3);
  for (const auto pixel : image.pixels) {
    const auto& colour = image.palette[pixel];
    rgb.insert(rgb.end(), {colour.red, colour.green, colour.blue});
  }
  return rgb;
}

}  // namespace korvand::cli
