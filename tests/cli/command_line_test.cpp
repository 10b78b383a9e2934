// SPDX-License-Identifier: MIT
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "cli/command_line.hpp"

namespace lcm {
namespace {

// Renders what parse_command_line makes of args: the action, the form and
// the operands in order, or the problem and its culprit.
std::string parsed(std::vector<const char*> args) {
  // The parsed command gives operands as positions in args rather than as text, so args has to
  // stay as it is until the loop at the end has read them.
  const CommandLine command = parse_command_line(args);
  // Indexed by the enumerator's value, so the names stand in the order of Action's enumerators. An
  // action added or moved there needs the same change here, or cases print the wrong word or read
  // past the end.
  static constexpr const char* ACTIONS[] = {"dialogue", "arguments", "batch",
                                            "help",     "version",   "usage"};
  static constexpr const char* FORMS[] = {"guarded", "number", "factors"};
  // The first entry only holds the place of the value for no problem, which keeps the names after
  // it in line with their enumerators.
  static constexpr const char* PROBLEMS[] = {
      "none",        "unrecognized",       "invalid",        "no-argument",
      "needs-lists", "terse-with-explain", "needs-argument", "invalid-jobs"};
  std::string text = ACTIONS[static_cast<int>(command.action)];
  // A usage error is rendered without form, flags or operands, whatever was parsed before it: "-fe
  // --factors" gives just "usage needs-lists --explain".
  if (command.action == Action::usage_error) {
    // The space before the culprit is written even when the culprit is empty, so "--jobs=" renders
    // as "usage invalid-jobs " with a space at its end, and the argument " 4" shows two spaces in
    // a row.
    return text + " " + PROBLEMS[static_cast<int>(command.problem)] + " " +
           std::string(command.culprit);
  }
  text += std::string(" ") + FORMS[static_cast<int>(command.form)];
  if (command.explain) text += " explained";
  if (command.terse) text += " terse";
  // Zero stands for no -j given. It cannot be confused with a request, since "-j 0" is refused as
  // invalid-jobs.
  if (command.jobs != 0) text += " jobs " + std::to_string(command.jobs);
  // Operands are shown only where they are lists or files. "12,18 --version -Z" therefore gives
  // "version guarded", with no trace of the 12,18.
  if (command.action != Action::arguments && command.action != Action::batch) return text;
  // next_operand gives the first operand at or after a position, and a position not below
  // args.size() ends the loop. For "7 -j 2 -- -j" it stops at 0 and then at 4, passing over the
  // option, its argument and the "--".
  for (std::size_t i = next_operand(command.operands, 0); i < args.size();
       i = next_operand(command.operands, i + 1)) {
    // The brackets make an empty operand visible, as "[]", and keep neighbouring operands apart.
    text += std::string(" [") + args[i] + "]";
  }
  return text;
}

TEST(CommandLine, OptionsFormsAndPairs) {
  struct Case {
    // The words after the program's name, which is not among them.
    std::vector<const char*> args;
    std::string_view expected;
  };
  // Words are taken from left to right, and the first help, version or fault ends the matter: "-h
  // --bogus" is help, "--bogus --help" a usage error. Of two forms or two job counts the later one
  // holds. In "-bj 3 a.txt" the b selects batch, the j takes the next word as its argument, and
  // a.txt is left as the only operand. Whether --explain or --terse has lists to work on is
  // settled after the other words, so "-e --help" is still help.
  const Case cases[] = {
      {{}, "dialogue guarded"},
      {{"-n"}, "dialogue number"},
      {{"--factors"}, "dialogue factors"},
      {{"-n", "-f"}, "dialogue factors"},
      {{"-fn"}, "dialogue number"},
      {{"--fact", "--num"}, "dialogue number"},
      {{"--"}, "dialogue guarded"},
      {{"12,18", "3,50000"}, "arguments guarded [12,18] [3,50000]"},
      // Options and pairs in any order; a negative number is a pair, as is a
      // lone "-".
      {{"12,18", "-f", "-4,6", "-"}, "arguments factors [12,18] [-4,6] [-]"},
      {{"--", "-n", "--", "x"}, "arguments guarded [-n] [--] [x]"},
      {{"-n", "--", "--help"}, "arguments number [--help]"},
      {{""}, "arguments guarded []"},
      {{"-b"}, "batch guarded"},
      {{"--batch", "-f"}, "batch factors"},
      {{"-bn"}, "batch number"},
      {{"--b"}, "batch guarded"},
      {{"-b", "--"}, "batch guarded"},
      {{"--help"}, "help guarded"},
      {{"-h", "--bogus"}, "help guarded"},
      {{"-nh"}, "help number"},
      {{"--h"}, "help guarded"},
      {{"12,18", "--version", "-Z"}, "version guarded"},
      {{"--v"}, "version guarded"},
      {{"--bogus"}, "usage unrecognized --bogus"},
      {{"--bogus=3"}, "usage unrecognized --bogus=3"},
      {{"--batches"}, "usage unrecognized --batches"},
      {{"--=x"}, "usage unrecognized --=x"},
      {{"--bogus", "--help"}, "usage unrecognized --bogus"},
      {{"-Z"}, "usage invalid Z"},
      {{"-nZb"}, "usage invalid Z"},
      {{"-+4,6"}, "usage invalid +"},
      {{"-v"}, "usage invalid v"},
      {{"--batch=yes"}, "usage no-argument batch"},
      {{"--nu="}, "usage no-argument number"},
      // With --batch the operands are files.
      {{"-b", "lists.txt", "-"}, "batch guarded [lists.txt] [-]"},
      {{"1,2", "--batch"}, "batch guarded [1,2]"},
      {{"-b", "--", "-n"}, "batch guarded [-n]"},
      // --terse, alone or not.
      {{"-t", "12", "18"}, "arguments guarded terse [12] [18]"},
      {{"--terse", "-b"}, "batch guarded terse"},
      {{"-tf", "1,2"}, "arguments factors terse [1,2]"},
      {{"-t"}, "usage needs-lists --terse"},
      {{"-te", "1,2"}, "usage terse-with-explain --terse"},
      {{"--explain", "-b", "--terse"}, "usage terse-with-explain --terse"},
      // --explain needs lists to explain; the first --help or fault still
      // decides.
      {{"-e", "12,18"}, "arguments guarded explained [12,18]"},
      {{"12,18", "--ex", "-n"}, "arguments number explained [12,18]"},
      {{"-be"}, "batch guarded explained"},
      {{"-e"}, "usage needs-lists --explain"},
      {{"--explain", "--"}, "usage needs-lists --explain"},
      {{"-fe", "--factors"}, "usage needs-lists --explain"},
      {{"-e", "--help"}, "help guarded explained"},
      {{"-e", "--bogus"}, "usage unrecognized --bogus"},
      {{"--explain=yes", "1,2"}, "usage no-argument explain"},
      // -j N: its argument attached or the next, never an operand.
      {{"-j", "4", "12,18"}, "arguments guarded jobs 4 [12,18]"},
      {{"-j4", "-b", "a.txt"}, "batch guarded jobs 4 [a.txt]"},
      {{"-bj", "3", "a.txt"}, "batch guarded jobs 3 [a.txt]"},
      {{"-fj16", "1,2"}, "arguments factors jobs 16 [1,2]"},
      {{"--jobs=2", "-b"}, "batch guarded jobs 2"},
      {{"--jo", "1024", "-b", "2"}, "batch guarded jobs 1024 [2]"},
      {{"-j", "2", "-j", "5", "7"}, "arguments guarded jobs 5 [7]"},
      {{"7", "-j", "2", "--", "-j"}, "arguments guarded jobs 2 [7] [-j]"},
      {{"-b", "-j"}, "usage needs-argument j"},
      {{"-b", "--jobs"}, "usage needs-argument --jobs"},
      {{"-j", "0"}, "usage invalid-jobs 0"},
      {{"-j", "-1"}, "usage invalid-jobs -1"},
      {{"-jx"}, "usage invalid-jobs x"},
      {{"--jobs="}, "usage invalid-jobs "},
      {{"-j", "1025"}, "usage invalid-jobs 1025"},
      {{"-j", "+4"}, "usage invalid-jobs +4"},
      {{"-j", " 4"}, "usage invalid-jobs  4"},
      {{"-j", "4x"}, "usage invalid-jobs 4x"},
      {{"-j", "99999999999999999999"}, "usage invalid-jobs 99999999999999999999"},
      {{"-j", "--help"}, "usage invalid-jobs --help"},
  };
  for (const Case& c : cases) {
    // The words joined as they would be typed, so that a failure names the command line it came
    // from. EXPECT_EQ lets the remaining cases run after one fails.
    std::string given;
    for (const char* arg : c.args) given += std::string(" ") + arg;
    EXPECT_EQ(parsed(c.args), c.expected) << "lcm" << given;
  }
}

}  // namespace
}  // namespace lcm
