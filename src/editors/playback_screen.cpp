/*
 * Lets the user choose video files one after another and plays them on the graphics screen.
 * play_videos prepares the speed, the colour and the saved text page, then repeats play_file until
 * that asks to leave. play_file takes one file through choosing, probing, confirming and loading,
 * switches to graphics for frame_loop and back to text afterwards. All of them work on one
 * Session, in which the chunk held, its offset and the current frame must change together;
 * load_next_chunk does that.
 */
#include "editors/playback_screen.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

#include "editors/file_chooser.h"
#include "platform/files.h"
#include "video/graphics.h"
#include "video/playback.h"
#include "video/video_file.h"

namespace korvand::editors {
namespace {

namespace fs = std::filesystem;
namespace key = textui::key;
namespace attr = textui::attr;
using platform::Machine;
using video::PlaybackState;
using video::PlaybackVideo;
using video::Screen;

constexpr int key_wait_ms = 50;
// The top ten rows of the screen, kept under the information line.
constexpr std::size_t strip_size = 10 * render::screen_width;
using Strip = std::array<std::uint8_t, strip_size>;

// The answer of play_file to the loop in play_videos: choose_again opens the file chooser once
// more, leave ends playback.
enum class Outcome { leave, choose_again };

// Everything the main flow keeps while one file plays.
struct Session {
  // One session serves all files of a visit. The speed, its timing and the colour are set once,
  // while play_file sets the path, name and offset again for each file.
  Session(textui::Console& c, environment::Environment& e) : console(c), environment(e) {}

  textui::Console& console;
  environment::Environment& environment;
  int speed = 0;
  video::PlaybackTiming timing;
  std::uint8_t colour = 0;
  fs::path path;
  PlaybackVideo video;
  PlaybackState state;
  std::uint64_t offset = 0;  // where the next chunk starts
  int base = 0;              // number of the chunk's first frame in the file
  bool damaged = false;
  Strip strip{};

  Machine& machine() { return console.machine; }
  Screen& screen() { return console.machine.video().pixels; }
};

bool is_play_key(int code) {
  return code == key::enter || code == key::up || code == key::left || code == key::right ||
         code == key::down;
}

// A key as playback reads it: "H", "K", "M" and "P" act as the arrows; the rest is discarded.
int read_playback_key(Machine& machine) {
  while (!machine.key_waiting()) machine.wait_for_input(key_wait_ms);
  const int code = machine.keyboard().read().value_or(0);
  machine.keyboard().discard_all();
  return code;
}

void play_free_running(Session& s) {
  Machine& machine = s.machine();
  // Drawing comes before advancing, so the frame that was current when play began is shown first.
  do {
    video::draw_video_frame(s.screen(), s.video.frames[static_cast<std::size_t>(s.state.current)]);
    video::advance_frame(s.state, s.video.count(), machine);
    if (machine.key_waiting()) break;
    machine.wait_for_input(0);  // shows the frame, takes input
  } while (!machine.key_waiting());
}

// The tick runs from this loop's wait rather than from an interrupt: each pass handles the
// ticks that the timer's rate has produced since play began, then sleeps until the next frame.
void play_timed(Session& s) {
  Machine& machine = s.machine();
  // The divisor sets how fast ticks arrive, and ticks_per_frame how many of them one frame lasts.
  machine.set_timer_divisor(s.timing.divisor);
  const std::uint64_t start_ms = machine.milliseconds();
  // A divisor of 0 stands for 65536, as on the PC's timer, and gives the longest tick.
  const double tick_ms =
      (s.timing.divisor == 0 ? 65536.0 : s.timing.divisor) * 1000.0 / platform::timer_input_hz;
  s.state.countdown = s.state.ticks_per_frame;
  std::uint64_t handled = 0;
  while (!machine.key_waiting()) {
    const std::uint64_t due = machine.timer_ticks();
    while (handled < due && !machine.key_waiting()) {
      video::playback_tick(s.state, s.video, s.screen(), machine);
      ++handled;
    }
    if (machine.key_waiting()) break;
    // Rounded up, so that the wait does not end just before the tick. With ticks of 5 ms, 100
    // handled and a countdown of 4, the frame is due at 520 ms. At 400 ms elapsed the difference
    // of 120 is cut to 50, and the loop comes round again; at 530 ms the wait is 1 ms, which also
    // keeps the unsigned subtraction from wrapping.
    const auto frame_at_ms = static_cast<std::uint64_t>(std::ceil(
        static_cast<double>(handled + static_cast<std::uint64_t>(s.state.countdown)) * tick_ms));
    const std::uint64_t elapsed = machine.milliseconds() - start_ms;
    machine.wait_for_input(static_cast<int>(std::clamp<std::uint64_t>(
        frame_at_ms > elapsed ? frame_at_ms - elapsed : 1, 1, key_wait_ms)));
  }
  // Both ways out of the loop lead here, so the timer does not stay at the playback rate.
  machine.set_timer_divisor(0);
}

void show_information(Session& s, const video::VideoFrame& frame) {
  Screen& screen = s.screen();
  const std::uint8_t c = s.colour;
  video::draw_text(screen, video::draw_text(screen, 2, 2, c, "VIDEO: "), 2, c, s.video.name);
  video::draw_number(screen, video::draw_text(screen, 125, 2, c, "FRAME: "), 2, c,
                     s.state.current + s.base);
  const int x =
      video::draw_number(screen, video::draw_text(screen, 210, 2, c, "SIZE: "), 2, c, frame.size());
  video::draw_text(screen, x, 2, c, " BYTES");
  video::draw_outline(screen, 0, 0, render::screen_width - 1, render::screen_height - 1, c);
}

// One frame with its information line until a key; returns the key, or next_chunk_code.
int single_step(Session& s) {
  PlaybackState& state = s.state;
  const int count = s.video.count();
  const video::VideoFrame& frame = s.video.frames[static_cast<std::size_t>(state.current)];
  Screen& screen = s.screen();
  video::draw_video_frame(screen, frame);
  // Taken after the frame is drawn and before the text, so the strip holds the picture's own rows.
  std::memcpy(s.strip.data(), screen.data(), strip_size);
  show_information(s, frame);
  int code = read_playback_key(s.machine());
  video::draw_video_frame(screen, frame);
  std::memcpy(screen.data(), s.strip.data(), strip_size);
  if (code == key::down) state.direction = 1;
  if (code == key::up) state.direction = -1;
  state.current = static_cast<std::int16_t>(state.current + state.direction);
  // Only Down leads on to the next chunk. With 5 frames and frame 4 shown, Down gives 5 and
  // becomes next_chunk_code if the file has more chunks; any other forward move, or a file of one
  // chunk, goes back to frame 0.
  if (state.more_chunks && code == key::down && state.current == count) {
    state.current = 0;
    code = video::next_chunk_code;
  } else if (state.current == count) {
    state.current = 0;
  }
  // Up on frame 0 of 5 gives -1 and so frame 4 of the same chunk.
  if (state.current < 0) state.current = static_cast<std::int16_t>(count - 1);
  // A single picture stays on screen whatever play key comes.
  if (!state.more_chunks && count == 1 &&
      (code == key::right || code == key::left || code == key::enter)) {
    // Turned into Down, these keys keep the stepping loop in frame_loop going; otherwise running
    // play would start on the one frame.
    code = key::down;
  }
  return code;
}

void load_next_chunk(Session& s) {
  s.state.current = 0;
  // Uses the old frame count and must stay before the load. An offset of 0 means the first chunk,
  // so numbering starts at 0 whatever an earlier file left behind.
  s.base = s.offset != 0 ? s.base + s.video.count() : 0;
  const video::ChunkLoad load = video::load_video_chunk(s.path, s.offset, s.video);
  s.offset = load.next_offset;
  s.damaged = load.damaged;
}

// Plays the chunks held; returns the key that ended play.
int frame_loop(Session& s, int code) {
  PlaybackState& state = s.state;
  while (s.video.count() >= 1 && is_play_key(code)) {
    if (code == key::right || code == key::left || code == key::enter) {
      if (code == key::right) state.direction = 1;
      if (code == key::left) state.direction = -1;
      if (s.speed == 0) {
        play_free_running(s);
      } else {
        play_timed(s);
      }
      code = read_playback_key(s.machine());
    }
    while (code == key::down || code == key::up) code = single_step(s);
    // Backward play does not change chunks: with direction -1, Enter goes round the loop and plays
    // the same frames again.
    if (state.more_chunks && (code == key::enter || code == video::next_chunk_code) &&
        state.direction == 1) {
      load_next_chunk(s);
      // Stepping continues with the first frame of the new chunk. A plain Enter is left as it is
      // and starts running play there.
      if (code == video::next_chunk_code) code = key::down;
    }
  }
  return code;
}

// Shows the prompts for the chosen file; false when the user leaves playback.
bool confirm_file(Session& s, const std::string& name, int count, std::uint32_t total) {
  textui::Console& console = s.console;
  textui::show_key_hints(console, "EX", "", 0);
  if (textui::ask_key(console, "Videofile " + name, attr::message, 0) == key::esc) return false;
  textui::show_message(console,
                       std::to_string(count) + " frames " + std::to_string(total) + " bytes",
                       attr::message, 0);
  int code = 0;
  // Keys other than Enter and Esc are ignored, so the frame count and size stay up until the user
  // decides.
  do {
    code = textui::read_key(console);
  } while (code != key::enter && code != key::esc);
  textui::restore_area(console.screen);
  return code != key::esc;
}

void report_damaged(Session& s) {
  textui::ask_key(s.console, "Video frame error", attr::error, 0);
}

Outcome play_file(Session& s) {
  textui::Console& console = s.console;
  environment::Environment& environment = s.environment;
  std::string name;
  choose_file(
      console, name, "Playback Video File", "VDO",
      {environment.current_directory, environment::directory_text(environment.video_directory)});
  // The name comes without its extension, which is added below; an empty one ends playback.
  if (name.empty()) return Outcome::leave;
  s.path = platform::find_file(environment.current_directory, name + ".VDO");
  textui::show_message(console, "Please wait", attr::message, 0);
  std::uint32_t total = 0;
  const int count = video::probe_video(s.path, total);
  textui::restore_area(console.screen);
  // A count of 0 is reported as a file not found, the other code as a version error. Both leave
  // playback, whereas a damaged file leads back to the chooser.
  if (count == video::probe_wrong_version || count == video::probe_missing) {
    textui::ask_key(console, count == 0 ? "File not found" : "File version error", attr::error, 0);
    return Outcome::leave;
  }
  if (count == video::probe_damaged) {
    report_damaged(s);
    return Outcome::choose_again;
  }
  if (!confirm_file(s, name, count, total)) return Outcome::leave;

  video::read_video_palette(environment.chart, s.path, s.machine());
  s.video.name = name;
  s.offset = 0;
  load_next_chunk(s);
  // Tested before the switch to graphics, while the text screen can still show the message.
  if (s.damaged) {
    report_damaged(s);
    return Outcome::choose_again;
  }
  // Stays as it is for the whole file: the offset returns to 0 with the last chunk, but play must
  // still be able to go round to the first.
  s.state.more_chunks = s.offset != 0;
  video::set_graphics_mode(s.machine().video(), environment.chart);
  s.state.direction = 1;
  s.state.current = 0;
  const int first_key =
      !s.state.more_chunks && s.video.count() == 1 ? int{key::down} : int{key::enter};
  const int code = frame_loop(s, first_key);

  // The text screen has to be back before any damage met during play is reported, because that
  // message is text.
  textui::init_text_screen(s.machine().video(), environment.colours);
  textui::redraw_saved_area(console.screen);
  s.video.frames.clear();
  if (s.damaged) report_damaged(s);
  // Esc is the one key that ends the whole visit; another key that stops play brings the chooser
  // back.
  return code == key::esc ? Outcome::leave : Outcome::choose_again;
}

}  // namespace

void play_videos(textui::Console& console, environment::Environment& environment) {
  environment::to_video_directory(environment);
  Session session(console, environment);
  session.colour = static_cast<std::uint8_t>(
      environment::setting_integer(environment, environment::Setting::object_color));
  session.speed = environment::setting_integer(environment, environment::Setting::playback_speed);
  session.timing = video::playback_timing(session.speed);
  session.state.ticks_per_frame = session.timing.ticks_per_frame;
  // The whole page is saved once for the visit. Each file redraws it after play, and the restore
  // at the end puts it back for the caller.
  textui::save_area(console.screen, 1, 1, 80, 50);
  while (play_file(session) == Outcome::choose_again) {
  }
  console.machine.keyboard().discard_all();
  textui::restore_area(console.screen);
}

}  // namespace korvand::editors
