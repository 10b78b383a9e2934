// SPDX-License-Identifier: MIT
#include "cli/batch.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "cli/batch_reader.hpp"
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

// Writes a file's name as given, each control character as '?', so that a
// report stays on one line.
void put_name(Writer& errors, std::string_view name) {
  for (const char byte : name) {
    const bool control = static_cast<unsigned char>(byte) < 0x20 || byte == 0x7F;
    put(errors, control ? std::string_view("?") : std::string_view(&byte, 1));
  }
}

// Writes where a list came from: "line N" on standard input, "FILE:N"
// in a file.
void put_place(Writer& errors, std::string_view file, std::size_t line) {
  if (file.empty()) {
    put(errors, "line ");
  } else {
    put_name(errors, file);
    put(errors, ":");
  }
  put_number(errors, U128(line));
}

// The same into place, for the progress line. Returns: its length.
std::size_t place_of(std::array<char, Progress::PLACE_ROOM>& place, std::string_view file,
                     std::size_t line) {
  std::array<char, 24> digits{};
  const char* end = std::to_chars(digits.data(), digits.data() + digits.size(), line).ptr;
  const std::string_view number(digits.data(), static_cast<std::size_t>(end - digits.data()));
  const std::string_view head = file.empty() ? std::string_view("line ") : file;
  const std::string_view separator = file.empty() ? std::string_view() : std::string_view(":");
  // A long name keeps its end, which tells files apart best, with the line.
  std::size_t used = 0;
  const std::size_t room = place.size() - number.size() - separator.size();
  // (Not substr, whose check of its argument would bring in the C++
  // runtime library.)
  const std::string_view shown_head =
      head.size() <= room ? head : std::string_view(head.data() + head.size() - (room - 3), room - 3);
  if (shown_head.size() < head.size()) {
    std::copy_n("...", 3, place.begin());
    used = 3;
  }
  for (const std::string_view part : {shown_head, separator, number}) {
    std::copy(part.begin(), part.end(), place.begin() + static_cast<std::ptrdiff_t>(used));
    used += part.size();
  }
  return used;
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
  if (in.state == InputState::read_failed) {
    run.refused = true;
    flush(run.out);
    if (file.empty()) {
      put(run.err, "lcm: cannot read standard input: ");
    } else {
      put(run.err, "lcm: ");
      put_name(run.err, file);
      put(run.err, ": ");
    }
    put(run.err, std::strerror(in.error));
    put(run.err, "\n");
    flush(run.err);
  }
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
      run.refused = true;
      flush(out);
      put(err, "lcm: ");
      put_name(err, name);
      put(err, ": ");
      put(err, std::strerror(error));
      put(err, "\n");
      flush(err);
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
