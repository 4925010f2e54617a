// The action details of one object: its placement, its drawing state and COMPILE, which draws
// its parts; with the loops and calls of the language, whose frames save the placement.

#include <array>

#include "execution/block_control.h"
#include "execution/diagnostic.h"
#include "execution/execution_state.h"
#include "execution/executor.h"
#include "execution/statement_checks.h"
#include "language/data_files.h"
#include "language/strings.h"
#include "render/pixels.h"
#include "render/transform.h"
#include "runners/runner_lines.h"

namespace korvand::runners {
namespace {

namespace keyword = language::keyword;

// What one run of an object's action lines carries from line to line. The object and the frame are
// references, so placement and drawing state changed here are what the parts drawn by COMPILE
// receive; the variable set, the stacks and the walk live only as long as the run.
struct ActionRun {
  std::span<language::DetailLine> lines;
  RunObject& object;
  FrameContext& frame;
  language::VariableSet set;
  execution::ForStack fors;
  execution::WhileStack whiles;
  execution::CallStack calls;
  execution::DiagnosticState diagnostics;
  detail::LineWalk walk;
  // Set by END alone; the line loop leaves on it before the check and the unwinding that follow
  // other lines.
  bool ended = false;

  language::DrawState& draw_state() { return frame.draw_state; }
  language::DetailLine& line(int index) { return lines[static_cast<std::size_t>(index)]; }
  int count() const { return static_cast<int>(lines.size()); }
};

// The frames keep the object's placement counters and the drawing state's colour, luster,
// quality, mode, wire and fast.
execution::BlockControl blocks(ActionRun& run) {
  language::DrawState& d = run.draw_state();
  // Made afresh at each use, so whatever must last from a FOR or CALL line to its unwinding lies
  // in the run's own stacks.
  return {run.fors, run.whiles, run.calls, {&run.object.placement, &d.colour, &d.luster, &d}};
}

// A name shorter than text compares unequal, as substr stops at the name's end: WING begins with
// WI, W does not. An empty text fits every name.
bool name_begins_with(std::string_view name, std::string_view text) {
  return name.substr(0, text.size()) == text;
}

// COMPILE alone draws the parts in order up to the first divider. With a string it draws each part
// whose name begins with it, dividers or not: of WING L, WING R and TAIL, the string WING draws
// the first two. A waiting key is looked for before each part, so a long COMPILE can be broken off
// between parts.
void compile_line(ActionRun& run, int index) {
  language::LineRef ref = run.line(index).ref();
  // Leaves before the string is built, so with drawing switched off the operands are not evaluated
  // either.
  if (!run.frame.draw_parts) return;
  platform::BreakChannel& channel = run.frame.run.channel;
  const std::size_t part_count = run.object.parts.size();
  if (ref.code(1) == language::code::end) {
    for (std::size_t k = 0; k < part_count && !channel.key_waiting(); ++k) {
      if (is_divider_name(run.object.parts[k].name)) break;
      run_object_part(run.object, k, run.frame);
    }
    return;
  }
  std::array<char, 32> text{};
  const language::BuiltString built = language::build_string(ref, 1, run.set, text);
  const std::string_view prefix(text.data(), built.length);
  bool matched = false;
  for (std::size_t k = 0; k < part_count && !channel.key_waiting(); ++k) {
    if (!name_begins_with(run.object.parts[k].name, prefix)) continue;
    matched = true;
    run_object_part(run.object, k, run.frame);
  }
  if (!matched) detail::statement_error(run.frame, "Object part not defined");
}

// Placement statements, the drawing state and the section's other statements.
void statement_line(ActionRun& run, int index) {
  language::DetailLine& line = run.line(index);
  language::LineRef ref = line.ref();
  language::DrawState& d = run.draw_state();
  render::PositionList& placement = run.object.placement;
  FrameContext& frame = run.frame;
  switch (detail::first_code(line)) {
    case keyword::shift:
      return render::shift_statement(ref, run.set, placement);
    case keyword::rotate:
      return render::rotate_statement(ref, run.set, placement);
    case keyword::position:
      return render::position_statement(ref, run.set, placement);
    case keyword::polar:
      return render::polar_statement(ref, run.set, placement);
    case keyword::align:
      return render::align_statement(ref, run.set, placement);
    case keyword::displace:
      return render::displace_statement(ref, run.set, placement);
    case keyword::post:
      return blocks(run).post();
    case keyword::quality:
      d.quality = detail::expression_at(ref, 1, run.set);
      return;
    // Like QUALITY, stored as evaluated; the check that follows the line is given the drawing
    // state.
    case keyword::color:
      d.colour = language::to_int16(detail::expression_at(ref, 1, run.set));
      return;
    case keyword::luster:
      d.luster = language::to_int16(detail::expression_at(ref, 1, run.set));
      return;
    case keyword::mode:
      d.mode = language::to_int16(detail::expression_at(ref, 1, run.set));
      return;
    // WIRE and FAST are separate flags: setting one leaves the other as it was, and only NORMAL
    // clears both.
    case keyword::wire:
      d.wire = 1;
      return;
    case keyword::fast:
      d.fast = 1;
      return;
    case keyword::normal:
      d.wire = 0;
      d.fast = 0;
      return;
    case keyword::randomize:
      // Goes through the signed 16-bit value first, so a negative seed keeps its bits: -1 seeds
      // with 65535.
      language::seed_random(
          frame.run.random,
          static_cast<std::uint16_t>(language::to_int16(detail::expression_at(ref, 1, run.set))));
      return;
    case keyword::compile:
      return compile_line(run, index);
    case keyword::diagnose:
      execution::show_diagnostic(
          run.diagnostics, execution::DiagnosticKind::global_variables,
          static_cast<std::uint8_t>(d.colour), run.set, ref,
          {frame.target.screen, frame.target.last_plotted, frame.run.channel});
      return;
    case keyword::gapfill:
      return render::gap_fill(frame.target, frame.run.channel);
    case keyword::float_:
    case keyword::char_:
      language::declare_array(ref, 0, run.set, d);
      return;
    case keyword::read:
      return language::read_data_statement(ref, run.set, d, frame.environment.work_directory);
    case keyword::write:
      return language::write_data_statement(ref, run.set, frame.environment.work_directory);
    default:
      return;  // LABEL, RADIAL, a blank line
  }
}

void run_line(ActionRun& run, int index) {
  language::DetailLine& line = run.line(index);
  const std::uint8_t code = detail::first_code(line);
  language::LineRef ref = line.ref();
  // Tested ahead of the switch: a line whose first token is a variable letter is an assignment and
  // has no keyword to choose by.
  if (language::is_letter_code(code)) {
    language::assign_statement(ref, 0, run.set);
    return;
  }
  switch (code) {
    case language::code::name:
      return language::assign_global(ref, run.set);
    case keyword::set:
      return language::set_global(ref, run.set);
    case keyword::if_:
      return detail::if_line(run.lines, index, 0, run.set, run.walk);
    case keyword::else_:
      // ELSE COLOR is carried out here when else_line returns false. The colour is read from token
      // 2, as ELSE and COLOR take tokens 0 and 1.
      if (!detail::else_line(run.lines, index, run.set, run.walk) &&
          ref.code(1) == keyword::color) {
        run.draw_state().colour = language::to_int16(detail::expression_at(ref, 2, run.set));
      }
      return;
    case keyword::while_: {
      const execution::BlockEntry entry = blocks(run).enter_while(ref, index, run.set);
      // A negative next means no jump: the walk then goes on by its ordinary advance.
      if (entry.next >= 0) run.walk.jump(entry.next);
      return;
    }
    case keyword::for_:  // a full stack refuses it; the check after the line reports the depth
      blocks(run).enter_for(ref, index, run.set);
      return;
    case keyword::call: {
      const execution::BlockEntry entry = blocks(run).enter_call(run.lines, index);
      if (entry.next >= 0) run.walk.jump(entry.next);
      return;
    }
    case keyword::end:
      run.ended = true;
      return;
    default:
      return statement_line(run, index);
  }
}

// Returns nothing and cannot touch the walk; the line loop stops early only for END or a waiting
// key, so a failed check has to reach it through the channel.
void validate(ActionRun& run) {
  execution::validate_after_statement(run.draw_state(), run.set, run.object.placement, run.calls,
                                      run.whiles, run.fors);
}

}  // namespace

void run_action_details(std::span<language::DetailLine> lines, RunObject& object,
                        FrameContext& frame) {
  language::DrawState& d = frame.draw_state;
  // Every object starts from the configured drawing state, not from what the object before it
  // left.
  language::load_draw_state(d, frame.environment.settings);
  ActionRun run{lines, object, frame, language::create_variable_set(&frame.globals, frame.run),
                {},    {},     {},    {},
                {}};
  // Shifts and rotations of an earlier run would otherwise add to those of this one.
  object.placement.clear();
  const bool linked = language::link_blocks(d, lines, frame.run.channel);
  execution::reset_diagnostics(run.diagnostics);
  if (linked) d.current_line = -1;  // else it shows the CALL whose label is missing
  // Set before the check below, so that a bad setting is reported as a configuration error and not
  // as an action error.
  d.run_message = std::string(configuration_error);
  validate(run);  // configured values out of range stop the object before its first line

  platform::BreakChannel& channel = frame.run.channel;
  while (run.walk.index < run.count() && !channel.key_waiting()) {
    const int index = run.walk.index;
    // The default, one line on, must be in place before the line runs, since IF, ELSE, WHILE and
    // CALL may change it.
    run.walk.advance = 1;
    // Set again for every line, because COMPILE leaves the message of the last part it drew.
    d.run_message = std::string(action_error);
    d.current_line = static_cast<std::int16_t>(index);
    run_line(run, index);
    if (run.ended) break;
    // Checked before the unwinding, while the stacks are still as the statement left them.
    validate(run);
    if (run.walk.advance != 0) run.walk.index = index + run.walk.advance;
    const execution::Unwound unwound =
        blocks(run).unwind(run.walk.index, run.set, channel, execution::AfterReturn::go_on);
    if (unwound == execution::Unwound::step_lost) {
      // The index has moved on by now, so the report is pointed at the line the walk has reached
      // instead of the one just run.
      d.current_line = static_cast<std::int16_t>(run.walk.index);
      execution::report_lost_step(d, run.set);
    }
  }
}

// Tokenizes the part's source anew on each call, links its blocks and then its draw loops, and
// executes it with the object's current placement. A failure at any stage returns before anything
// is drawn.
void run_object_part(RunObject& object, std::size_t part, FrameContext& frame) {
  if (part >= object.parts.size()) return;
  const ObjectPart& source = object.parts[part];
  language::DrawState& d = frame.draw_state;
  // Message and part number come before tokenizing, so that errors found there or in linking
  // already name this part.
  d.run_message = std::string(part_error) + source.name;
  d.current_part = static_cast<std::int16_t>(part);
  std::vector<language::DetailLine> lines = tokenize_section(source.lines, frame.run.channel);
  platform::BreakChannel& channel = frame.run.channel;
  if (channel.key_waiting()) return;
  if (!language::link_blocks(d, lines, channel)) return;
  if (!language::link_draw_loops(d, lines, channel)) return;
  // The globals are the ones the action lines use, so a value assigned there can be read by the
  // part.
  execution::PartInputs inputs{d,
                               &frame.globals,
                               frame.run,
                               frame.target,
                               frame.camera,
                               object.placement,
                               frame.environment.font,
                               frame.environment.work_directory,
                               nullptr};
  execution::execute_object_part(lines, inputs);
}

}  // namespace korvand::runners
