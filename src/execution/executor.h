#pragma once
// The statement executor: runs the lines of one object part, already linked into blocks, against
// a fresh ExecutionState, drawing into the frame's render target.
//
// After every statement come the checks of the drawing state and the part's settings and the
// break test: outside fast mode a waiting key or code stops the part; in fast mode an error
// counted in C0 stops it, and the channel is still asked every fast_poll_interval statements so
// that a loop that never ends can be broken there too.

#include <cstdint>
#include <filesystem>
#include <span>

#include "execution/text_regions.h"
#include "language/blocks.h"
#include "language/draw_state.h"
#include "language/variables.h"
#include "render/camera.h"
#include "render/geometry.h"
#include "render/render_target.h"

namespace korvand::execution {

inline constexpr int fast_poll_interval = 4096;

// Told of every primitive the draw loops emit, in camera space, before it is drawn; for tests
// and tools that look at the mesh rather than at pixels.
class MeshObserver {
 public:
  virtual ~MeshObserver() = default;
  virtual void triangle(const render::Point3& p0, const render::Point3& p1,
                        const render::Point3& p2) = 0;
  virtual void line(const render::Point3& a, const render::Point3& b) = 0;
  virtual void point(const render::Point3& p) = 0;  // an adaptive point of drawing mode 0
};

// What the part is drawn with, none of it owned here. The run's screen (what PIXEL reads) should
// be the target's screen.
struct PartInputs {
  language::DrawState&
      draw_state;  // mode, wire and fast are read and written here; the messages too
  language::AnimationGlobals* globals = nullptr;  // none without a compile
  language::RunContext& run;                      // the break channel and the random generator
  render::RenderTarget& target;
  const render::CameraView& camera;
  const render::PositionList& placement;  // the object's placement
  Font font;                              // the glyphs of the user font, code - 32
  std::filesystem::path data_directory;   // where READ and WRITE find their files
  MeshObserver* observer = nullptr;
};

// Runs lines 0 to lines.size() - 1 and returns the index of the line at which execution ended:
// the line count when it ran to the end, the END line, or the line after which the break test
// stopped it. The DrawState's current line holds the same index afterwards. With a code already
// pending no statement runs.
int execute_object_part(std::span<language::DetailLine> lines, PartInputs& inputs);

}  // namespace korvand::execution
