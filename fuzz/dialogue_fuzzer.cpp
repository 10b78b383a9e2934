// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to the dialogue in-process, through the same reader,
// printer and loop that lcm uses, and checks the transcript against a model
// of the input syntax written independently of the reader:
//   - every prompt is followed by exactly one answer, refusal or message, or
//     by the end of the output;
//   - each pair gets the form of answer that the guard, computed in 64 bits,
//     calls for;
//   - each "LCM(a,b)=n" echoes its pair and n is the LCM computed in 64 bits;
//   - each factorised line lists distinct ascending primes and multiplies
//     out, in 64 bits, to the LCM of its pair;
//   - reading the input whole or in small pieces gives the same bytes.
#include <cstdint>
#include <string_view>

#include "arith/arith.hpp"
#include "dialogue/dialogue.hpp"
#include "support/memory_streams.hpp"
#include "support/tables.hpp"
#include "transcript.hpp"

namespace {

using namespace lcm;
using fuzzing::fail;

// Runs the dialogue on input handed out in pieces of chunk bytes; returns its
// output. Each chunk size keeps its sink between runs, so that its capacity is
// reused rather than allocated afresh on every execution.
std::string_view run(std::string_view input, std::size_t chunk, testing::MemorySink& sink) {
  sink.written.clear();
  testing::MemorySource source{.data = input, .chunk = chunk};
  const RunOutcome outcome = converse(testing::tables(), AnswerForm::guarded,
                                      testing::source_of(source), testing::sink_of(sink));
  if (outcome.end != RunEnd::finished) fail("run did not finish", 0);
  return sink.written;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static testing::MemorySink whole_sink;
  static testing::MemorySink chunked_sink;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string_view whole = run(input, static_cast<std::size_t>(-1), whole_sink);
  fuzzing::check_transcript(input, whole);
  if (run(input, 7, chunked_sink) != whole) fail("output depends on how the input arrives", 0);
  return 0;
}
