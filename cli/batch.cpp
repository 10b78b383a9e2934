// SPDX-License-Identifier: MIT
#include "cli/batch.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "cli/batch_reader.hpp"
#include "cli/batch_run.hpp"
#include "cli/batch_workers.hpp"
#include "cli/progress.hpp"
#include "cli/refusals.hpp"
#include "dialogue/pair_reader.hpp"

namespace lcm {
namespace {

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

// Whether the line at in's position holds a number above 2^31 - 1, as far
// as in's block holds the line.
constexpr std::string_view LARGEST_PAIR_NUMBER = "2147483647";
static_assert(LARGEST_PAIR_NUMBER.size() == HEAVY_DIGITS);

bool heavy_line(const Reader& in) {
  const auto above = [&in](std::size_t end, std::size_t digits) {
    return digits > HEAVY_DIGITS ||
           (digits == HEAVY_DIGITS &&
            std::string_view(in.buffer.data() + end - digits, digits) > LARGEST_PAIR_NUMBER);
  };
  std::size_t digits = 0;
  std::size_t i = in.position;
  for (; i < in.length && in.buffer[i] != '\n'; ++i) {
    if (in.buffer[i] >= '0' && in.buffer[i] <= '9') {
      ++digits;
      continue;
    }
    if (above(i, digits)) return true;
    digits = 0;
  }
  return above(i, digits);
}

// Answers the lists of one input, file named file (empty: standard input),
// on this thread, or from its first list that is worth it on workers, if
// any.
// Returns: false when the output failed, which ends the run.
bool answer_input(BatchRun& run, Workers* workers, std::string_view file, ByteSource source) {
  Reader in(source, &run.out);
  LongListSource long_list;
  std::size_t one_thread_lists = 0;
  // Ends: each pass but the last hands the input to the workers, which
  // take it to its end or give back a list too long for them, which the
  // next pass answers here before it may hand over again.
  while (answer_lists(run, file, in, workers != nullptr, one_thread_lists) == ListsEnd::heavy) {
    in.pending_output = nullptr;  // the workers' answers are written as they finish
    const ParallelEnd end = answer_on_workers(*workers, run, file, in, long_list);
    in.pending_output = &run.out;
    if (end == ParallelEnd::output_failed) return false;
    if (end == ParallelEnd::input) return true;  // every answer written, every fault reported
    one_thread_lists = 1;
  }
  if (in.state == InputState::output_failed || !flush(run.out)) return false;
  if (in.state == InputState::read_failed) report_file_error(run, file, in.error);
  return true;
}

}  // namespace

void report_file_error(BatchRun& run, std::string_view file, int error) {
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

ListsEnd answer_lists(BatchRun& run, std::string_view file, Reader& in, bool watch_for_heavy,
                      std::size_t one_thread_lists) {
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
    if (watch_for_heavy) {
      if (one_thread_lists == 0 && heavy_line(in)) return ListsEnd::heavy;
      if (one_thread_lists > 0) --one_thread_lists;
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
  return ListsEnd::input;
}

RunOutcome answer_batch(const FactorTables& tables, const ListStyle& style,
                        const Operands& operands, const BatchStreams& streams, unsigned jobs) {
  Progress shown(streams.progress);
  ListWork work;
  work.progress = &shown;
  Buffer<U128> numbers;
  Writer out(shown.guard(streams.output));
  Writer err(shown.guard(streams.errors));
  BatchRun run{tables, style, work, numbers, out, err};
  // This thread holds one processor while it answers.
  Spare spare(static_cast<int>(jobs) - 1);
  work.spare = &spare;
  // No thread starts before a list needs one; none at all with one job.
  WorkersHeld held(jobs > 1 ? make_workers(tables, style, jobs, &spare) : nullptr);
  Workers* const workers = held.workers;
  const std::size_t first = next_operand(operands, 0);
  // The write's fault, read once it has happened.
  const auto write_failed = [&out] { return RunOutcome{RunEnd::write_failed, out.error, true}; };
  if (first == operands.args.size()) {
    if (!answer_input(run, workers, {}, streams.input)) return write_failed();
  }
  for (std::size_t i = first; i < operands.args.size(); i = next_operand(operands, i + 1)) {
    const std::string_view name = operands.args[i];
    if (name == "-") {
      if (!answer_input(run, workers, {}, streams.input)) return write_failed();
      continue;
    }
    ByteSource source{nullptr, nullptr};
    std::intptr_t handle = 0;
    if (const int error = streams.files.open(streams.files.context, operands.args[i], source, handle);
        error != 0) {
      report_file_error(run, name, error);
      continue;
    }
    const bool written = answer_input(run, workers, name, source);
    streams.files.close(streams.files.context, handle);
    if (!written) return write_failed();
  }
  const bool written = flush(out);
  return {written ? RunEnd::finished : RunEnd::write_failed, out.error, run.refused};
}

}  // namespace lcm
