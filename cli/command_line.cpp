// SPDX-License-Identifier: MIT
#include "cli/command_line.hpp"

#include <array>
#include <cstddef>
#include <string_view>

namespace lcm {
namespace {

bool is_option(std::string_view arg) {
  return arg.size() > 1 && arg[0] == '-' && !(arg[1] >= '0' && arg[1] <= '9');
}

// What an option does to the command line being read.
enum class Effect { help, version, batch, number, factors, explain, terse };

struct Option {
  char short_name;  // 0: none
  std::string_view long_name;
  Effect effect;
};

constexpr std::array<Option, 7> OPTIONS = {{
    {'b', "batch", Effect::batch},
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

// Reads one option argument into command. Returns: false when it decides the
// action.
bool read_option(CommandLine& command, std::string_view arg) {
  if (arg.starts_with("--")) {
    const std::string_view text = arg.substr(2);
    const std::size_t equals = text.find('=');
    const Option* option = find_long(text.substr(0, equals));
    if (option == nullptr) {
      return fault(command, UsageProblem::unrecognized_option, arg);
    }
    if (equals != std::string_view::npos) {
      // GNU names the option in full when it refuses an argument.
      return fault(command, UsageProblem::takes_no_argument, option->long_name);
    }
    return apply(command, option->effect);
  }
  // A bundle of short options, "-bn".
  for (std::size_t i = 1; i < arg.size(); ++i) {
    const Option* option = find_short(arg[i]);
    if (option == nullptr) {
      return fault(command, UsageProblem::invalid_option, arg.substr(i, 1));
    }
    if (!apply(command, option->effect)) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::size_t next_operand(const Operands& operands, std::size_t from) {
  for (std::size_t i = from; i < operands.args.size(); ++i) {
    if (i > operands.end_of_options ||
        (i < operands.end_of_options && !is_option(operands.args[i]))) {
      return i;
    }
  }
  return operands.args.size();
}

CommandLine parse_command_line(std::span<const char* const> args) {
  CommandLine command{Action::dialogue, AnswerForm::guarded, false, false, {args, args.size()},
                      UsageProblem::none, {}};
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
    } else if (!read_option(command, arg)) {
      return command;
    }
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
