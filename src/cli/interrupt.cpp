#include "cli/interrupt.h"

#include <array>
#include <atomic>
#include <csignal>
#include <fstream>
#include <iterator>

namespace korvand::cli {
namespace {

// The one piece of process-wide state: a signal handler has nowhere else to put what it saw.
std::atomic<int> signals_seen{0};
std::atomic<int> first_signal{0};
// Armel reaches lock-free atomics through kernel helpers: "sometimes" lock-free is enough.
static_assert(ATOMIC_INT_LOCK_FREE >= 1, "the handler must not take a lock");

constexpr std::array<int, 3> stopping_signals = {SIGINT, SIGTERM, SIGHUP};

extern "C" void on_stopping_signal(int number) {
  int none = 0;
  first_signal.compare_exchange_strong(none, number, std::memory_order_relaxed);
  signals_seen.fetch_add(1, std::memory_order_relaxed);
}

std::vector<char> file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uintmax_t size_of(const std::filesystem::path& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  return ec ? 0 : size;
}

// Past this many presses the user wants out whatever it costs.
constexpr int give_up_presses = 3;

}  // namespace

InterruptHandlers::InterruptHandlers() {
  static_assert(stopping_signals.size() == handled_signals);
  signals_seen.store(0);
  first_signal.store(0);
  struct sigaction action {};
  action.sa_handler = on_stopping_signal;
  sigemptyset(&action.sa_mask);
  for (const int number : stopping_signals) sigaddset(&action.sa_mask, number);
  // Reads and writes go on after the handler: the break is seen between steps.
  action.sa_flags = SA_RESTART;
  for (std::size_t k = 0; k < stopping_signals.size(); ++k) {
    const int number = stopping_signals[k];
    sigaction(number, nullptr, &previous_[k]);
    // A hangup the program was told to ignore stays ignored.
    if (number == SIGHUP && previous_[k].sa_handler == SIG_IGN) continue;
    sigaction(number, &action, nullptr);
  }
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

bool InterruptChannel::key_waiting() {
  if (pending_) return true;
  return interrupted() && interrupt_shows();
}

void InterruptChannel::watch_compile(std::filesystem::path video, std::filesystem::path state) {
  watching_ = true;
  video_ = std::move(video);
  state_ = std::move(state);
}

void InterruptChannel::frame_drawn() {
  if (!watching_) return;
  writing_ = true;
  video_size_ = size_of(video_);
  state_bytes_ = file_bytes(state_);
}

bool InterruptChannel::state_saved() const {
  return file_bytes(state_) != state_bytes_;
}

bool InterruptChannel::interrupt_shows() {
  if (!watching_) return true;
  const int presses = interrupts_();
  if (presses >= give_up_presses) return true;
  if (!seen_) {
    seen_ = true;
    // Pressed after the last frame's state was saved: the next frame is the one in progress.
    if (writing_ && state_saved()) writing_ = false;
  }
  if (!writing_) return presses >= 2;
  if (state_saved()) return true;
  // A second press may still stop the frame before it is appended.
  return presses >= 2 && size_of(video_) == video_size_;
}

}  // namespace korvand::cli
