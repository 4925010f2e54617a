#pragma once
// Rendering: the frame's screen, depth and luster stores, position lists and the camera, and the
// primitives that draw into them. Core code: it sees the machine only through the break channel
// it is given.

#include "render/camera.h"
#include "render/pixels.h"
#include "render/raster.h"
#include "render/render_target.h"
#include "render/screen.h"
#include "render/transform.h"
