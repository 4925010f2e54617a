#include "cli/interrupt.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <csignal>

namespace korvand::cli {
namespace {

// The one piece of process-wide state: a signal handler has nowhere else to put what it saw.
std::atomic<int> signals_seen{0};
std::atomic<int> first_signal{0};
// Armel reaches lock-free atomics through kernel helpers: "sometimes" lock-free is enough.
static_assert(ATOMIC_INT_LOCK_FREE >= 1, "the handler must not take a lock");

constexpr std::array<int, 3> stopping_signals = {SIGINT, SIGTERM, SIGHUP};

// The signals' dispositions as the program was started, saved by the first installation (before
// main runs), so that releasing the handlers gives them back.
std::array<struct sigaction, stopping_signals.size()> original_actions{};
std::atomic<bool> handlers_installed{false};

extern "C" void on_stopping_signal(int number) {
  int none = 0;
  // The exchange succeeds only while the value is 0, so later signals leave the first number in
  // place for release() to deliver.
  first_signal.compare_exchange_strong(none, number, std::memory_order_relaxed);
  signals_seen.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

void install_interrupt_handlers() {
  if (handlers_installed.exchange(true)) return;
  struct sigaction action {};
  action.sa_handler = on_stopping_signal;
  sigemptyset(&action.sa_mask);
  for (const int number : stopping_signals) sigaddset(&action.sa_mask, number);
  // Reads and writes go on after the handler: the break is seen between steps.
  action.sa_flags = SA_RESTART;
  for (std::size_t k = 0; k < stopping_signals.size(); ++k) {
    const int number = stopping_signals[k];
    sigaction(number, nullptr, &original_actions[k]);
    // A hangup the program was told to ignore stays ignored.
    if (number == SIGHUP && original_actions[k].sa_handler == SIG_IGN) continue;
    sigaction(number, &action, nullptr);
  }
}

InterruptHandlers::InterruptHandlers() {
  static_assert(stopping_signals.size() == handled_signals);
  // Signals counted since an earlier installation stay counted.
  install_interrupt_handlers();
  std::copy(original_actions.begin(), original_actions.end(), previous_.begin());
  installed_ = true;
}

InterruptHandlers::~InterruptHandlers() {
  restore();
}

void InterruptHandlers::restore() {
  if (!installed_) return;
  installed_ = false;
  for (std::size_t k = 0; k < stopping_signals.size(); ++k) {
    sigaction(stopping_signals[k], &previous_[k], nullptr);
  }
}

void InterruptHandlers::release() {
  if (!installed_) return;
  restore();
  // The old handlers must be back before this, or the signal would just be counted again.
  if (const int number = first_signal.load(); number != 0) ::raise(number);
}

int interrupt_count() {
  return signals_seen.load(std::memory_order_relaxed);
}

void InterruptChannel::explain(std::string_view reason) {
  if (!pending_ && explained_.empty()) explained_ = reason;
}

void InterruptChannel::raise(int code) {
  if (pending_) return;
  pending_ = code;
  pending_reason_ = std::move(explained_);
  explained_.clear();
}

InterruptChannel::InterruptChannel(InterruptCount interrupts) : interrupts_(std::move(interrupts)) {
  // The process's own count is read in place: the light pass asks for every pixel it lights.
  const auto* counter = interrupts_.target<int (*)()>();
  reads_signals_ = counter != nullptr && *counter == &interrupt_count;
}

bool InterruptChannel::key_waiting() {
  if (pending_) return true;
  if (reads_signals_ && signals_seen.load(std::memory_order_relaxed) == 0) return false;
  return interrupt_waiting();
}

bool InterruptChannel::interrupt_waiting() {
  return interrupted() && interrupt_shows();
}

void InterruptChannel::watch_compile(int first_frame, int frames,
                                     std::function<void(const std::string&)> say) {
  watching_ = true;
  frame_ = first_frame;
  frames_ = frames;
  say_ = std::move(say);
}

void InterruptChannel::frame_shown(int frame) {
  shown_ = std::max(shown_, frame);
}

void InterruptChannel::frame_saved() {
  ++frame_;
  if (told_ && frame_ > named_) finished_ = true;
}

bool InterruptChannel::interrupt_shows() {
  if (!watching_) return true;
  if (interrupts_() >= 2) return true;
  if (!told_) {
    told_ = true;
    // The frame shown and not stored yet, else the one being drawn.
    named_ = std::max(frame_, shown_);
    if (say_ && named_ < frames_) {
      say_("interrupted: frame " + std::to_string(named_) + " (of 0 to " +
           std::to_string(frames_ - 1) +
           ") is being finished and kept; a second Ctrl-C stops at once");
    }
  }
  return finished_;
}

}  // namespace korvand::cli
