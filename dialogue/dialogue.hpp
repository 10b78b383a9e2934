// SPDX-License-Identifier: MIT
// The dialogue layer: the console dialogue (greeting, then one pair answered
// per prompt until the pair 0,0 or the end of input), and the streams, pair
// reader, answers and printer it is built from, which the command line reuses.
#pragma once

#include "arith/arith.hpp"
#include "dialogue/answers.hpp"
#include "dialogue/run_outcome.hpp"
#include "dialogue/streams.hpp"

namespace lcm {

inline constexpr char GREETING[] =
    "This program computes the least common multiple (LCM)\n"
    "Input two natural numbers between 1 and 46340, separated by commas\n"
    "(Input two zeros to terminate program)\n"
    "\n";
inline constexpr char PROMPT[] = "Input the two numbers separated by a comma\n";

// Runs the whole dialogue: builds the tables, then converses.
// Returns: how the run ended.
RunOutcome run_dialogue(AnswerForm form, ByteSource input, ByteSink output);

// Greets, then reads pairs from input and writes every prompt, answer (in
// form) and refusal to output, which is flushed whenever reading is about to
// wait.
// Returns: how the run ended; refusals are part of the dialogue, not a
// failure, and leave refused false.
// Preconditions: tables was filled by build_factor_tables.
RunOutcome converse(const FactorTables& tables, AnswerForm form, ByteSource input,
                    ByteSink output);

}  // namespace lcm
