// SPDX-License-Identifier: MIT
// A fuzz target's corpus, built into a program that replays it through the
// target's checks without libFuzzer.
#pragma once

#include <span>
#include <string_view>

namespace lcm::fuzzing {

struct CorpusInput {
  std::string_view name;  // directory and file name
  std::string_view bytes;
};

// The inputs, embedded at build time by fuzz/embed_corpus.cmake.
extern const std::span<const CorpusInput> CORPUS;

}  // namespace lcm::fuzzing
