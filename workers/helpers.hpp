// SPDX-License-Identifier: MIT
// Processors to spare, and work shared with helper threads while some are:
// the workers of --batch hold one each while they answer, and the sieve of
// one large number borrows what is left for helpers of its own. So every
// processor -j grants is busy while there is work, and no more.
#pragma once

#include <atomic>

namespace lcm {

// The processors spare: -j's count less the threads at work. It may fall
// below 0 for a moment (a worker takes a piece while helpers still run);
// nothing is lent then.
struct Spare {
  explicit Spare(int processors) : count(processors) {}
  std::atomic<int> count;
};

// The most helpers one piece of work starts, whatever -j grants: beyond
// this many, a number's sieve gains nothing measurable (its families are
// too few to share further).
inline constexpr unsigned MOST_HELPERS = 63;

// Returns: whether spare has a processor to lend at the moment, so that
// work worth sharing is set up to be shared only then.
inline bool can_lend(const Spare* spare) {
  return spare != nullptr && spare->count.load(std::memory_order_relaxed) > 0;
}

// A thread at work holds one processor from spare (null: none to count).
void occupy(Spare* spare);
void release(Spare* spare);

// Runs run(context) on helper threads, one for each processor that spare
// can lend, up to most, and run_here(context) (run's where null) on this
// thread, and returns once every one of them has returned; the processors
// lent go back then. run must end by itself on each thread: they share its
// work through context.
// Returns: how many helpers ran beside this thread.
unsigned run_with_helpers(Spare* spare, unsigned most, void (*run)(void*), void* context,
                          void (*run_here)(void*) = nullptr);

}  // namespace lcm
