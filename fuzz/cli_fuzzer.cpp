// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to the answers for scripts, in-process: the first
// byte picks the form of answer (bit 0), whether the answer is terse (bit
// 5) or the work explained (bit 6), and whether the rest is standard input
// in batch mode or lists given as arguments (top bit; one per line or
// NUL-separated). Checks against the model and the oracle that every answer
// line names its list and states its LCM exactly, in the form asked for,
// and that every refusal goes to standard error, none to standard output;
// batch input read whole or in small pieces gives the same bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/arguments.hpp"
#include "cli/batch.hpp"
#include "support/memory_streams.hpp"
#include "support/tables.hpp"
#include "transcript.hpp"

namespace {

using namespace lcm;
using fuzzing::fail;

void run_batch(std::string_view input, const ListStyle& style) {
  static testing::MemorySink out;  // kept, with their capacity, between runs
  static testing::MemorySink errors;
  static std::string whole;
  for (const std::size_t chunk : {static_cast<std::size_t>(-1), std::size_t{7}}) {
    out.written.clear();
    errors.written.clear();
    testing::MemorySource source{.data = input, .chunk = chunk};
    const BatchStreams streams{testing::source_of(source), testing::sink_of(out),
                               testing::sink_of(errors), {}, {nullptr, nullptr, nullptr}};
    const RunOutcome outcome = answer_batch(testing::tables(), style, {}, streams);
    if (outcome.end != RunEnd::finished) fail("batch run did not finish", 0);
    if (outcome.refused != !errors.written.empty()) fail("refusals and exit status disagree", 0);
    if (chunk == static_cast<std::size_t>(-1)) {
      fuzzing::check_batch(input, style, out.written, errors.written);
      whole = out.written + errors.written;
    } else if (out.written + errors.written != whole) {
      fail("output depends on how the input arrives", 0);
    }
  }
}

void run_arguments(std::string_view input, const ListStyle& style) {
  static std::vector<std::string> texts;
  static std::vector<std::string_view> args;
  static std::vector<const char*> argv;
  texts.clear();
  for (std::size_t from = 0; from <= input.size();) {
    const std::size_t end = std::min(input.find('\n', from), input.find('\0', from));
    const std::size_t stop = end == std::string_view::npos ? input.size() : end;
    texts.emplace_back(input.substr(from, stop - from));
    from = stop + 1;
  }
  // "--" first: every argument after it is an operand, whatever it looks
  // like.
  argv.assign(1, "--");
  args.clear();
  for (const std::string& text : texts) {
    argv.push_back(text.c_str());
    args.emplace_back(text);
  }
  static testing::MemorySink out;
  static testing::MemorySink errors;
  out.written.clear();
  errors.written.clear();
  const RunOutcome outcome =
      answer_arguments(testing::tables(), style, {argv, 0}, testing::sink_of(out),
                       testing::sink_of(errors));
  if (outcome.end != RunEnd::finished) fail("arguments run did not finish", 0);
  if (outcome.refused != !errors.written.empty()) fail("refusals and exit status disagree", 0);
  fuzzing::check_arguments(args, style, out.written, errors.written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool explain = (data[0] & 0x40) != 0;
  const ListStyle style{(data[0] & 1) != 0 ? AnswerForm::factors : AnswerForm::number, explain,
                        !explain && (data[0] & 0x20) != 0};
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] & 0x80) {
    run_arguments(rest, style);
  } else {
    run_batch(rest, style);
  }
  return 0;
}
