#pragma once
// fill_triangle's general path, which clips at the near plane, taken by any triangle: the tests
// hold the short path of triangles wholly in front to it.

#include "render/geometry.h"
#include "render/render_target.h"
#include "render/view_params.h"

namespace korvand::render::detail {

void fill_triangle_clipping(RenderTarget& target, const Point3& p0, const Point3& p1,
                            const Point3& p2, Ink ink, const ViewParams& view);

}  // namespace korvand::render::detail
