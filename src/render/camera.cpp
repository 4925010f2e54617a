// The camera's scales, the projection and the statements between screen and scene.

#include "render/camera.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "render/detail/checked_value.h"
#include "render/detail/operands.h"

namespace korvand::render {
namespace {

// So far out that the camera's position hardly matters: floats near 1e15 lie about 6.7e7 apart, so
// smaller shifts barely touch the direction.
constexpr double far_distance = 1e15;

// Every entry of the list from the last down to entry 0, whatever first says.
void apply_all_backwards(Point3& point, const PositionList& list, bool inverted) {
  // Held to the arrays' bounds, so a count outside 0 to position_capacity cannot index past them.
  const int end =
      list.count < 0 ? 0 : (list.count > position_capacity ? position_capacity : list.count);
  for (int i = end - 1; i >= 0; --i) {
    const float value = list.values[static_cast<std::size_t>(i)];
    apply_entry(point, list.kinds[static_cast<std::size_t>(i)], inverted ? -value : value);
  }
}

// Screen coordinate of ZBUFFER: truncated toward zero, within 0 to limit; else -1.
int screen_coordinate(float value, int limit) {
  const double whole = std::trunc(double{value});
  // Written as a negated test so that NaN fails too, before the cast to int. With limit 319, 319.7
  // gives 319, 320 gives -1, and -0.5 truncates to zero and passes.
  if (!(whole >= 0.0 && whole <= limit)) return -1;
  return static_cast<int>(whole);
}

}  // namespace

void set_camera_scales(CameraView& view, float focus, float aspect) {
  // Focus is the full angle of view across the screen, in radians. The defaults 0.6 and 0.8 give
  // tan 0.3 = 0.309, so scales of about 517 and 414.
  const double tangent = std::tan(double{focus} / 2.0);
  view.scale_x = static_cast<float>(160.0 / tangent);
  view.scale_y = static_cast<float>(double{aspect} / tangent * 160.0);
}

// Does not test z: a depth of 0 gives an infinity or NaN, so callers must have ruled it out.
ScreenPoint project(const Point3& point, const CameraView& view) {
  return {static_cast<float>(double{point.x} / point.z * view.scale_x),
          static_cast<float>(double{point.y} / point.z * view.scale_y)};
}

// DIRECTION tx , ty , tz
void direction_statement(language::LineRef line, language::VariableSet& c0, PositionList& camera) {
  detail::OperandReader operands(line, c0, 1);
  Point3 target;
  target.x = operands.number();
  target.y = operands.number();
  target.z = operands.number();
  // Leaves before the list is touched, so a faulty operand keeps the old camera.
  if (!operands.ok()) return;
  Point3 origin;
  apply_all_backwards(target, camera, true);
  apply_all_backwards(origin, camera, true);

  const double tx = target.x;
  const double ty = target.y;
  const double tz = target.z;
  // A target straight above or below has no bearing and gets 0; the test also catches a negative
  // zero in tz, for which atan2 would give pi.
  const double turn = (tx == 0.0 && tz == 0.0) ? 0.0 : -std::atan2(tx, tz);
  const double tilt = ty == 0.0 ? 0.0 : std::atan2(ty, std::sqrt(tx * tx + tz * tz));
  // Cleared only now, since both passes above read the old list; the five entries then always fit.
  camera.clear();
  // The origin's image is the negated position: a single entry shifting z by 5 sends it to -5, and
  // the new list gets +5 again.
  camera.append(shift_kind(axis_x), -origin.x);
  camera.append(shift_kind(axis_y), -origin.y);
  camera.append(shift_kind(axis_z), -origin.z);
  camera.append(rotate_kind(axis_y), static_cast<float>(turn));
  camera.append(rotate_kind(axis_x), static_cast<float>(tilt));
}

// CONVERT x , y , z TO A , B
void point_to_screen(language::LineRef line, language::VariableSet& c0, const TransformLists& lists,
                     const CameraView& view) {
  detail::OperandReader operands(line, c0, 1);
  Point3 point;
  point.x = operands.number();
  point.y = operands.number();
  point.z = operands.number();
  operands.word();  // TO
  const std::uint8_t a = operands.word();
  const std::uint8_t b = operands.word();
  if (!operands.ok()) return;
  const Point3 camera = to_camera_space(point, lists);
  // Worked out in double, not through project, so that store_letter sees the unrounded result: at
  // z = 0 it stores 0 and raises the maths error.
  detail::store_letter(c0, a, double{camera.x} / camera.z * view.scale_x);
  detail::store_letter(c0, b, double{camera.y} / camera.z * view.scale_y);
}

// COMPASS sx , sy TO A , B
void screen_to_direction(language::LineRef line, language::VariableSet& c0,
                         const CameraView& view) {
  detail::OperandReader operands(line, c0, 1);
  const double sx = operands.number();
  const double sy = operands.number();
  operands.word();  // TO
  const std::uint8_t a = operands.word();
  const std::uint8_t b = operands.word();
  if (!operands.ok()) return;
  // A point far along the pixel's ray, carried out of the camera's frame.
  Point3 q;
  // The projection undone at a fixed depth: the centre, 160 , 100, gives x = y = 0, the camera's
  // forward axis.
  q.x = static_cast<float>((sx - 160.0) / view.scale_x * far_distance);
  q.y = static_cast<float>((sy - 100.0) / view.scale_y * far_distance);
  q.z = static_cast<float>(far_distance);
  apply_all_backwards(q, view.camera, false);
  const double x = q.x;
  const double y = q.y;
  const double z = q.z;
  detail::store_letter(c0, a, std::atan2(x, z));
  // The root is never negative, so the elevation stays within a quarter turn either way.
  detail::store_letter(c0, b, std::atan2(y, std::sqrt(x * x + z * z)));
}

// ZBUFFER sx , sy TO A , B , C
void pixel_to_point(language::LineRef line, language::VariableSet& c0, const CameraView& view,
                    const DepthBuffer& depth, language::DrawState& draw_state) {
  detail::OperandReader operands(line, c0, 1);
  const float sx = operands.number();
  const float sy = operands.number();
  operands.word();  // TO
  const std::uint8_t a = operands.word();
  const std::uint8_t b = operands.word();
  const std::uint8_t c = operands.word();
  if (!operands.ok()) return;
  const int column = screen_coordinate(sx, screen_width - 1);
  const int row_from_bottom = screen_coordinate(sy, screen_height - 1);
  // The message is set even without a run to raise the error in, and the three variables keep
  // their values.
  if (column < 0 || row_from_bottom < 0) {
    draw_state.run_message = "Pixel position out of range";
    if (c0.run != nullptr) c0.run->channel.raise(platform::error_code::run_error);
    return;
  }
  // Rows are stored from the top while sy counts from the bottom, so sy = 0 reads row
  // screen_height - 1.
  const double d = depth[static_cast<std::size_t>(
      (screen_height - 1 - row_from_bottom) * screen_width + column)];
  // Inverts project with the untruncated sx: at depth 10 and scale 517, sx = 211.7 gives x = 1.
  // The depth itself comes from the whole pixel.
  detail::store_letter(c0, a, d / view.scale_x * (double{sx} - 160.0));
  detail::store_letter(c0, b, d / view.scale_y * (double{sy} - 100.0));
  detail::store_letter(c0, c, d);
}

}  // namespace korvand::render
