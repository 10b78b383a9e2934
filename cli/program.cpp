// SPDX-License-Identifier: MIT
#include "cli/program.hpp"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "arith/arith.hpp"
#include "cli/arguments.hpp"
#include "cli/batch.hpp"
#include "cli/command_line.hpp"
#include "cli/refusals.hpp"
#include "dialogue/dialogue.hpp"
#include "dialogue/terminal.hpp"
#include "workers/threads.hpp"

#ifndef LCM_VERSION
#error "the build defines LCM_VERSION, the version of the release"
#endif

namespace lcm {
namespace {

// Turns a command line into one run and its exit status. The arguments are parsed first; help,
// version, a usage error and the dialogue return from the switch in run_program, while lists go on
// to the factor tables, which must be built before either list answerer receives them. Apart from
// a usage error, which gives 2 directly, a run ends in a RunOutcome that report_outcome turns into
// 0 or 1.
constexpr char VERSION[] =
    "lcm " LCM_VERSION "\n"
    "Copyright (C) 2026 The lcm developers.\n"
    "License MIT <https://opensource.org/licenses/MIT>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

// Writes text to output. Returns: the exit status.
int show(std::string_view text, ByteSink output, ByteSink errors) {
  Writer out(output);
  put(out, text);
  // The flush decides the status: help that cannot be written, as to a full disk, gives a message
  // and 1.
  const bool written = flush(out);
  return report_outcome({written ? RunEnd::finished : RunEnd::write_failed, out.error},
                        errors);
}

// Names what is wrong with command on errors, as GNU programs do.
// Returns: the exit status for a wrong command line.
int report_usage(const CommandLine& command, ByteSink errors) {
  Writer err(errors);
  put(err, "lcm: ");
  switch (command.problem) {
    case UsageProblem::invalid_option:
      put(err, "invalid option -- '");
      put(err, command.culprit);
      put(err, "'");
      break;
    case UsageProblem::takes_no_argument:
      // The dashes are written here, so culprit is the bare name, unlike under needs_argument.
      put(err, "option '--");
      put(err, command.culprit);
      put(err, "' doesn't allow an argument");
      break;
    case UsageProblem::needs_lists:
      // One line: the option and what it needs.
      put(err, "option '");
      put(err, command.culprit);
      put(err, "' needs lists as arguments or --batch\n");
      flush(err);
      // Returns at once, its line already ended, so that the hint after the switch is left out.
      return 2;
    case UsageProblem::needs_argument:
      // A long option's culprit carries its dashes, as '--jobs'; anything else is reported in the
      // short form, as 'j'.
      if (command.culprit.starts_with("--")) {
        put(err, "option '");
        put(err, command.culprit);
        put(err, "' requires an argument");
      } else {
        put(err, "option requires an argument -- '");
        put(err, command.culprit);
        put(err, "'");
      }
      break;
    case UsageProblem::invalid_jobs:
      put(err, "invalid argument ");
      put_quoted(err, command.culprit);
      put(err, " for '--jobs': a number of workers from 1 to 1024");
      static_assert(MOST_JOBS == 1024, "the message names the most");
      break;
    case UsageProblem::terse_with_explain:
      put(err, "options '--terse' and '--explain' cannot be combined");
      break;
    default:
      put(err, "unrecognized option '");
      put(err, command.culprit);
      put(err, "'");
      break;
  }
  // The cases that break leave their line open; the leading line end closes it.
  put(err, "\nTry 'lcm --help' for more information.\n");
  flush(err);
  return 2;
}

}  // namespace

int report_outcome(RunOutcome outcome, ByteSink errors) {
  // A refusal changes only the status here: no message is written for it.
  if (outcome.end == RunEnd::finished) {
    return outcome.refused ? 1 : 0;
  }
  Writer err(errors);
  put(err, outcome.end == RunEnd::read_failed ? "lcm: cannot read standard input: "
                                              : "lcm: cannot write standard output: ");
  // The error number comes from the outcome, not from errno, which later calls may have changed.
  put(err, std::strerror(outcome.error));
  put(err, "\n");
  flush(err);
  return 1;
}


int run_program(std::span<const char* const> args, const ProgramStreams& streams) {
  const CommandLine command = parse_command_line(args);
  switch (command.action) {
    case Action::help:
      return show(HELP, streams.output, streams.errors);
    case Action::version:
      return show(VERSION, streams.output, streams.errors);
    case Action::usage_error:
      return report_usage(command, streams.errors);
    case Action::dialogue: {
      // The editor's state lives in this block because input may refer to it until run_dialogue
      // has returned.
      EditedInput edited;
      const ByteSource input =
          streams.edited_input != nullptr ? streams.edited_input(edited) : streams.input;
      return report_outcome(run_dialogue(command.form, input, streams.output), streams.errors);
    }
    case Action::batch:
    case Action::arguments:
      break;
  }
  // Built after the switch, so that the actions which answer no lists do not pay for the tables.
  FactorTables tables;
  build_factor_tables(tables);
  // Lists are answered with the number unless --factors asks for prime
  // powers; --number changes nothing.
  const ListStyle style{command.form == AnswerForm::factors ? AnswerForm::factors
                                                           : AnswerForm::number,
                        command.explain, command.terse};
  // Every processor this process may run on, unless -j says otherwise.
  const unsigned jobs =
      command.jobs != 0 ? command.jobs : std::min(available_processors(), MOST_JOBS);
  // By here jobs is at least what was asked for or found: without -j, 8 processors give 8 and 2000
  // give 1024.
  if (command.action == Action::batch) {
    // The operands name files here but are the lists themselves below, so only this branch passes
    // on input and files.
    const BatchStreams batch{streams.input, streams.output, streams.errors, streams.progress,
                             streams.files};
    return report_outcome(answer_batch(tables, style, command.operands, batch, jobs),
                          streams.errors);
  }
  return report_outcome(answer_arguments(tables, style, command.operands, streams.output,
                                         streams.errors, streams.progress, jobs),
                        streams.errors);
}

ProgramStreams standard_streams() {
  // The editor goes in as a function beside plain standard input: only the dialogue calls it, and
  // --batch reads unedited.
  return {standard_input(), standard_output(), standard_error(), standard_progress(),
          terminal_input, standard_files()};
}

}  // namespace lcm
