// SPDX-License-Identifier: MIT
#include "cli/command_line.hpp"

#include <array>
#include <charconv>
#include <cstddef>
#include <string_view>
#include <system_error>

namespace lcm {
namespace {

bool is_option(std::string_view arg) {
  return arg.size() > 1 && arg[0] == '-' && !(arg[1] >= '0' && arg[1] <= '9');
}

// What an option does to the command line being read.
enum class Effect { help, version, batch, number, factors, explain, terse, jobs };

struct Option {
  char short_name;  // 0: none
  std::string_view long_name;
  Effect effect;
};

constexpr std::array<Option, 8> OPTIONS = {{
    {'b', "batch", Effect::batch},
    {'j', "jobs", Effect::jobs},
    {'n', "number", Effect::number},
    {'f', "factors", Effect::factors},
    {'t', "terse", Effect::terse},
    {'e', "explain", Effect::explain},
    {'h', "help", Effect::help},
    {0, "version", Effect::version},
}};

// Long names may be abbreviated to any beginning. No two of them start with
// the same letter, so every beginning names one option at most; an option
// added against this would need ambiguous abbreviations reported.
constexpr bool distinct_initials() {
  for (std::size_t i = 0; i < OPTIONS.size(); ++i) {
    for (std::size_t j = i + 1; j < OPTIONS.size(); ++j) {
      if (OPTIONS[i].long_name[0] == OPTIONS[j].long_name[0]) return false;
    }
  }
  return true;
}
static_assert(distinct_initials(), "each abbreviation names one option");

// Returns: the option whose long name begins with name, or nullptr.
const Option* find_long(std::string_view name) {
  for (const Option& option : OPTIONS) {
    if (!name.empty() && option.long_name.starts_with(name)) {
      return &option;
    }
  }
  return nullptr;
}

const Option* find_short(char name) {
  for (const Option& option : OPTIONS) {
    if (option.short_name != 0 && option.short_name == name) {
      return &option;
    }
  }
  return nullptr;
}

// Applies effect to command. Returns: false when it decides the action.
bool apply(CommandLine& command, Effect effect) {
  switch (effect) {
    case Effect::help:
      command.action = Action::help;
      return false;
    case Effect::version:
      command.action = Action::version;
      return false;
    case Effect::batch:
      command.action = Action::batch;
      return true;
    case Effect::number:
      command.form = AnswerForm::number;
      return true;
    case Effect::factors:
      command.form = AnswerForm::factors;
      return true;
    case Effect::explain:
      command.explain = true;
      return true;
    case Effect::terse:
      command.terse = true;
      return true;
    case Effect::jobs:
      return true;  // read_jobs takes its argument
  }
  return true;
}

// Records a fault of the command line. Returns: false, as it decides the
// action.
bool fault(CommandLine& command, UsageProblem problem, std::string_view culprit) {
  command.action = Action::usage_error;
  command.problem = problem;
  command.culprit = culprit;
  return false;
}

// Reads -j's argument, text, into command: a number from 1 to MOST_JOBS,
// digits only (from_chars takes no sign or blank before an unsigned
// number). Returns: false when it is not one, which decides the action.
bool read_jobs(CommandLine& command, std::string_view text) {
  unsigned jobs = 0;
  const char* const end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, jobs);
  if (error != std::errc() || stop != end || jobs == 0 || jobs > MOST_JOBS) {
    return fault(command, UsageProblem::invalid_jobs, text);
  }
  command.jobs = jobs;
  return true;
}

// Where an option argument leaves its option's own argument.
struct OptionArgument {
  bool needed = false;      // the option takes one
  bool attached = false;    // it stands within arg: "-j4", "--jobs=4"
  std::string_view text;    // when attached
};

// Returns: whether arg, an option argument, ends in an option that takes
// an argument, and where that argument is.
OptionArgument option_argument(std::string_view arg) {
  OptionArgument found;
  if (arg.starts_with("--")) {
    const std::string_view text = arg.substr(2);
    const std::size_t equals = text.find('=');
    const Option* option = find_long(text.substr(0, equals));
    if (option == nullptr || option->effect != Effect::jobs) return found;
    found.needed = true;
    found.attached = equals != std::string_view::npos;
    // (Not substr, whose check of its argument would bring in the C++
    // runtime library.)
    if (found.attached) found.text = {text.data() + equals + 1, text.size() - equals - 1};
    return found;
  }
  for (std::size_t i = 1; i < arg.size(); ++i) {
    const Option* option = find_short(arg[i]);
    if (option == nullptr) return found;
    if (option->effect == Effect::jobs) {
      found.needed = true;
      found.attached = i + 1 < arg.size();
      found.text = {arg.data() + i + 1, arg.size() - i - 1};
      return found;
    }
  }
  return found;
}

// Reads one option argument into command; next is the argument after it,
// or null. Returns: false when it decides the action; took is set when the
// option took next as its own.
bool read_option(CommandLine& command, std::string_view arg, const char* next, bool& took) {
  took = false;
  const OptionArgument argument = option_argument(arg);
  if (arg.starts_with("--")) {
    const std::string_view text = arg.substr(2);
    const std::size_t equals = text.find('=');
    const Option* option = find_long(text.substr(0, equals));
    if (option == nullptr) {
      return fault(command, UsageProblem::unrecognized_option, arg);
    }
    if (equals != std::string_view::npos && !argument.needed) {
      // GNU names the option in full when it refuses an argument.
      return fault(command, UsageProblem::takes_no_argument, option->long_name);
    }
    if (!argument.needed) return apply(command, option->effect);
  } else {
    // A bundle of short options, "-bn", the last of them perhaps -j with
    // its argument ("-bj4").
    for (std::size_t i = 1; i < arg.size(); ++i) {
      const Option* option = find_short(arg[i]);
      if (option == nullptr) {
        return fault(command, UsageProblem::invalid_option, arg.substr(i, 1));
      }
      if (option->effect == Effect::jobs) break;
      if (!apply(command, option->effect)) {
        return false;
      }
    }
    if (!argument.needed) return true;
  }
  if (argument.attached) return read_jobs(command, argument.text);
  if (next == nullptr) {
    return fault(command, UsageProblem::needs_argument,
                 arg.starts_with("--") ? std::string_view("--jobs") : std::string_view("j"));
  }
  took = true;
  return read_jobs(command, next);
}

}  // namespace

std::size_t next_operand(const Operands& operands, std::size_t from) {
  for (std::size_t i = from; i < operands.args.size(); ++i) {
    if (i > operands.end_of_options) return i;
    if (i == operands.end_of_options || is_option(operands.args[i])) continue;
    // An option's own argument follows it: once the command line was read
    // without fault, that argument is digits, never an option itself.
    if (i > 0 && is_option(operands.args[i - 1])) {
      const OptionArgument argument = option_argument(operands.args[i - 1]);
      if (argument.needed && !argument.attached) continue;
    }
    return i;
  }
  return operands.args.size();
}

CommandLine parse_command_line(std::span<const char* const> args) {
  CommandLine command{Action::dialogue, AnswerForm::guarded, false, false, 0,
                      {args, args.size()}, UsageProblem::none, {}};
  bool operands = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == "--") {
      command.operands.end_of_options = i;
      operands = operands || i + 1 < args.size();  // everything after it is an operand
      break;
    }
    if (!is_option(arg)) {
      operands = true;
      continue;
    }
    bool took = false;
    if (!read_option(command, arg, i + 1 < args.size() ? args[i + 1] : nullptr, took)) {
      return command;
    }
    if (took) ++i;
  }
  if (operands && command.action != Action::batch) command.action = Action::arguments;
  if (command.action == Action::dialogue && (command.explain || command.terse)) {
    // The dialogue's answers stay as they are.
    fault(command, UsageProblem::needs_lists, command.explain ? "--explain" : "--terse");
  } else if (command.explain && command.terse) {
    // The work shown, or the answer alone: not both.
    fault(command, UsageProblem::terse_with_explain, "--terse");
  }
  return command;
}

}  // namespace lcm
