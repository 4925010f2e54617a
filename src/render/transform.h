#pragma once
// Position lists and the statements that build them. A list reads like a stack of frames: the
// last statement's transformation is applied to a point first. Three lists act on every drawn
// point: the part's own, the object's placement, and the camera's, which is applied inverted
// and in statement order so that the camera is placed with the same statements as an object.
//
// Every step is computed in double and its result stored as float.

#include <array>
#include <cstddef>
#include <cstdint>

#include "language/variables.h"
#include "render/geometry.h"

namespace korvand::render {

// The three lists a point of object part details goes through.
struct TransformLists {
  const PositionList& part;
  const PositionList& placement;
  const PositionList& camera;
  bool polar = false;  // turn by the polar form instead of by cosine and sine
};

// One entry's effect: shifts add v to an axis; the rotation of kind 3, 4, 5 turns the pair
// (y, z), (z, x), (x, y) through polar form, leaving the point alone when v is 0 or both
// coordinates of the pair are 0.
void apply_entry(Point3& point, int kind, float value);

// Active entries from count - 1 down to first, each forward.
void apply_list_forward(Point3& point, const PositionList& list);
// Active entries from first up to count - 1, each inverted.
void apply_list_inverse(Point3& point, const PositionList& list);
// Part list forward, placement list forward, camera list inverse: x right, y up, z away. Each
// rotation turns the pair by the angle's cosine and sine, (a, b) -> (a cos v + b sin v,
// b cos v - a sin v), or with lists.polar through the pair's own angle and length as
// apply_entry does.
Point3 to_camera_space(Point3 point, const TransformLists& lists);

// The three lists worked out into one run of steps, each rotation with its cosine and sine: the
// points a part's loops make share it. The part's list is compared at every point and the
// steps made again when its active entries differ; the placement and the camera are read once
// for each pair of lists by address, as they stay unchanged while a part runs.
class TransformMemo {
 public:
  // The same point as to_camera_space(point, {part, placement, camera, polar}) gives. The lists
  // come one by one, as a point is worked out straight after they are gathered.
  // Inline, so that the coordinates stay in registers from the statements that set them to the
  // projection: through memory every step waited on a store and a load.
  Point3 to_camera_space(Point3 point, const PositionList& part, const PositionList& placement,
                         const PositionList& camera, bool polar) {
    if (polar) return polar_camera_space(point, part, placement, camera);
    refresh(part, placement, camera);
    float x = point.x, y = point.y, z = point.z;
    apply(part_steps_, x, y, z);
    apply(outer_steps_, x, y, z);
    return {x, y, z};
  }

 private:
  struct Step {
    std::int16_t kind = 0;  // as in the lists; rotations by the angle 0 are left out
    float value = 0.0f;     // the shift, or the angle as the entry turns by it
    double cosine = 1.0;
    double sine = 0.0;
  };
  struct Steps {
    int count = 0;
    std::array<Step, 2 * position_capacity> steps{};
    void add(std::int16_t kind, float value);
  };

  const PositionList* placement_ = nullptr;
  const PositionList* camera_ = nullptr;
  PositionList part_{};
  Steps part_steps_;
  Steps outer_steps_;  // of the placement, then the camera

  static Point3 polar_camera_space(Point3 point, const PositionList& part,
                                   const PositionList& placement, const PositionList& camera);
  // The steps made again where the lists differ from those they were made of.
  void refresh(const PositionList& part, const PositionList& placement, const PositionList& camera);
  // (a, b) -> (a cos v + b sin v, b cos v - a sin v), no turn at all of the pair (0, 0).
  static void turn(float& a, float& b, const Step& step) {
    if (a == 0.0f && b == 0.0f) return;
    const double da = a, db = b;
    a = static_cast<float>(da * step.cosine + db * step.sine);
    b = static_cast<float>(db * step.cosine - da * step.sine);
  }
  static void apply(const Steps& steps, float& x, float& y, float& z) {
    for (int i = 0; i < steps.count; ++i) {
      const Step& step = steps.steps[static_cast<std::size_t>(i)];
      switch (step.kind) {
        case 0:
          x = static_cast<float>(double{x} + step.value);
          break;
        case 1:
          y = static_cast<float>(double{y} + step.value);
          break;
        case 2:
          z = static_cast<float>(double{z} + step.value);
          break;
        case 3:
          turn(y, z, step);
          break;
        case 4:
          turn(z, x, step);
          break;
        case 5:
          turn(x, y, step);
          break;
        default:
          break;
      }
    }
  }
};

// The same point as to_camera_space gives, by way of the memo.
inline Point3 to_camera_space(Point3 point, const TransformLists& lists, TransformMemo& memo) {
  return memo.to_camera_space(point, lists.part, lists.placement, lists.camera, lists.polar);
}

// The statements; operands are evaluated in C0 from token 1, and an evaluation error leaves the
// list unchanged. Appends beyond the capacity are refused by the list itself.
//   SHIFT axis, v             (axis, v)
//   ROTATE axis, v            (axis + 3, v)
//   POSITION x, y, z          first <- count; (0, x), (1, y), (2, z)
//   POLAR axis, r, theta      (a, r cos theta), (b, -r sin theta); (a, b) = (Y, Z), (Z, X), (X, Y)
//   ALIGN axis, tx, ty, tz    first <- count; the frame's origin as three shifts, then two
//                             rotations that turn the named axis towards the target
//   DISPLACE A, B, C          A, B, C of C0 <- the frame's origin (this list alone)
void shift_statement(language::LineRef line, language::VariableSet& c0, PositionList& list);
void rotate_statement(language::LineRef line, language::VariableSet& c0, PositionList& list);
void position_statement(language::LineRef line, language::VariableSet& c0, PositionList& list);
void polar_statement(language::LineRef line, language::VariableSet& c0, PositionList& list);
void align_statement(language::LineRef line, language::VariableSet& c0, PositionList& list);
void displace_statement(language::LineRef line, language::VariableSet& c0,
                        const PositionList& list);

}  // namespace korvand::render
