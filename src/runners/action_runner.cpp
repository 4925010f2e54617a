// The action details of one object: its placement, its drawing state and COMPILE, which draws
// its parts; with the loops and calls of the language, whose frames save the placement.

#include <array>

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

// State of one pass over an object's action lines. Lines, object and frame are references, so
// changes to the placement and the drawing state reach the caller, while the stacks and the walk
// end with the run.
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
  bool ended = false;

  language::DrawState& draw_state() { return frame.draw_state; }
  language::DetailLine& line(int index) { return lines[static_cast<std::size_t>(index)]; }
  int count() const { return static_cast<int>(lines.size()); }
};

// Saves the placement as its two counters alone. That is enough because the placement statements
// append: with count 2 and first 0, a POSITION in the body makes first 2 and count 5, and putting
// back 2 and 0 brings the two older entries into force again.
template <typename Frame>
void save(ActionRun& run, Frame& frame) {
  const language::DrawState& d = run.draw_state();
  frame.saved_position_count = run.object.placement.count;
  frame.saved_position_first = run.object.placement.first;
  frame.saved_colour = d.colour;
  frame.saved_luster = d.luster;
  frame.saved_quality = d.quality;
  frame.saved_mode = d.mode;
  frame.saved_wire = d.wire;
  frame.saved_fast = d.fast;
}

// Must cover the same fields as save. The variable set is left alone, so values assigned inside a
// FOR or CALL block outlive it.
template <typename Frame>
void restore(ActionRun& run, const Frame& frame) {
  language::DrawState& d = run.draw_state();
  run.object.placement.count = frame.saved_position_count;
  run.object.placement.first = frame.saved_position_first;
  d.colour = frame.saved_colour;
  d.luster = frame.saved_luster;
  d.quality = frame.saved_quality;
  d.mode = frame.saved_mode;
  d.wire = frame.saved_wire;
  d.fast = frame.saved_fast;
}

// No limit is tested here and the walk simply goes on to the next line, so the body is entered
// once whatever the limit; unwind_blocks makes the test at the block's end.
void for_line(ActionRun& run, int index) {
  execution::ForFrame frame = detail::for_frame(run.line(index), index, run.set);
  save(run, frame);
  run.fors.push(frame);  // a full stack refuses it; the check after the line reports the depth
}

void call_line(ActionRun& run, int index) {
  const int target = language::link_byte(run.line(index).tokens, 1);
  if (target >= run.count()) return;  // linking reported the missing label
  execution::CallFrame frame;
  frame.return_line = static_cast<std::int16_t>(index + 1);
  frame.end_line = static_cast<std::int16_t>(detail::block_end(run.line(target).tokens));
  save(run, frame);
  run.calls.push(frame);
  run.walk.jump(target);
}

// A name shorter than the text does not match, and an empty text matches any name.
bool name_begins_with(std::string_view name, std::string_view text) {
  return name.substr(0, text.size()) == text;
}

void compile_line(ActionRun& run, int index) {
  language::LineRef ref = run.line(index).ref();
  // Leaves before the operand is evaluated, so a run without drawing neither builds the name nor
  // reports a part as undefined.
  if (!run.frame.draw_parts) return;
  platform::BreakChannel& channel = run.frame.run.channel;
  const std::size_t part_count = run.object.parts.size();
  if (ref.code(1) == language::code::end) {
    for (std::size_t k = 0; k < part_count && !channel.key_waiting(); ++k) {
      // Only COMPILE without a name stops at a divider; the form with a name searches the whole
      // list, so parts behind a divider can still be drawn by name.
      if (is_divider_name(run.object.parts[k].name)) break;
      run_object_part(run.object, k, run.frame);
    }
    return;
  }
  std::array<char, 32> text{};
  const language::BuiltString built = language::build_string(ref, 1, run.set, text);
  const std::string_view prefix(text.data(), built.length);
  bool matched = false;
  // Draws each part that matches, in list order: the text WHEEL draws both WHEEL and WHEEL2.
  for (std::size_t k = 0; k < part_count && !channel.key_waiting(); ++k) {
    if (!name_begins_with(run.object.parts[k].name, prefix)) continue;
    matched = true;
    run_object_part(run.object, k, run.frame);
  }
  if (!matched) detail::statement_error(run.frame, "Object part not defined");
}

// Placement statements, the drawing state and the section's other statements.
void statement_line(ActionRun& run, int index) {
  // The state cases store their values without a range check; validate, run after the line, is
  // what reports a bad one.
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
      // Moves the innermost FOR's saved placement up to the present one, so the restore at the
      // block's end keeps what the body has added. If the FOR saved count 1 and the body does one
      // SHIFT and then POST, the next pass starts from count 2, then 3. The saved colour, quality
      // and other state are not touched. Outside a FOR it has no effect.
      if (!run.fors.empty()) {
        run.fors.top().saved_position_count = placement.count;
        run.fors.top().saved_position_first = placement.first;
      }
      return;
    case keyword::quality:
      d.quality = detail::expression_at(ref, 1, run.set);
      return;
    case keyword::color:
      d.colour = language::to_int16(detail::expression_at(ref, 1, run.set));
      return;
    case keyword::luster:
      d.luster = language::to_int16(detail::expression_at(ref, 1, run.set));
      return;
    case keyword::mode:
      d.mode = language::to_int16(detail::expression_at(ref, 1, run.set));
      return;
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
      // The seed goes through a signed 16-bit value, so -1 seeds with 65535.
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

// Letter assignments and lines that steer the walk are handled here; the rest falls through to
// statement_line.
void run_line(ActionRun& run, int index) {
  language::DetailLine& line = run.line(index);
  const std::uint8_t code = detail::first_code(line);
  language::LineRef ref = line.ref();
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
      // In ELSE COLOR the colour's expression starts at token 2, one later than in a plain COLOR
      // line.
      if (!detail::else_line(run.lines, index, run.set, run.walk) &&
          ref.code(1) == keyword::color) {
        run.draw_state().colour = language::to_int16(detail::expression_at(ref, 2, run.set));
      }
      return;
    case keyword::while_:
      language::evaluate_condition(ref, 0, run.set);
      // A false condition jumps past the body without pushing a frame, so unwind_blocks finds
      // nothing to repeat.
      if (run.set.condition == 0) return run.walk.jump(detail::block_end(line.tokens));
      // This frame holds no placement or drawing state: unlike in a FOR, what the body changes
      // carries over into the next pass.
      run.whiles.push({static_cast<std::int16_t>(index),
                       static_cast<std::int16_t>(detail::block_end(line.tokens))});
      return;
    case keyword::for_:
      return for_line(run, index);
    case keyword::call:
      return call_line(run, index);
    case keyword::end:
      run.ended = true;
      return;
    default:
      return statement_line(run, index);
  }
}

// The frames whose blocks end at the index: the innermost FOR first, then WHILE, then CALL,
// until none does.
void unwind_blocks(ActionRun& run) {
  int& index = run.walk.index;
  for (;;) {
    if (!run.fors.empty() && index == run.fors.top().end_line) {
      // Restored before the test, so each new pass and the lines after the loop start from the
      // state saved at the FOR, or by the last POST.
      const execution::ForFrame frame = run.fors.top();
      restore(run, frame);
      float& variable = run.set.letters[static_cast<std::size_t>(frame.loop_variable)];
      // The step is added before the test, so after the loop the variable holds the first value
      // that failed it.
      variable = static_cast<float>(double{variable} + frame.step);
      if (language::lies_between(frame.start, variable, frame.limit)) {
        index = frame.body_line;
      } else {
        run.fors.pop();
      }
      continue;
    }
    if (!run.whiles.empty() && index == run.whiles.top().end_line) {
      index = run.whiles.top().while_line;  // its condition is tested again
      // The WHILE line pushes a new frame if its condition holds again; without this pop the stack
      // would grow with each pass.
      run.whiles.pop();
      continue;
    }
    if (!run.calls.empty() && index == run.calls.top().end_line) {
      // Copied before the pop, since the restore and the return line still need it.
      const execution::CallFrame frame = run.calls.top();
      run.calls.pop();
      restore(run, frame);
      index = frame.return_line;
      continue;
    }
    return;
  }
}

void validate(ActionRun& run) {
  execution::validate_after_statement(run.draw_state(), run.set, run.object.placement, run.calls,
                                      run.whiles, run.fors);
}

}  // namespace

// The drawing state is loaded from the settings and the placement cleared first, so nothing of
// either is carried over from the object before. The loop then runs a line, validates, moves the
// index and closes finished blocks, in that order.
void run_action_details(std::span<language::DetailLine> lines, RunObject& object,
                        FrameContext& frame) {
  language::DrawState& d = frame.draw_state;
  language::load_draw_state(d, frame.environment.settings);
  ActionRun run{lines, object, frame, language::create_variable_set(&frame.globals, frame.run),
                {},    {},     {},    {},
                {}};
  object.placement.clear();
  const bool linked = language::link_blocks(d, lines, frame.run.channel);
  execution::reset_diagnostics(run.diagnostics);
  if (linked) d.current_line = -1;  // else it shows the CALL whose label is missing
  // Set before validate, so that an error in the configured values is reported under this text and
  // not as an action line's.
  d.run_message = std::string(configuration_error);
  validate(run);  // configured values out of range stop the object before its first line

  platform::BreakChannel& channel = frame.run.channel;
  // Raised errors show up as a waiting key too, so this one test ends the run for both.
  while (run.walk.index < run.count() && !channel.key_waiting()) {
    const int index = run.walk.index;
    run.walk.advance = 1;
    // Set again for each line because a COMPILE puts a part's message in its place.
    d.run_message = std::string(action_error);
    d.current_line = static_cast<std::int16_t>(index);
    run_line(run, index);
    // END leaves at once: the line is not validated and open blocks are not unwound, so their
    // saved state is not put back.
    if (run.ended) break;
    validate(run);
    // An advance of 0 means that a jump has already placed the index.
    if (run.walk.advance != 0) run.walk.index = index + run.walk.advance;
    unwind_blocks(run);
  }
}

// Draws one part under the placement as it stands at the COMPILE, so a COMPILE inside a FOR can
// draw the same part at several places. The source is tokenised and linked anew each time.
void run_object_part(RunObject& object, std::size_t part, FrameContext& frame) {
  if (part >= object.parts.size()) return;
  const ObjectPart& source = object.parts[part];
  language::DrawState& d = frame.draw_state;
  // Set before tokenising, so that an error found there already names the part.
  d.run_message = std::string(part_error) + source.name;
  d.current_part = static_cast<std::int16_t>(part);
  std::vector<language::DetailLine> lines = tokenize_section(source.lines, frame.run.channel);
  platform::BreakChannel& channel = frame.run.channel;
  if (channel.key_waiting()) return;
  if (!language::link_blocks(d, lines, channel)) return;
  if (!language::link_draw_loops(d, lines, channel)) return;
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
