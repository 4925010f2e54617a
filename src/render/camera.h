#pragma once
// The camera: its view (projection scales and transformation list), the perspective projection,
// the DIRECTION statement, and the statements that go between the screen and the scene.

#include "language/draw_state.h"
#include "language/variables.h"
#include "render/geometry.h"
#include "render/render_target.h"
#include "render/transform.h"

namespace korvand::render {

// Built by the camera runner, read by the executor and by lighting.
struct CameraView {
  float scale_x = 0.0f;
  float scale_y = 0.0f;
  PositionList camera;  // the camera's own list, applied inverted
  // Points turned by the polar form at every point, as drawings once were, instead of by each
  // rotation's cosine and sine: only to compare the two.
  bool polar_rotations = false;
};

inline constexpr float default_focus = 0.6f;   // radians; valid 0 < focus < pi
inline constexpr float default_aspect = 0.8f;  // valid above 0

// scale x = 160 / tan(focus / 2), scale y = aspect / tan(focus / 2) * 160: 160 is half the
// screen width, and the same factor on y leaves the aspect alone to set the vertical scale.
void set_camera_scales(CameraView& view, float focus, float aspect);

// Centred screen coordinates of a camera-space point: x / z * scale x, y / z * scale y. Visible
// only for z >= 1, inside -160 < sx < 160 and -100 < sy < 100.
struct ScreenPoint {
  float sx = 0.0f;
  float sy = 0.0f;
};
ScreenPoint project(const Point3& point, const CameraView& view);

// DIRECTION tx , ty , tz (camera details): target and origin with the inverse of every entry of
// the camera list, from the last down to entry 0; then the list becomes the camera's position
// and two rotations, so that its forward axis (+z) points along the target so found.
void direction_statement(language::LineRef line, language::VariableSet& c0, PositionList& camera);

// CONVERT x , y , z TO A , B: the point's centred screen coordinates, without a visibility test.
void point_to_screen(language::LineRef line, language::VariableSet& c0, const TransformLists& lists,
                     const CameraView& view);
// COMPASS sx , sy TO A , B (screen coordinates, y up from the bottom): the bearing (0 along
// +z, positive towards +x) and the elevation of the direction the pixel looks along.
void screen_to_direction(language::LineRef line, language::VariableSet& c0, const CameraView& view);
// ZBUFFER sx , sy TO A , B , C: the camera-space point last drawn at that pixel. A pixel outside
// the screen reads nothing and is reported as PIXEL reports it: code 25, "Pixel position out of
// range".
void pixel_to_point(language::LineRef line, language::VariableSet& c0, const CameraView& view,
                    const DepthBuffer& depth, language::DrawState& draw_state);

}  // namespace korvand::render
