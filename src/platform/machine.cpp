/*
 * Derives playback ticks from the backend's millisecond clock and builds a blocking key read on
 * the backend's bounded wait.
 */
#include "platform/platform.h"

namespace korvand::platform {

void Machine::set_timer_divisor(std::uint16_t divisor) {
  timer_divisor_ = divisor;
  timer_start_ms_ = milliseconds();
}

std::uint64_t Machine::timer_ticks() {
  // Divisor 0 gives 1193182 / 65536, about 18.2 ticks a second, so 1000 ms count as 18.
  const double divisor = timer_divisor_ == 0 ? 65536.0 : timer_divisor_;
  const double elapsed_s = static_cast<double>(milliseconds() - timer_start_ms_) / 1000.0;
  return static_cast<std::uint64_t>(elapsed_s * timer_input_hz / divisor);
}

bool Machine::key_waiting() {
  poll_events();
  return keyboard_.key_waiting();
}

int Machine::wait_key() {
  while (!keyboard_.key_waiting()) wait_for_input(50);
  return keyboard_.read().value_or(0);
}

}  // namespace korvand::platform
