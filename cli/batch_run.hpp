// SPDX-License-Identifier: MIT
// What answering --batch input needs, shared by the loop on the program's
// thread and by the workers, which run the same loop over pieces of the
// input cut at the ends of lists.
#pragma once

#include <cstddef>
#include <string_view>

#include "arith/arith.hpp"
#include "base/buffer.hpp"
#include "base/u128.hpp"
#include "cli/list_answers.hpp"
#include "dialogue/streams.hpp"

namespace lcm {

// What answering one input works with and on.
struct BatchRun {
  const FactorTables& tables;
  const ListStyle& style;
  ListWork& work;
  Buffer<U128>& numbers;
  Writer& out;
  Writer& err;
  bool refused = false;
};

// Why answer_lists returned.
enum class ListsEnd {
  input,  // the input ended, failed, or its answers can no longer be written
  heavy,  // in stands at the first byte of a list that workers should take
};

// Answers the lists of in, named file (empty: standard input), one after
// another: answers to run.out, refusals to run.err with their places. With
// watch_for_heavy, it stops before a list whose line (as far as in's block
// holds it) has a number above 2^31 - 1, as soon as
// one_thread_lists lists have been answered: the caller's workers take
// it from there.
// Returns: why it stopped.
ListsEnd answer_lists(BatchRun& run, std::string_view file, Reader& in, bool watch_for_heavy,
                      std::size_t one_thread_lists = 0);

// The digits of 2^31 - 1. A number above it takes microseconds to
// factorise or more, where a pair below it takes tens of nanoseconds, too
// few to hand to another thread.
inline constexpr std::size_t HEAVY_DIGITS = 10;

// Reports an input that could not be opened or read, with the system's
// reason: "lcm: FILE: reason", or "lcm: cannot read standard input:
// reason" for file empty; sets run.refused. The answers written before it
// go first.
void report_file_error(BatchRun& run, std::string_view file, int error);

}  // namespace lcm
