// SPDX-License-Identifier: MIT
// The command line: options in the manner of GNU programs (short ones that
// may be bundled, long ones that may be abbreviated, "--" ending them, options
// and lists in any order), and lists of numbers given as arguments.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "dialogue/answers.hpp"

namespace lcm {

// What the command line asks for.
enum class Action {
  dialogue,     // no lists as arguments: the dialogue on the standard streams
  arguments,    // answer the lists given as arguments
  batch,        // --batch: answers for the lists of the FILE operands or standard input
  help,         // --help
  version,      // --version
  usage_error,  // a wrong option or combination; see CommandLine::problem
};

// What is wrong with a command line.
enum class UsageProblem {
  none,
  unrecognized_option,  // "--bogus": culprit is the whole argument
  invalid_option,       // "-Z": culprit is the option's one character
  takes_no_argument,    // "--batch=yes": culprit is "--batch"
  needs_lists,          // --explain or --terse (the culprit) with neither lists nor --batch
  terse_with_explain,   // --terse and --explain together
  needs_argument,       // "-j" or "--jobs" last: culprit is "j" or "--jobs"
  invalid_jobs,         // "-j 0": culprit is the argument given
};

// The most workers -j takes: more would only hold memory, as no machine
// that runs this has that many cores for one process.
inline constexpr unsigned MOST_JOBS = 1024;

// The operands: every argument after the program's name that is not an
// option or an option's argument, in order: lists, or with --batch the
// files to read. An argument is an option when it comes before "--" and
// starts with "-" followed by anything but a digit; so "-4,6" is a list
// (refused later for its sign), and so is "-" (with --batch, standard
// input). "-j" and "--jobs" take the next argument as theirs unless they
// hold one ("-j4", "--jobs=4").
struct Operands {
  std::span<const char* const> args;  // all arguments, options among them
  std::size_t end_of_options;         // index of the first "--", or args.size()
};

// Returns: the index of the first operand at index from or after it, or
// operands.args.size() when there is none.
// Preconditions: operands are those of a command line that
// parse_command_line read without fault.
std::size_t next_operand(const Operands& operands, std::size_t from);

struct CommandLine {
  Action action;
  AnswerForm form;  // the last of --number and --factors given, else guarded
  bool explain;     // --explain: show the work behind each answer
  bool terse;       // --terse: only the answer, without "LCM(...)="
  unsigned jobs;    // -j N, from 1 to MOST_JOBS; 0 when not given
  Operands operands;
  UsageProblem problem;
  std::string_view culprit;  // the option at fault, as UsageProblem says
};

// Reads the arguments that follow the program's name. Options take effect in
// order: the first --help, --version or fault decides the action, whatever
// follows it.
// Returns: the command line; culprit and operands point into args.
// Preconditions: every element of args is a NUL-terminated string.
CommandLine parse_command_line(std::span<const char* const> args);

}  // namespace lcm
