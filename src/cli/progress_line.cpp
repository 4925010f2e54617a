/*
 * Keeps one status line on stderr, redrawn in place by show and closed by finish, which the
 * destructor also calls.
 */
#include "cli/progress_line.h"

#include <cstdio>
#include <utility>

namespace korvand::cli {

ProgressLine::ProgressLine(bool shown, int first, int frames, Style style)
    : shown_(shown),
      first_(first),
      frames_(frames),
      style_(std::move(style)),
      started_(std::chrono::steady_clock::now()) {}

ProgressLine::~ProgressLine() {
  finish();
}

void ProgressLine::show(int frame, int done) {
  if (!shown_) return;
  const auto now = std::chrono::steady_clock::now();
  // The first call draws whatever the interval, since shown_at_ means nothing until drawn_ is set.
  if (drawn_ && now - shown_at_ < style_.every) return;
  shown_at_ = now;
  const double seconds = std::chrono::duration<double>(now - started_).count();
  const double rate = seconds > 0 ? done / seconds : 0.0;
  // Adding 0.5 rounds to the nearest second: 50 frames left at 3 a second give 16.67, shown as
  // 0:17.
  const long left = rate > 0 ? static_cast<long>((frames_ - first_ - done) / rate + 0.5) : 0;
  std::fprintf(stderr, "\r%sframe %d (0 to %d)  %.2f frames/s  %ld:%02ld left %s",
               style_.prefix.c_str(), frame, frames_ - 1, rate, left / 60, left % 60,
               style_.ending == Ending::wiped ? "\033[K" : "");
  std::fflush(stderr);
  drawn_ = true;
}

void ProgressLine::finish() {
  if (shown_ && drawn_) std::fputs(style_.ending == Ending::wiped ? "\r\033[K" : "\n", stderr);
  std::fflush(stderr);
  // Cleared so that a second finish adds no further newline.
  drawn_ = false;
}

}  // namespace korvand::cli
