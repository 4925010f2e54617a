#include "cli/interrupt.h"

#include <atomic>
#include <csignal>
#include <fstream>
#include <iterator>

namespace korvand::cli {
namespace {

// The one piece of process-wide state: a signal handler has nowhere else to put what it saw.
std::atomic<int> sigint_count{0};
// Armel reaches lock-free atomics through kernel helpers: "sometimes" lock-free is enough.
static_assert(ATOMIC_INT_LOCK_FREE >= 1, "the handler must not take a lock");

extern "C" void on_sigint(int) {
  sigint_count.fetch_add(1, std::memory_order_relaxed);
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

SigintGuard::SigintGuard() {
  sigint_count.store(0);
  previous_ = std::signal(SIGINT, on_sigint);
}

SigintGuard::~SigintGuard() {
  std::signal(SIGINT, previous_);
}

int SigintGuard::count() {
  return sigint_count.load(std::memory_order_relaxed);
}

void InterruptChannel::raise(int code) {
  if (!pending_) pending_ = code;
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
