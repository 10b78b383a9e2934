// SPDX-License-Identifier: MIT
// The command line layer: the whole program, from its arguments to its exit
// status. The command line is read, then it runs the dialogue, answers lists
// given as arguments or on standard input, or shows its help or version.
#pragma once

#include <span>

#include "dialogue/run_outcome.hpp"
#include "dialogue/streams.hpp"
#include "dialogue/terminal.hpp"

namespace lcm {

inline constexpr char HELP[] =
    "Usage: lcm [OPTION]... NUMBER...\n"
    "  or:  lcm [OPTION]... LIST...\n"
    "  or:  lcm --batch [OPTION]... [FILE]...\n"
    "  or:  lcm [OPTION]...\n"
    "Compute the least common multiple (LCM) of natural numbers.\n"
    "\n"
    "With NUMBERs, answer their LCM: lcm 12 18 30 writes LCM(12,18,30)=180.\n"
    "With LISTs (numbers joined by commas, as 12,18), answer each on a line.\n"
    "With --batch, read a list a line from each FILE (standard input for - or\n"
    "none). With none of these, hold a dialogue: prompt for a pair on standard\n"
    "input, answer it, and go on until the pair 0,0 or the end of input.\n"
    "\n"
    "  -b, --batch     read lists from FILEs, a list a line: numbers separated\n"
    "                    by commas, blanks or both; a line ending in a comma\n"
    "                    goes on on the next\n"
    "  -n, --number    write the LCM as a decimal number (the default)\n"
    "  -f, --factors   write the LCM as a product of prime powers, such as\n"
    "                    2^4 x 3 x 5^5\n"
    "  -t, --terse     write the LCM alone, without LCM(...)=, as for\n"
    "                    x=$(lcm -t 12 18)\n"
    "  -e, --explain   show the work for each list: each number as prime powers,\n"
    "                    then the LCM as prime powers and as a number\n"
    "  -j, --jobs=N    work on up to N threads at once (1 to 1024; by default one\n"
    "                    per processor), the output the same\n"
    "  -h, --help      display this help and exit\n"
    "      --version   output version information and exit\n"
    "\n"
    "A number is a whole number from 1 to 340282366920938463463374607431768211455\n"
    "(2^128-1); a list holds at most 100000. Each prime written is proven prime.\n"
    "The dialogue takes pairs up to 2147483647 and writes an LCM as a number\n"
    "when a 32-bit guard accepts the pair, else as prime powers (-n or -f choose\n"
    "one form). Refusals go to standard error, naming the argument, or the line\n"
    "and the file.\n"
    "\n"
    "Exit status:\n"
    " 0  every list answered (in the dialogue, refusals too)\n"
    " 1  a list refused, a FILE not read, or input or output failed\n"
    " 2  a wrong option\n"
    "\n"
    "Full documentation: man lcm\n";

// The streams a run of the program works on: the standard ones, or in
// tests memory. edited_input, where given, makes the dialogue's input lines
// edited at the terminal (dialogue/terminal.hpp); files is how --batch
// opens its FILEs.
struct ProgramStreams {
  ByteSource input;
  ByteSink output;
  ByteSink errors;
  ProgressSink progress{};
  ByteSource (*edited_input)(EditedInput& state) = nullptr;
  FileOpener files{nullptr, nullptr, nullptr};
};

// Returns: the process's own streams: standard input (edited at a
// terminal), output and error, progress on a terminal, the files of the
// platform.
ProgramStreams standard_streams();

// Reads the command line args (the arguments after the program's name) and
// does what it asks, on the given streams; a list that takes long shows its
// progress on streams.progress, if it has a sink.
// Returns: the process exit status.
// Preconditions: every element of args is a NUL-terminated string.
int run_program(std::span<const char* const> args, const ProgramStreams& streams);

// Writes one line naming the failure of outcome to errors, if any.
// Returns: the process exit status: 1 after a failure or a refusal, else 0.
int report_outcome(RunOutcome outcome, ByteSink errors);

}  // namespace lcm
