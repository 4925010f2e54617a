// The animation compile on several threads: frames drawn ahead of the one being written, and
// written strictly in order.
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
#include <memory>
#include <mutex>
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
  std::optional<int> code;                       // the first code the frame raised
  std::unique_ptr<render::RenderTarget> target;  // the picture, when no code was raised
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
  FramePool(const CompileInputs& inputs, int threads) : inputs_(inputs) {
    for (int i = 0; i < threads; ++i) {
      threads_.emplace_back([this](portable::stop_token stop) { work(stop); });
    }
  }
  ~FramePool() {
    cancel();
    for (portable::jthread& thread : threads_) thread.request_stop();
  }
  FramePool(const FramePool&) = delete;
  FramePool& operator=(const FramePool&) = delete;

  void submit(const FrameStart& start) {
    {
      const std::lock_guard lock(mutex_);
      queue_.push_back({start, generation_.load()});
    }
    wake_.notify_one();
  }

  void cancel() {
    const std::lock_guard lock(mutex_);
    generation_.fetch_add(1);
    queue_.clear();
    results_.clear();
  }

  // A written frame's target, kept for a frame still to be drawn: fresh memory for every frame
  // costs page faults, and giving it back costs every thread's processor a flush.
  void give_back(std::unique_ptr<render::RenderTarget> target) {
    if (!target) return;
    const std::lock_guard lock(mutex_);
    spare_.push_back(std::move(target));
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
    if (!done_.wait_for(lock, wait, [&] { return found() != results_.end(); })) {
      return std::nullopt;
    }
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

  void work(portable::stop_token stop) {
    for (;;) {
      Task task;
      std::unique_ptr<render::RenderTarget> target;
      {
        std::unique_lock lock(mutex_);
        if (!portable::wait_unless_stopped(wake_, lock, stop, [&] { return !queue_.empty(); })) {
          return;
        }
        task = std::move(queue_.front());
        queue_.pop_front();
        if (!spare_.empty()) {
          target = std::move(spare_.back());
          spare_.pop_back();
        }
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
        }
        result.target = std::move(target);
      }
      {
        const std::lock_guard lock(mutex_);
        if (task.generation != generation_.load()) continue;  // cancelled meanwhile
        results_.push_back(std::move(result));
      }
      done_.notify_all();
    }
  }

  const CompileInputs& inputs_;
  std::mutex mutex_;
  std::condition_variable_any wake_;
  std::condition_variable_any done_;
  std::deque<Task> queue_;
  std::vector<FrameResult> results_;
  std::vector<std::unique_ptr<render::RenderTarget>> spare_;
  std::atomic<unsigned> generation_{0};
  std::vector<portable::jthread> threads_;  // last: they stop and join before the rest goes
};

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

  const CompileInputs inputs{job, work.objects, environment, draw_state};
  FrameStart exact{counter, time, state.globals, state.random};  // the next frame's own state
  std::deque<FrameStart> in_hand;                                // the frames handed out, in order
  const std::unique_ptr<render::RenderTarget> scratch = render::make_render_target();
  bool guessing = scratch != nullptr;
  threads = std::min(threads, job.frames - counter);
  const std::size_t ahead = 2 * static_cast<std::size_t>(threads);
  FramePool pool(inputs, threads);

  while (counter < job.frames) {
    if (channel.key_waiting()) break;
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
    while (!(result = pool.take(counter, poll_interval)) && !channel.key_waiting()) {
    }
    if (!result) {  // a break while the frame was being drawn
      object_index = 0;
      ++counter;
      break;
    }
    in_hand.pop_front();
    object_index = result->object_index;
    draw_state = result->draw_state;
    if (result->code) {
      channel.raise(*result->code);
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
    const render::Screen& screen = result->target->screen;
    if (counter >= start.first_written) {
      if (hooks.frame_drawn) hooks.frame_drawn(counter, screen);
      if (result->coding_code) channel.raise(*result->coding_code);
      const std::uint32_t size = work.video.append_frame(result->coded, channel);
      const CarriedState left{exact.time, exact.random, result->globals};
      if (size > 0 && store_frame_state(work, left, channel)) {
        outcome.total += size;
        ++outcome.frames_written;
      }
    }
    pool.give_back(std::move(result->target));
    time = next_time(time, job.increment);
    ++counter;
  }

  pool.cancel();
  finish_outcome(outcome, job, started, hooks, counter, object_index, channel);
  return outcome;
}

}  // namespace korvand::runners::detail
