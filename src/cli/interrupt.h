#pragma once
// Ctrl-C for the batch subcommands: SIGINT, and likewise SIGTERM and SIGHUP, become a user break
// on the break channel. The first one of a compile lets the frame in progress be finished,
// written and its compile state saved before the break shows; a second one breaks at once (never
// between a frame's write and the save of its state, so that the video and korvand.var always
// agree).

#include <signal.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/break_channel.h"

namespace korvand::cli {

// How many stopping signals came since the handlers were installed.
using InterruptCount = std::function<int()>;

// The handlers, installed first thing in main so that no signal is lost or ends the program
// while the command line is read. A subcommand with nothing to finish cleanly release()s them:
// the signals get back what they had, and one that came in the meantime is delivered then.
// SIGHUP stays ignored when the program was started so (nohup).
class InterruptHandlers {
 public:
  InterruptHandlers();
  // Puts the old handlers back without delivering anything: what came was seen as a break.
  ~InterruptHandlers();
  InterruptHandlers(const InterruptHandlers&) = delete;
  InterruptHandlers& operator=(const InterruptHandlers&) = delete;

  void release();

 private:
  void restore();

  static constexpr int handled_signals = 3;
  bool installed_ = false;
  std::array<struct sigaction, handled_signals> previous_{};
};

// What the handlers counted; the handlers do nothing else.
int interrupt_count();

// A break channel for runs without a keyboard: the raised code (first push wins) and the
// interrupts. Without frame_drawn calls (the display) an interrupt shows at once.
class InterruptChannel : public platform::BreakChannel {
 public:
  explicit InterruptChannel(InterruptCount interrupts) : interrupts_(std::move(interrupts)) {}

  void raise(int code) override;
  bool key_waiting() override;
  void explain(std::string_view reason) override;

  // The raised code, if any; an interrupt alone is none.
  std::optional<int> pending() const { return pending_; }
  // What the system said about the raised code's file ("PATH: reason"), if anything.
  const std::string& reason() const { return pending_reason_; }
  bool interrupted() const { return interrupts_ && interrupts_() > 0; }

  // For a compile: the video file and the compile state it keeps, watched to find the end of
  // the frame in progress. Until then every interrupt shows at once.
  void watch_compile(std::filesystem::path video, std::filesystem::path state);
  // A frame is computed and about to be written.
  void frame_drawn();

 private:
  bool interrupt_shows();
  bool state_saved() const;

  InterruptCount interrupts_;
  std::optional<int> pending_;
  std::string explained_;       // for the next code raised
  std::string pending_reason_;  // explained_ as it was when pending_ was raised
  bool watching_ = false;
  bool writing_ = false;  // since frame_drawn, until the frame's state is seen saved
  bool seen_ = false;     // the first interrupt has been looked at
  std::filesystem::path video_;
  std::filesystem::path state_;
  std::uintmax_t video_size_ = 0;
  std::vector<char> state_bytes_;
};

}  // namespace korvand::cli
