#pragma once
// Ctrl-C for the batch subcommands: SIGINT, and likewise SIGTERM and SIGHUP, become a user break
// on the break channel. The first one of a compile lets the frame in progress be finished,
// written and its compile state stored before the break shows; a second one breaks at once (the
// compile state then describes the video, or a part of it that --continue cuts it back to).

#include <signal.h>

#include <array>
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

// Installs the counting handlers once; the first call (from a constructor that runs before main,
// so that a signal in the program's first milliseconds is counted too) saves the dispositions
// the program was started with.
void install_interrupt_handlers();

// What the handlers counted; the handlers do nothing else.
int interrupt_count();

// A break channel for runs without a keyboard: the raised code (first push wins) and the
// interrupts. Without frame_drawn calls (the display) an interrupt shows at once.
class InterruptChannel : public platform::BreakChannel {
 public:
  explicit InterruptChannel(InterruptCount interrupts);

  void raise(int code) override;
  bool key_waiting() override;
  void explain(std::string_view reason) override;
  bool finishing() override { return told_ && !finished_; }

  // The raised code, if any; an interrupt alone is none.
  std::optional<int> pending() const { return pending_; }
  // What the system said about the raised code's file ("PATH: reason"), if anything.
  const std::string& reason() const { return pending_reason_; }
  bool interrupted() const { return interrupts_ && interrupts_() > 0; }

  // For a compile of frames first_frame to frames - 1: the first interrupt lets the frame in
  // progress be finished, written and its state stored, and tells so at once through say; a
  // second one stops at once. Until then every interrupt shows at once.
  void watch_compile(int first_frame, int frames, std::function<void(const std::string&)> say);
  // A frame is drawn and about to be written: it is in progress until its state is stored.
  // Frames drawn on threads are shown before those ahead of them are stored.
  void frame_shown(int frame);
  // The state of the next frame not stored is stored.
  void frame_saved();

 private:
  // Out of the way of the check that nothing came, which stays a few instructions.
  [[gnu::cold]] bool interrupt_waiting();
  bool interrupt_shows();

  InterruptCount interrupts_;
  bool reads_signals_ = false;  // interrupts_ is interrupt_count
  std::optional<int> pending_;
  std::string explained_;       // for the next code raised
  std::string pending_reason_;  // explained_ as it was when pending_ was raised
  bool watching_ = false;
  bool told_ = false;      // the first interrupt of a compile has been answered
  bool finished_ = false;  // since then, the frame it named has been stored
  int frame_ = 0;          // the next frame to be stored
  int shown_ = -1;         // the last frame shown
  int named_ = 0;          // the frame the first interrupt lets finish
  int frames_ = 0;
  std::function<void(const std::string&)> say_;
};

}  // namespace korvand::cli
