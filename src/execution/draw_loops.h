#pragma once
// Draw loops and circular loops: a block computes one point (X, Y, Z) from loop variables, and
// the loop statement at its head makes the executor run the block again and again while the
// variables move. At the end of every pass, loop_step takes the point and either joins it to the
// neighbouring points of the earlier passes with lines and filled triangles (drawing modes 1 to
// 99: that many steps per loop) or plots it as one pixel and chooses the next step so that
// consecutive points land about a pixel apart (mode 0).
//
// The four variable sets while loops run (L0, L1, L2 the variables of slots 0, 1, 2):
//   set  L0       L1        L2        makes
//   C0   current  current   current   the point itself
//   C1   current  one back  current   the same point on the previous row (or ring)
//   C2   current  current   one back  the same point on the previous layer
//   C3   current  one back  one back  the previous row of the previous layer
// Assignments of the body are repeated in C1 to C3, so each set computes its own point.

#include "execution/detail/part_run.h"

namespace korvand::execution::detail {

// DRAW A = a TO b, in the slot block linking gave the line (0 for the innermost of the DRAW
// lines that share a block end).
void begin_draw_loop(PartRun& run, int line_index);
// DISK A , B , C , D AT cx , cy SIZE r1 , r2: the annulus between r1 and r2, ring by ring; A and
// B receive the point, C the ring's radius, D the angle.
void begin_disk(PartRun& run, int line_index);
// CYLINDER A , B , C , D AT h , cx , cy SIZE l , r1 , r2: the surface from radius r1 at height h
// to radius r2 at height h + l around the axis through (cx, cy); A receives the height, B and C
// the point, D the angle.
void begin_cylinder(PartRun& run, int line_index);
// SPHERE A , B AT cx , cy , cz SIZE r: from the lowest point to the highest, ring by ring; the
// point goes into X, Y, Z, A receives the longitude and B the latitude. Radius 0 makes no loop:
// the block runs once as ordinary lines.
void begin_sphere(PartRun& run, int line_index);

inline bool loop_in_progress(const ExecutionState& state) {
  return state.draw_started != 0 || state.circle.circular_count > 0;
}

struct LoopStep {
  int next_line = 0;
  bool new_ring = false;  // a circular loop has just begun a ring
};

// The end of one pass: draws what the point adds and moves the loop variables on. The next line
// is a body line while the loop goes on, else the loop block end.
LoopStep loop_step(PartRun& run);

}  // namespace korvand::execution::detail
