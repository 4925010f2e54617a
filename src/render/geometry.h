#pragma once
// The geometric records that statements, the executor and the renderer share: a point and a list
// of elementary transformations.

#include <array>
#include <cstddef>
#include <cstdint>

namespace korvand::render {

struct Point3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  bool operator==(const Point3&) const = default;
};

// Axis numbers, and the entry kinds of a position list:
//   kind   effect on p, forward           kind   effect on p, forward
//   0      x += v                         3      rotate about X by v
//   1      y += v                         4      rotate about Y by v
//   2      z += v                         5      rotate about Z by v
// The inverse of an entry is the same entry with -v; any other kind has no effect.
inline constexpr int axis_x = 0;
inline constexpr int axis_y = 1;
inline constexpr int axis_z = 2;
inline constexpr int shift_kind(int axis) {
  return axis;
}
inline constexpr int rotate_kind(int axis) {
  return axis + 3;
}

inline constexpr int position_capacity = 30;

// Entries first to count - 1 are active; those below first stay in the list but no longer
// transform. Invariant: 0 <= count <= position_capacity, whatever is appended.
struct PositionList {
  std::int16_t first = 0;
  std::int16_t count = 0;
  std::array<std::int16_t, position_capacity> kinds{};
  std::array<float, position_capacity> values{};

  // Refused, without a trace, when the list is full: the check after the statement reports the
  // overflow, and a statement appending several entries must not run past the end meanwhile.
  bool append(int kind, float value) {
    if (count < 0 || count >= position_capacity) return false;
    kinds[static_cast<std::size_t>(count)] = static_cast<std::int16_t>(kind);
    values[static_cast<std::size_t>(count)] = value;
    ++count;
    return true;
  }
  void clear() {
    first = 0;
    count = 0;
  }
};

}  // namespace korvand::render
