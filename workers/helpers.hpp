// SPDX-License-Identifier: MIT
// Processors to spare, and work shared with helper threads while some are:
// the workers of --batch hold one each while they answer, and the sieve of
// one large number borrows what is left for helpers of its own. So every
// processor -j grants is busy while there is work, and no more.
#pragma once

#include <array>
#include <atomic>

namespace lcm {

// The processors spare: -j's count less the threads at work. It may fall
// below 0 for a moment (a worker takes a piece while helpers still run);
// nothing is lent then.
struct Spare {
  explicit Spare(int processors) : count(processors), most(processors) {}
  std::atomic<int> count;
  const int most;  // the count when no thread is at work: 0 with one job
};

// The most helpers one piece of work starts, whatever -j grants: beyond
// this many, a number's sieve gains nothing measurable (its families are
// too few to share further).
inline constexpr unsigned MOST_HELPERS = 63;

// Returns: whether spare has a processor to lend at the moment, so that
// short work worth sharing is set up to be shared only then.
inline bool can_lend(const Spare* spare) {
  return spare != nullptr && spare->count.load(std::memory_order_relaxed) > 0;
}

// Returns: whether spare may ever lend a processor (never with one job), so
// that long work is set up to be shared, and recruit helpers as processors
// come free, only then.
inline bool may_lend(const Spare* spare) { return spare != nullptr && spare->most > 0; }

// A thread at work holds one processor from spare (null: none to count).
void occupy(Spare* spare);
void release(Spare* spare);

struct Thread;

// Helper threads that share one piece of work: those spare lends at the
// start, and more while it runs (recruit) as processors come free, such as
// those of --batch's workers that have run out of lines.
struct Crew {
  Spare* spare = nullptr;
  void (*run)(void*) = nullptr;
  void* context = nullptr;
  unsigned most = 0;
  unsigned started = 0;
  std::array<Thread*, MOST_HELPERS> threads{};
};

// Starts run(context) on a helper thread for each processor that spare
// lends, up to most (and MOST_HELPERS).
void start_crew(Crew& crew, Spare* spare, unsigned most, void (*run)(void*), void* context);

// Starts one more helper when spare lends a processor and the crew has
// fewer than its most. Returns: whether one started.
// Preconditions: called by the thread that started the crew.
bool recruit(Crew& crew);

// Waits until every helper's run has returned; their processors go back.
void join_crew(Crew& crew);

// Runs run(context) on helper threads, one for each processor that spare
// can lend, up to most, and run_here(context) (run's where null) on this
// thread, and returns once every one of them has returned; the processors
// lent go back then. run must end by itself on each thread: they share its
// work through context.
void run_with_helpers(Spare* spare, unsigned most, void (*run)(void*), void* context,
                      void (*run_here)(void*) = nullptr);

}  // namespace lcm
