// SPDX-License-Identifier: MIT
#include "cli/batch.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "cli/batch_reader.hpp"
#include "cli/progress.hpp"
#include "cli/refusals.hpp"
#include "dialogue/pair_reader.hpp"

namespace lcm {
namespace {

// What answering one file needs from the run.
struct Run {
  const FactorTables& tables;
  const ListStyle& style;
  ListWork& work;
  Buffer<U128>& numbers;
  Writer& out;
  Writer& err;
  bool refused = false;
};

// Writes where a list came from: "line N" on standard input, "FILE:N"
// in a file.
void put_place(Writer& errors, std::string_view file, std::size_t line) {
  if (file.empty()) {
    put(errors, "line ");
  } else {
    put_printable(errors, file);
    put(errors, ":");
  }
  put_number(errors, U128(line));
}

// The same into place, for the progress line. Returns: its length.
std::size_t place_of(std::array<char, Progress::PLACE_ROOM>& place, std::string_view file,
                     std::size_t line) {
  std::array<char, 20> digits{};
  BoundedText line_number(digits);
  line_number.append_number(line);
  const std::string_view number = line_number.view();
  const std::string_view head = file.empty() ? std::string_view("line ") : file;
  const std::string_view separator = file.empty() ? std::string_view() : std::string_view(":");
  // A long name keeps its end, which tells files apart best, with the line.
  const std::size_t room = place.size() - number.size() - separator.size();
  BoundedText text(place);
  if (head.size() <= room) {
    text.append(head);
  } else {
    // (Not substr, whose check of its argument would bring in the C++
    // runtime library.)
    text.append("...");
    text.append(std::string_view(head.data() + head.size() - (room - 3), room - 3));
  }
  text.append(separator);
  text.append(number);
  return text.size();
}

// Reports an input that could not be opened or read, with the system's
// reason: "lcm: FILE: reason", or "lcm: cannot read standard input:
// reason" for file empty. The answers written before it go first.
void report_file_error(Run& run, std::string_view file, int error) {
  run.refused = true;
  flush(run.out);
  put(run.err, "lcm: ");
  if (file.empty()) {
    put(run.err, "cannot read standard input");
  } else {
    put_printable(run.err, file);
  }
  put(run.err, ": ");
  put(run.err, std::strerror(error));
  put(run.err, "\n");
  flush(run.err);
}

// Answers the lists of one input, file named file (empty: standard input).
// Returns: false when the output failed, which ends the run.
bool answer_input(Run& run, std::string_view file, ByteSource source) {
  Reader in(source, &run.out);
  std::array<char, Progress::PLACE_ROOM> place{};
  // Kept here, apart from run: the answers' byte stores could reach run as
  // far as the compiler knows, and would have it read these again a pair.
  const ListStyle style = run.style;
  const FactorTables& tables = run.tables;
  Writer& out = run.out;
  ListWork& work = run.work;
  // Ends: each pass reads a list or what stands in its place, and the
  // reader ends at the end of the input or a failure.
  for (;;) {
    // Nearly every line is a pair that the block's fast path reads; lists,
    // numbers beyond 31 bits and anything unusual take the line reader.
    if (PairRead pair; read_common_pair_line(in, pair)) {
      if (judge(pair, false) == Verdict::answer) {
        write_pair_reply(out, tables, style, pair, work);
        continue;
      }
      run.refused = true;
      report_refusal(run.out, run.err, NOT_POSITIVE,
                     [&](Writer& errors) { put_place(errors, file, pair.line); });
      continue;
    }
    const ListRead list = read_batch_list(in, run.numbers);
    if (list.status == ListStatus::end || list.status == ListStatus::failed) break;
    const ListVerdict verdict = judge_list(list);
    if (verdict == ListVerdict::answer) {
      run.work.place = std::string_view(place.data(), place_of(place, file, list.line));
      write_list_reply(run.out, run.tables, run.style, run.numbers, run.work);
      continue;
    }
    run.refused = true;
    report_refusal(run.out, run.err, list_refusal_text(verdict),
                   [&](Writer& errors) { put_place(errors, file, list.line); });
  }
  if (in.state == InputState::output_failed || !flush(run.out)) return false;
  if (in.state == InputState::read_failed) report_file_error(run, file, in.error);
  return true;
}

}  // namespace

RunOutcome answer_batch(const FactorTables& tables, const ListStyle& style,
                        const Operands& operands, const BatchStreams& streams) {
  Progress shown(streams.progress);
  ListWork work;
  work.progress = &shown;
  Buffer<U128> numbers;
  Writer out(shown.guard(streams.output));
  Writer err(shown.guard(streams.errors));
  Run run{tables, style, work, numbers, out, err};
  const std::size_t first = next_operand(operands, 0);
  if (first == operands.args.size()) {
    if (!answer_input(run, {}, streams.input)) return {RunEnd::write_failed, out.error, true};
  }
  for (std::size_t i = first; i < operands.args.size(); i = next_operand(operands, i + 1)) {
    const std::string_view name = operands.args[i];
    if (name == "-") {
      if (!answer_input(run, {}, streams.input)) return {RunEnd::write_failed, out.error, true};
      continue;
    }
    ByteSource source{nullptr, nullptr};
    std::intptr_t handle = 0;
    if (const int error = streams.files.open(streams.files.context, operands.args[i], source, handle);
        error != 0) {
      report_file_error(run, name, error);
      continue;
    }
    const bool written = answer_input(run, name, source);
    streams.files.close(streams.files.context, handle);
    if (!written) return {RunEnd::write_failed, out.error, true};
  }
  const bool written = flush(out);
  return {written ? RunEnd::finished : RunEnd::write_failed, out.error, run.refused};
}

}  // namespace lcm
