#pragma once
// Inside the compile: one frame of an animation, and the channel a frame drawn on a thread of
// its own reports through.

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/break_channel.h"
#include "platform/files.h"
#include "runners/compile.h"
#include "runners/runners.h"
#include "video/video_file.h"

namespace korvand::runners::detail {

// The object files of a compile, each read again only when it changed on disk (size, time to
// the nanosecond, inode), so that a compile still always draws the files as they are. Only a
// file that loads without a fault is kept; one with faults is read each time and says so each
// time. Safe to share between the threads of a compile.
class ObjectFiles {
 public:
  // given: objects given as bytes instead of their files; none when null.
  explicit ObjectFiles(std::filesystem::path work, const GivenObjects* given = nullptr)
      : work_(std::move(work)), given_(given) {}
  // As load_compile_object in the work directory.
  std::optional<RunObject> load(const std::string& name, platform::BreakChannel& channel);

 private:
  struct Kept {
    platform::FileStamp stamp;
    RunObject object;
  };
  std::filesystem::path work_;
  const GivenObjects* given_;
  std::mutex mutex_;
  std::map<std::string, Kept> kept_;
};

// The camera details, every entry up to the first divider, each from its object file as it is
// on disk, then the light details. Returns the index of the entry reached, for the
// report of a break. Without frame.draw_parts no object file is read, COMPILE draws nothing and
// there is no light pass: what is left computes the frame's variables alone.
std::size_t draw_animation_frame(const AnimationJob& job, ObjectFiles& objects,
                                 FrameContext& frame);

// What a step said, to be said again on another channel in the same order: a file's read, or
// what the thread that writes the frames met.
class RecordingChannel : public platform::BreakChannel {
 public:
  void raise(int code) override { events_.push_back({code, {}}); }
  bool key_waiting() override { return false; }
  void explain(std::string_view reason) override { events_.push_back({0, std::string(reason)}); }
  bool silent() const { return events_.empty(); }
  void replay(platform::BreakChannel& channel) const {
    for (const auto& [code, reason] : events_) {
      if (code == 0) {
        channel.explain(reason);
      } else {
        channel.raise(code);
      }
    }
  }

 private:
  std::vector<std::pair<int, std::string>> events_;
};

// A frame's own channel: the first code raised in the frame, and a stop from outside (the
// generation moving on from the one the frame was started under). Never blocks.
class FrameChannel : public platform::BreakChannel {
 public:
  FrameChannel(const std::atomic<unsigned>& generation, unsigned started_under)
      : generation_(generation), started_under_(started_under) {}

  void raise(int code) override {
    if (!code_) code_ = code;
  }
  bool key_waiting() override {
    return code_.has_value() || generation_.load(std::memory_order_relaxed) != started_under_;
  }
  std::optional<int> code() const { return code_; }

 private:
  const std::atomic<unsigned>& generation_;
  unsigned started_under_;
  std::optional<int> code_;
};

// The frames from start.first_frame on, drawn on threads (at least 2) and written strictly in
// order, for the same file as compile_frames draws one after another. time, globals and random
// hold the state the first frame starts from.
struct CompileWork {
  const AnimationJob& job;
  ObjectFiles& objects;
  video::VideoAppender& video;
  const CompileDirectories& directories;
  const CompileHooks& hooks;
  platform::RepeatedSave& compile_state;  // korvand.var, without a save_state hook
};
CompileOutcome compile_frames_on_threads(const CompileWork& work, const CompileStart& start,
                                         const CarriedState& state,
                                         const RunnerEnvironment& environment,
                                         language::DrawState& draw_state,
                                         platform::BreakChannel& channel, int threads);

// Whether the frames may be drawn on threads: false when a line writes a data file (a later
// frame could read it) or stops to ask (DIAGNOSE), in any section or object file of the job.
bool frames_may_run_apart(const AnimationJob& job, const std::filesystem::path& work);

// Whether a frame run without drawing leaves the next frame the state the drawn frame leaves:
// no part or light line can change a global or draw a random number, no camera or action line
// reads the picture, and the frames may run apart.
bool state_without_drawing(const AnimationJob& job, const std::filesystem::path& work);

// Runs frames counter up to (not including) until without drawing, advancing counter, time,
// globals and random over each. Stops before a frame that raises a code, which then belongs to
// the frame drawn in full; draw_state is left as it was.
void skip_frames(const AnimationJob& job, ObjectFiles& objects,
                 const RunnerEnvironment& environment, const language::DrawState& draw_state,
                 CarriedState& state, int& counter, int until, platform::BreakChannel& channel);

// The prepare_video hook, when there is one; one that fails raises code 22 with its reason.
bool prepare_video(const CompileWork& work, platform::BreakChannel& channel);

// The state after a written frame: the hook's, or korvand.var in directories.start. A hook that
// fails raises code 22 with its reason; false then.
bool store_frame_state(const CompileWork& work, const CarriedState& next,
                       platform::BreakChannel& channel);

// The elapsed time and the break's place, as both ways of compiling report them.
void finish_outcome(CompileOutcome& outcome, const AnimationJob& job, std::uint64_t started,
                    const CompileHooks& hooks, int counter, std::size_t object_index,
                    platform::BreakChannel& channel);

}  // namespace korvand::runners::detail
