#pragma once
// What every drawing primitive of one object part reads: the camera's scales and the drawing
// parameters derived from the quality; and the measurements the adaptive point leaves for the
// draw loop that chooses its next step.

namespace korvand::render {

struct ViewParams {
  float scale_x = 0.0f;  // centred screen units per camera-space x / z
  float scale_y = 0.0f;
  float near_spread = 0.5f;     // p + 0.5, p = 0.5 * (quality / 10)^0.32
  float far_spread = 0.5f;      // 0.5 - p
  float spread_offset = 0.01f;  // (quality / 10)^2.4, + 0.01 at part start
  float scan_step = 1.0f;       // 1 - 0.075 * quality: scan lines and line samples per pixel
};

// Pixel size, step, row minimum, row distance, layer minimum, layer distance; all 0 when a part
// starts.
struct PointMeasure {
  float pixel_size = 0.0f;
  float step = 0.0f;
  float row_minimum = 0.0f;
  float row_distance = 0.0f;
  float layer_minimum = 0.0f;
  float layer_distance = 0.0f;
};

// The parameters when an object part starts. A quality outside 0 to 10 (the part stops at its
// first check then) gives the parameters of quality 0 rather than powers of a negative number.
ViewParams make_view_params(float scale_x, float scale_y, float quality);

// After a QUALITY statement: the spreads and the offset (now without the 0.01) follow the new
// quality; the scan step keeps its value. A quality out of range changes nothing, so that the
// check after the statement reports "Quality 0 to 10" and nothing else.
void requalify_view_params(ViewParams& view, float quality);

}  // namespace korvand::render
