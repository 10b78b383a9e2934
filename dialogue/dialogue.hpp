// SPDX-License-Identifier: MIT
// The console dialogue: greeting, then one pair answered per prompt until the
// pair 0,0 or the end of input.
#pragma once

#include "arith/arith.hpp"
#include "dialogue/streams.hpp"

namespace lcm {

inline constexpr char GREETING[] =
    "This program computes the least common multiple (LCM)\n"
    "Input two natural numbers between 1 and 46340, separated by commas\n"
    "(Input two zeros to terminate program)\n"
    "\n";
inline constexpr char PROMPT[] = "Input the two numbers separated by a comma\n";
inline constexpr char NOT_POSITIVE[] =
    "Please do not use negative numbers or a single zero\n";
inline constexpr char TOO_LARGE[] = "Please use numbers no larger than 2147483647\n";
inline constexpr char NOT_A_PAIR[] =
    "Please input two whole numbers separated by a comma, such as 12,18\n";

enum class DialogueEnd {
  finished,      // the pair 0,0 or the end of input; all output written
  read_failed,   // the input could not be read
  write_failed,  // the output could not be written
};

struct DialogueOutcome {
  DialogueEnd end;
  int error;  // errno value of the failure, 0 when finished
};

// Runs the whole dialogue: builds the tables, then converses.
// Returns: how the run ended.
DialogueOutcome run_dialogue(ByteSource input, ByteSink output);

// Greets, then reads pairs from input and writes every prompt and answer to
// output, which is flushed whenever reading is about to wait.
// Returns: how the run ended.
// Preconditions: table and divisors were filled by build_prime_table and
// build_divisor_table.
DialogueOutcome converse(const PrimeTable& table, const DivisorTable& divisors,
                         ByteSource input, ByteSink output);

// Writes one line naming the failure of outcome to errors, if any.
// Returns: the process exit status, 0 when finished, 1 after a failure.
int report_outcome(DialogueOutcome outcome, ByteSink errors);

}  // namespace lcm
