/*
 * Plays one video file given by its path and reports failure as a text instead of on the screen.
 * play_one_video checks the file, loads its first chunk and only then switches to graphics.
 * OnePlayback holds the state that its methods share: frame_loop alternates between running play
 * and single steps, and loads a further chunk when either reaches the end of the one held. A key
 * is the signal that passes between them; each method that plays stops at one, and frame_loop
 * decides from its code what comes next.
 */
#include "editors/play_one.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>

#include "textui/textui.h"
#include "video/graphics.h"
#include "video/playback.h"
#include "video/video_file.h"

namespace korvand::editors {
namespace {

namespace key = textui::key;
constexpr int key_wait_ms = 50;
// The top ten rows, kept under the information line.
constexpr std::size_t strip_size = 10 * render::screen_width;

bool is_play_key(int code) {
  return code == key::enter || code == key::up || code == key::left || code == key::right ||
         code == key::down;
}

struct OnePlayback {
  OnePlayback(platform::Machine& m, std::filesystem::path p) : machine(m), path(std::move(p)) {}

  platform::Machine& machine;
  std::filesystem::path path;
  video::PlaybackVideo video;
  video::PlaybackState state;
  video::PlaybackTiming timing;
  bool free_running = false;
  std::uint8_t colour = 0;
  std::uint64_t offset = 0;  // of the next chunk; 0 after the last
  int base = 0;              // number of the chunk's first frame in the file
  bool damaged = false;
  std::array<std::uint8_t, strip_size> strip{};

  video::Screen& screen() { return machine.video().pixels; }
  // Needs at least one frame loaded and state.current within 0 to count() - 1; frame_loop tests
  // the count and single_step wraps the number before either is used again.
  const video::VideoFrame& frame() const {
    return video.frames[static_cast<std::size_t>(state.current)];
  }

  // The chunk at offset: the next one, or the first again after the last.
  void load_chunk() {
    // Worked out before the load, which replaces the frames that count() counts. With chunks of
    // 120 and 80 frames, base is 0, then 0 + 120 = 120, and 0 again when the file starts over.
    base = offset != 0 ? base + video.count() : 0;
    const video::ChunkLoad load = video::load_video_chunk(path, offset, video);
    offset = load.next_offset;
    damaged = load.damaged;
    state.current = 0;
  }

  int read_key() {
    while (!machine.key_waiting()) machine.wait_for_input(key_wait_ms);
    const int code = machine.keyboard().read().value_or(0);
    // Drops what else was typed, so that a held key does not queue up further steps.
    machine.keyboard().discard_all();
    return code;
  }

  void play_free_running() {
    // The test comes last, so at least one frame is drawn even when a key is already waiting.
    do {
      video::draw_video_frame(screen(), frame());
      video::advance_frame(state, video.count(), machine);
      if (machine.key_waiting()) break;
      machine.wait_for_input(0);
    } while (!machine.key_waiting());
  }

  // The ticks the timer's rate has produced, handled from this loop's waits rather than from an
  // interrupt, until a key.
  void play_timed() {
    machine.set_timer_divisor(timing.divisor);
    const std::uint64_t start = machine.milliseconds();
    const double tick_ms =
        (timing.divisor == 0 ? 65536.0 : timing.divisor) * 1000.0 / platform::timer_input_hz;
    state.countdown = state.ticks_per_frame;
    std::uint64_t handled = 0;
    while (!machine.key_waiting()) {
      const std::uint64_t due = machine.timer_ticks();
      // Several ticks may have fallen due during one wait; all are handled here unless a key comes
      // first.
      while (handled < due && !machine.key_waiting()) {
        video::playback_tick(state, video, screen(), machine);
        ++handled;
      }
      if (machine.key_waiting()) break;
      // The moment of the next frame, counted from the start of play. With ticks of 10 ms, 20
      // handled and a countdown of 3, it is 230 ms; at 215 ms elapsed the wait is 15 ms. A moment
      // already past gives 1 ms, and a distant one is cut to key_wait_ms.
      const auto at = static_cast<std::uint64_t>(std::ceil(
          static_cast<double>(handled + static_cast<std::uint64_t>(state.countdown)) * tick_ms));
      const std::uint64_t elapsed = machine.milliseconds() - start;
      machine.wait_for_input(static_cast<int>(
          std::clamp<std::uint64_t>(at > elapsed ? at - elapsed : 1, 1, key_wait_ms)));
    }
    machine.set_timer_divisor(0);
  }

  void show_information() {
    video::Screen& s = screen();
    video::draw_text(s, video::draw_text(s, 2, 2, colour, "VIDEO: "), 2, colour, video.name);
    video::draw_number(s, video::draw_text(s, 125, 2, colour, "FRAME: "), 2, colour,
                       state.current + base);
    const int x = video::draw_number(s, video::draw_text(s, 210, 2, colour, "SIZE: "), 2, colour,
                                     frame().size());
    video::draw_text(s, x, 2, colour, " BYTES");
    video::draw_outline(s, 0, 0, render::screen_width - 1, render::screen_height - 1, colour);
  }

  // One frame with its information line until a key; returns the key, or next_chunk_code.
  int single_step() {
    const int count = video.count();
    video::draw_video_frame(screen(), frame());
    std::memcpy(strip.data(), screen().data(), strip_size);
    show_information();
    int code = read_key();
    // Drawing the frame again covers the outline, and the saved strip then covers the information
    // line.
    video::draw_video_frame(screen(), frame());
    std::memcpy(screen().data(), strip.data(), strip_size);
    if (code == key::down) state.direction = 1;
    if (code == key::up) state.direction = -1;
    // Keys other than Up and Down also move one frame, in the direction set last.
    state.current = static_cast<std::int16_t>(state.current + state.direction);
    if (state.current == count) {
      state.current = 0;
      if (state.more_chunks && code == key::down) code = video::next_chunk_code;
    }
    // Stepping back from frame 0 gives -1, which becomes the last frame of the same chunk; earlier
    // chunks are not loaded again.
    if (state.current < 0) state.current = static_cast<std::int16_t>(count - 1);
    // A single picture stays on screen whatever play key comes.
    if (!state.more_chunks && count == 1 &&
        (code == key::right || code == key::left || code == key::enter)) {
      code = key::down;
    }
    return code;
  }

  // Plays until a key other than the play keys; the screen of the playback entry's frame loop.
  void frame_loop(int code) {
    while (video.count() >= 1 && !damaged && is_play_key(code)) {
      if (code == key::right || code == key::left || code == key::enter) {
        if (code == key::right) state.direction = 1;
        if (code == key::left) state.direction = -1;
        if (free_running) {
          play_free_running();
        } else {
          play_timed();
        }
        code = read_key();
      }
      while (code == key::down || code == key::up) code = single_step();
      // Play running past a chunk's end raises Enter, which loads the next chunk.
      if (state.more_chunks && (code == key::enter || code == video::next_chunk_code) &&
          state.direction == 1) {
        // An Enter typed by the user takes this way too, so it goes on with the next chunk. Down
        // after a chunk change keeps the loop stepping, while Enter lets it play on.
        load_chunk();
        if (code == video::next_chunk_code) code = key::down;
      }
    }
  }
};

}  // namespace

bool play_one_video(platform::Machine& machine, const environment::Environment& environment,
                    const std::filesystem::path& path, std::string& error) {
  // A copy, since the environment is const here: the file's palette does not reach the caller's
  // chart.
  video::Palette palette = environment.chart;
  std::uint32_t total = 0;
  if (video::probe_video(path, total) <= 0 ||
      video::read_video_palette(palette, path, machine) == 0) {
    error = "not a playable video file";
    return false;
  }
  OnePlayback playback(machine, path);
  const int speed = environment::setting_integer(environment, environment::Setting::playback_speed);
  playback.free_running = speed == 0;
  playback.timing = video::playback_timing(speed);
  playback.state.ticks_per_frame = playback.timing.ticks_per_frame;
  playback.colour = static_cast<std::uint8_t>(
      environment::setting_integer(environment, environment::Setting::object_color));
  playback.video.name = path.stem().string();
  playback.load_chunk();
  // Set once from the first chunk and kept for the whole file. When the last chunk sets offset to
  // 0, the next load therefore begins again at the first.
  playback.state.more_chunks = playback.offset != 0;
  if (!playback.damaged && playback.video.count() > 0) {
    video::set_graphics_mode(machine.video(), palette);
    const bool single = !playback.state.more_chunks && playback.video.count() == 1;
    // A lone picture starts as a single step, with its information line, instead of as running
    // play.
    playback.frame_loop(single ? int{key::down} : int{key::enter});
  }
  // Also reached after play: a later chunk found damaged ends frame_loop, and the call fails
  // although frames were shown.
  if (playback.damaged || playback.video.count() == 0) {
    error = "damaged video file";
    return false;
  }
  return true;
}

}  // namespace korvand::editors
