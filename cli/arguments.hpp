// SPDX-License-Identifier: MIT
// Lists given as arguments: each argument a list, its numbers joined by
// commas; or, when no argument holds a comma, all of them the numbers of one
// list ("lcm 12 18 30"). One line per list on standard output, each refusal
// on standard error naming its argument.
#pragma once

#include "arith/arith.hpp"
#include "cli/command_line.hpp"
#include "cli/list_answers.hpp"
#include "dialogue/run_outcome.hpp"
#include "dialogue/streams.hpp"

namespace lcm {

// Writes the answer in style to output for each list the operands give, in
// order. A list that is not whole, or that is refused, goes to errors as one
// line, "lcm: '12;18': " and its message (the one list's refusal names the
// first argument at fault, or "arguments" for its length); the others are
// still answered. A list that takes more than a second shows its progress
// on progress, if it has a sink, named "list 2 of 5" among several (one
// alone is not named).
// The sieve of a number above 2^96 shares its work with up to jobs - 1
// helper threads.
// Returns: how the run ended; refused is set when anything was refused.
// Preconditions: tables was filled by build_factor_tables; jobs >= 1.
RunOutcome answer_arguments(const FactorTables& tables, const ListStyle& style,
                            const Operands& operands, ByteSink output, ByteSink errors,
                            ProgressSink progress = {}, unsigned jobs = 1);

}  // namespace lcm
