// SPDX-License-Identifier: MIT
// Replays the embedded corpus through the fuzz target linked beside it: the
// same checks as under libFuzzer, which abort on a fault, one input after
// another. The name of each input is printed before it runs, so that a fault
// shows which one it was.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "replay.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main() {
  for (const lcm::fuzzing::CorpusInput& input : lcm::fuzzing::CORPUS) {
    std::printf("%.*s\n", static_cast<int>(input.name.size()), input.name.data());
    std::fflush(stdout);
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.bytes.data()),
                           input.bytes.size());
  }
  std::printf("[  PASSED  ] %zu corpus inputs replayed\n", lcm::fuzzing::CORPUS.size());
  return 0;
}
