/*
 * Serves a pushed-back code before any buffered stroke, and both readers remove the item they
 * return from the state they share.
 */
#include "platform/platform.h"

namespace korvand::platform {

void Keyboard::type(Stroke stroke) {
  if (typed_.size() < capacity_) typed_.push_back(stroke);
}

void Keyboard::push_back(int code) {
  if (!pending_) pending_ = code;
}

std::optional<int> Keyboard::read() {
  if (pending_) {
    const int code = *pending_;
    pending_.reset();
    return code;
  }
  if (typed_.empty()) return std::nullopt;
  const Stroke stroke = typed_.front();
  typed_.pop_front();
  return stroke.character != 0 ? stroke.character : stroke.scan;
}

std::optional<Keyboard::Stroke> Keyboard::read_stroke() {
  if (pending_) {
    const int code = *pending_;
    pending_.reset();
    // The cast keeps only the low byte, so a pushed code of 300 comes back here as character 44,
    // while read returns 300.
    return Stroke{static_cast<std::uint8_t>(code), 0};
  }
  if (typed_.empty()) return std::nullopt;
  const Stroke stroke = typed_.front();
  typed_.pop_front();
  return stroke;
}

void Keyboard::discard_all() {
  pending_.reset();
  typed_.clear();
}

}  // namespace korvand::platform
