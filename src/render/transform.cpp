// Position lists: applying them and the statements that append to them.

#include "render/transform.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "platform/portable.h"
#include "render/detail/checked_value.h"
#include "render/detail/operands.h"

namespace korvand::render {
namespace {

// The active range of a list, never beyond its storage.
struct Range {
  int first;
  int end;
};
// Entries from first up to, but not including, end are in force. Both bounds are clamped so that
// the loops can index the arrays without further tests, and a first beyond the count gives an
// empty range, which leaves points unchanged.
inline Range active(const PositionList& list) {
  int end = list.count;
  if (end < 0) end = 0;
  if (end > position_capacity) end = position_capacity;
  int first = list.first;
  if (first < 0) first = 0;
  if (first > end) first = end;
  return {first, end};
}

// Turns the pair by polar coordinates, with the angle measured from b towards a: (0, 1) turned by
// a quarter turn becomes (1, 0). The early return keeps unturned values exact, where the trip
// through sine and cosine could round them.
void rotate_pair(float& a, float& b, double angle) {
  if (angle == 0.0 || (a == 0.0f && b == 0.0f)) return;
  const double r = std::sqrt(double{a} * a + double{b} * b);
  const double theta = std::atan2(double{a}, double{b}) + angle;
  a = static_cast<float>(r * std::sin(theta));
  b = static_cast<float>(r * std::cos(theta));
}

// Sends a default point through the active entries, which tells where the list currently places
// its frame.
Point3 origin_forward(const PositionList& list) {
  Point3 origin;
  apply_list_forward(origin, list);
  return origin;
}

// atan2 whose both-zero case is 0 whatever the zeros' signs.
double angle_of(double y, double x) {
  // std::atan2(0.0, -0.0) is pi, which would turn a frame half round for a target that lies on the
  // axis or at the origin.
  return (y == 0.0 && x == 0.0) ? 0.0 : std::atan2(y, x);
}

// One entry of a position list: kinds 0 to 2 shift along X, Y or Z, kinds 3 to 5 turn about
// them through rotate(a, b, angle).
template <typename Rotate>
inline void apply_entry_by(Point3& point, int kind, float value, Rotate rotate) {
  switch (kind) {
    case 0:
      point.x = static_cast<float>(double{point.x} + value);
      break;
    case 1:
      point.y = static_cast<float>(double{point.y} + value);
      break;
    case 2:
      point.z = static_cast<float>(double{point.z} + value);
      break;
    case 3:
      // The pairs run cyclically, (y, z), (z, x), (x, y), and their order sets the sense of
      // rotation: a positive turn about X carries Z towards Y. Swapping the two arguments would
      // reverse it.
      rotate(point.y, point.z, value);
      break;
    case 4:
      rotate(point.z, point.x, value);
      break;
    case 5:
      rotate(point.x, point.y, value);
      break;
    // An unknown kind leaves the point as it is.
    default:
      break;
  }
}

}  // namespace

void apply_entry(Point3& point, int kind, float value) {
  apply_entry_by(point, kind, value,
                 [](float& a, float& b, float angle) { rotate_pair(a, b, angle); });
}

// Runs from the newest entry to the oldest, so each appended entry acts inside the frame built by
// those before it. With a shift of 5 along X followed by a rotation, the point is rotated first
// and then shifted.
void apply_list_forward(Point3& point, const PositionList& list) {
  const Range range = active(list);
  for (int i = range.end - 1; i >= range.first; --i) {
    apply_entry(point, list.kinds[static_cast<std::size_t>(i)],
                list.values[static_cast<std::size_t>(i)]);
  }
}

// Undoes the forward pass: the opposite order with every value negated. For a shift of 5 along X
// followed by a rotation, the point is shifted by -5 first and then turned back. Changing only the
// order or only the sign would not give the inverse.
void apply_list_inverse(Point3& point, const PositionList& list) {
  const Range range = active(list);
  for (int i = range.first; i < range.end; ++i) {
    apply_entry(point, list.kinds[static_cast<std::size_t>(i)],
                -list.values[static_cast<std::size_t>(i)]);
  }
}

namespace {

// The turn of the pair by an angle of the given cosine and sine; no turn at all by the angle 0
// or of the pair (0, 0), as in the polar form.
void rotate_pair_by(float& a, float& b, double cosine, double sine) {
  const double da = a, db = b;
  a = static_cast<float>(da * cosine + db * sine);
  b = static_cast<float>(db * cosine - da * sine);
}

Point3 polar_camera_space(Point3 point, const TransformLists& lists) {
  apply_list_forward(point, lists.part);
  apply_list_forward(point, lists.placement);
  apply_list_inverse(point, lists.camera);
  return point;
}

// Each rotation's cosine and sine for this point alone.
void turn_by_value(Point3& point, int kind, float value) {
  apply_entry_by(point, kind, value, [](float& a, float& b, float angle) {
    if (angle == 0.0f || (a == 0.0f && b == 0.0f)) return;
    rotate_pair_by(a, b, std::cos(double{angle}), std::sin(double{angle}));
  });
}

}  // namespace

Point3 to_camera_space(Point3 point, const TransformLists& lists) {
  if (lists.polar) return polar_camera_space(point, lists);
  Range range = active(lists.part);
  for (int i = range.end - 1; i >= range.first; --i) {
    const auto k = static_cast<std::size_t>(i);
    turn_by_value(point, lists.part.kinds[k], lists.part.values[k]);
  }
  range = active(lists.placement);
  for (int i = range.end - 1; i >= range.first; --i) {
    const auto k = static_cast<std::size_t>(i);
    turn_by_value(point, lists.placement.kinds[k], lists.placement.values[k]);
  }
  range = active(lists.camera);
  for (int i = range.first; i < range.end; ++i) {
    const auto k = static_cast<std::size_t>(i);
    turn_by_value(point, lists.camera.kinds[k], -lists.camera.values[k]);
  }
  return point;
}

namespace {

// Whether two lists have the same active entries, bit for bit.
bool same_entries(const PositionList& a, const PositionList& b) {
  if (a.first != b.first || a.count != b.count) return false;
  const Range range = active(a);
  for (int i = range.first; i < range.end; ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (a.kinds[k] != b.kinds[k] || portable::bit_cast<std::uint32_t>(a.values[k]) !=
                                        portable::bit_cast<std::uint32_t>(b.values[k])) {
      return false;
    }
  }
  return true;
}

}  // namespace

void TransformMemo::Steps::add(std::int16_t kind, float value) {
  if (kind < 0 || kind > 5) return;  // unknown kinds do nothing
  Step step{kind, value, 1.0, 0.0};
  if (kind >= 3) {
    if (value == 0.0f) return;
    step.cosine = std::cos(double{value});
    step.sine = std::sin(double{value});
  }
  steps[static_cast<std::size_t>(count++)] = step;
}

Point3 TransformMemo::polar_camera_space(Point3 point, const PositionList& part,
                                         const PositionList& placement,
                                         const PositionList& camera) {
  return render::polar_camera_space(point, {part, placement, camera, true});
}

void TransformMemo::refresh(const PositionList& part, const PositionList& placement,
                            const PositionList& camera) {
  if (!same_entries(part_, part)) {
    part_ = part;
    part_steps_.count = 0;
    const Range range = active(part_);
    for (int i = range.end - 1; i >= range.first; --i) {
      const auto k = static_cast<std::size_t>(i);
      part_steps_.add(part_.kinds[k], part_.values[k]);
    }
  }
  if (placement_ != &placement || camera_ != &camera) {
    placement_ = &placement;
    camera_ = &camera;
    outer_steps_.count = 0;
    Range range = active(placement);
    for (int i = range.end - 1; i >= range.first; --i) {
      const auto k = static_cast<std::size_t>(i);
      outer_steps_.add(placement.kinds[k], placement.values[k]);
    }
    range = active(camera);
    for (int i = range.first; i < range.end; ++i) {
      const auto k = static_cast<std::size_t>(i);
      outer_steps_.add(camera.kinds[k], -camera.values[k]);
    }
  }
}

// SHIFT axis , v
void shift_statement(language::LineRef line, language::VariableSet& c0, PositionList& list) {
  detail::OperandReader operands(line, c0, 1);
  const int axis = detail::axis_of(operands.word());
  const float value = operands.number();
  // The axis is tested only after both operands are read, and a bad axis or a failed evaluation
  // leaves the list untouched.
  if (axis < 0 || !operands.ok()) return;
  list.append(shift_kind(axis), value);
}

// ROTATE axis , v
void rotate_statement(language::LineRef line, language::VariableSet& c0, PositionList& list) {
  detail::OperandReader operands(line, c0, 1);
  const int axis = detail::axis_of(operands.word());
  const float value = operands.number();
  if (axis < 0 || !operands.ok()) return;
  list.append(rotate_kind(axis), value);
}

// POSITION x , y , z
void position_statement(language::LineRef line, language::VariableSet& c0, PositionList& list) {
  detail::OperandReader operands(line, c0, 1);
  const float x = operands.number();
  const float y = operands.number();
  const float z = operands.number();
  if (!operands.ok()) return;
  // Moving first up to count retires the earlier entries without erasing them. It has to come
  // before the appends, or the new shifts would be retired too.
  list.first = list.count;  // the frame becomes a pure translation
  list.append(shift_kind(axis_x), x);
  list.append(shift_kind(axis_y), y);
  list.append(shift_kind(axis_z), z);
}

// POLAR axis , r , theta: to the point at distance r from the axis, at the angle ROTATE about
// that axis turns by theta.
void polar_statement(language::LineRef line, language::VariableSet& c0, PositionList& list) {
  // The same cyclic pairs as the rotations use, indexed by axis.
  static constexpr std::array<std::array<int, 2>, 3> pairs{
      {{axis_y, axis_z}, {axis_z, axis_x}, {axis_x, axis_y}}};
  detail::OperandReader operands(line, c0, 1);
  const int axis = detail::axis_of(operands.word());
  const double r = operands.number();
  const double theta = operands.number();
  if (axis < 0 || !operands.ok()) return;
  const auto& pair = pairs[static_cast<std::size_t>(axis)];
  // The minus sign on the second shift follows the sense of ROTATE. About Z with r = 2 and theta a
  // quarter turn, the shifts are 0 along X and -2 along Y, just where ROTATE takes the point (2,
  // 0).
  list.append(shift_kind(pair[0]), static_cast<float>(r * std::cos(theta)));
  list.append(shift_kind(pair[1]), static_cast<float>(-r * std::sin(theta)));
}

// ALIGN axis , tx , ty , tz: the frame stays where it is and turns its named axis towards the
// target, first about the axis R, then about Q.
void align_statement(language::LineRef line, language::VariableSet& c0, PositionList& list) {
  // (P, Q, R) for the axes X, Y, Z.
  static constexpr std::array<std::array<int, 3>, 3> frames{
      {{axis_x, axis_z, axis_y}, {axis_y, axis_x, axis_z}, {axis_z, axis_y, axis_x}}};
  detail::OperandReader operands(line, c0, 1);
  const int axis = detail::axis_of(operands.word());
  Point3 target;
  target.x = operands.number();
  target.y = operands.number();
  target.z = operands.number();
  if (axis < 0 || !operands.ok()) return;

  // Must be taken before first moves, while the old entries still define where the frame is.
  const Point3 origin = origin_forward(list);
  const std::array<double, 3> d{double{target.x} - origin.x, double{target.y} - origin.y,
                                double{target.z} - origin.z};
  // P is the axis to be aimed, R the axis of the turn within the P-Q plane, and Q the axis of the
  // tilt out of it.
  const auto& [p, q, r] = frames[static_cast<std::size_t>(axis)];
  list.first = list.count;
  list.append(shift_kind(axis_x), origin.x);
  list.append(shift_kind(axis_y), origin.y);
  list.append(shift_kind(axis_z), origin.z);
  // For the X axis and d = (3, 5, 4), alpha is atan2(4, 3), about 0.927. The length u within the
  // plane is then 5, and beta is -atan2(5, 5), about -0.785. A target at the origin gives two zero
  // angles.
  const double alpha = angle_of(d[static_cast<std::size_t>(q)], d[static_cast<std::size_t>(p)]);
  list.append(rotate_kind(r), static_cast<float>(alpha));
  const double u = std::sqrt(d[static_cast<std::size_t>(p)] * d[static_cast<std::size_t>(p)] +
                             d[static_cast<std::size_t>(q)] * d[static_cast<std::size_t>(q)]);
  const double beta = -angle_of(d[static_cast<std::size_t>(r)], u);
  // Appended last, so it acts on a point first: the named axis is tilted to the target's
  // elevation, and the turn by alpha then swings it round to the target's direction.
  list.append(rotate_kind(q), static_cast<float>(beta));
}

// DISPLACE A , B , C
void displace_statement(language::LineRef line, language::VariableSet& c0,
                        const PositionList& list) {
  detail::OperandReader operands(line, c0, 1);
  const std::uint8_t a = operands.word();
  const std::uint8_t b = operands.word();
  const std::uint8_t c = operands.word();
  // Only reads the list, so the frame stays as it was; the three letters receive the X, Y and Z of
  // its present origin.
  const Point3 origin = origin_forward(list);
  detail::store_letter(c0, a, origin.x);
  detail::store_letter(c0, b, origin.y);
  detail::store_letter(c0, c, origin.z);
}

}  // namespace korvand::render
