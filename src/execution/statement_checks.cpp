// The checks after every statement.

#include "execution/statement_checks.h"

#include <string_view>

namespace korvand::execution {
namespace {

namespace error_code = platform::error_code;

// Turns a broken limit into a line message and a pending code. The fault finders return the text
// of the first limit that fails, empty when all hold, and the checks hand that text to
// statement_failed, which stores, counts and raises it. Errors already counted in C0 are looked at
// before any limit and keep C0's own message. A set without a run raises nothing, but message and
// count are still recorded.
void raise(language::VariableSet& c0, int code) {
  if (c0.run != nullptr) c0.run->channel.raise(code);
}

// The count keeps the message too, so that a later look at C0 tells the same error.
bool statement_failed(language::DrawState& draw_state, language::VariableSet& c0,
                      std::string_view message) {
  draw_state.line_message = message;
  language::count_error(c0, message);
  raise(c0, error_code::statement_error);
  return true;
}

// The first of the drawing-state limits that does not hold, or an empty text.
std::string_view drawing_state_fault(const language::DrawState& draw_state) {
  if (!language::mode_in_range(draw_state.mode)) {
    return language::has_point_mode ? "Drawing mode 0 to 99" : "Drawing mode 1 to 99";
  }
  // Mode 0 passes the range test above, so its clash with wire needs a test of its own.
  if (language::has_point_mode && draw_state.mode == 0 && draw_state.wire == 1) {
    return "Mode zero wire frame";
  }
  if (!language::quality_in_range(draw_state.quality)) return "Quality 0 to 10";
  if (!language::colour_in_range(draw_state.colour)) return "Color 0 to 255";
  if (!language::luster_in_range(draw_state.luster)) return "Luster 0 to 2";
  return {};
}

std::string_view nesting_fault(const render::PositionList& positions, const CallStack& calls,
                               const WhileStack& whiles, const ForStack& fors) {
  // The tenth push still succeeds and is caught here: nine open FORs leave depth 9 and pass, one
  // more makes 10 and fails.
  if (fors.depth >= max_nesting) return "Too many nested for loops";
  if (whiles.depth >= max_nesting) return "Too many nested while loops";
  if (calls.depth >= max_nesting) return "Too many nested calls";
  if (positions.count >= render::position_capacity) return "Position list overflow";
  return {};
}

std::string_view part_fault(const ExecutionState& state) {
  const std::int16_t circular = state.circle.circular_count;
  // Exactly 1 is tested, so two circular loops inside a draw loop fall through to the conflict
  // message below.
  if (circular == 1 && state.draw_started == 1) return "Circular loop mixed with draw loop";
  if (circular > 1) return "Circular loops in conflict";
  // COLOR 300 changes only the part's copy, which drawing_state_fault never sees.
  if (!language::colour_in_range(state.colour)) return "Color 0 to 255";
  if (!language::quality_in_range(state.quality)) return "Quality 0 to 10";
  if (!language::luster_in_range(state.luster)) return "Luster 0 to 2";
  return {};
}

}  // namespace

bool validate_after_statement(language::DrawState& draw_state, language::VariableSet& c0,
                              const render::PositionList& positions, const CallStack& calls,
                              const WhileStack& whiles, const ForStack& fors) {
  // An error counted by statement_failed also ends up here on a later look, but a code 24 still
  // waiting on the channel stays the one reported.
  if (c0.errors != 0) {
    draw_state.line_message = c0.message.view();
    raise(c0, error_code::evaluation_error);
    return true;
  }
  if (c0.string_errors != 0) {
    draw_state.line_message = c0.message.view();
    raise(c0, error_code::string_error);
    return true;
  }
  std::string_view fault = nesting_fault(positions, calls, whiles, fors);
  if (fault.empty()) fault = drawing_state_fault(draw_state);
  if (fault.empty()) return false;
  return statement_failed(draw_state, c0, fault);
}

bool report_lost_step(language::DrawState& draw_state, language::VariableSet& c0) {
  // A code already waiting is the one reported, with its own message.
  if (c0.run != nullptr && c0.run->channel.key_waiting()) return true;
  return statement_failed(draw_state, c0, lost_step_message);
}

bool validate_part_settings(ExecutionState& state, language::DrawState& draw_state) {
  const std::string_view fault = part_fault(state);
  if (fault.empty()) return false;
  return statement_failed(draw_state, state.c0, fault);
}

// The limits tested through here are repeated in part_statement_clear, which decides whether
// check_part_statement gets this far. A limit added only to the fault finders could go unreported.
bool report_part_statement(ExecutionState& state, language::DrawState& draw_state) {
  return validate_after_statement(draw_state, state.c0, state.positions, state.call_stack,
                                  state.while_stack, state.for_stack) ||
         validate_part_settings(state, draw_state);
}

}  // namespace korvand::execution
