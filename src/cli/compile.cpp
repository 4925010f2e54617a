// korvand compile ANIMATION [-o VIDEO.VDO] [-j N] [--restart | --continue | --append]
// [--frames A-B] [-D NAME=VALUE]... [-q | -v]

#include "cli/compile.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <memory>
#include <thread>

#include "cli/animation_input.h"
#include "cli/commands.h"
#include "cli/document_input.h"
#include "cli/document_places.h"
#include "cli/faults.h"
#include "cli/file_checks.h"
#include "cli/progress_line.h"
#include "cli/run_messages.h"
#include "documents/document_checks.h"
#include "documents/document_files.h"
#include "documents/environment_inputs.h"
#include "platform/cp437.h"
#include "platform/files.h"
#include "runners/compile.h"
#include "runners/compile_session.h"
#include "video/video_file.h"

namespace korvand::cli {
namespace {

namespace fs = std::filesystem;

// "3", "3-5" or "3-" (to the last), as --frames takes it.
std::string frame_range_text(int first, int last) {
  // 3 and 3 give "3", 3 and 5 give "3-5", and 3 and -1 give "3-", so the text can be typed back
  // after --frames.
  if (first == last) return std::to_string(first);
  return std::to_string(first) + "-" + (last < 0 ? std::string() : std::to_string(last));
}

// A bare file name has an empty parent path; "." stands in for it, so that the result is a
// directory in either case.
fs::path directory_of(const fs::path& path) {
  return path.parent_path().empty() ? fs::path(".") : path.parent_path();
}

}  // namespace

// Only the last extension is replaced: out/A.VDO gives out/A.VAR. The session and the messages
// both take the path from here, so they name the same file.
fs::path compile_state_path(const fs::path& video) {
  return video.parent_path() / (video.stem().string() + ".VAR");
}

namespace {

// The -o path as the compile's video name field and directory. False when the name cannot be
// the field's: the compile state korvand.var identifies the video by it.
bool output_place(const fs::path& output, runners::VideoNameField& name, fs::path& directory) {
  const std::string stem = output.stem().string();
  // The extension must match in capitals. The stem has to be shorter than the field, which leaves
  // room for a closing zero. The test comes before the first assignment, so on false the caller's
  // name and directory are as they were.
  if (output.extension() != ".VDO" || stem.empty() || stem.size() >= name.size()) return false;
  documents::set_field(name, stem);
  directory = directory_of(output);
  return true;
}

// What prepare fills in and run and report then read. The request is held by reference, so whoever
// makes a Compile must keep the request alive as long as the Compile is used.
struct Compile {
  const CompileRequest& request;
  documents::AnimationDocument document;
  fs::path object_directory;
  runners::AnimationJob job;
  runners::CompileDirectories directories;
  fs::path video_path;
  SourceDocument source;  // the animation as read, for the messages of a stop
};

// Turns the request into a job, its directories and the video's path, without touching the video
// file itself. Anything but exit_success means the message is already printed and the remaining
// fields may be unfilled.
int prepare(Compile& compile) {
  const CompileRequest& request = compile.request;
  const std::string file = request.animation.string();
  // The check also reads the object files, whose faults would otherwise stop the first frame.
  AnimationInput input;
  if (!read_animation_input(request.animation, input)) return exit_failure;
  compile.document = input.document;
  compile.source = input.source;
  compile.object_directory = input.object_directory;
  compile.job = documents::animation_job(compile.document);
  // This has to precede the next line, which moves the objects out of input.
  warn_unnamed_globals(input, request.globals);
  compile.job.given_objects = std::move(input.objects);
  for (const GlobalDefinition& global : request.globals) {
    compile.job.globals.push_back({global.name, global.value});
  }
  if (request.frame_range) {
    const int frames = compile.job.frames;
    // Frames count from 0, so an animation of 10 takes 0 to 9 and refuses 10. An open range has
    // last_frame -1 and passes the second test. With no frames at all, even 0 is refused.
    if (request.first_frame >= frames || request.last_frame >= frames) {
      return fail("--frames " + frame_range_text(request.first_frame, request.last_frame) + ": " +
                      file + " has " +
                      (frames > 0 ? "frames 0 to " + std::to_string(frames - 1) : "no frames"),
                  exit_usage);
    }
    // The frames after the range are never computed.
    if (request.last_frame >= 0) compile.job.frames = request.last_frame + 1;
  }
  // Without -o the video goes beside the animation, under the name in the document; output_place
  // overwrites both the name and this directory.
  fs::path video_directory = compile.object_directory;
  if (!request.output.empty() &&
      !output_place(request.output, compile.job.video_name, video_directory)) {
    return fail("-o takes NAME.VDO, a name of 1 to 15 characters", exit_usage);
  }
  // The compile state goes beside the video, so that compiles into different places never meet.
  compile.directories = {compile.object_directory, video_directory, video_directory};
  // Normalising takes out a leading "./", so messages say A.VDO for a video in the current
  // directory.
  compile.video_path =
      (video_directory / runners::video_file_name(compile.job.video_name)).lexically_normal();
  return exit_success;
}

// The cores this process may run on (taskset narrows them), not all the machine has.
int thread_count(const CompileRequest& request) {
  if (request.threads > 0) return request.threads;
  cpu_set_t cores;
  if (sched_getaffinity(0, sizeof cores, &cores) == 0) return std::max(1, CPU_COUNT(&cores));
  // Reached when the affinity mask cannot be read. hardware_concurrency may answer 0 for unknown,
  // hence the lower bound of one thread.
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

std::string frames_text(std::uint64_t frames) {
  return std::to_string(frames) + (frames == 1 ? " frame" : " frames");
}

// With a range --continue is not offered, since a range goes on only by being appended.
std::string existing_video_message(const fs::path& path, int frames, bool range) {
  if (range) {
    return path.string() + " already holds " + frames_text(static_cast<std::uint64_t>(frames)) +
           ": give --restart to replace them, or --append to add the frames after them";
  }
  return path.string() + " already holds " + frames_text(static_cast<std::uint64_t>(frames)) +
         ": give --restart to compile it anew, --continue to go on after its last frame, "
         "or --append to add all frames after the old ones";
}

runners::VideoAnswer video_answer(ExistingChoice choice) {
  switch (choice) {
    case ExistingChoice::restart:
      return runners::VideoAnswer::restart;
    case ExistingChoice::continue_compile:
      return runners::VideoAnswer::continue_compile;
    case ExistingChoice::append:
      return runners::VideoAnswer::append;
    // Takes in refuse, so a request that made no choice never lets the session alter frames
    // already there.
    default:
      return runners::VideoAnswer::refuse;
  }
}

// What the session found, in words: the notes of what it cut back on stderr, and the message
// of a fault (empty when there is none).
std::string settled_message(const Compile& compile, const runners::Settled& settled) {
  const std::string video = compile.video_path.string();
  const std::string state = compile_state_path(compile.video_path).string();
  const std::string damage = video + ": damaged from byte " + std::to_string(settled.damaged_from) +
                             " (after " + frames_text(static_cast<std::uint64_t>(settled.frames)) +
                             ")";
  // damage begins with the video's name and ": ", which warning_text is given separately, so those
  // characters are cut off: for A.VDO that is 5 + 2 = 7. This note and the next are printed even
  // when a fault follows, as the file has been shortened by then.
  if (settled.cut_damage) {
    std::cerr << warning_text(video, damage.substr(video.size() + 2) + ": cut back to " +
                                         frames_text(settled.frames))
              << "\n";
  }
  // Frames count from 0, so cutting at frame 7 leaves 7 frames, 0 to 6; the same number serves for
  // both in the message.
  if (settled.cut_frame >= 0) {
    std::cerr << warning_text(video, "frame " + std::to_string(settled.cut_frame) +
                                         " was written after the last compile state; cut back to " +
                                         frames_text(static_cast<std::uint64_t>(settled.cut_frame)))
              << "\n";
  }
  // The common ending of the messages about a compile state that does not fit the video. In those
  // cases --continue has nothing to build on, so only the other two choices are named.
  const std::string remedy = ": " + video + " cannot be continued; --restart compiles it anew, " +
                             "--append adds all frames after its " +
                             frames_text(static_cast<std::uint64_t>(settled.frames));
  using Fault = runners::SettleFault;
  switch (settled.fault) {
    case Fault::none:
      return {};
    case Fault::not_a_video:
      return video + ": not a video file; --restart replaces it";
    case Fault::damaged:
      return damage + ": --continue or --append cut it back to its whole frames, --restart " +
             "compiles it anew";
    case Fault::holds_frames:
      return existing_video_message(compile.video_path, settled.frames,
                                    compile.request.frame_range);
    case Fault::state_missing:
      return state + " is missing" + remedy;
    case Fault::state_unreadable:
      return state + " " + settled.detail + remedy;
    case Fault::state_other_video:
      return state + " belongs to the video " + settled.state_video + remedy;
    case Fault::state_mismatch:
      return state + " describes " + frames_text(settled.state_frames) + " of " +
             std::to_string(settled.state_length) + " bytes, but the video holds " +
             frames_text(static_cast<std::uint64_t>(settled.frames)) + " of " +
             std::to_string(settled.video_length) + " bytes" + remedy;
    // The subtraction is unsigned and relies on the video holding more frames than the state: 12
    // against 10 tells of 2 more.
    case Fault::frames_past_state:
      return video + " holds " +
             frames_text(static_cast<std::uint64_t>(settled.frames) - settled.state_frames) +
             " more than " + state + " describes" + remedy;
    case Fault::cannot_cut:
      return "cannot cut back " + video + ": " + settled.detail;
  }
  return {};
}

// The messages after the compile; returns the exit status.
int report(const Compile& compile, const runners::CompileOutcome& outcome,
           const InterruptChannel& channel, const language::DrawState& draw_state, int frames_kept,
           int first_written, std::uint32_t total_before) {
  const std::string file = compile.request.animation.string();
  const std::string video = shown(compile.video_path.string());
  // The number of the animation's next frame, not a count of frames in the video: starting at 3
  // with 2 written gives 5. Frames kept from an earlier compile enter only through frames_kept.
  const int frames_done = first_written + outcome.frames_written;
  // How to go on after a stop: a range goes on as a range added to the frames kept.
  const auto go_on = [&](int next) {
    if (!compile.request.frame_range) return "korvand compile " + file + " --continue";
    return "korvand compile " + file + " --frames " +
           frame_range_text(next, compile.job.frames - 1) +
           (frames_kept + outcome.frames_written > 0 ? " --append" : "");
  };
  // A stop by a run error is looked at before an interruption, so when both happened the error is
  // told and the status is exit_failure, not exit_interrupted.
  if (const auto code = channel.pending()) {
    const RunPlace place{compile.request.animation,
                         compile.object_directory,
                         outcome.object_name,
                         static_cast<std::size_t>(outcome.object_index),
                         outcome.frame_counter - 1,
                         channel.reason(),
                         &compile.source};
    std::cerr << run_error_message(*code, draw_state, place) << "\n";
    if (compile.request.frame_range) {
      std::cerr << video << ": " << frames_text(outcome.frames_written)
                << " written; after the fix, " << go_on(frames_done) << " goes on\n";
    } else if (frames_done == 0) {
      std::cerr << video << ": no frames written; after the fix, korvand compile " << file
                << " starts again\n";
    } else {
      std::cerr << video << ": " << frames_done << " of " << compile.job.frames
                << " frames kept; after the fix, korvand compile " << file
                << " --continue goes on from frame " << frames_done << "\n";
    }
    return exit_failure;
  }
  // An interruption that came when the last frame was already written lost nothing, so it falls
  // through to the normal summary and success.
  if (outcome.broken && frames_done < compile.job.frames) {
    if (compile.request.frame_range) {
      std::cerr << video << ": interrupted after " << outcome.frames_written
                << " frames of --frames " << frame_range_text(first_written, compile.job.frames - 1)
                << "; " << go_on(frames_done) << " goes on\n";
      return exit_interrupted;
    }
    std::cerr << video << ": interrupted after " << frames_done << " of " << compile.job.frames
              << " frames; " << go_on(frames_done) << " goes on\n";
    return exit_interrupted;
  }
  if (compile.request.quiet) return exit_success;
  // What this run wrote; after frames kept, also what the video holds now.
  std::cout << video << ": " << frames_text(outcome.frames_written) << " written";
  // The range is shown only when earlier frames were kept; its numbers are the animation's, from
  // first_written to the last one written.
  if (outcome.frames_written > 0 && frames_kept > 0) {
    std::cout << " (frames " << first_written << " to " << frames_done - 1 << ")";
  }
  // outcome.total covers the frames kept as well. Taking off the total at the start leaves what
  // this run added; the whole is given further down for a video with kept frames.
  std::cout << ", " << outcome.total - total_before << " bytes of frame data, "
            << outcome.elapsed_milliseconds << " ms";
  // A very short run can measure 0 ms, which must not become a divisor. 50 frames in 400 ms give
  // 125.0 frames/s.
  if (outcome.elapsed_milliseconds > 0 && outcome.frames_written > 0) {
    const double rate = static_cast<double>(outcome.frames_written) * 1000.0 /
                        static_cast<double>(outcome.elapsed_milliseconds);
    std::cout << " (" << std::fixed << std::setprecision(1) << rate << " frames/s)";
  }
  if (frames_kept > 0) {
    std::cout << "; the video holds " << frames_text(frames_kept + outcome.frames_written) << ", "
              << outcome.total << " bytes of frame data";
  }
  std::cout << "\n";
  return exit_success;
}

// The order matters: check the name, take the lock, try writing, settle what the video holds,
// begin, compile, finish, report. Every step up to begin can return with a message before a frame
// is computed. The session lives to the end of the function, since the hooks call into it during
// the compile.
int run(Compile& compile, const InterruptCount& interrupts,
        const std::function<void(int)>& frame_drawn) {
  const std::string file = compile.request.animation.string();
  bool refused = false;  // a FIFO or device: a usage fault, as display's output
  if (std::string error; !video_output_nameable(compile.video_path, error, &refused)) {
    return fail(error, refused ? exit_usage : exit_failure);
  }
  runners::CompileSession session(compile.video_path, compile_state_path(compile.video_path));
  long holder = 0;
  // An error text means the lock itself could not be had; an empty one means another compile holds
  // it. holder stays 0 when its process is not known, and the message then says "another process".
  if (std::string error; session.lock(holder, error) != platform::FileLock::Result::taken) {
    if (!error.empty()) {
      // No lock to be had (a read-only folder, say): what stands in the video's way says more.
      std::string write_error;
      return fail(video_output_possible(compile.video_path, write_error) ? error : write_error);
    }
    return fail(
        compile.video_path.string() + " is being compiled by " +
        (holder > 0 ? "process " + std::to_string(holder) : std::string("another process")) +
        "; wait for it to end, or stop it");
  }
  // The trial write makes and removes a missing video: only the holder of the lock may do that.
  if (std::string error; !video_output_possible(compile.video_path, error)) return fail(error);
  // -1 tells the session that no range was asked for; 0 would be a range starting at the first
  // frame.
  const runners::Settled settled =
      session.settle(video_answer(compile.request.existing), compile.job.video_name,
                     compile.request.frame_range ? compile.request.first_frame : -1);
  if (const std::string message = settled_message(compile, settled); !message.empty()) {
    // Called for what settling found and not for a failed lock or trial write above, which return
    // without telling the caller's callback.
    if (compile.request.video_refused) compile.request.video_refused();
    return fail(message);
  }
  InterruptChannel channel(interrupts);
  runners::CompileStart start = session.start();
  const int frames_kept = session.frames_kept();
  if (std::string error; !session.begin(compile.job.chart, error)) return fail(error);
  // Only after begin has succeeded, so a caller that is told the video was taken over never gets
  // this for a start that failed.
  if (compile.request.video_begun) compile.request.video_begun();
  // Frames can be run only to reach the right state: with first_frame 0 and first_written 3,
  // frames 0 to 2 go unwritten and this is 3. If first_written is the lower of the two, nothing
  // before first_frame is run, so first_frame counts.
  const int first_written = std::max(start.first_frame, start.first_written);
  const int threads = thread_count(compile.request);
  if (compile.request.verbose) {
    std::cerr << file << ": frames " << first_written << " to " << compile.job.frames - 1
              << " into " << shown(compile.video_path.string());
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

  // The settings come from the current directory, whereas the work directory set below is the
  // animation's, so object and data files are found beside the animation wherever the command is
  // started.
  environment::Environment environment = load_settings();
  const documents::RunnerInputs inputs(environment);
  runners::RunnerEnvironment runner = inputs.runner();
  runner.work_directory = compile.object_directory;

  // Off with verbose, whose line for each frame on stderr would break into the progress line.
  ProgressLine progress(compile.request.progress && !compile.request.verbose, first_written,
                        compile.job.frames, {});
  // The progress line is ended first, or the text would land on the same line.
  channel.watch_compile(first_written, compile.job.frames, [&progress](const std::string& text) {
    progress.finish();
    std::cerr << text << "\n";
  });
  runners::CompileHooks hooks;
  hooks.milliseconds = steady_milliseconds;
  std::uint64_t last_frame_at = steady_milliseconds();
  hooks.frame_drawn = [&](int frame, const render::Screen&) {
    channel.frame_shown(frame);
    // The callback is optional, and calling an empty std::function throws.
    if (frame_drawn) frame_drawn(frame);
    // The second number counts frames of this run: with first_written 3, frame 5 is the third.
    progress.show(frame, frame + 1 - first_written);
    if (compile.request.verbose) {
      // Each time runs from the previous call of this hook; the first one runs from just before
      // the compile starts.
      const std::uint64_t now = steady_milliseconds();
      std::cerr << "frame " << frame << ": " << now - last_frame_at << " ms\n";
      last_frame_at = now;
    }
  };
  std::string not_replaced;  // why the old video could not be emptied
  // The reason is also kept in not_replaced, so that it can be told after compile_frames returns,
  // in place of the usual report.
  hooks.prepare_video = [&](std::string& error) {
    if (session.make_way(compile.job.video_name, compile.job.increment, error)) return true;
    not_replaced = error;
    return false;
  };
  hooks.save_state = session.state_saver(compile.job.video_name);
  hooks.state_stored = [&channel] { channel.frame_saved(); };
  const runners::CompileOutcome outcome =
      runners::compile_frames(compile.job, start, compile.directories, runner,
                              environment.draw_state, channel, hooks, threads);
  // Ends the progress line before any of the messages below is written.
  progress.finish();
  // A failure to finish returns here, so no summary claims success and no way to go on is offered.
  if (std::string error; !session.finish(error)) {
    std::cerr << error << "\n";
    return exit_failure;
  }
  if (!not_replaced.empty()) return fail(not_replaced);
  // The draw state is the same object compile_frames was given, which a run error's message is
  // made from.
  return report(compile, outcome, channel, environment.draw_state, frames_kept, first_written,
                start.total);
}

}  // namespace

int compile_animation_file(const CompileRequest& request, const InterruptCount& interrupts,
                           const std::function<void(int frame)>& frame_drawn) {
  CompileRequest found = request;  // the animation in any letter case, as the shell may type it
  found.animation = find_document(request.animation);
  // Compile refers to found, so found has to be a local that outlives both calls below. The empty
  // braces stand for the fields prepare fills, in the order they are declared.
  Compile compile{found, {}, {}, {}, {}, {}, {}};
  if (const int status = prepare(compile); status != exit_success) return status;
  return run(compile, interrupts, frame_drawn);
}

}  // namespace korvand::cli
