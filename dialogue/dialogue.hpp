// SPDX-License-Identifier: MIT
// The console dialogue: greeting, then one pair answered per prompt until the
// pair 0,0 or the end of input.
#pragma once

#include "arith/arith.hpp"
#include "dialogue/answers.hpp"
#include "dialogue/streams.hpp"

namespace lcm {

inline constexpr char GREETING[] =
    "This program computes the least common multiple (LCM)\n"
    "Input two natural numbers between 1 and 46340, separated by commas\n"
    "(Input two zeros to terminate program)\n"
    "\n";
inline constexpr char PROMPT[] = "Input the two numbers separated by a comma\n";

enum class RunEnd {
  finished,      // the pair 0,0 or the end of input; all output written
  read_failed,   // the input could not be read
  write_failed,  // the output could not be written
};

// How a run of the dialogue, or of the answer lines, ended.
struct RunOutcome {
  RunEnd end;
  int error;             // errno value of the failure, 0 when finished
  bool refused = false;  // a pair was refused where that sets the exit status
};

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

// Returns: how a run that read from in and wrote to out ended, once out is
// flushed: a read failure first, then a write failure.
RunOutcome finish(Reader& in, Writer& out);

// Writes one line naming the failure of outcome to errors, if any.
// Returns: the process exit status: 1 after a failure or a refusal, else 0.
int report_outcome(RunOutcome outcome, ByteSink errors);

}  // namespace lcm
