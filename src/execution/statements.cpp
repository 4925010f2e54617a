// The statement table of object part details and the simple statements.

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "execution/detail/operands.h"
#include "execution/detail/statements.h"
#include "execution/diagnostic.h"
#include "execution/draw_loops.h"
#include "execution/text_regions.h"
#include "language/codes.h"
#include "language/data_files.h"
#include "language/expressions.h"
#include "language/random.h"
#include "language/variables.h"
#include "render/camera.h"
#include "render/pixels.h"
#include "render/raster.h"
#include "render/transform.h"

namespace korvand::execution::detail {
namespace {

namespace keyword = language::keyword;
using language::LineRef;

float value_at(PartRun& run, int line, std::size_t index) {
  return Operands(run.line(line), run.state.c0, index).number();
}

// PLOT x , y , z: one depth-tested pixel where the point projects, when it lies in front of the
// near plane and strictly inside the window.
void plot(PartRun& run, int line) {
  Operands operands(run.line(line), run.state.c0, 1);
  render::Point3 point;
  point.x = operands.number();
  point.y = operands.number();
  point.z = operands.number();
  if (run.state.c0.errors != 0) return;
  const render::Point3 p = render::to_camera_space(point, run.lists());
  if (!(p.z >= 1.0f)) return;
  const render::ScreenPoint s = render::project(p, run.inputs.camera);
  if (!(s.sx > -160.0f && s.sx < 160.0f && s.sy > -100.0f && s.sy < 100.0f)) return;
  render::plot_depth_tested(run.inputs.target, s.sx, s.sy, p.z, run.ink());
}

// DISTANCE x , y = d: the depth stored for the pixel (x, y counted up from the bottom) becomes
// d. Outside the screen nothing is touched and it is reported as PIXEL reports it.
void distance(PartRun& run, int line) {
  Operands operands(run.line(line), run.state.c0, 1);
  const double x = std::trunc(double{operands.number()});
  const double y = std::trunc(double{operands.number()});
  if (run.state.c0.errors != 0) return;
  if (!(x >= 0.0 && x < render::screen_width && y >= 0.0 && y < render::screen_height)) {
    run.draw_state().run_message = "Pixel position out of range";
    run.channel().raise(platform::error_code::run_error);
    return;
  }
  operands.pass();  // =
  const float depth = operands.number();
  if (run.state.c0.errors != 0) return;
  const auto pixel = static_cast<std::size_t>((render::screen_height - 1 - static_cast<int>(y)) *
                                                  render::screen_width +
                                              static_cast<int>(x));
  run.inputs.target.depth[pixel] = depth;
}

// A statement that runs line `line`.
using Statement = void (*)(PartRun& run, int line);

// first token      effect
constexpr struct {
  std::uint8_t code;
  Statement run;
} statement_table[] = {
    // name = v            the global's value
    {language::code::name,
     [](PartRun& r, int l) { language::assign_global(r.line(l), r.state.c0); }},
    // SET name = v        the global's first value
    {keyword::set, [](PartRun& r, int l) { language::set_global(r.line(l), r.state.c0); }},
    {keyword::if_, [](PartRun& r, int l) { if_statement(r, l, 0); }},
    {keyword::else_, else_statement},
    {keyword::while_, while_statement},
    {keyword::for_, for_statement},
    {keyword::call, call_statement},
    // LABEL label         nothing: a block reached in sequence runs like any lines
    {keyword::label, [](PartRun&, int) {}},
    {keyword::end, [](PartRun& r, int) { r.ended = true; }},
    {keyword::pixel,
     [](PartRun& r, int l) {
       render::pixel_statement(r.line(l), r.state.c0, r.draw_state(), r.inputs.target.screen);
     }},
    {keyword::plot, plot},
    {keyword::distance, distance},
    // ZBUFFER x , y TO A , B , C      the camera-space point last drawn at the pixel
    {keyword::zbuffer,
     [](PartRun& r, int l) {
       render::pixel_to_point(r.line(l), r.state.c0, r.inputs.camera, r.inputs.target.depth,
                              r.draw_state());
     }},
    // COMPASS x , y TO A , B          bearing and elevation of the pixel's ray
    {keyword::compass,
     [](PartRun& r, int l) {
       render::screen_to_direction(r.line(l), r.state.c0, r.inputs.camera);
     }},
    // CONVERT x , y , z TO A , B      where the point projects
    {keyword::convert,
     [](PartRun& r, int l) {
       render::point_to_screen(r.line(l), r.state.c0, r.lists(), r.inputs.camera);
     }},
    {keyword::displace,
     [](PartRun& r, int l) {
       render::displace_statement(r.line(l), r.state.c0, r.state.positions);
     }},
    {keyword::shift,
     [](PartRun& r, int l) { render::shift_statement(r.line(l), r.state.c0, r.state.positions); }},
    {keyword::rotate,
     [](PartRun& r, int l) { render::rotate_statement(r.line(l), r.state.c0, r.state.positions); }},
    {keyword::position,
     [](PartRun& r, int l) {
       render::position_statement(r.line(l), r.state.c0, r.state.positions);
     }},
    {keyword::polar,
     [](PartRun& r, int l) { render::polar_statement(r.line(l), r.state.c0, r.state.positions); }},
    {keyword::align,
     [](PartRun& r, int l) { render::align_statement(r.line(l), r.state.c0, r.state.positions); }},
    {keyword::post, post_statement},
    // COLOR c, LUSTER v, QUALITY v: the part's local settings
    {keyword::color,
     [](PartRun& r, int l) { r.state.colour = language::to_int16(value_at(r, l, 1)); }},
    {keyword::luster,
     [](PartRun& r, int l) { r.state.luster = language::to_int16(value_at(r, l, 1)); }},
    {keyword::quality,
     [](PartRun& r, int l) {
       r.state.quality = value_at(r, l, 1);
       render::requalify_view_params(r.state.view, r.state.quality);
     }},
    // RADIAL v            every draw-loop step begun from now on is divided by v (at least 1)
    {keyword::radial,
     [](PartRun& r, int l) {
       const float v = value_at(r, l, 1);
       r.state.radial = v > 1.0f ? v : 1.0f;
     }},
    // MODE v, WIRE, FAST, NORMAL: the drawing state itself, in force for the following parts
    {keyword::mode,
     [](PartRun& r, int l) { r.draw_state().mode = language::to_int16(value_at(r, l, 1)); }},
    {keyword::wire, [](PartRun& r, int) { r.draw_state().wire = 1; }},
    {keyword::fast, [](PartRun& r, int) { r.draw_state().fast = 1; }},
    {keyword::normal,
     [](PartRun& r, int) {
       r.draw_state().wire = 0;
       r.draw_state().fast = 0;
     }},
    {keyword::randomize,
     [](PartRun& r, int l) {
       const std::int16_t seed = language::to_int16(value_at(r, l, 1));
       language::seed_random(r.inputs.run.random, static_cast<std::uint16_t>(seed));
     }},
    // DIAGNOSE string list    the overlay with the last plotted point
    {keyword::diagnose,
     [](PartRun& r, int l) {
       const auto colour = static_cast<std::uint8_t>(r.draw_state().colour);
       execution::show_diagnostic(
           r.diagnostics, execution::DiagnosticKind::plotted_point, colour, r.state.c0, r.line(l),
           {r.inputs.target.screen, r.inputs.target.last_plotted, r.channel()});
       r.poll_now = true;  // an Esc there breaks at once, in fast mode too
     }},
    {keyword::float_,
     [](PartRun& r, int l) { language::declare_array(r.line(l), 0, r.state.c0, r.draw_state()); }},
    {keyword::char_,
     [](PartRun& r, int l) { language::declare_array(r.line(l), 0, r.state.c0, r.draw_state()); }},
    {keyword::read,
     [](PartRun& r, int l) {
       language::read_data_statement(r.line(l), r.state.c0, r.draw_state(),
                                     r.inputs.data_directory);
     }},
    {keyword::write,
     [](PartRun& r, int l) {
       language::write_data_statement(r.line(l), r.state.c0, r.inputs.data_directory);
     }},
    {keyword::polygon,
     [](PartRun& r, int l) {
       render::polygon_statement(r.line(l), r.state.c0, r.state.view, r.lists(), r.state.colour,
                                 r.state.luster, r.draw_state().wire == 1, r.inputs.target);
     }},
    {keyword::draw, begin_draw_loop},
    {keyword::disk, begin_disk},
    {keyword::cylinder, begin_cylinder},
    {keyword::sphere, begin_sphere},
    {keyword::text, [](PartRun& r, int l) { text_statement(r.line(l), r.state.c0, r.state.text); }},
    {keyword::print,
     [](PartRun& r, int l) {
       std::vector<RegionShape>& glyphs = r.state.glyph_regions;
       if (glyphs.size() < r.inputs.font.size()) glyphs.resize(r.inputs.font.size());
       print_statement(r.line(l), r.state.c0, r.state.text, r.inputs.font, glyphs);
       block_test_result(r, l);
       r.only_evaluated = true;
     }},
    {keyword::mark,
     [](PartRun& r, int l) {
       std::vector<RegionShape>& shapes = r.state.line_regions;
       if (shapes.size() < r.lines.size()) shapes.resize(r.lines.size());
       mark_statement(r.line(l), r.state.c0, shapes[static_cast<std::size_t>(l)]);
       block_test_result(r, l);
       r.only_evaluated = true;
     }},
};

// The table by token code; letters assign, anything not listed does nothing.
constexpr std::array<Statement, 256> dispatch_table() {
  std::array<Statement, 256> table{};
  for (const auto& entry : statement_table) table[entry.code] = entry.run;
  for (int letter = 'A'; letter <= 'Z'; ++letter) {
    table[static_cast<std::size_t>(letter)] = [](PartRun& r, int l) { assignment(r, l, 0); };
  }
  return table;
}
constexpr std::array<Statement, 256> dispatch = dispatch_table();

}  // namespace

void execute_statement(PartRun& run, int line) {
  const language::TokenLine& tokens = run.tokens(line);
  if (tokens.empty()) return;
  if (const Statement statement = dispatch[tokens[0].code]) statement(run, line);
}

}  // namespace korvand::execution::detail
