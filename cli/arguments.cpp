// SPDX-License-Identifier: MIT
#include "cli/arguments.hpp"

#include <array>
#include <cstddef>
#include <string_view>

#include "cli/list_reader.hpp"
#include "cli/progress.hpp"
#include "cli/refusals.hpp"

namespace lcm {
namespace {

// Whether any operand holds a comma: then each is a list of its own.
bool lists_apart(const Operands& operands) {
  for (std::size_t i = next_operand(operands, 0); i < operands.args.size();
       i = next_operand(operands, i + 1)) {
    if (std::string_view(operands.args[i]).find(',') != std::string_view::npos) return true;
  }
  return false;
}

std::size_t count_operands(const Operands& operands) {
  std::size_t count = 0;
  for (std::size_t i = next_operand(operands, 0); i < operands.args.size();
       i = next_operand(operands, i + 1)) {
    ++count;
  }
  return count;
}

// Writes "list K of N" into place. Returns: its length.
std::size_t list_place(std::array<char, Progress::PLACE_ROOM>& place, std::size_t k,
                       std::size_t n) {
  BoundedText text(place);
  text.append("list ");
  text.append_number(k);
  text.append(" of ");
  text.append_number(n);
  return text.size();
}

}  // namespace

RunOutcome answer_arguments(const FactorTables& tables, const ListStyle& style,
                            const Operands& operands, ByteSink output, ByteSink errors,
                            ProgressSink progress, unsigned jobs) {
  Progress shown(progress);
  ListWork work;
  work.progress = &shown;
  // This thread holds one processor; a sieve may borrow the others.
  Spare spare(static_cast<int>(jobs) - 1);
  work.spare = &spare;
  Buffer<U128> numbers;
  Writer out(shown.guard(output));
  Writer err(shown.guard(errors));
  bool refused = false;
  if (lists_apart(operands)) {
    const std::size_t lists = count_operands(operands);
    std::array<char, Progress::PLACE_ROOM> place{};
    std::size_t k = 0;
    for (std::size_t i = next_operand(operands, 0); i < operands.args.size();
         i = next_operand(operands, i + 1)) {
      const std::string_view arg = operands.args[i];
      TextSource text{arg};
      Reader in(source_of_text(text));
      const ListVerdict verdict = judge_list(read_only_list(in, numbers));
      // Among several lists its position names it; one alone needs no name.
      ++k;
      work.place = lists > 1 ? std::string_view(place.data(), list_place(place, k, lists))
                             : std::string_view();
      if (verdict == ListVerdict::answer) {
        write_list_reply(out, tables, style, numbers, work);
      } else {
        refused = true;
        report_refusal(out, err, list_refusal_text(verdict),
                       [&](Writer& errors) { put_quoted(errors, arg); });
      }
    }
  } else {
    // One list: each argument one number. Its refusal names the first
    // argument at fault of the first kind of fault (a malformed number,
    // then one not positive, then one too large), or its length.
    std::array<std::string_view, 4> culprits{};
    std::array<bool, 4> found{};
    std::size_t count = 0;
    numbers.clear();
    Buffer<U128> one;
    for (std::size_t i = next_operand(operands, 0); i < operands.args.size();
         i = next_operand(operands, i + 1)) {
      const std::string_view arg = operands.args[i];
      TextSource text{arg};
      Reader in(source_of_text(text));
      const ListRead read = read_only_list(in, one);
      const ListVerdict verdict =
          read.status == ListStatus::list && read.count != 1 ? ListVerdict::not_a_list
                                                             : judge_list(read);
      const auto kind = static_cast<std::size_t>(verdict);
      if (verdict != ListVerdict::answer && kind < culprits.size() && !found[kind]) {
        culprits[kind] = arg;
        found[kind] = true;
      }
      if (verdict == ListVerdict::answer && numbers.size() < LIST_CAP) numbers.push_back(one[0]);
      ++count;
    }
    ListVerdict verdict = ListVerdict::answer;
    std::string_view culprit;
    for (const ListVerdict kind :
         {ListVerdict::not_a_list, ListVerdict::not_positive, ListVerdict::too_large}) {
      if (found[static_cast<std::size_t>(kind)] && verdict == ListVerdict::answer) {
        verdict = kind;
        culprit = culprits[static_cast<std::size_t>(kind)];
      }
    }
    if (verdict == ListVerdict::answer && count > LIST_CAP) verdict = ListVerdict::too_long;
    if (verdict == ListVerdict::answer) {
      write_list_reply(out, tables, style, numbers, work);
    } else {
      refused = true;
      report_refusal(out, err, list_refusal_text(verdict), [&](Writer& errors) {
        if (verdict == ListVerdict::too_long) {
          put(errors, "arguments");
        } else {
          put_quoted(errors, culprit);
        }
      });
    }
  }
  const bool written = flush(out);
  return {written ? RunEnd::finished : RunEnd::write_failed, out.error, refused};
}

}  // namespace lcm
