#pragma once
// Ctrl-C for the batch subcommands: SIGINT becomes a user break on the break channel. The first
// Ctrl-C of a compile lets the frame in progress be finished, written and its compile state saved
// before the break shows; a second one breaks at once (never between a frame's write and the
// save of its state, so that the video and korvand.var always agree).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "platform/break_channel.h"

namespace korvand::cli {

// How many times Ctrl-C was pressed since the handler was installed.
using InterruptCount = std::function<int()>;

// Installs the SIGINT handler for its lifetime and restores the one before it afterwards.
class SigintGuard {
 public:
  SigintGuard();
  ~SigintGuard();
  SigintGuard(const SigintGuard&) = delete;
  SigintGuard& operator=(const SigintGuard&) = delete;

  // Reads what the handler counted; the handler does nothing else.
  static int count();

 private:
  void (*previous_)(int) = nullptr;
};

// A break channel for runs without a keyboard: the raised code (first push wins) and the
// interrupts. Without frame_drawn calls (the display) an interrupt shows at once.
class InterruptChannel : public platform::BreakChannel {
 public:
  explicit InterruptChannel(InterruptCount interrupts) : interrupts_(std::move(interrupts)) {}

  void raise(int code) override;
  bool key_waiting() override;

  // The raised code, if any; an interrupt alone is none.
  std::optional<int> pending() const { return pending_; }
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
  bool watching_ = false;
  bool writing_ = false;  // since frame_drawn, until the frame's state is seen saved
  bool seen_ = false;     // the first interrupt has been looked at
  std::filesystem::path video_;
  std::filesystem::path state_;
  std::uintmax_t video_size_ = 0;
  std::vector<char> state_bytes_;
};

}  // namespace korvand::cli
