// korvand export VIDEO: the frames of a video file as an animated GIF, PNG pictures, a web page
// that plays them, or through ffmpeg as MP4 or WebM.

#include <unistd.h>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iomanip>
#include <iostream>
#include <memory>
#include <sstream>

#include "cli/commands.h"
#include "cli/export.h"
#include "cli/ffmpeg_pipe.h"
#include "cli/file_checks.h"
#include "cli/gif_writer.h"
#include "cli/html_player.h"
#include "cli/interrupt.h"
#include "cli/progress_line.h"
#include "cli/standard_streams.h"
#include "cli/video_container.h"
#include "cli/video_frames.h"
#include "platform/files.h"
#include "video/video_file.h"

namespace korvand::cli {
namespace {

namespace fs = std::filesystem;

// The standard timer's rate with two ticks a frame: playback's pace without a speed.
constexpr double standard_frames_per_second = 1193182.0 / 65536.0 / 2.0;

// What run_export dispatches on. The values frames and dry_run do not come from an extension:
// run_export sets them for --frames and for the null device.
enum class Format { gif, png, frames, mp4, webm, html, dry_run, unknown };

Format format_of(const fs::path& output) {
  std::string extension = output.extension().string();
  // tolower needs a value in the unsigned char range, so the lambda takes the character as one; a
  // negative char would be undefined behaviour.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (extension == ".gif") return Format::gif;
  if (extension == ".png") return Format::png;
  if (extension == ".mp4") return Format::mp4;
  if (extension == ".webm") return Format::webm;
  if (extension == ".html") return Format::html;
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
    case Format::html:
      return OutputKind::html;
    default:
      return OutputKind::png;
  }
}

// What an export wrote, for its summary.
struct Exported {
  int frames = 0;
  int width = 0;
  int height = 0;
  std::string output;  // as the summary names it
};

// Counts one picture and keeps the size of the latest, which is what the summary prints.
void note_picture(Exported& done, const platform::IndexedImage& image) {
  ++done.frames;
  done.width = image.width;
  done.height = image.height;
}

// The progress line while a long export runs, only when stderr is a terminal; at most ten times
// a second.
ProgressLine progress_line(const ExportOptions& options) {
  // Verbose runs write a line for each frame to stderr, which would break up a progress line
  // there. The video is probed for its frame count only when the line may be shown, and fewer than
  // two frames get none.
  const bool shown = !options.quiet && !options.verbose && isatty(STDERR_FILENO) == 1;
  std::uint32_t total = 0;
  const int frames = shown ? video::probe_video(options.video, total) : 0;
  return ProgressLine(shown && frames >= 2, 0, frames,
                      {"export: ", ProgressLine::Ending::wiped, std::chrono::milliseconds(100)});
}

// A stopping signal ends the export between two frames.
bool interrupted() {
  // Asked before each frame and again once the reading has ended, because the result of the
  // reading alone does not tell an interrupt from other endings.
  return interrupt_count() > 0;
}

// What an interrupt leaves: nothing of a single output, the whole pictures of --frames.
int interrupted_export(const ExportOptions& options, int frames) {
  std::string left = options.frames.empty()
                         ? options.output + " is left as it was"
                         : (frames == 1 ? "1 picture" : std::to_string(frames) + " pictures") +
                               " written to " + options.frames;
  return fail_in(options.video, "export interrupted; " + left, exit_interrupted);
}

// The frames before a damaged record are exported; the damage is told after, and fails the run.
int damage_told(const ExportOptions& options, const std::string& error, int frames) {
  const std::string exported = frames == 1 ? "1 frame" : std::to_string(frames) + " frames";
  return fail_in(options.video, error + "; " + exported + " exported to " +
                                    (options.frames.empty() ? options.output : options.frames));
}

// Every frame at the export's scale to picture, with the progress line; an interrupt or a false
// from picture stops the reading.
bool read_export_pictures(const ExportOptions& options, VideoSummary& summary,
                          const std::function<bool(int, const platform::IndexedImage&)>& picture,
                          std::string& error) {
  ProgressLine progress = progress_line(options);
  return read_video_pictures(
      options.video, summary,
      [&](int number, const video::Screen& screen) {
        // The interrupt is checked before the frame is scaled, so no picture is made or handed on
        // after a signal has been seen. The palette is taken from summary while the reading still
        // runs, so it must be filled before the first frame arrives.
        if (interrupted()) return false;
        progress.show(number, number);
        return picture(number, scaled_picture(screen, summary.palette, options.scale));
      },
      error);
}

int export_gif(const ExportOptions& options, double fps, Exported& done) {
  std::unique_ptr<GifEncoder> encoder;
  VideoSummary summary;
  std::string error;
  const bool ok = read_export_pictures(
      options, summary,
      [&](int number, const platform::IndexedImage& image) {
        note_picture(done, image);
        // The encoder needs the picture's size and palette, which are known from the first frame
        // on. A null encoder after the reading therefore means that no frame arrived.
        if (!encoder) {
          encoder = std::make_unique<GifEncoder>(image.width, image.height, image.palette,
                                                 gif_delay(fps));
        }
        // add_frame gives no reason with its false; finish, called after the reading, is the step
        // that has an error text.
        if (!encoder->add_frame(image.pixels)) return false;
        tell_frame(options, number, "added to " + options.output);
        return true;
      },
      error);
  if (interrupted()) return interrupted_export(options, 0);
  // A damaged video goes on to be written as long as at least one frame reached the encoder. Other
  // read errors, or damage before the first frame, end here with no output.
  if (!ok && (!summary.damaged_at || !encoder)) return fail_in(options.video, error);
  if (!encoder) return fail(options.video + ": no frames to export");
  std::vector<std::uint8_t> bytes;
  std::string write_error;
  if (!encoder->finish(bytes, write_error)) return fail_in(options.output, write_error);
  // The whole GIF is built in memory and written in one step, so an interrupt or an encoding error
  // before this point leaves an existing output alone.
  if (!platform::write_file_atomically(options.output, bytes, write_error)) {
    return fail(write_error);
  }
  if (!ok) return damage_told(options, error, summary.frames);
  return exit_success;
}

// The first frame, or the one --frame names.
int export_png(const ExportOptions& options, Exported& done) {
  VideoSummary summary;
  std::optional<platform::IndexedImage> first;
  std::string error;
  // A negative frame means --frame was not given, and the first frame is taken.
  const int wanted = std::max(options.frame, 0);
  int shown = -1;
  const bool ok = read_video_pictures(
      options.video, summary,
      [&](int number, const video::Screen& screen) {
        // Earlier frames are passed over with true. The false after the wanted one ends the
        // reading early without counting as a failure, so ok stays true.
        if (number < wanted) return true;
        first = scaled_picture(screen, summary.palette, options.scale);
        shown = number;
        return false;
      },
      error);
  if (!ok) return fail_in(options.video, error);
  // Reached when the video ended before the wanted frame: --frame 12 on a video of 10 frames is
  // told "holds frames 0 to 9" and is a usage error.
  if (!first && summary.frames > 0 && options.frame >= 0) {
    return fail("--frame " + std::to_string(options.frame) + ": " + options.video +
                    " holds frames 0 to " + std::to_string(summary.frames - 1),
                exit_usage);
  }
  if (!first) return fail(options.video + ": no frames to export");
  if (!write_picture_output(options.output, *first, error)) return fail(error);
  tell_frame(
      options, shown,
      "written to " + (is_standard_stream(options.output) ? "standard output" : options.output));
  note_picture(done, *first);
  // Only the first frame is drawn: the rest of the file is looked over for a cut-off end.
  if (const video::VideoLayout layout = video::scan_video(options.video); layout.cut_off()) {
    // The record named is the one after the whole frames: with layout.frames() at 5 it is record
    // 6. The picture is already written at this point, but the run still fails.
    return damage_told(options,
                       "damaged from byte " + std::to_string(layout.whole_length) + ": record " +
                           std::to_string(layout.frames() + 1) + " is cut off",
                       1);  // the first frame
  }
  return exit_success;
}

int export_frames(const ExportOptions& options, Exported& done) {
  VideoSummary summary;
  std::string error;
  std::error_code ec;
  // The directory itself is made, not the ones it would stand in: a mistyped path is told.
  const fs::path parent = fs::path(options.frames).parent_path();
  // An empty parent means a bare directory name, which is made in the current directory and needs
  // no check.
  if (!parent.empty() && !fs::is_directory(parent, ec)) {
    return fail("cannot make the directory " + options.frames + ": the directory " +
                parent.string() + " does not exist");
  }
  // The result is not tested here, since the directory may well exist already; whether there is a
  // directory afterwards is what decides.
  fs::create_directory(options.frames, ec);
  // A name too long or a loop of links is said as the reason, not thrown.
  if (std::error_code is_error; !fs::is_directory(options.frames, is_error)) {
    // The reason from making the directory comes first, then the one from looking at it. If both
    // are empty, something other than a directory has the name.
    if (!ec) ec = is_error;
    return fail("cannot make the directory " + options.frames +
                (ec ? ": " + ec.message() : std::string(": a file of that name is in the way")));
  }
  // Pictures of an earlier export would be taken for this one's: they are replaced only when
  // asked, and then all of them, so that the directory holds this export alone.
  const std::vector<int> earlier = frame_numbers_in(options.frames);
  // The list is sorted, so front and back in the message are the lowest and highest picture
  // numbers found.
  if (!earlier.empty() && !options.force) {
    return fail(options.frames + " holds " +
                    (earlier.size() == 1 ? std::string("a picture")
                                         : std::to_string(earlier.size()) + " pictures") +
                    " of an earlier export (" + frame_file_name(earlier.front()) +
                    (earlier.size() > 1 ? " to " + frame_file_name(earlier.back()) : "") +
                    "): give --force to replace them, or an empty directory",
                exit_usage);
  }
  std::string write_error;
  const bool ok = read_export_pictures(
      options, summary,
      [&](int number, const platform::IndexedImage& image) {
        const fs::path picture = fs::path(options.frames) / frame_file_name(number);
        // run_export skips its output check for --frames because the picture names arise here, so
        // each one is checked against the input video just before it is written.
        if (const auto refusal = refused_output(picture, OutputKind::png, {options.video})) {
          write_error = refusal->text();
          return false;
        }
        if (!platform::write_png(picture, image, write_error)) return false;
        tell_frame(options, number, "written to " + picture.string());
        // Counted after the write, so done.frames covers finished pictures only. The interrupt
        // message and the removal of earlier pictures both rely on that.
        note_picture(done, image);
        return true;
      },
      error);
  if (interrupted()) return interrupted_export(options, done.frames);
  if (!ok && !summary.damaged_at) return fail_in(options.video, error);
  // The pictures before the one that failed stay: each is whole.
  if (!write_error.empty()) return fail(write_error);
  // Damage in the very first record also ends with zero frames; then the reader's error is told in
  // place of "no frames to export".
  if (summary.frames == 0) return fail_in(options.video, (ok ? "no frames to export" : error));
  // Removes what the new pictures did not overwrite: with 0 to 9 from before and 6 written now,
  // numbers 6 to 9 go. Interrupts and write errors return earlier, so they leave the old pictures
  // in place.
  for (const int number : earlier) {
    if (number >= done.frames) fs::remove(fs::path(options.frames) / frame_file_name(number), ec);
  }
  if (!ok) return damage_told(options, error, summary.frames);
  done.output = (fs::path(options.frames) / frame_file_name(0)).string();
  // Six pictures in DIR are told as "DIR/frame0000.png to frame0005.png".
  if (done.frames > 1) done.output += " to " + frame_file_name(done.frames - 1);
  return exit_success;
}

// -o /dev/null: every frame is read and drawn as an export would, and nothing is written.
int export_nothing(const ExportOptions& options, Exported& done) {
  VideoSummary summary;
  std::string error;
  const bool ok = read_video_pictures(
      options.video, summary,
      [&](int number, const video::Screen& screen) {
        if (interrupted()) return false;
        // The frame is scaled although it is thrown away, so that the work and the size in the
        // summary are those of a real export.
        note_picture(done, scaled_picture(screen, summary.palette, options.scale));
        tell_frame(options, number, "drawn, not written (a dry run)");
        return true;
      },
      error);
  if (interrupted()) return interrupted_export(options, 0);
  if (!ok && !summary.damaged_at) return fail_in(options.video, error);
  if (!ok) return damage_told(options, error, summary.frames);
  if (summary.frames == 0) return fail(options.video + ": no frames to export");
  done.output = options.output + " (a dry run: nothing written)";
  return exit_success;
}

// A GIF counts its delays in hundredths of a second: a rate between them is said, not changed
// silently.
void tell_gif_rate(const ExportOptions& options, double fps) {
  // A delay of 3 hundredths plays at 33.3 frames/s, which is told when 30 was asked for; a delay
  // of 5 is exactly 20 and passes in silence.
  const double kept = 100.0 / gif_delay(fps);
  if (options.quiet || std::fabs(kept - fps) < 0.05) return;
  std::ostringstream text;
  // The text is put together in its own stream so that fixed and setprecision do not stay set on
  // std::cerr.
  text << std::fixed << std::setprecision(1) << "export: a GIF counts its frame delays in "
       << "hundredths of a second: " << fps << " frames/s "
       << (options.fps > 0 ? "(--fps)" : "(the Playback speed setting)") << " plays at " << kept
       << " frames/s\n";
  std::cerr << text.str();
}

int export_ffmpeg(const ExportOptions& options, double fps, Exported& done) {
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
  const bool ok = read_export_pictures(
      options, summary,
      [&](int number, const platform::IndexedImage& image) {
        note_picture(done, image);
        // ffmpeg is started with the first frame, whose width and height it has to be given.
        // started stays false when no frame came or the start failed.
        if (!started) {
          if (!pipe.start(*program, save.temporary(), format_of(options.output) == Format::webm,
                          image.width, image.height, fps, error)) {
            return false;
          }
          started = true;
        }
        if (!pipe.write_frame(rgb_pixels(image), error)) return false;
        tell_frame(options, number, "given to ffmpeg for " + options.output);
        return true;
      },
      error);
  // ffmpeg, which a Ctrl-C at the terminal stops too, is stopped and its temporary removed.
  if (interrupted()) {
    // Done before anything else is reported, so that ffmpeg is not left waiting for more frames.
    pipe.abort();
    return interrupted_export(options, 0);
  }
  // Damage counts as a partial export only if ffmpeg has been given a start; otherwise there is
  // nothing to save and the plain failure below applies.
  const bool damaged = !ok && summary.damaged_at && started;
  // error is used again by finish and commit, so the damage text is set aside to be told at the
  // end.
  const std::string damage = damaged ? error : std::string();
  if (damaged) error.clear();
  // A failed start or write in the callback leaves ok true and error filled, which is blamed on
  // the output. When ok is false the reading itself failed, and the video is named.
  if (!damaged && (!ok || !error.empty())) {
    return fail_in((ok ? options.output : options.video), error);
  }
  if (!started) return fail(options.video + ": no frames to export");
  if (!pipe.finish(error)) {
    // A Ctrl-C while ffmpeg finishes can make it fail as well; the interrupt is told then, not
    // ffmpeg's error.
    if (interrupted()) return interrupted_export(options, 0);
    return fail_in(options.output, error);
  }
  if (interrupted()) return interrupted_export(options, 0);
  // ffmpeg's status is not enough: on a full disk it may exit 0 with the file cut off.
  const bool webm = format_of(options.output) == Format::webm;
  // The check is made on the temporary, before commit, so a cut-off result does not replace an
  // existing output.
  if (const auto fault = webm ? webm_fault(save.temporary()) : mp4_fault(save.temporary())) {
    return fail("cannot write " + options.output + ": ffmpeg's file is not whole (" + *fault +
                "); " + options.output + " is left as it was");
  }
  if (!save.commit(error)) return fail(error);
  if (damaged) return damage_told(options, damage, summary.frames);
  return exit_success;
}

std::string seconds_since(std::chrono::steady_clock::time_point start) {
  // The steady clock does not jump when the system time is set, so the duration cannot come out
  // negative.
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  std::ostringstream text;
  text << std::fixed << std::setprecision(1) << elapsed.count() << " s";
  return text.str();
}

}  // namespace

int run_export(const ExportOptions& given) {
  const auto start = std::chrono::steady_clock::now();
  ExportOptions options = given;
  // Equal means both are empty or both are given; exactly one of the two has to be there.
  if (options.output.empty() == options.frames.empty()) {
    return fail("export takes either -o OUT.gif|OUT.png|OUT.mp4|OUT.webm|OUT.html or --frames DIR",
                exit_usage);
  }
  const bool to_stdout = is_standard_stream(options.output);
  // With --frames, output is empty and its format unknown, so --frame together with --frames is
  // refused here too, as is --frame 3 with -o a.gif.
  if ((options.frame >= 0 || to_stdout) &&
      !(to_stdout || format_of(options.output) == Format::png)) {
    return fail("--frame N writes one PNG picture: -o OUT.png, or -o - for standard output",
                exit_usage);
  }
  if (to_stdout && options.frame < 0) {
    return fail("-o - writes one frame as PNG: give --frame N (0 for the first)", exit_usage);
  }
  // The order matters: "-" and the null device have no extension and would end up as unknown if
  // format_of were asked first.
  const Format format = !options.frames.empty()          ? Format::frames
                        : to_stdout                      ? Format::png
                        : is_null_device(options.output) ? Format::dry_run
                                                         : format_of(options.output);
  if (format == Format::unknown) {
    return fail(options.output + ": the output must end in .gif, .png, .mp4, .webm or .html",
                exit_usage);
  }
  if (format != Format::frames && format != Format::dry_run && !to_stdout) {
    if (const auto refusal = refused_output(options.output, output_kind(format), {options.video})) {
      return fail_in(refusal->file, refusal->reason, refusal->status);
    }
  }
  // Players enlarge a small video smoothly, which blurs its pixels; pictures are shown as they are.
  if (options.scale == 0) options.scale = format == Format::mp4 || format == Format::webm ? 4 : 1;
  double fps = options.fps;
  // Zero or less means no --fps was given; the settings are loaded only in that case.
  if (fps <= 0) fps = playback_frames_per_second(load_settings());
  Exported done;
  done.output = options.output;
  int status = exit_success;
  switch (format) {
    case Format::gif:
      tell_gif_rate(options, fps);
      status = export_gif(options, fps, done);
      break;
    case Format::dry_run:
      status = export_nothing(options, done);
      break;
    case Format::png:
      status = export_png(options, done);
      break;
    case Format::frames:
      status = export_frames(options, done);
      break;
    case Format::html: {
      // The web page writer reports through a struct of its own, whose counts are copied over for
      // the common summary.
      HtmlExport page;
      status = export_html_player(options, fps, page);
      done.frames = page.frames;
      done.width = page.width;
      done.height = page.height;
      break;
    }
    default:
      // Only mp4 and webm arrive here, because unknown was turned away before the switch.
      status = export_ffmpeg(options, fps, done);
      break;
  }
  // The functions above have told their own failures, damage included, so the summary line is kept
  // for a complete export.
  if (status != exit_success) return status;
  if (options.quiet) return finish_output(exit_success);
  // A picture on standard output leaves the summary to stderr.
  std::ostream& out = is_standard_stream(options.output) ? std::cerr : std::cout;
  // A single picture is named by its number, "frame 7" for --frame 7, and the other formats by
  // their count, "12 frames".
  out << options.video << ": "
      << (format == Format::png
              ? "frame " + std::to_string(std::max(options.frame, 0))
              : std::to_string(done.frames) + (done.frames == 1 ? " frame" : " frames"))
      << " → " << done.output << " (scale " << options.scale << ", " << done.width << " × "
      << done.height << ") in " << seconds_since(start) << "\n";
  return finish_output(exit_success);
}

void tell_frame(const ExportOptions& options, int number, std::string_view what) {
  // Goes to stderr, so the text cannot mix with a picture written to standard output.
  if (options.verbose) std::cerr << "export: frame " << number << " " << what << "\n";
}

double playback_frames_per_second(const environment::Environment& environment) {
  const int speed = environment::setting_integer(environment, environment::Setting::playback_speed);
  // A speed of 15 gives 15 frames/s; a speed of 0 or less gives the timer's pace, 1193182 / 65536
  // / 2, about 9.1.
  return speed > 0 ? speed : standard_frames_per_second;
}

std::vector<int> frame_numbers_in(const std::filesystem::path& directory) {
  std::vector<int> numbers;
  std::error_code ec;
  // Opening and stepping both report through ec, so a directory that cannot be read gives an empty
  // or shorter list and no exception.
  for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    constexpr std::string_view prefix = "frame";
    constexpr std::string_view suffix = ".png";
    if (name.size() < prefix.size() + 4 + suffix.size() || name.rfind(prefix, 0) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
      continue;
    }
    const std::string digits =
        name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    // Nine digits reach 999,999,999 at most, which fits a 32-bit int; a longer run could make stoi
    // throw.
    if (digits.size() > 9 || !std::all_of(digits.begin(), digits.end(),
                                          [](unsigned char c) { return std::isdigit(c) != 0; })) {
      continue;
    }
    const int number = std::stoi(digits);
    // Writing the number back must give the same name: frame00012.png reads as 12, which would be
    // frame0012.png, so it is not taken for an exported picture. Callers can thus rebuild each
    // file name from its number.
    if (frame_file_name(number) == name) numbers.push_back(number);
  }
  // Directory order is unspecified, and export_frames takes the first and last entries as the
  // range.
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

std::string frame_file_name(int number) {
  std::ostringstream name;
  // The width is a minimum: 7 gives frame0007.png and 12345 gives frame12345.png. frame_numbers_in
  // depends on this exact form.
  name << "frame" << std::setw(4) << std::setfill('0') << number << ".png";
  return name.str();
}

std::vector<std::uint8_t> rgb_pixels(const platform::IndexedImage& image) {
  std::vector<std::uint8_t> rgb;
  rgb.reserve(image.pixels.size() * 3);
  // Each pixel is an index into the palette and must have an entry there. It becomes three bytes
  // in the order red, green, blue, so 100 pixels give 300 bytes.
  for (const auto pixel : image.pixels) {
    const auto& colour = image.palette[pixel];
    rgb.insert(rgb.end(), {colour.red, colour.green, colour.blue});
  }
  return rgb;
}

}  // namespace korvand::cli
