// SPDX-License-Identifier: MIT
// Answer lines for scripts: one line per pair, "LCM(12,18)=36", and nothing
// else on standard output; each refusal on standard error, naming where the
// pair came from.
#pragma once

#include "arith/arith.hpp"
#include "cli/command_line.hpp"
#include "dialogue/answers.hpp"
#include "dialogue/run_outcome.hpp"
#include "dialogue/streams.hpp"

namespace lcm {

// Reads pairs from input exactly as the dialogue does (0,0 still ends the
// input) and writes one answer line in form per pair to output, flushed
// whenever reading is about to wait. Each refusal goes to errors as one line,
// "lcm: line 3: " and the dialogue's message.
// Returns: how the run ended; refused is set when anything was refused.
// Preconditions: tables was filled by build_factor_tables.
RunOutcome answer_batch(const FactorTables& tables, AnswerForm form, ByteSource input,
                        ByteSink output, ByteSink errors);

// Writes one answer line in form to output for each pair given as an
// argument, in order. An argument that is not one whole pair, or that the
// dialogue would refuse (0,0 included: here it is no end), goes to errors as
// one line, "lcm: '12;18': " and the dialogue's message; the others are still
// answered.
// Returns: how the run ended; refused is set when anything was refused.
// Preconditions: tables was filled by build_factor_tables.
RunOutcome answer_arguments(const FactorTables& tables, AnswerForm form,
                            const Operands& operands, ByteSink output, ByteSink errors);

}  // namespace lcm
