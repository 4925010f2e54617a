// The run of frame details: the statement dispatch, loops and calls, and the checks after each
// statement.

#include "framelang/frame_details.h"

#include <new>
#include <vector>

#include "execution/block_control.h"
#include "execution/executor.h"
#include "execution/statement_checks.h"
#include "framelang/frame_run.h"
#include "language/codes.h"
#include "language/data_files.h"
#include "language/expressions.h"
#include "render/pixels.h"
#include "runners/runners.h"
#include "video/graphics.h"
#include "video/video_format.h"

namespace korvand::framelang {
namespace detail {

void stop_with(FrameRun& run, int code, std::string_view run_message) {
  run.inputs.draw_state.run_message = std::string(run_message);
  run.channel().raise(code);
  run.stopped = true;
}

}  // namespace detail

namespace {

namespace keyword = language::keyword;
using detail::FrameRun;
using runners::detail::block_end;
using runners::detail::first_code;

// Frame details have no drawing state: their frames keep nothing but the lines.
execution::BlockControl blocks(FrameRun& run) {
  return {run.fors, run.whiles, run.calls};
}

// FOR A = x TO y [STEP s]: the body runs at least once; the tenth nested loop is refused.
void for_line(FrameRun& run, int index) {
  blocks(run).enter_for(run.line(index).ref(), index, run.set);
  if (run.fors.depth >= execution::max_nesting) {
    detail::stop_with(run, platform::error_code::run_error, too_many_loops);
  }
}

// WHILE condition: a true test enters the block, which returns here at its end. Ten loops fit
// the stack; an eleventh nested one is refused.
void while_line(FrameRun& run, int index) {
  const execution::BlockEntry entry =
      blocks(run).enter_while(run.line(index).ref(), index, run.set);
  if (entry.next >= 0) run.walk.jump(entry.next);
  if (entry.refused) detail::stop_with(run, platform::error_code::run_error, too_many_loops);
}

// CALL label: on to the LABEL line, back to the next line after its block. The depth is
// reported by the check after the statement.
void call_line(FrameRun& run, int index) {
  const execution::BlockEntry entry = blocks(run).enter_call(run.lines, index);
  if (entry.next >= 0) run.walk.jump(entry.next);
}

// MARK and PRINT are tests: a false one skips its block as a false IF does.
void block_test(FrameRun& run, int index) {
  run.walk.pending_else = false;
  if (run.set.condition != 0) return;
  language::DetailLine& line = run.line(index);
  const int end = block_end(line.tokens);
  run.walk.jump(end);
  if (end >= run.count()) return;
  const language::DetailLine& next = run.line(end);
  run.walk.pending_else = first_code(next) == keyword::else_ &&
                          language::indentation(next.tokens) == language::indentation(line.tokens);
}

void diagnose_line(FrameRun& run, int index) {
  // The overlay would take a waiting key or code as its answer; it stays for the report.
  if (run.channel().key_waiting()) return;
  const auto colour = static_cast<std::uint8_t>(
      environment::setting_integer(run.environment(), environment::Setting::object_color));
  execution::show_diagnostic(run.diagnostics, execution::DiagnosticKind::screen_size, colour,
                             run.set, run.line(index).ref(), {run.screen(), {}, run.channel()});
}

void data_file_line(FrameRun& run, int index) {
  language::LineRef ref = run.line(index).ref();
  environment::to_work_directory(run.environment());
  const std::filesystem::path& directory = run.environment().current_directory;
  if (first_code(run.line(index)) == keyword::read) {
    language::read_data_statement(ref, run.set, run.inputs.draw_state, directory);
  } else {
    language::write_data_statement(ref, run.set, directory);
  }
}

// The general statements of the language that frame details share with the other sections.
bool general_statement(FrameRun& run, int index, std::uint8_t code) {
  language::LineRef ref = run.line(index).ref();
  switch (code) {
    case keyword::if_:
      runners::detail::if_line(run.lines, index, 0, run.set, run.walk);
      return true;
    case keyword::else_:
      runners::detail::else_line(run.lines, index, run.set, run.walk);
      return true;
    case keyword::while_:
      while_line(run, index);
      return true;
    case keyword::for_:
      for_line(run, index);
      return true;
    case keyword::call:
      call_line(run, index);
      return true;
    case keyword::end:
      run.stopped = true;
      return true;
    case keyword::mark:
      execution::mark_statement(ref, run.set);
      block_test(run, index);
      return true;
    case keyword::print:
      execution::print_statement(ref, run.set, run.text, run.glyphs);
      block_test(run, index);
      return true;
    case keyword::text:
      execution::text_statement(ref, run.set, run.text);
      return true;
    case keyword::float_:
    case keyword::char_:
      language::declare_array(ref, 0, run.set, run.inputs.draw_state);
      return true;
    case keyword::read:
    case keyword::write:
      data_file_line(run, index);
      return true;
    case keyword::diagnose:
      diagnose_line(run, index);
      return true;
    default:
      return false;  // LABEL and everything else do nothing
  }
}

// The statements of frame details alone, each with its form.
void frame_statement(FrameRun& run, int index, std::uint8_t code) {
  switch (code) {
    case keyword::pixel:  // PIXEL x , y = c
      return render::pixel_statement(run.line(index).ref(), run.set, run.inputs.draw_state,
                                     run.screen());
    case keyword::normal:  // NORMAL: a waiting key stops the run
      run.fast = false;
      return;
    case keyword::fast:  // FAST: it does not
      run.fast = true;
      return;
    case keyword::screen:  // SCREEN c
      return detail::screen_line(run, index);
    case keyword::load:  // LOAD S FRAME n
      return detail::load_line(run, index, false);
    case keyword::overlay:  // OVERLAY S FRAME n
      return detail::load_line(run, index, true);
    case keyword::save:  // SAVE S [DELTA]
      return detail::save_line(run, index);
    case keyword::delete_:  // DELETE S
      return detail::delete_line(run, index);
    case keyword::change:  // CHANGE a TO b
      return detail::change_line(run, index);
    case keyword::filter:  // FILTER [g]
      return detail::filter_line(run, index);
    case keyword::move:  // MOVE dx , dy
      return detail::move_line(run, index);
    case keyword::loadchart:  // LOADCHART S
      return detail::loadchart_line(run, index);
    case keyword::savechart:  // SAVECHART
      return detail::savechart_line(run, index);
    case keyword::chart:  // CHART n = r , g , b | CHART n TO R , G , B
      return detail::chart_line(run, index);
    case keyword::colorchart:  // COLORCHART V
      return detail::colorchart_line(run, index);
    case keyword::mouse:  // MOUSE X , Y COLOR C
      return detail::mouse_line(run, index);
    default:
      return;
  }
}

void run_line(FrameRun& run, int index) {
  const std::uint8_t code = first_code(run.line(index));
  if (language::is_letter_code(code)) {
    language::assign_statement(run.line(index).ref(), 0, run.set);
    return;
  }
  if (!general_statement(run, index, code)) frame_statement(run, index, code);
}

// Checks 1 to 4 after a statement; true when the run goes on.
bool statement_passed(FrameRun& run, unsigned statements) {
  language::DrawState& d = run.inputs.draw_state;
  if (run.set.errors != 0 || run.set.string_errors != 0) {
    d.line_message = std::string(run.set.message.view());
    detail::stop_with(run, platform::error_code::statement_error,
                      run.set.errors != 0 ? maths_error : string_error);
    return false;
  }
  if (run.calls.depth >= execution::max_nesting) {
    detail::stop_with(run, platform::error_code::run_error, too_many_calls);
    return false;
  }
  const bool ask = !run.fast || statements % unsigned{execution::fast_poll_interval} == 0;
  return !(ask && run.channel().key_waiting());
}

// The frames whose blocks end at the walk's line; false when the run stops there: the channel
// stops an empty loop, or a FOR step no longer changes its variable.
bool unwind_blocks(FrameRun& run) {
  switch (blocks(run).unwind(run.walk.index, run.set, run.channel())) {
    case execution::Unwound::done:
    case execution::Unwound::returned:
      return true;
    case execution::Unwound::interrupted:
      return false;
    case execution::Unwound::step_lost:
      detail::stop_with(run, platform::error_code::run_error, execution::lost_step_message);
      return false;
  }
  return false;
}

// Returns the index of the line where the run ended.
int execute(FrameRun& run) {
  language::DrawState& d = run.inputs.draw_state;
  unsigned statements = 0;
  while (run.walk.index < run.count()) {
    const int index = run.walk.index;
    d.current_line = static_cast<std::int16_t>(index);
    run.walk.advance = 1;
    run_line(run, index);
    if (run.stopped || !statement_passed(run, ++statements)) return index;
    if (run.walk.advance != 0) run.walk.index = index + run.walk.advance;
    if (!unwind_blocks(run)) {
      if (!run.stopped) return index;  // a key stopped an empty loop after this line
      d.current_line = static_cast<std::int16_t>(run.walk.index);  // the FOR line
      return run.walk.index;
    }
  }
  d.current_line = static_cast<std::int16_t>(run.walk.index);
  return run.walk.index;
}

void make_font(FrameRun& run) {
  auto& glyphs = run.environment().glyphs;
  for (std::size_t k = 0; k < run.glyphs.size() && k < glyphs.size(); ++k) {
    if (glyphs[k]) run.glyphs[k] = {&glyphs[k]->tokens, &glyphs[k]->text};
  }
}

bool prepare(FrameRun& run) {
  platform::BreakChannel& channel = run.channel();
  if (channel.key_waiting()) return false;
  if (run.lines.size() > max_frame_detail_lines) {
    detail::stop_with(run, platform::error_code::run_error, too_many_lines);
    return false;
  }
  make_font(run);
  execution::reset_diagnostics(run.diagnostics);
  return language::link_blocks(run.inputs.draw_state, run.lines, channel);
}

int run_lines(std::span<const std::string> lines, FrameInputs& inputs) {
  std::vector<language::DetailLine> tokenised = runners::tokenize_section(lines, inputs.channel);
  if (tokenised.size() != lines.size()) return 0;  // code 19 is raised
  FrameRun run(inputs, tokenised);
  if (!prepare(run)) return 0;
  return execute(run);
}

}  // namespace

int run_frame_details(std::span<const std::string> lines, FrameInputs& inputs) {
  language::DrawState& d = inputs.draw_state;
  video::fill_screen(inputs.screen, 0);
  d.run_message = std::string(frame_details_error);
  d.line_message.clear();
  d.current_line = -1;
  try {
    return run_lines(lines, inputs);
  } catch (const std::bad_alloc&) {
    inputs.channel.raise(platform::error_code::out_of_memory);
    return d.current_line < 0 ? 0 : d.current_line;
  }
}

std::optional<WindowStatement> find_window_statement(std::span<const std::string> lines) {
  for (std::size_t k = 0; k < lines.size(); ++k) {
    std::string text = lines[k];
    const std::optional<language::TokenLine> tokens = language::tokenize_line(text);
    if (!tokens || tokens->empty()) continue;
    if (tokens->front().code == keyword::mouse) return WindowStatement{k, "MOUSE"};
    if (tokens->front().code == keyword::colorchart) return WindowStatement{k, "COLORCHART"};
  }
  return std::nullopt;
}

}  // namespace korvand::framelang
