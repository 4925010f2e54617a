// The animation compile on several threads: frames drawn ahead of the one being written, and
// written strictly in order by a thread of their own.
//
// The calling thread guesses each frame's start, hands the frames out, takes them back in order
// and checks them; the writer appends each to the video and stores its state, so that neither
// the guessing nor the drawing waits for the disk. The channel and every hook but save_state are
// asked only on the calling thread.
//
// A frame leaves the next one two things: the globals and the random generator. A frame can be
// started early only from the state the frames before it leave, so the calling thread works that
// state out in advance: it runs each frame's camera and action details without drawing (no part
// drawn, no light pass, a small part of the work). Every drawn frame then checks the guess with
// the state it really leaves. Where the two differ (a part or the light details changed the
// state, or a value depended on the picture), the frames started on the guess are dropped and
// the rest go one at a time, each from the state the frame before it really left.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "platform/portable.h"
#include "render/render_target.h"
#include "runners/animation_frame.h"
#include "video/video_file.h"
#include "video/video_format.h"

namespace korvand::runners::detail {
namespace {

// What every frame of the compile is drawn with; read only while frames are drawn.
struct CompileInputs {
  const AnimationJob& job;
  ObjectFiles& objects;
  const RunnerEnvironment& environment;
  const language::DrawState draw_state;  // as the compile found it
  bool pictures = false;                 // each drawn picture is wanted (the frame_drawn hook)
};

// The state a frame starts from.
struct FrameStart {
  int counter = 0;
  float time = 0.0f;
  language::AnimationGlobals globals;  // as the frame before left them
  language::RandomGenerator random;
};

struct FrameResult {
  int counter = 0;
  std::optional<int> code;                  // the first code the frame raised
  std::unique_ptr<render::Screen> picture;  // when no code was raised and pictures are wanted
  // The picture coded as a key frame by the thread that drew it, and the code the coding
  // raised: the writer only writes.
  video::VideoFrame coded;
  std::optional<int> coding_code;
  language::DrawState draw_state;      // the report values
  std::size_t object_index = 0;        // the entry reached
  language::AnimationGlobals globals;  // as the frame leaves them
  language::RandomGenerator random;
};

float next_time(float time, float increment) {
  return static_cast<float>(double{time} + increment);
}

bool same_state(const FrameStart& start, const FrameResult& result) {
  return start.random.state == result.random.state &&
         encode_globals(start.globals) == encode_globals(result.globals);
}

// One frame from its start, drawn or only for its state, into target.
void run_frame(const CompileInputs& inputs, const FrameStart& start, bool draw,
               render::RenderTarget& target, FrameChannel& channel, FrameResult& result) {
  result.counter = start.counter;
  result.globals = start.globals;
  result.globals.time = start.time;
  result.globals.count = static_cast<std::int16_t>(start.counter);
  result.draw_state = inputs.draw_state;
  language::RunContext context{channel, target.screen, start.random};
  render::CameraView camera;
  FrameContext frame{result.draw_state,  context, target, camera, result.globals,
                     inputs.environment, draw};
  result.object_index = draw_animation_frame(inputs.job, inputs.objects, frame);
  result.random = context.random;
  result.code = channel.code();
}

// The state the frame after start begins with, from the frame's details run without drawing;
// none when they stop.
std::optional<FrameStart> guess_next(const CompileInputs& inputs, const FrameStart& start,
                                     render::RenderTarget& scratch) {
  const std::atomic<unsigned> never_stopped{0};
  FrameChannel channel(never_stopped, 0);
  FrameResult result;
  run_frame(inputs, start, false, scratch, channel, result);
  if (result.code) return std::nullopt;
  return FrameStart{start.counter + 1, next_time(start.time, inputs.job.increment), result.globals,
                    result.random};
}

// Threads that draw the frames handed to them. cancel() stops every frame in hand at its next
// poll and drops what they would have given.
class FramePool {
 public:
  // The threads start one with each of the first frames handed out: the first of them is
  // drawn while the others start.
  FramePool(const CompileInputs& inputs, int threads)
      : inputs_(inputs), targets_(static_cast<std::size_t>(threads)) {
    threads_.reserve(targets_.size());
  }
  ~FramePool() { stop(); }
  FramePool(const FramePool&) = delete;
  FramePool& operator=(const FramePool&) = delete;

  void submit(const FrameStart& start) {
    {
      const std::lock_guard lock(mutex_);
      queue_.push_back({start, generation_.load()});
    }
    if (threads_.size() < targets_.size()) {
      auto& target = targets_[threads_.size()];
      threads_.emplace_back([this, &target](portable::stop_token stop) { work(stop, target); });
    } else {
      wake_.notify_one();
    }
  }

  // Every thread stopped and gone, and their targets with them.
  void stop() {
    cancel();
    for (portable::jthread& thread : threads_) thread.request_stop();
    threads_.clear();
    targets_.clear();
  }

  void cancel() {
    const std::lock_guard lock(mutex_);
    generation_.fetch_add(1);
    queue_.clear();
    results_.clear();
  }

  // The drawn frame counter, once it is there; none when the wait ends first.
  std::optional<FrameResult> take(int counter, std::chrono::milliseconds wait) {
    std::unique_lock lock(mutex_);
    const auto found = [&] {
      for (auto i = results_.begin(); i != results_.end(); ++i) {
        if (i->counter == counter) return i;
      }
      return results_.end();
    };
    awaited_ = counter;
    const bool there = done_.wait_for(lock, wait, [&] { return found() != results_.end(); });
    awaited_ = -1;
    if (!there) return std::nullopt;
    const auto i = found();
    FrameResult result = std::move(*i);
    results_.erase(i);
    return result;
  }

 private:
  struct Task {
    FrameStart start;
    unsigned generation = 0;
  };

  // target: the thread's own for all its frames.
  void work(portable::stop_token stop, std::unique_ptr<render::RenderTarget>& target) {
    for (;;) {
      Task task;
      {
        std::unique_lock lock(mutex_);
        if (!portable::wait_unless_stopped(wake_, lock, stop, [&] { return !queue_.empty(); })) {
          return;
        }
        task = std::move(queue_.front());
        queue_.pop_front();
      }
      FrameChannel channel(generation_, task.generation);
      FrameResult result;
      result.counter = task.start.counter;
      if (!render::renew_render_target(target)) {
        channel.raise(platform::error_code::out_of_memory);
        result.code = channel.code();
        result.draw_state = inputs_.draw_state;
      } else {
        run_frame(inputs_, task.start, true, *target, channel, result);
        if (!result.code) {
          platform::QuietChannel coding;
          result.coded = video::encode_key_frame(target->screen, coding);
          if (coding.code() != 0) result.coding_code = coding.code();
          if (inputs_.pictures) {
            result.picture.reset(new (std::nothrow) render::Screen(target->screen));
            if (!result.picture) result.code = platform::error_code::out_of_memory;
          }
        }
      }
      bool awaited = false;
      {
        const std::lock_guard lock(mutex_);
        if (task.generation != generation_.load()) continue;  // cancelled meanwhile
        awaited = result.counter == awaited_;
        results_.push_back(std::move(result));
      }
      // Only the frame waited for wakes the calling thread: the others are taken in their turn.
      if (awaited) done_.notify_all();
    }
  }

  const CompileInputs& inputs_;
  std::mutex mutex_;
  std::condition_variable_any wake_;
  std::condition_variable_any done_;
  std::deque<Task> queue_;
  std::vector<FrameResult> results_;
  int awaited_ = -1;  // the frame take() waits for
  std::atomic<unsigned> generation_{0};
  // One target for each thread, for all its frames: it stays in that processor's cache, and
  // fresh memory for every frame costs page faults. They go once the threads have: memory given
  // back while threads run costs every processor a flush.
  std::vector<std::unique_ptr<render::RenderTarget>> targets_;
  std::vector<portable::jthread> threads_;  // last: they stop and join before the rest goes
};

// A drawn frame on its way to the file.
struct FrameToWrite {
  int counter = 0;
  std::size_t object_index = 0;
  video::VideoFrame coded;
  CarriedState left;  // what the next frame starts from
};

// The thread that writes the frames handed to it, in that order, each frame then its state, as
// the compile on one thread does: the drawing and the state guessed ahead no longer wait for the
// disk. After a failure it writes nothing more.
class FrameWriter {
 public:
  // limit: the frames that may wait; first: the first frame to be written.
  FrameWriter(const CompileWork& work, std::size_t limit, int first)
      : work_(work), limit_(limit), thread_([this, first] { run(first); }) {}
  ~FrameWriter() { finish(); }
  FrameWriter(const FrameWriter&) = delete;
  FrameWriter& operator=(const FrameWriter&) = delete;

  // False when no room came within wait: the frame is then left with the caller.
  bool hand(FrameToWrite& frame, std::chrono::milliseconds wait) {
    {
      std::unique_lock lock(mutex_);
      if (!room_.wait_for(lock, wait, [&] { return queue_.size() < limit_ || failed(); })) {
        return false;
      }
      queue_.push_back(std::move(frame));
    }
    wake_.notify_one();
    return true;
  }

  bool failed() const { return failed_.load(std::memory_order_acquire); }
  // Frames whose state is stored so far.
  int stored() const { return stored_.load(std::memory_order_acquire); }
  // No more than frames in all: those handed after them are dropped.
  void keep_at_most(int frames) {
    const std::lock_guard lock(mutex_);
    keep_ = std::min(keep_, frames);
  }

  // Every frame handed written, or the failure; the thread then ends.
  void finish() {
    {
      const std::lock_guard lock(mutex_);
      closing_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
  }

  // After finish.
  std::uint32_t total() const { return total_; }
  int frames_written() const { return frames_written_; }
  const RecordingChannel& channel() const { return channel_; }
  // The frame that failed, when one did.
  const FrameToWrite& failure() const { return failed_frame_; }
  // The last frame stored, when frames handed after it were dropped.
  std::optional<FrameToWrite> cut_after() const {
    if (!dropped_) return std::nullopt;
    return last_stored_;
  }

 private:
  void run(int first) {
    if (!prepare_video(work_, channel_)) {
      failed_frame_.counter = first - 1;  // none written
      failed_.store(true, std::memory_order_release);
    }
    for (;;) {
      FrameToWrite frame;
      int keep = 0;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] { return !queue_.empty() || closing_; });
        if (queue_.empty()) return;
        frame = std::move(queue_.front());
        queue_.pop_front();
        keep = keep_;
      }
      room_.notify_one();
      if (failed()) continue;
      if (frames_written_ >= keep) {
        dropped_ = true;
        continue;
      }
      const std::uint32_t size = work_.video.append_frame(frame.coded, channel_);
      if (size > 0 && store_frame_state(work_, frame.left, channel_)) {
        total_ += size;
        ++frames_written_;
        last_stored_.counter = frame.counter;
        last_stored_.object_index = frame.object_index;
        stored_.fetch_add(1, std::memory_order_release);
      } else {
        failed_frame_ = {frame.counter, frame.object_index, {}, {}};
        failed_.store(true, std::memory_order_release);
        room_.notify_one();
      }
    }
  }

  const CompileWork& work_;
  const std::size_t limit_;
  RecordingChannel channel_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable room_;
  std::deque<FrameToWrite> queue_;
  bool closing_ = false;
  int keep_ = std::numeric_limits<int>::max();
  bool dropped_ = false;
  FrameToWrite last_stored_;  // its number and entry alone
  std::atomic<bool> failed_{false};
  std::atomic<int> stored_{0};
  FrameToWrite failed_frame_;
  std::uint32_t total_ = 0;
  int frames_written_ = 0;
  std::thread thread_;  // last: it starts once the rest is there
};

// The drawn frames that may wait for the writer, each holding its coded picture (at most
// 64 KB): enough that drawing goes on while the old video is emptied, which can take some
// milliseconds with every processor busy.
constexpr std::size_t frames_to_write = 256;

// How long the writer waits for a frame before it asks the channel again.
constexpr std::chrono::milliseconds poll_interval{20};

}  // namespace

CompileOutcome compile_frames_on_threads(const CompileWork& work, const CompileStart& start,
                                         const CarriedState& state,
                                         const RunnerEnvironment& environment,
                                         language::DrawState& draw_state,
                                         platform::BreakChannel& channel, int threads) {
  const AnimationJob& job = work.job;
  const CompileHooks& hooks = work.hooks;
  const std::uint64_t started = hooks.milliseconds ? hooks.milliseconds() : 0;
  CompileOutcome outcome;
  outcome.total = start.total;
  float time = state.time;

  int counter = start.first_frame;
  std::size_t object_index = 0;

  const CompileInputs inputs{job, work.objects, environment, draw_state,
                             static_cast<bool>(hooks.frame_drawn)};
  FrameStart exact{counter, time, state.globals, state.random};  // the next frame's own state
  std::deque<FrameStart> in_hand;                                // the frames handed out, in order
  const std::unique_ptr<render::RenderTarget> scratch = render::make_render_target();
  bool guessing = scratch != nullptr;
  threads = std::min(threads, job.frames - counter);
  // Frames in hand: enough that no thread waits for its next while this one is away (busy, or
  // waiting for a processor the drawing threads hold).
  const std::size_t ahead = 4 * static_cast<std::size_t>(threads);
  FramePool pool(inputs, threads);
  FrameWriter writer(work, frames_to_write, std::max(counter, start.first_written));
  int told_stored = 0;  // the frames whose state the hook has heard of
  int shown = 0;        // the frames given to the frame_drawn hook
  const auto tell_stored = [&] {
    for (const int stored = writer.stored(); told_stored < stored; ++told_stored) {
      if (hooks.state_stored) hooks.state_stored();
    }
  };
  // Asked between steps: true when the compile stops here.
  const auto stopping = [&] {
    tell_stored();
    if (writer.failed() || channel.key_waiting()) return true;
    // The frame in progress is the last one shown, or the next when all shown are stored: it
    // is kept, and nothing drawn after it is written.
    if (channel.finishing()) writer.keep_at_most(std::max(shown, told_stored + 1));
    return false;
  };
  std::optional<int> code;  // the code a drawn frame raised, for once the writer is done

  while (counter < job.frames) {
    if (stopping()) break;
    if (in_hand.empty()) {
      pool.submit(exact);
      in_hand.push_back(exact);
    }
    while (guessing && in_hand.size() < ahead && in_hand.back().counter + 1 < job.frames) {
      std::optional<FrameStart> next = guess_next(inputs, in_hand.back(), *scratch);
      if (!next) {
        guessing = false;  // that frame stops too, or its state was guessed wrong
        break;
      }
      pool.submit(*next);
      in_hand.push_back(std::move(*next));
    }

    std::optional<FrameResult> result;
    while (!(result = pool.take(counter, poll_interval)) && !stopping()) {
    }
    if (!result) {
      if (writer.failed()) break;
      object_index = 0;  // a break while the frame was being drawn
      ++counter;
      break;
    }
    in_hand.pop_front();
    object_index = result->object_index;
    draw_state = result->draw_state;
    if (result->code) {
      code = result->code;
      ++counter;
      break;
    }
    FrameStart next{counter + 1, next_time(time, job.increment), result->globals, result->random};
    if (!in_hand.empty() && !same_state(in_hand.front(), *result)) {
      pool.cancel();
      in_hand.clear();
      guessing = false;
    }
    exact = std::move(next);

    // From here as one frame after another.
    if (counter >= start.first_written) {
      if (hooks.frame_drawn) {
        hooks.frame_drawn(counter, *result->picture);
        ++shown;
      }
      if (result->coding_code) {
        code = result->coding_code;
        ++counter;
        break;
      }
      if (stopping()) {  // a break that drops the frame shown
        ++counter;
        break;
      }
      FrameToWrite frame{counter,
                         object_index,
                         std::move(result->coded),
                         {exact.time, exact.random, result->globals}};
      bool handed = false;
      while (!(handed = writer.hand(frame, poll_interval)) && !stopping()) {
      }
      if (!handed) {
        if (!writer.failed()) ++counter;  // a break before the frame reached the writer
        break;
      }
    }
    time = next_time(time, job.increment);
    ++counter;
  }

  pool.stop();  // while the writer writes what it still holds
  writer.finish();
  tell_stored();
  outcome.total += writer.total();
  outcome.frames_written = writer.frames_written();
  if (writer.failed()) {
    // The compile on one thread would have stopped there.
    counter = writer.failure().counter + 1;
    object_index = writer.failure().object_index;
    writer.channel().replay(channel);
  } else if (const auto last = writer.cut_after()) {
    counter = last->counter + 1;
    object_index = last->object_index;
  } else if (code) {
    channel.raise(*code);
  }
  finish_outcome(outcome, job, started, hooks, counter, object_index, channel);
  return outcome;
}

}  // namespace korvand::runners::detail
