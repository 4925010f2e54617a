#pragma once
// The three primitives that turn camera-space geometry into depth-tested pixels: the filled
// triangle, the line and the adaptive point; and POLYGON, which is made of the first two.
//
// Camera space: x right, y up, z away from the viewer; only z >= 1 is visible (the near plane),
// and the window is -160 < sx < 160, -100 < sy < 100 in centred coordinates. Whatever the
// coordinates (huge, infinite, not a number, exactly on the near plane), a primitive writes only
// screen pixels and ends after a number of steps bounded by the window's size.

#include <cstdint>

#include "language/variables.h"
#include "render/geometry.h"
#include "render/render_target.h"
#include "render/transform.h"
#include "render/view_params.h"

namespace korvand::render {

// The ink of the local drawing settings (colour 0 to 255 and luster 0 to 2 once checked).
constexpr Ink ink_of(std::int16_t colour, std::int16_t luster) {
  return {static_cast<std::uint8_t>(colour), static_cast<std::uint8_t>(luster & 3)};
}

// Clips the triangle at z = 1 (a vertex behind the plane is moved along each of its edges to the
// plane, so one vertex in front gives the smaller triangle and two the cut-off quadrilateral),
// then fills it by scan lines, scan step apart from the lowest projected height, with the
// perspective-correct depth of its plane at every pixel. Nothing when all three are behind.
void fill_triangle(RenderTarget& target, const Point3& p0, const Point3& p1, const Point3& p2,
                   Ink ink, const ViewParams& view);

// Clips the line at z = 1 and where it enters the window, then plots samples scan step apart
// from there while they stay strictly inside the window (stopping about two samples short of
// b), and finally b itself when it is inside.
void draw_line(RenderTarget& target, const Point3& a, const Point3& b, Ink ink,
               const ViewParams& view);

inline constexpr int point_plotted = 0;  // inside the window
inline constexpr int point_outside = 1;  // in front of the near plane, outside the window
inline constexpr int point_behind = 2;   // behind the near plane

// One point of a drawing-mode-0 draw loop. Leaves in measure the point's pixel size (the width
// of one pixel at its depth, or its distance to just inside the window) and the next step: the
// pixel size itself, or with a previous point the step divided by the screen distance it
// covered, so that points settle about one pixel apart.
int plot_adaptive_point(RenderTarget& target, const Point3& point, const ViewParams& view,
                        PointMeasure& measure, Ink ink, bool has_previous);

// The row (layer) distance becomes the larger of itself and the screen distance from the point
// just plotted to the given point of the previous row (layer), plus the spread offset.
void measure_row_distance(const RenderTarget& target, const Point3& previous_row,
                          const ViewParams& view, PointMeasure& measure);
void measure_layer_distance(const RenderTarget& target, const Point3& previous_layer,
                            const ViewParams& view, PointMeasure& measure);

// POLYGON x1, y1, z1 : x2, y2, z2 : ... (2 to 16 points): the closing line from the first to the
// last point; with three or more, the lines between consecutive points and, without wire, the
// fan of triangles from the first point. With wire the local luster becomes 0 (for the rest of
// the part). An evaluation error draws nothing.
void polygon_statement(language::LineRef line, language::VariableSet& c0, const ViewParams& view,
                       const TransformLists& lists, std::int16_t colour, std::int16_t& luster,
                       bool wire, RenderTarget& target);

}  // namespace korvand::render
