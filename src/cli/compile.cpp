// korvand compile ANIMATION [-o VIDEO.VDO] [-j N] [--restart | --continue | --append]
// [--frames A-B] [-D NAME=VALUE]... [-q | -v]

#include "cli/compile.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <memory>
#include <thread>

#include "cli/commands.h"
#include "cli/document_input.h"
#include "cli/document_places.h"
#include "cli/file_checks.h"
#include "cli/run_messages.h"
#include "documents/document_checks.h"
#include "documents/document_files.h"
#include "documents/environment_inputs.h"
#include "platform/cp437.h"
#include "platform/files.h"
#include "runners/compile.h"
#include "video/video_file.h"

namespace korvand::cli {
namespace {

namespace fs = std::filesystem;

std::uint64_t steady_milliseconds() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// "3", "3-5" or "3-" (to the last), as --frames takes it.
std::string frame_range_text(int first, int last) {
  if (first == last) return std::to_string(first);
  return std::to_string(first) + "-" + (last < 0 ? std::string() : std::to_string(last));
}

fs::path directory_of(const fs::path& path) {
  return path.parent_path().empty() ? fs::path(".") : path.parent_path();
}

}  // namespace

fs::path compile_state_path(const fs::path& video) {
  return video.parent_path() / (video.stem().string() + ".VAR");
}

namespace {

// The -o path as the compile's video name field and directory. False when the name cannot be
// the field's: the compile state korvand.var identifies the video by it.
bool output_place(const fs::path& output, runners::VideoNameField& name, fs::path& directory) {
  const std::string stem = output.stem().string();
  if (output.extension() != ".VDO" || stem.empty() || stem.size() >= name.size()) return false;
  documents::set_field(name, stem);
  directory = directory_of(output);
  return true;
}

// Frame, frames per second and time left, over the line before.
class ProgressLine {
 public:
  ProgressLine(bool shown, int first, int frames)
      : shown_(shown), first_(first), frames_(frames), started_(steady_milliseconds()) {}

  // Ends the line, so that what follows starts on a line of its own.
  void finish() {
    if (shown_ && drawn_) std::fputc('\n', stderr);
    drawn_ = false;
  }

  void frame_done(int frame) {
    if (!shown_) return;
    const double seconds = static_cast<double>(steady_milliseconds() - started_) / 1000.0;
    const int done = frame + 1 - first_;
    const double rate = seconds > 0 ? done / seconds : 0.0;
    const long left = rate > 0 ? static_cast<long>((frames_ - frame - 1) / rate + 0.5) : 0;
    std::fprintf(stderr, "\rframe %d of %d  %.2f frames/s  %ld:%02ld left ", frame + 1, frames_,
                 rate, left / 60, left % 60);
    std::fflush(stderr);
    drawn_ = true;
  }

 private:
  bool shown_;
  int first_;
  int frames_;
  std::uint64_t started_;
  bool drawn_ = false;
};

struct Compile {
  const CompileRequest& request;
  documents::AnimationDocument document;
  fs::path object_directory;
  runners::AnimationJob job;
  runners::CompileDirectories directories;
  fs::path video_path;
};

int prepare(Compile& compile) {
  const CompileRequest& request = compile.request;
  const std::string file = request.animation.string();
  std::string error;
  if (!read_animation_document(request.animation, compile.document, error)) {
    return fail(file + ": " + error);
  }
  compile.object_directory = directory_of(request.animation);
  documents::AnimationDocument checked = compile.document;
  const documents::DocumentCheck finding =
      documents::check_animation_document(checked, compile.object_directory);
  // The check also reads the object files, whose faults would otherwise stop the first frame.
  const bool clean = report_document_faults(request.animation);
  if (finding.code != 0 || !clean) {
    if (clean) std::cerr << file << ": " << platform::cp437_to_utf8(finding.message) << "\n";
    return exit_failure;
  }
  compile.job = documents::animation_job(compile.document);
  for (const GlobalDefinition& global : request.globals) {
    compile.job.globals.push_back({global.name, global.value});
  }
  if (request.frame_range) {
    const int frames = compile.job.frames;
    if (request.first_frame >= frames || request.last_frame >= frames) {
      return fail("--frames " + frame_range_text(request.first_frame, request.last_frame) + ": " +
                      file + " has " +
                      (frames > 0 ? "frames 0 to " + std::to_string(frames - 1) : "no frames"),
                  exit_usage);
    }
    // The frames after the range are never computed.
    if (request.last_frame >= 0) compile.job.frames = request.last_frame + 1;
  }
  fs::path video_directory = compile.object_directory;
  if (!request.output.empty() &&
      !output_place(request.output, compile.job.video_name, video_directory)) {
    return fail("-o takes NAME.VDO, a name of 1 to 15 characters", exit_usage);
  }
  // The compile state goes beside the video, so that compiles into different places never meet.
  compile.directories = {compile.object_directory, video_directory, video_directory};
  compile.video_path =
      (video_directory / runners::video_file_name(compile.job.video_name)).lexically_normal();
  return exit_success;
}

// The cores this process may run on (taskset narrows them), not all the machine has.
int thread_count(const CompileRequest& request) {
  if (request.threads > 0) return request.threads;
  cpu_set_t cores;
  if (sched_getaffinity(0, sizeof cores, &cores) == 0) return std::max(1, CPU_COUNT(&cores));
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

std::string existing_video_message(const fs::path& path, int frames, bool range) {
  if (range) {
    return path.string() + " already holds " + std::to_string(frames) +
           " frames: give --restart to replace them, or --append to add the frames after them";
  }
  return path.string() + " already holds " + std::to_string(frames) +
         " frames: give --restart to compile it anew, --continue to go on after its last frame, "
         "or --append to add all frames after the old ones";
}

std::string frames_text(int frames) {
  return std::to_string(frames) + (frames == 1 ? " frame" : " frames");
}

// The video cut to its first frames whole records (none: the file goes).
bool cut_video(const fs::path& path, const video::VideoLayout& layout, int frames,
               std::string& error) {
  std::error_code ec;
  if (frames == 0) {
    fs::remove(path, ec);
  } else {
    fs::resize_file(path, layout.ends[static_cast<std::size_t>(frames) - 1], ec);
  }
  if (ec) error = "cannot cut back " + path.string() + ": " + ec.message();
  return !ec;
}

// Where the video stands before the compile: its frames and the state to go on from.
struct Existing {
  int frames = 0;       // in the video
  int first_frame = 0;  // the frame counter to start at: frames, or 0 when appending
  std::uint32_t total = 0;
  std::optional<language::AnimationGlobals> globals;  // continuing after frames
  bool fresh = false;  // starts at frame 0 with no frames before: the state is begun anew
};

// The compile state of the video, checked against the video and the video cut back to it.
// A message and false when the two cannot be made to agree.
bool continue_from_state(const Compile& compile, video::VideoLayout& layout, Existing& existing,
                         std::string& error) {
  const fs::path state_path = compile_state_path(compile.video_path);
  const std::string video = compile.video_path.string();
  const std::string remedy = ": " + video + " cannot be continued; --restart compiles it anew, " +
                             "--append adds all frames after its " + frames_text(layout.frames());
  const auto bytes = platform::read_file(state_path, runners::video_compile_state_size + 1);
  if (!bytes) {
    error = state_path.string() + " is missing" + remedy;
    return false;
  }
  const auto state = runners::decode_video_compile_state(*bytes);
  if (!state) {
    error = state_path.string() + " is not a compile state" + remedy;
    return false;
  }
  const auto field = [](const runners::VideoNameField& name) {
    return std::string(name.data(), std::find(name.begin(), name.end(), '\0'));
  };
  if (field(state->video_name) != field(compile.job.video_name)) {
    error = state_path.string() + " belongs to the video " + field(state->video_name) + remedy;
    return false;
  }
  const auto frames = static_cast<int>(std::min<std::uint32_t>(state->frames, 1u << 30));
  const std::uint64_t length = frames == 0                 ? 0
                               : frames <= layout.frames() ? layout.ends[frames - 1]
                                                           : 0;
  if (frames > layout.frames() || length != state->video_length) {
    error = state_path.string() + " describes " + frames_text(frames) + " of " +
            std::to_string(state->video_length) + " bytes, but the video holds " +
            frames_text(layout.frames()) + " of " + std::to_string(layout.whole_length) + " bytes" +
            remedy;
    return false;
  }
  if (frames + 1 < layout.frames()) {
    // More than a killed compile can leave: frames another compile added, which stay.
    error = video + " holds " + frames_text(layout.frames() - frames) + " more than " +
            state_path.string() + " describes" + remedy;
    return false;
  }
  if (frames < layout.frames()) {
    // Killed after the frame was appended and before its state was stored: it is done again.
    if (!cut_video(compile.video_path, layout, frames, error)) return false;
    std::cerr << video << ": frame " << frames + 1
              << " was written after the last compile state; cut back to " << frames_text(frames)
              << "\n";
    layout = video::scan_video(compile.video_path);
  }
  existing.frames = frames;
  existing.first_frame = frames;
  existing.total = layout.total;
  if (frames > 0) existing.globals = state->globals;
  existing.fresh = frames == 0;
  return true;
}

// Applies the request's answer to what is there. Nonzero: the exit status, with the message given.
int settle_existing(Compile& compile, Existing& existing) {
  const fs::path& path = compile.video_path;
  const std::string video = path.string();
  const ExistingChoice choice = compile.request.existing;
  video::VideoLayout layout = video::scan_video(path);
  std::string error;
  if (choice == ExistingChoice::restart) {
    existing.fresh = true;
    return exit_success;  // whatever is there goes once the new state is stored
  }
  if (layout.status == video::FrameReader::Status::wrong_version && layout.file_size > 0) {
    return fail(video + ": not a video file; --restart replaces it");
  }
  const bool header_cut = layout.status == video::FrameReader::Status::damaged;
  if (header_cut || layout.cut_off()) {
    const std::uint64_t whole = header_cut ? 0 : layout.whole_length;
    const std::string where = video + ": damaged from byte " + std::to_string(whole) + " (after " +
                              frames_text(layout.frames()) + ")";
    if (choice == ExistingChoice::refuse) {
      return fail(where + ": --continue or --append cut it back to its whole frames, --restart " +
                  "compiles it anew");
    }
    if (!cut_video(path, layout, layout.frames(), error)) return fail(error);
    std::cerr << where << ": cut back to " << frames_text(layout.frames()) << "\n";
    layout = video::scan_video(path);
  }
  if (layout.frames() == 0) {
    existing.fresh = true;
    return exit_success;
  }
  switch (choice) {
    case ExistingChoice::refuse:
      return fail(existing_video_message(path, layout.frames(), compile.request.frame_range));
    case ExistingChoice::append:
      existing.frames = layout.frames();
      existing.total = layout.total;
      return exit_success;
    default:
      if (!continue_from_state(compile, layout, existing, error)) return fail(error);
      return exit_success;
  }
}

// A compile from nothing: the old video goes first (a state without its video counts for
// nothing), then the state of no frames is stored before the first frame is written.
bool begin_state(const Compile& compile, std::string& error) {
  std::error_code ec;
  fs::remove(compile.video_path, ec);
  if (ec) {
    error = "cannot replace " + compile.video_path.string() + ": " + ec.message();
    return false;
  }
  runners::VideoCompileState state;
  state.video_name = compile.job.video_name;
  state.globals.increment = compile.job.increment;
  return platform::write_file_atomically(compile_state_path(compile.video_path),
                                         runners::encode_video_compile_state(state), error);
}

int run(Compile& compile, const InterruptCount& interrupts,
        const std::function<void(int)>& frame_drawn) {
  const std::string file = compile.request.animation.string();
  if (std::string error; !video_output_possible(compile.video_path, error)) return fail(error);
  Existing existing;
  if (const int status = settle_existing(compile, existing); status != exit_success) {
    return status;
  }
  InterruptChannel channel(interrupts);
  runners::CompileStart start{existing.first_frame, existing.total};
  if (existing.fresh) {
    if (std::string error; !begin_state(compile, error)) return fail(error);
  } else {
    // Both go on with the colours the file was made with.
    runners::prepare_existing_video(compile.video_path, existing.frames, existing.total,
                                    runners::ExistingVideo::append, compile.job.chart, channel);
    if (channel.pending()) return fail(compile.video_path.string() + ": cannot read its palette");
  }

  const int frames_kept = existing.frames;
  if (compile.request.frame_range) start.first_written = compile.request.first_frame;
  const int first_written = std::max(start.first_frame, start.first_written);
  // A range that does not follow the frames kept leaves a video that is not frames 0 to n: no
  // state can describe it, so --continue is refused rather than going on wrongly.
  const bool state_kept = !compile.request.frame_range || first_written == frames_kept;
  const fs::path state_path = compile_state_path(compile.video_path);
  if (!state_kept) {
    std::error_code ignored;
    fs::remove(state_path, ignored);
  }
  const int threads = thread_count(compile.request);
  if (compile.request.verbose) {
    std::cerr << file << ": frames " << first_written << " to " << compile.job.frames - 1
              << " into " << compile.video_path.string();
    if (frames_kept > 0) std::cerr << " after its " << frames_kept << " frames";
    std::cerr << ", " << threads << (threads == 1 ? " thread" : " threads") << "\n";
    if (start.first_written > start.first_frame) {
      std::cerr << "frames " << start.first_frame << " to " << start.first_written - 1
                << (runners::skips_without_drawing(compile.job, compile.object_directory)
                        ? " first run without drawing, for the state they leave\n"
                        : " first drawn and not written: parts or light details change the "
                          "state (SET, a global, RND)\n");
    }
  }

  environment::Environment environment = load_settings();
  const documents::RunnerInputs inputs(environment);
  runners::RunnerEnvironment runner = inputs.runner();
  runner.work_directory = compile.object_directory;

  ProgressLine progress(compile.request.progress && !compile.request.verbose, first_written,
                        compile.job.frames);
  channel.watch_compile(first_written, compile.job.frames, [&progress](const std::string& text) {
    progress.finish();
    std::cerr << text << "\n";
  });
  runners::CompileHooks hooks;
  hooks.milliseconds = steady_milliseconds;
  if (existing.globals) {
    hooks.load_state = [&existing](language::AnimationGlobals& globals) {
      globals = *existing.globals;
    };
  }
  std::uint64_t last_frame_at = steady_milliseconds();
  hooks.frame_drawn = [&](int frame, const render::Screen&) {
    if (frame_drawn) frame_drawn(frame);
    progress.frame_done(frame);
    if (compile.request.verbose) {
      const std::uint64_t now = steady_milliseconds();
      std::cerr << "frame " << frame << ": " << now - last_frame_at << " ms\n";
      last_frame_at = now;
    }
  };
  int frames_in_video = existing.frames;
  hooks.save_state = [&](const language::AnimationGlobals& globals, std::string& error) {
    ++frames_in_video;
    if (!state_kept) {
      channel.frame_saved();
      return true;
    }
    std::error_code ec;
    const std::uintmax_t length = fs::file_size(compile.video_path, ec);
    if (ec) {
      error = "cannot read " + compile.video_path.string() + ": " + ec.message();
      return false;
    }
    runners::VideoCompileState state{compile.job.video_name, globals,
                                     static_cast<std::uint32_t>(frames_in_video), length};
    const bool saved = platform::write_file_atomically(
        state_path, runners::encode_video_compile_state(state), error);
    if (saved) channel.frame_saved();
    return saved;
  };
  const runners::CompileOutcome outcome =
      runners::compile_frames(compile.job, start, compile.directories, runner,
                              environment.draw_state, channel, hooks, threads);
  const int frames_done = first_written + outcome.frames_written;
  progress.finish();
  // How to go on after a stop: a range goes on as a range added to the frames kept.
  const auto go_on = [&](int next) {
    if (!compile.request.frame_range) return "korvand compile " + file + " --continue";
    return "korvand compile " + file + " --frames " +
           frame_range_text(next, compile.job.frames - 1) +
           (frames_kept + outcome.frames_written > 0 ? " --append" : "");
  };

  if (const auto code = channel.pending()) {
    const RunPlace place{compile.request.animation, compile.object_directory,
                         outcome.object_name,       static_cast<std::size_t>(outcome.object_index),
                         outcome.frame_counter - 1, channel.reason()};
    std::cerr << run_error_message(*code, environment.draw_state, place) << "\n";
    if (compile.request.frame_range) {
      std::cerr << compile.video_path.string() << ": " << outcome.frames_written
                << " frames written; after the fix, " << go_on(frames_done) << " goes on\n";
    } else if (frames_done == 0) {
      std::cerr << compile.video_path.string()
                << ": no frames written; after the fix, korvand compile " << file
                << " starts again\n";
    } else {
      std::cerr << compile.video_path.string() << ": " << frames_done << " of "
                << compile.job.frames << " frames kept; after the fix, korvand compile " << file
                << " --continue goes on from frame " << frames_done << "\n";
    }
    return exit_failure;
  }
  if (outcome.broken && frames_done < compile.job.frames) {
    if (compile.request.frame_range) {
      std::cerr << compile.video_path.string() << ": interrupted after " << outcome.frames_written
                << " frames of --frames " << frame_range_text(first_written, compile.job.frames - 1)
                << "; " << go_on(frames_done) << " goes on\n";
      return exit_interrupted;
    }
    std::cerr << compile.video_path.string() << ": interrupted after " << frames_done << " of "
              << compile.job.frames << " frames; " << go_on(frames_done) << " goes on\n";
    return exit_interrupted;
  }
  if (compile.request.quiet) return exit_success;
  std::cout << compile.video_path.string() << ": " << outcome.frames_written << " frames written, "
            << outcome.total << " bytes of frame data, " << outcome.elapsed_milliseconds << " ms";
  if (outcome.elapsed_milliseconds > 0 && outcome.frames_written > 0) {
    const double rate = static_cast<double>(outcome.frames_written) * 1000.0 /
                        static_cast<double>(outcome.elapsed_milliseconds);
    std::cout << " (" << std::fixed << std::setprecision(1) << rate << " frames/s)";
  }
  std::cout << "\n";
  return exit_success;
}

}  // namespace

int compile_animation_file(const CompileRequest& request, const InterruptCount& interrupts,
                           const std::function<void(int frame)>& frame_drawn) {
  CompileRequest found = request;  // the animation in any letter case, as the shell may type it
  found.animation = find_document(request.animation);
  Compile compile{found, {}, {}, {}, {}, {}};
  if (const int status = prepare(compile); status != exit_success) return status;
  return run(compile, interrupts, frame_drawn);
}

}  // namespace korvand::cli
