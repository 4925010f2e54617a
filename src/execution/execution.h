#pragma once
// Statement execution: the drawing state, the working state of an object part and the checks
// after every statement.

#include "execution/draw_loops.h"
#include "execution/execution_state.h"
#include "execution/executor.h"
#include "execution/statement_checks.h"
#include "execution/text_regions.h"
#include "language/draw_state.h"
#include "render/geometry.h"
#include "render/view_params.h"
