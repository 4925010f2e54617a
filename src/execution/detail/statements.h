#pragma once
// Inside the executor: the statements of object part details. Each runs one line; a statement
// that jumps calls run.jump(target) and leaves the rest of the loop to the executor.

#include "execution/detail/part_run.h"

namespace korvand::execution::detail {

// Runs the line by its first token (statements.cpp holds the table).
void execute_statement(PartRun& run, int line);

// Control flow (control_flow.cpp).
void if_statement(PartRun& run, int line, std::size_t keyword_index);
void else_statement(PartRun& run, int line);
void while_statement(PartRun& run, int line);
void for_statement(PartRun& run, int line);
void call_statement(PartRun& run, int line);
void post_statement(PartRun& run, int line);
// PRINT and MARK are block statements: a false test skips their block as a false IF does.
void block_test_result(PartRun& run, int line);
// letter = ... from the letter at index, repeated in C1 (and C2, C3) while the loops that lag
// those sets are active, so that each set computes its own point.
void assignment(PartRun& run, int line, std::size_t index);

// After the line index has moved on: the loop steps at a loop block end and the unwinding of
// FOR, WHILE and CALL frames whose blocks end there. False when a waiting key stopped a loop
// that runs without statements.
bool continue_at(PartRun& run, int& index);

}  // namespace korvand::execution::detail
